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
    BuildInto(*m, width, height, spacing);
    return m;
}

void GrassMesh::BuildInto(Mesh& m, float width, float height, float spacing) {
    m.name = "GrassMesh";
    const uint64_t count = VertexCount(width, height, spacing);
    if (count == 0 || count > kGrassMaxVertices) {
        m.vertices.clear();
        m.indices.clear();
        m.Changed();
        return;
    }
    const uint32_t cols = static_cast<uint32_t>(Cells(width, spacing));
    const uint32_t rows = static_cast<uint32_t>(Cells(height, spacing));
    // Sized once; a rebuild of the same patch reuses the arrays. Every field of every vertex is
    // written below, so nothing left from an earlier build shows through.
    m.vertices.resize(count);
    m.indices.resize(size_t(6) * cols * rows);
    Vertex* const first = m.vertices.data();
    const Vec3 up(0.f, 1.f, 0.f);
    const Vec4 white(1.f);
    const float half_w = width * 0.5f, half_h = height * 0.5f;
    // The first row holds each column's x and u; the other rows copy them (the same sums).
    float x = 0.f;
    for (uint32_t c = 0; c <= cols; ++c, x += spacing)
        first[c] = Vertex{{x - half_w, 0.f, -half_h}, up, {x / width, 0.f}, white};
    float z = spacing;
    for (uint32_t r = 1; r <= rows; ++r, z += spacing) {
        Vertex* row = first + size_t(r) * (cols + 1);
        const float pz = z - half_h, v = z / height;
        for (uint32_t c = 0; c <= cols; ++c)
            row[c] = Vertex{{first[c].position.x, 0.f, pz}, up, {first[c].uv.x, v}, white};
    }
    uint32_t* i = m.indices.data();
    for (uint32_t r = 0; r < rows; ++r) {
        uint32_t k = r * (cols + 1);
        for (uint32_t c = 0; c < cols; ++c, ++k, i += 6) {
            i[0] = k;
            i[1] = k + cols + 2;
            i[2] = k + 1;
            i[3] = k;
            i[4] = k + cols + 1;
            i[5] = k + cols + 2;
        }
    }
    m.Changed();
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
