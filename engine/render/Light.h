#pragma once
#include "engine/content/Fields.h"
#include "engine/core/Color.h"
#include "engine/core/Component.h"

namespace Tarnwick {

class Camera;

enum class LightType { Directional = 0, Point = 1 };
TW_ENUM_NAMES(LightType, {"Directional", 0}, {"Point", 1})

// A light of the scene. A directional light shines along its object's forward (-Z) and may cast
// a shadow whose darkness is `shadow_strength` (0: no shadow); a point light reaches `range`.
class Light : public Component {
public:
    static void Describe(Fields<Light>& f) {
        f.Field("type", &Light::type)
            .Field("color", &Light::color)
            .Field("intensity", &Light::intensity)
            .Field("range", &Light::range)
            .Field("shadows", &Light::shadows)
            .Field("shadow_strength", &Light::shadow_strength);
    }

    LightType type = LightType::Directional;
    Color color = Color::White();
    float intensity = 1.f;
    float range = 10.f;
    bool shadows = true;
    float shadow_strength = 1.f;  // 0..1

    Vec3 Direction() const;  // where the light travels (directional)

    // The view and projection of a directional light's shadow map: a square of 2 * half_size
    // centred where the camera looks at the ground, snapped to whole texels of a map of
    // map_size so that shadow edges do not crawl as the camera moves.
    Mat4 ShadowViewProjection(const Camera& camera, float half_size, int map_size) const;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace Tarnwick
