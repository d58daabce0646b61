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

    // Calls f(index, mesh, local, material) for each part without copying anything, so the
    // per-frame draw list allocates nothing; the same parts, in the same order, as Parts().
    template <typename F>
    void ForEachPart(F&& f) const {
        static const Mat4 kIdentity(1.f);
        if (mesh_) {
            f(size_t{0}, mesh_.get(), kIdentity, static_cast<const Material*>(nullptr));
        } else if (model) {
            const auto& parts = model->Parts();
            for (size_t i = 0; i < parts.size(); ++i)
                f(i, parts[i].mesh.get(), parts[i].local, parts[i].material);
        } else if (primitive != PrimitiveType::None) {
            // The primitive cache keeps the mesh alive after the temporary handle goes.
            if (const Mesh* m = Primitives::Get(primitive).get())
                f(size_t{0}, m, kIdentity, static_cast<const Material*>(nullptr));
        }
    }

private:
    MeshPtr mesh_;
};

}  // namespace Tarnwick
