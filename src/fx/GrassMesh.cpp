#include "fx/GrassMesh.h"

#include <cmath>
#include <string>

#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

namespace Tarnwick {
namespace {

// Rounded to the nearest whole number, halves to even (the default rounding mode).
double Cells(float size, float spacing) {
    return std::nearbyint(static_cast<double>(size) / static_cast<double>(spacing));
}

bool TooSmall(float width, float height, float spacing) {
    // Written so that NaN counts as too small.
    return !(width >= 0.01f) || !(height >= 0.01f) || !(spacing >= 0.01f);
}

void CheckSize(const GrassMesh& g, const JsonValue& value, ReadContext& ctx) {
    const uint64_t n = GrassMesh::VertexCount(g.width, g.height, g.spacing);
    if (n > kGrassMaxVertices)
        ctx.Error(value, "grass patch of " + std::to_string(g.width) + " x " + std::to_string(g.height) +
                             " at spacing " + std::to_string(g.spacing) + " needs " +
                             (n == UINT64_MAX ? std::string("too many") : std::to_string(n)) +
                             " vertices, more than " + std::to_string(kGrassMaxVertices));
}

}  // namespace

void GrassMesh::Describe(Fields<GrassMesh>& f) {
    f.Field("width", &GrassMesh::width)
        .Field("height", &GrassMesh::height)
        .Field("spacing", &GrassMesh::spacing)
        .Check(CheckSize);
}

uint64_t GrassMesh::VertexCount(float width, float height, float spacing) {
    if (TooSmall(width, height, spacing)) return 0;
    const double cols = Cells(width, spacing), rows = Cells(height, spacing);
    // Each side below 2^32 keeps the product inside 64 bits.
    if (cols + 1 >= 4294967296.0 || rows + 1 >= 4294967296.0) return UINT64_MAX;
    return (static_cast<uint64_t>(cols) + 1) * (static_cast<uint64_t>(rows) + 1);
}

std::shared_ptr<Mesh> GrassMesh::Build(float width, float height, float spacing) {
    auto m = std::make_shared<Mesh>();
    m->name = "GrassMesh";
    const uint64_t count = VertexCount(width, height, spacing);
    if (count == 0 || count > kGrassMaxVertices) {
        m->Changed();
        return m;
    }
    const uint32_t cols = static_cast<uint32_t>(Cells(width, spacing));
    const uint32_t rows = static_cast<uint32_t>(Cells(height, spacing));
    m->vertices.resize(count);
    Vertex* v = m->vertices.data();
    float z = 0.f;
    for (uint32_t r = 0; r <= rows; ++r, z += spacing) {
        float x = 0.f;
        for (uint32_t c = 0; c <= cols; ++c, x += spacing, ++v) {
            v->position = {x - width * 0.5f, 0.f, z - height * 0.5f};
            v->normal = {0.f, 1.f, 0.f};
            v->uv = {x / width, z / height};
        }
    }
    m->indices.resize(size_t(6) * cols * rows);
    uint32_t* i = m->indices.data();
    for (uint32_t r = 0; r < rows; ++r) {
        for (uint32_t c = 0; c < cols; ++c) {
            const uint32_t k = r * (cols + 1) + c;
            *i++ = k;
            *i++ = k + cols + 2;
            *i++ = k + 1;
            *i++ = k;
            *i++ = k + cols + 1;
            *i++ = k + cols + 2;
        }
    }
    m->Changed();
    return m;
}

std::shared_ptr<Mesh> GrassMesh::CreateMesh() const {
    return Build(width, height, spacing);
}

void GrassMesh::RefreshMesh() {
    if (MeshFilter* f = mesh.Get()) f->SetMesh(CreateMesh());
}

void GrassMesh::OnCreate() {
    mesh = Ref<MeshFilter>(GetComponent<MeshFilter>());
    render = Ref<MeshRenderer>(GetComponent<MeshRenderer>());
    RefreshMesh();
}

}  // namespace Tarnwick
