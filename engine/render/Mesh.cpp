#include "engine/render/Mesh.h"

#include <algorithm>
#include <atomic>

namespace Tarnwick {
namespace {
std::atomic<uint64_t> g_versions{0};
}

void Mesh::Changed() {
    // Drop whole triangles whose indices fall outside the vertices (a copy only when some do).
    const size_t n = vertices.size();
    if (!Valid()) {
        std::vector<uint32_t> kept;
        kept.reserve(indices.size());
        for (size_t i = 0; i + 2 < indices.size(); i += 3)
            if (indices[i] < n && indices[i + 1] < n && indices[i + 2] < n)
                kept.insert(kept.end(), {indices[i], indices[i + 1], indices[i + 2]});
        indices.swap(kept);
    }
    if (vertices.empty()) {
        bounds_ = {};
    } else {
        // In locals: stores into the member each step cost as much as the rest of a grass build.
        Vec3 lo = vertices[0].position, hi = lo;
        for (const Vertex& v : vertices) {
            lo = glm::min(lo, v.position);
            hi = glm::max(hi, v.position);
        }
        bounds_ = {lo, hi};
    }
    version_ = ++g_versions;
}

void Mesh::RecalculateNormals() {
    for (auto& v : vertices) v.normal = Vec3(0.f);
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
        Vec3 n = glm::cross(vertices[b].position - vertices[a].position,
                            vertices[c].position - vertices[a].position);
        vertices[a].normal += n;
        vertices[b].normal += n;
        vertices[c].normal += n;
    }
    for (auto& v : vertices) {
        v.normal = Math::Normalized(v.normal);
        if (v.normal == Vec3(0.f)) v.normal = Math::kUp;
    }
}

bool Mesh::Valid() const {
    if (indices.size() % 3 != 0) return false;
    // The largest index, without a branch per index (the loop vectorises).
    uint32_t top = 0;
    for (uint32_t i : indices) top = std::max(top, i);
    return indices.empty() || top < vertices.size();
}

}  // namespace Tarnwick
