/*
 * Resolves each material slot from two parallel lists, where the renderer's own material hides the
 * shared one at the same index. The const lookups leave both lists alone, while GetMaterial and
 * the setters grow them on demand up to slot 1024. OnEnable and OnDisable add the renderer to the
 * scene's RenderWorld and take it out again.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/Scene.h"
#include "engine/render/RenderWorld.h"

namespace Tarnwick {

int MeshRenderer::MaterialCount() const {
    return static_cast<int>(std::max(materials.size(), own_.size()));
}

const Material* MeshRenderer::GetSharedMaterial(int slot) const {
    if (slot < 0) return nullptr;
    if (slot < static_cast<int>(own_.size()) && own_[slot]) return own_[slot].get();
    if (slot < static_cast<int>(materials.size())) return materials[slot];
    return nullptr;
}

Material* MeshRenderer::GetMaterial(int slot) {
    if (slot < 0 || slot > 1024) return nullptr;
    if (slot >= static_cast<int>(own_.size())) own_.resize(slot + 1);
    if (!own_[slot]) {
        const Material* shared = slot < static_cast<int>(materials.size()) ? materials[slot] : nullptr;
        own_[slot] = shared ? MaterialPtr(shared->Clone()) : std::make_shared<Material>();
    }
    return own_[slot].get();
}

void MeshRenderer::SetMaterial(int slot, MaterialPtr material) {
    if (slot < 0 || slot > 1024) return;
    if (slot >= static_cast<int>(own_.size())) own_.resize(slot + 1);
    own_[slot] = std::move(material);
}

void MeshRenderer::SetSharedMaterial(int slot, const Material* material) {
    if (slot < 0 || slot > 1024) return;
    if (slot >= static_cast<int>(materials.size())) materials.resize(slot + 1);
    materials[slot] = material;
    // Without this reset GetSharedMaterial would go on returning the own copy, and the new shared
    // material would not show.
    if (slot < static_cast<int>(own_.size())) own_[slot].reset();
}

void MeshRenderer::OnEnable() {
    GetScene().GetSystem<RenderWorld>().Add(this);
}
void MeshRenderer::OnDisable() {
    GetScene().GetSystem<RenderWorld>().Remove(this);
}

}  // namespace Tarnwick
