#pragma once
#include "engine/content/Fields.h"
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/render/Material.h"

namespace Tarnwick {

// A flat picture of `size` units: facing the camera (billboard) or lying in its object's XY
// plane. Cut out by the texture's alpha; lit by the sun, and shadowed when `receive_shadows`.
class SpriteRenderer : public Component {
public:
    static void Describe(Fields<SpriteRenderer>& f) {
        f.Field("texture", &SpriteRenderer::texture)
            .Field("material", &SpriteRenderer::material)
            .Field("color", &SpriteRenderer::color)
            .Field("size", &SpriteRenderer::size)
            .Field("billboard", &SpriteRenderer::billboard)
            .Field("receive_shadows", &SpriteRenderer::receive_shadows);
    }

    const Texture* texture = nullptr;
    const Material* material = nullptr;  // none: a cut-out lit material of texture and colour
    Color color = Color::White();
    Vec2 size{1.f, 1.f};
    bool billboard = true;
    bool receive_shadows = false;

    // The material it draws with this frame (kept up to date with texture and colour).
    const Material* DrawMaterial();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class RenderWorld;
    MaterialPtr own_;
    int render_slot_ = -1;  // place in its scene's render list
};

// Scene-wide light settings: the ambient light and the sky's colour behind everything.
class SceneLighting : public Component {
public:
    static void Describe(Fields<SceneLighting>& f) {
        f.Field("ambient_color", &SceneLighting::ambient_color)
            .Field("ambient_intensity", &SceneLighting::ambient_intensity)
            .Field("sky_color", &SceneLighting::sky_color);
    }
    Color ambient_color{0.55f, 0.6f, 0.7f, 1.f};
    float ambient_intensity = 1.f;
    Color sky_color{0.55f, 0.72f, 0.9f, 1.f};

protected:
    void OnCreate() override;
};

}  // namespace Tarnwick
