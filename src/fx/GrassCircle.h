#pragma once
#include <cstdint>
#include <memory>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/render/Mesh.h"

namespace Tarnwick {

class MeshFilter;
class MeshRenderer;

// A flat disc of grass in its object's XZ plane, made of rings and spokes around the centre,
// normals up. Built at creation into the object's MeshFilter.
class GrassCircle : public Component {
public:
    static void Describe(Fields<GrassCircle>& f);

    float radius = 1.f;
    float spacing = 1.f;  // distance between rings
    int32_t precision = 10;  // angular segments

    Ref<MeshRenderer> render;
    Ref<MeshFilter> mesh;

    void RefreshMesh();
    // Empty (named "GrassMesh") when precision is 0 or less, radius or spacing below 0.01, or the
    // disc would be bigger than kGrassMaxVertices.
    std::shared_ptr<Mesh> CreateMesh() const;

    static std::shared_ptr<Mesh> Build(float radius, float spacing, int32_t precision);
    // Vertices of such a disc, counted in 64 bits and saturating; 0 for an empty one.
    static uint64_t VertexCount(float radius, float spacing, int32_t precision);

protected:
    void OnCreate() override;
};

}  // namespace Tarnwick
