/*
 * Builds simple shapes from three generators: flat quads, surfaces turned around Y, and caps. Each
 * appends to the mesh and offsets its indices by the vertices already there, so a cylinder can be
 * a turned side plus two caps. Triangles wind counter-clockwise seen from the side the normal
 * points to. Make builds a new mesh on every call, while Get keeps one per type and shares it.
 */
#include "engine/render/Primitives.h"

#include <array>
#include <cmath>

namespace Tarnwick {
namespace {

// u and v are half edges from the centre c. Their cross product u x v must point along n, or the
// winding faces the wrong way.
void Quad(Mesh& m, Vec3 c, Vec3 u, Vec3 v, Vec3 n) {
    uint32_t b = static_cast<uint32_t>(m.vertices.size());
    m.vertices.push_back({c - u - v, n, {0, 0}});
    m.vertices.push_back({c + u - v, n, {1, 0}});
    m.vertices.push_back({c + u + v, n, {1, 1}});
    m.vertices.push_back({c - u + v, n, {0, 1}});
    m.indices.insert(m.indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
}

void Box(Mesh& m) {
    const float h = 0.5f;
    Quad(m, {0, 0, h}, {h, 0, 0}, {0, h, 0}, {0, 0, 1});
    Quad(m, {0, 0, -h}, {-h, 0, 0}, {0, h, 0}, {0, 0, -1});
    Quad(m, {h, 0, 0}, {0, 0, -h}, {0, h, 0}, {1, 0, 0});
    Quad(m, {-h, 0, 0}, {0, 0, h}, {0, h, 0}, {-1, 0, 0});
    Quad(m, {0, h, 0}, {h, 0, 0}, {0, 0, -h}, {0, 1, 0});
    Quad(m, {0, -h, 0}, {h, 0, 0}, {0, 0, h}, {0, -1, 0});
}

// A surface of revolution around Y from a profile of (radius, y, normal) rings.
struct Ring {
    float r, y;
    Vec2 n;  // (outward, up) normal in the profile plane
};
// Rings must run from top to bottom for the winding to face outward, and there must be at least
// two, as v divides by their count less one.
void Lathe(Mesh& m, const std::vector<Ring>& rings, int seg) {
    uint32_t base = static_cast<uint32_t>(m.vertices.size());
    for (size_t i = 0; i < rings.size(); ++i) {
        // One vertex more than segments: the last repeats the first position with u = 1, so the
        // texture does not run backwards across the seam.
        for (int s = 0; s <= seg; ++s) {
            float a = 2.f * Math::kPi * s / seg;
            float cx = std::cos(a), sz = -std::sin(a);
            const Ring& r = rings[i];
            Vec3 n = Math::Normalized(Vec3(cx * r.n.x, r.n.y, sz * r.n.x));
            m.vertices.push_back(
                {{cx * r.r, r.y, sz * r.r}, n, {float(s) / seg, float(i) / (rings.size() - 1)}});
        }
    }
    const uint32_t row = seg + 1;
    for (size_t i = 0; i + 1 < rings.size(); ++i)
        for (int s = 0; s < seg; ++s) {
            // a and b lie on the upper ring, c and d below them. With 20 segments a row is 21
            // vertices, so ring 1 starts at base + 21.
            uint32_t a = base + i * row + s, b = a + 1, c = a + row, d = c + 1;
            m.indices.insert(m.indices.end(), {a, d, b, a, c, d});
        }
}

void Disc(Mesh& m, float y, float r, bool up, int seg) {
    uint32_t c = static_cast<uint32_t>(m.vertices.size());
    Vec3 n(0, up ? 1.f : -1.f, 0);
    m.vertices.push_back({{0, y, 0}, n, {0.5f, 0.5f}});
    for (int s = 0; s <= seg; ++s) {
        float a = 2.f * Math::kPi * s / seg;
        m.vertices.push_back({{std::cos(a) * r, y, -std::sin(a) * r},
                              n,
                              {0.5f + std::cos(a) * 0.5f, 0.5f + std::sin(a) * 0.5f}});
    }
    for (int s = 0; s < seg; ++s) {
        uint32_t a = c + 1 + s, b = a + 1;
        if (up)
            m.indices.insert(m.indices.end(), {c, a, b});
        else
            m.indices.insert(m.indices.end(), {c, b, a});
    }
}

std::vector<Ring> SphereRings(float r, float y_offset_top, float y_offset_bottom, int stacks) {
    // Upper half then lower half, so a capsule can stretch between them.
    std::vector<Ring> rings;
    for (int i = 0; i <= stacks; ++i) {
        float phi = Math::kPi * i / stacks;  // 0 at the top
        float y = std::cos(phi) * r, rr = std::sin(phi) * r;
        Vec2 n(std::sin(phi), std::cos(phi));
        float off = phi <= Math::kPi * 0.5f ? y_offset_top : y_offset_bottom;
        rings.push_back({rr, y + off, n});
        // A capsule gets a second equator ring at the lower offset, and the band between the
        // halves is its straight side. This needs an even stack count, which Make ensures by
        // rounding: 17 becomes 16.
        if (y_offset_top != y_offset_bottom && i * 2 == stacks) rings.push_back({rr, y + y_offset_bottom, n});
    }
    return rings;
}

}  // namespace

std::shared_ptr<Mesh> Primitives::Make(PrimitiveType type, int seg) {
    auto m = std::make_shared<Mesh>();
    seg = std::max(seg, 3);
    switch (type) {
        case PrimitiveType::None:
            return nullptr;
        case PrimitiveType::Box:
            Box(*m);
            break;
        case PrimitiveType::Sphere:
            Lathe(*m, SphereRings(0.5f, 0, 0, seg / 2 * 2), seg);
            break;
        case PrimitiveType::Capsule:
            Lathe(*m, SphereRings(0.5f, 0.5f, -0.5f, seg / 2 * 2), seg);
            break;
        case PrimitiveType::Cylinder:
            Lathe(*m, {{0.5f, 0.5f, {1, 0}}, {0.5f, -0.5f, {1, 0}}}, seg);
            // Caps have their own vertices, so the rim keeps a hard edge instead of sharing
            // normals with the side.
            Disc(*m, 0.5f, 0.5f, true, seg);
            Disc(*m, -0.5f, 0.5f, false, seg);
            break;
        case PrimitiveType::Cone: {
            // Slope normal of a cone of radius 0.5 and height 1.
            Vec2 n = glm::normalize(Vec2(1.f, 0.5f));
            // The tip is a ring of radius 0, so each segment there keeps its own slope normal,
            // about (0.89, 0.45) in the profile plane.
            Lathe(*m, {{0.f, 0.5f, n}, {0.5f, -0.5f, n}}, seg);
            Disc(*m, -0.5f, 0.5f, false, seg);
            break;
        }
        case PrimitiveType::Plane:
            Quad(*m, {0, 0, 0}, {0.5f, 0, 0}, {0, 0, -0.5f}, {0, 1, 0});
            break;
        case PrimitiveType::Quad:
            Quad(*m, {0, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, 1});
            break;
    }
    m->Changed();
    return m;
}

MeshPtr Primitives::Get(PrimitiveType type) {
    static std::array<MeshPtr, 8> cache;
    int i = static_cast<int>(type);
    // Rejects None and values outside the enum; a new type past 7 needs a larger cache.
    if (i <= 0 || i >= static_cast<int>(cache.size())) return nullptr;
    if (!cache[i]) cache[i] = Make(type, 20);
    return cache[i];
}

}  // namespace Tarnwick
