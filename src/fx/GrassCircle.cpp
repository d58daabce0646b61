/*
 * Builds a flat disc mesh from one centre vertex and spokes of evenly spaced rings. VertexCount
 * decides whether a size can be built: the content check reports sizes above the limit, and Build
 * returns an empty mesh for them and for sizes too small. RefreshMesh puts the result into the
 * MeshFilter that OnCreate looks up, so it needs that lookup first.
 */
#include "fx/GrassCircle.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "fx/GrassMesh.h"

namespace Tarnwick {
namespace {

double Rings(float radius, float spacing) {
    // At least one ring, so a spacing wider than the disc still gives a fan; radius 5 at spacing 2
    // gives 2.5, rounded to the even 2.
    return std::max(1.0, std::nearbyint(static_cast<double>(radius) / static_cast<double>(spacing)));
}

void CheckSize(const GrassCircle& g, const JsonValue& value, ReadContext& ctx) {
    const uint64_t n = GrassCircle::VertexCount(g.radius, g.spacing, g.precision);
    if (n > kGrassMaxVertices)
        ctx.Error(value, "grass disc of radius " + std::to_string(g.radius) + " at spacing " +
                             std::to_string(g.spacing) + " and precision " + std::to_string(g.precision) +
                             " needs " + (n == UINT64_MAX ? std::string("too many") : std::to_string(n)) +
                             " vertices, more than " + std::to_string(kGrassMaxVertices));
}

}  // namespace

void GrassCircle::Describe(Fields<GrassCircle>& f) {
    f.Field("radius", &GrassCircle::radius)
        .Field("spacing", &GrassCircle::spacing)
        .Field("precision", &GrassCircle::precision)
        .Check(CheckSize);
}

uint64_t GrassCircle::VertexCount(float radius, float spacing, int32_t precision) {
    // Negated comparisons, so that a NaN size counts as too small.
    if (precision <= 0 || !(radius >= 0.01f) || !(spacing >= 0.01f)) return 0;
    const double rings = Rings(radius, spacing);
    if (rings >= 4294967296.0) return UINT64_MAX;
    // rings < 2^32 and precision + 1 <= 2^31: the product and the centre fit in 64 bits.
    return static_cast<uint64_t>(rings) * (static_cast<uint64_t>(precision) + 1) + 1;
}

std::shared_ptr<Mesh> GrassCircle::Build(float radius, float spacing, int32_t precision) {
    auto m = std::make_shared<Mesh>();
    m->name = "GrassMesh";
    const uint64_t count = VertexCount(radius, spacing, precision);
    if (count == 0 || count > kGrassMaxVertices) {
        m->Changed();
        return m;
    }
    const uint32_t rings = static_cast<uint32_t>(Rings(radius, spacing));
    const uint32_t spokes = static_cast<uint32_t>(precision);
    m->vertices.resize(count);
    m->vertices[0].position = Vec3(0.f);
    m->vertices[0].uv = {0.5f, 0.5f};
    // One spoke more than precision: the last lies over the first, so the last segment can read
    // spoke s + 1 without wrapping.
    for (uint32_t s = 0; s <= spokes; ++s) {
        const double angle = static_cast<double>(s) * 2.0 * 3.14159265358979323846 / spokes;
        const float ca = static_cast<float>(std::cos(angle)), sa = static_cast<float>(std::sin(angle));
        for (uint32_t k = 0; k < rings; ++k) {
            // The rings are spread to end at the radius, so their real distance can differ from
            // spacing: radius 5 at spacing 2 puts them at 2.5 and 5.
            const float d = static_cast<float>(k + 1) / static_cast<float>(rings) * radius;
            Vertex& v = m->vertices[1 + size_t(s) * rings + k];
            v.position = {ca * d, 0.f, sa * d};
            v.uv = {std::clamp(d * ca * 0.5f / radius + 0.5f, 0.f, 1.f),
                    std::clamp(d * sa * 0.5f / radius + 0.5f, 0.f, 1.f)};
        }
    }
    // The index of ring k on spoke s; index 0 is the centre.
    auto p = [rings](uint32_t s, uint32_t k) { return 1 + s * rings + k; };
    // Each gap between spokes takes 3 indices at the centre and 6 for each ring after the first,
    // hence 6 * rings - 3.
    m->indices.reserve(size_t(spokes) * (6 * size_t(rings) - 3));
    for (uint32_t s = 0; s < spokes; ++s) {
        m->indices.insert(m->indices.end(), {0u, p(s + 1, 0), p(s, 0)});
        for (uint32_t k = 0; k + 1 < rings; ++k)
            m->indices.insert(m->indices.end(),
                              {p(s, k), p(s + 1, k), p(s, k + 1), p(s + 1, k), p(s + 1, k + 1), p(s, k + 1)});
    }
    m->Changed();
    return m;
}

std::shared_ptr<Mesh> GrassCircle::CreateMesh() const {
    return Build(radius, spacing, precision);
}

void GrassCircle::RefreshMesh() {
    if (MeshFilter* f = mesh.Get()) f->SetMesh(CreateMesh());
}

void GrassCircle::OnCreate() {
    mesh = Ref<MeshFilter>(GetComponent<MeshFilter>());
    render = Ref<MeshRenderer>(GetComponent<MeshRenderer>());
    RefreshMesh();
}

}  // namespace Tarnwick
