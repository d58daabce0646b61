#pragma once
#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/MathUtil.h"

namespace Tarnwick {

class Light;

// Makes day and night visible and keeps the world cheap: eases the ambient light and the sun
// toward the day or night intensities, fades the sun's shadow at night, turns the sun once
// around per game day, and every `refresh_rate` seconds switches world objects on or off by
// their distance from the point the camera looks at.
class TheRender : public Component {
public:
    static void Describe(Fields<TheRender>& f) {
        f.Field("refresh_rate", &TheRender::refresh_rate)
            .Field("distance_multiplier", &TheRender::distance_multiplier)
            .Field("active_area_facing_offset", &TheRender::active_area_facing_offset)
            .Field("turn_off_objects", &TheRender::turn_off_objects);
    }

    static constexpr float kEaseRate = 0.2f;  // intensity units per second

    float refresh_rate = 0.5f;
    float distance_multiplier = 1.f;
    float active_area_facing_offset = 10.f;
    bool turn_off_objects = false;
    Ref<Light> dir_light;
    Quat start_rot{1.f, 0.f, 0.f, 0.f};
    float update_timer = 0.f;

    static TheRender* Get() { return _instance.Get(); }

    // The sun's rotation for the current time of day.
    Quat GetSunRotation() const;
    // The active-area switch over every selectable (normally every `refresh_rate` seconds).
    void RefreshActiveArea();

protected:
    void OnCreate() override { _instance = this; }
    void Start() override;
    void Update() override;

private:
    Light* Sun() const;
    static inline Ref<TheRender> _instance;
};

}  // namespace Tarnwick
