#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Bounds.h"
#include "engine/core/Color.h"
#include "engine/core/MathUtil.h"

namespace Tarnwick {

struct Vertex {
    Vec3 position{0.f};
    Vec3 normal{0.f, 1.f, 0.f};
    Vec2 uv{0.f};
    Vec4 color{1.f};  // multiplied with the material colour
};

// Up to four joints of a skin moving one vertex, with weights summing to 1.
struct SkinWeights {
    uint16_t joints[4] = {0, 0, 0, 0};
    float weights[4] = {1.f, 0.f, 0.f, 0.f};
};

// Triangles in local space, held by shared pointer: primitives and model parts are shared,
// runtime-built meshes (grass) belong to whoever made them. The renderer uploads a mesh again
// whenever its version changes.
class Mesh {
public:
    // The width of the indices on the GPU: 16 bits while every vertex fits in them.
    enum class IndexFormat { UInt16, UInt32 };
    static constexpr size_t kMaxShortIndexVertices = 65535;

    std::string name;
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;  // three per triangle
    // One per vertex for a skinned mesh (empty otherwise); joints index the skin's joint list.
    std::vector<SkinWeights> skin;

    // Call after editing vertices or indices: recomputes bounds, marks it for upload.
    void Changed();
    // Recomputes smooth normals from the triangles.
    void RecalculateNormals();
    // Unique across all meshes, so a new mesh never looks like an old one already uploaded.
    uint64_t Version() const { return version_; }
    const Bounds& LocalBounds() const { return bounds_; }
    size_t TriangleCount() const { return indices.size() / 3; }
    // 16 bits up to 65,535 vertices (the index 0xFFFF stays free), 32 above.
    IndexFormat GetIndexFormat() const {
        return vertices.size() <= kMaxShortIndexVertices ? IndexFormat::UInt16 : IndexFormat::UInt32;
    }
    // Indices that point past the vertices are dropped (with their triangle) so drawing stays safe.
    bool Valid() const;

private:
    uint64_t version_ = 0;
    Bounds bounds_{};
};

using MeshPtr = std::shared_ptr<const Mesh>;

}  // namespace Tarnwick
