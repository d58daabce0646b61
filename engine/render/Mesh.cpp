#include "engine/render/Mesh.h"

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
        bounds_ = {vertices[0].position, vertices[0].position};
        for (auto& v : vertices) bounds_.Encapsulate(v.position);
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
    for (uint32_t i : indices)
        if (i >= vertices.size()) return false;
    return true;
}

}  // namespace Tarnwick
