#pragma once
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Object.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Model.h"

namespace Tarnwick {

class MeshFilter;

// Draws the model of the object's MeshFilter posed by objects standing for the model's nodes:
// at creation it gives the object a child tree named after the nodes ("Root/Tip"; children of
// those names already there are used as they are), which an Animator playing the model's
// animations moves. Skinned parts follow their joints (on the GPU, with the same maths as
// SkinnedPosition), rigid parts follow their node.
class SkinnedMeshRenderer : public MeshRenderer {
public:
    static void Describe(Fields<SkinnedMeshRenderer>& f) { f.Base<MeshRenderer>(); }

    // The object standing for node i of the model, or nullptr.
    SceneObject* NodeObject(size_t node) const;
    // World position of vertex `vertex` of model part `part` as posed now: the CPU reference
    // of the shaders' skinning. The rest position for a rigid part or bad indices.
    Vec3 SkinnedPosition(size_t part, size_t vertex) const;

    const std::vector<Mat4>* PartPose(const MeshFilter& filter, size_t index, Mat4& model) const override;

protected:
    void OnCreate() override;

private:
    const Model* ModelShown(const MeshFilter& filter) const;
    // Joint j of a skin relative to this object, times its inverse bind matrix.
    Mat4 JointMatrix(const Model::Skin& skin, size_t j, const Mat4& world_to_object) const;

    const Model* model_ = nullptr;  // the model the node objects were made for
    std::vector<Ref<SceneObject>> nodes_;
    mutable std::vector<std::vector<Mat4>> palettes_;  // by skin, refilled when drawn
};

}  // namespace Tarnwick
