#pragma once
#include <cstdint>
#include <memory>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/render/Mesh.h"

namespace Tarnwick {

class MeshFilter;
class MeshRenderer;

// The largest grass patch built, in vertices (a 511 x 511 grid): content above it is an error
// and builds an empty mesh rather than filling memory.
inline constexpr uint64_t kGrassMaxVertices = 262144;

// A flat rectangular grid of grass in its object's XZ plane, centred on it, normals up: the
// grass material does the rest. Built at creation into the object's MeshFilter.
class GrassMesh : public Component {
public:
    static void Describe(Fields<GrassMesh>& f);

    float width = 1.f;
    float height = 1.f;   // the extent along the object's z axis
    float spacing = 1.f;  // distance between grid lines

    Ref<MeshRenderer> render;
    Ref<MeshFilter> mesh;

    // Builds the mesh and gives it to the mesh holder, replacing the previous one.
    void RefreshMesh();
    // The mesh of the current settings; empty (named "GrassMesh" all the same) when a size is
    // below 0.01 or the patch would be bigger than kGrassMaxVertices.
    std::shared_ptr<Mesh> CreateMesh() const;

    static std::shared_ptr<Mesh> Build(float width, float height, float spacing);
    // The same patch written into `into`, reusing the capacity of its arrays.
    static void BuildInto(Mesh& into, float width, float height, float spacing);
    // Vertices of such a patch, counted in 64 bits and saturating; 0 for an empty one.
    static uint64_t VertexCount(float width, float height, float spacing);

protected:
    void OnCreate() override;
};

}  // namespace Tarnwick
