#pragma once
#include "engine/content/Fields.h"
#include "engine/render/Mesh.h"

namespace Tarnwick {

// Shapes made in code, each fitting a unit size centred on the origin:
// Box 1 x 1 x 1; Sphere diameter 1; Cylinder and Cone diameter 1, height 1 (the cone's tip up);
// Capsule diameter 1, height 2; Plane 1 x 1 on XZ facing up; Quad 1 x 1 on XY facing +Z.
enum class PrimitiveType { None = 0, Box, Sphere, Cylinder, Cone, Capsule, Plane, Quad };
TW_ENUM_NAMES(PrimitiveType, {"None", 0}, {"Box", 1}, {"Sphere", 2}, {"Cylinder", 3}, {"Cone", 4},
              {"Capsule", 5}, {"Plane", 6}, {"Quad", 7})

class Primitives {
public:
    // The shared mesh of a primitive, made on first use; null for None.
    static MeshPtr Get(PrimitiveType type);
    // A fresh copy that the caller may edit.
    static std::shared_ptr<Mesh> Make(PrimitiveType type, int segments = 16);
};

}  // namespace Tarnwick
