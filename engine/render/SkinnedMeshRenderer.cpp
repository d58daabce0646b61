/*
 * Poses a model through scene objects that stand for its nodes. OnCreate finds or makes those
 * objects and sizes one joint palette per skin; PartPose later turns their current transforms into
 * a filled palette or a node's matrix. SkinnedPosition shares JointMatrix with it, so both blend
 * the same joints. They rely on the model remembered by OnCreate, and nodes_ keeps the order of
 * the model's nodes, so a node index serves for both.
 */
#include "engine/render/SkinnedMeshRenderer.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/render/MeshFilter.h"

namespace Tarnwick {

void SkinnedMeshRenderer::OnCreate() {
    MeshFilter* filter = GetComponent<MeshFilter>();
    model_ = filter ? filter->model : nullptr;
    nodes_.clear();
    palettes_.clear();
    if (!model_) return;
    SceneObject& self = GetSceneObject();
    for (const Model::Node& node : model_->Nodes()) {
        // A parent is looked up among the entries already added, so the model has to list parents
        // before their children.
        SceneObject* parent = node.parent >= 0 ? nodes_[static_cast<size_t>(node.parent)].Get() : &self;
        if (!parent) parent = &self;
        SceneObject* o = parent->Find(node.name);
        // An object found by name keeps its own transform; only a new one takes the node's
        // position, rotation and scale.
        if (!o || o == parent) {
            o = GetScene().CreateObject(node.name, parent);
            Transform& t = o->GetTransform();
            t.SetLocalPosition(node.position);
            t.SetLocalRotation(node.rotation);
            t.SetLocalScale(node.scale);
        }
        nodes_.emplace_back(o);
    }
    for (const Model::Skin& skin : model_->Skins()) palettes_.emplace_back(skin.joints.size(), Mat4(1.f));
}

SceneObject* SkinnedMeshRenderer::NodeObject(size_t node) const {
    return node < nodes_.size() ? nodes_[node].Get() : nullptr;
}

const Model* SkinnedMeshRenderer::ModelShown(const MeshFilter& filter) const {
    // Only the model the node tree was made for, and only when no mesh set in code replaces it.
    return filter.model == model_ && !filter.GetMesh() ? model_ : nullptr;
}

// Read from right to left: out of the bind pose into the joint's space, to the world, then into
// this object's space. A joint whose object is gone gives the identity.
Mat4 SkinnedMeshRenderer::JointMatrix(const Model::Skin& skin, size_t j, const Mat4& world_to_object) const {
    SceneObject* joint = NodeObject(static_cast<size_t>(skin.joints[j]));
    if (!joint) return Mat4(1.f);
    return world_to_object * joint->GetTransform().LocalToWorld() * skin.inverse_bind[j];
}

// A skinned part returns its palette and sets `model` to this object's matrix; a rigid part
// returns null and sets `model` to its node's. With no node object, `model` keeps the caller's
// value. The palette belongs to this renderer and is overwritten by the next call for the same
// skin.
const std::vector<Mat4>* SkinnedMeshRenderer::PartPose(const MeshFilter& filter, size_t index,
                                                       Mat4& model) const {
    const Model* m = ModelShown(filter);
    if (!m || index >= m->Parts().size()) return nullptr;
    const Model::Part& part = m->Parts()[index];
    if (part.skin >= 0 && static_cast<size_t>(part.skin) < palettes_.size()) {
        const Model::Skin& skin = m->Skins()[static_cast<size_t>(part.skin)];
        std::vector<Mat4>& palette = palettes_[static_cast<size_t>(part.skin)];
        const Mat4 to_object = GetTransform().WorldToLocal();
        for (size_t j = 0; j < palette.size(); ++j) palette[j] = JointMatrix(skin, j, to_object);
        model = GetTransform().LocalToWorld();
        return &palette;
    }
    if (part.node >= 0)
        if (SceneObject* node = NodeObject(static_cast<size_t>(part.node)))
            model = node->GetTransform().LocalToWorld();
    return nullptr;
}

Vec3 SkinnedMeshRenderer::SkinnedPosition(size_t part_index, size_t vertex) const {
    const Model* m = model_;
    if (!m || part_index >= m->Parts().size()) return Vec3(0.f);
    const Model::Part& part = m->Parts()[part_index];
    if (!part.mesh || vertex >= part.mesh->vertices.size()) return Vec3(0.f);
    const Vec4 rest(part.mesh->vertices[vertex].position, 1.f);
    const Mat4& world = GetTransform().LocalToWorld();
    if (part.skin < 0 || vertex >= part.mesh->skin.size()) return Vec3(world * part.local * rest);
    const Model::Skin& skin = m->Skins()[static_cast<size_t>(part.skin)];
    const Mat4 to_object = GetTransform().WorldToLocal();
    const SkinWeights& sw = part.mesh->skin[vertex];
    // Starts at zero because the weighted matrices are summed: with weights 0.75 and 0.25 on
    // joints moved by 0 and 4 along x, the vertex moves by 1.
    Mat4 blend(0.f);
    for (int c = 0; c < 4; ++c)
        if (sw.weights[c] > 0.f && sw.joints[c] < skin.joints.size())
            blend += sw.weights[c] * JointMatrix(skin, sw.joints[c], to_object);
    return Vec3(world * blend * rest);
}

}  // namespace Tarnwick
