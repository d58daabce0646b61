#pragma once
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/render/Model.h"
#include "engine/render/Primitives.h"

namespace Tarnwick {

// Holds what an object's renderer draws: a mesh set in code, else a model, else a primitive.
class MeshFilter : public Component {
public:
    static void Describe(Fields<MeshFilter>& f) {
        f.Field("primitive", &MeshFilter::primitive).Field("model", &MeshFilter::model);
    }

    PrimitiveType primitive = PrimitiveType::None;
    const Model* model = nullptr;

    // A mesh made in code (runtime-built meshes); null goes back to the model or primitive.
    void SetMesh(MeshPtr mesh) { mesh_ = std::move(mesh); }
    const MeshPtr& GetMesh() const { return mesh_; }

    struct Part {
        MeshPtr mesh;
        Mat4 local{1.f};
        const Material* material = nullptr;  // the model's own, when it has one
    };
    // The parts to draw, one per material slot.
    std::vector<Part> Parts() const;

private:
    MeshPtr mesh_;
};

}  // namespace Tarnwick
