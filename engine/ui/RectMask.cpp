/*
 * Limits a mesh to a padded rectangle by cutting its triangles, so the result is ordinary
 * geometry. Area gives the rectangle in the element's own space; Clip moves each triangle into
 * that space, cuts it against the four sides and moves the remainder back. Batches keep their
 * order and settings, while vertices and indices are rebuilt.
 */
#include "engine/ui/RectMask.h"

#include <array>

#include "engine/ui/RectTransform.h"
#include "engine/ui/UIMesh.h"

namespace Tarnwick {

void RectMask::OnCreate() {
    RectTransform::On(GetSceneObject()).AddPart(this, RectTransform::kMaskPart, this);
}

UIRect RectMask::Area(const UIRect& rect) const {
    UIRect r{rect.min + Vec2(padding.x, padding.y), rect.max - Vec2(padding.z, padding.w)};
    // Padding wider than the rectangle collapses it to zero size instead of turning it inside out:
    // min 8 and max 2 become 8 and 8.
    r.max = glm::max(r.max, r.min);
    return r;
}

namespace {

struct ClipVertex {
    Vec2 p;  // in the mask's space
    Vec2 uv;
    Color color;
};

ClipVertex Lerp(const ClipVertex& a, const ClipVertex& b, float t) {
    ClipVertex v;
    v.p = a.p + (b.p - a.p) * t;
    v.uv = a.uv + (b.uv - a.uv) * t;
    v.color = {a.color.r + (b.color.r - a.color.r) * t, a.color.g + (b.color.g - a.color.g) * t,
               a.color.b + (b.color.b - a.color.b) * t, a.color.a + (b.color.a - a.color.a) * t};
    return v;
}

// Sutherland-Hodgman against one edge: keeps the side where sign * (p[axis] - at) >= 0.
int ClipEdge(const ClipVertex* in, int n, ClipVertex* out, int axis, float at, float sign) {
    int m = 0;
    for (int i = 0; i < n; ++i) {
        const ClipVertex& a = in[i];
        const ClipVertex& b = in[(i + 1) % n];
        // The division below runs only when da and db lie on different sides, so da - db is not
        // zero. For da = 3 and db = -1 the cut is at t = 0.75.
        float da = sign * (a.p[axis] - at), db = sign * (b.p[axis] - at);
        if (da >= 0.f) out[m++] = a;
        if ((da >= 0.f) != (db >= 0.f)) out[m++] = Lerp(a, b, da / (da - db));
    }
    return m;
}

}  // namespace

// Needs an invertible to_mask, since the cut vertices go back through its inverse.
void RectMask::Clip(UIMesh& mesh, const Mat4& to_mask, const UIRect& area) {
    Mat4 from_mask = glm::inverse(to_mask);
    std::vector<UIVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<UIBatch> batches;
    vertices.reserve(mesh.vertices.size());
    indices.reserve(mesh.indices.size());
    for (const UIBatch& b : mesh.batches) {
        UIBatch nb = b;
        nb.first_index = uint32_t(indices.size());
        nb.index_count = 0;
        for (uint32_t t = 0; t + 3 <= b.index_count; t += 3) {
            // A triangle gains at most one vertex per side, so four cuts leave at most 7 and the
            // buffers hold 8.
            std::array<ClipVertex, 8> buf_a, buf_b;
            for (int k = 0; k < 3; ++k) {
                const UIVertex& v = mesh.vertices[mesh.indices[b.first_index + t + uint32_t(k)]];
                buf_a[size_t(k)] = {Vec2(to_mask * Vec4(v.position, 0.f, 1.f)), v.uv, v.color};
            }
            int n = 3;
            // Input and output must be different buffers, so the passes alternate; after the
            // fourth the polygon is in buf_a, which is read below.
            n = ClipEdge(buf_a.data(), n, buf_b.data(), 0, area.min.x, 1.f);
            n = ClipEdge(buf_b.data(), n, buf_a.data(), 0, area.max.x, -1.f);
            n = ClipEdge(buf_a.data(), n, buf_b.data(), 1, area.min.y, 1.f);
            n = ClipEdge(buf_b.data(), n, buf_a.data(), 1, area.max.y, -1.f);
            if (n < 3) continue;
            auto base = uint32_t(vertices.size());
            for (int k = 0; k < n; ++k) {
                const ClipVertex& c = buf_a[size_t(k)];
                vertices.push_back({Vec2(from_mask * Vec4(c.p, 0.f, 1.f)), c.uv, c.color});
            }
            // The cut polygon is convex, so a fan from its first vertex covers it; 5 vertices give
            // 3 triangles.
            for (int k = 1; k + 1 < n; ++k) {
                indices.push_back(base);
                indices.push_back(base + uint32_t(k));
                indices.push_back(base + uint32_t(k) + 1);
                nb.index_count += 3;
            }
        }
        if (nb.index_count > 0) batches.push_back(nb);
    }
    // The loop reads the old arrays throughout, so they are replaced only once it is done.
    mesh.vertices = std::move(vertices);
    mesh.indices = std::move(indices);
    mesh.batches = std::move(batches);
}

}  // namespace Tarnwick
