/*
 * Keeps sprites on the scene's render list while they are enabled, supplies a material to those
 * without one, and passes scene light settings to the RenderWorld.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/core/Scene.h"
#include "engine/render/RenderWorld.h"

namespace Tarnwick {

const Material* SpriteRenderer::DrawMaterial() {
    if (material) return material;
    if (!own_) {
        own_ = std::make_shared<Material>();
        own_->EnableKeyword("_ALPHATEST_ON");
        own_->render_queue = 2450;
        own_->double_sided = true;
    }
    own_->texture = texture;
    own_->color = color;
    return own_.get();
}

void SpriteRenderer::OnEnable() {
    GetScene().GetSystem<RenderWorld>().Add(this);
}
void SpriteRenderer::OnDisable() {
    GetScene().GetSystem<RenderWorld>().Remove(this);
}

// The settings are copied once, at creation, so later changes to these fields are not carried over
// here.
void SceneLighting::OnCreate() {
    RenderWorld& w = GetScene().GetSystem<RenderWorld>();
    w.ambient_color = ambient_color;
    w.ambient_intensity = ambient_intensity;
    w.sky_color = sky_color;
}

}  // namespace Tarnwick
