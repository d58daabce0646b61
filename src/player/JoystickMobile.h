#pragma once
#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"

namespace Tarnwick {

// The picture of the on-screen stick: it stands where the finger went down, its knob shows
// the deflection, and it fades in while the stick is active and out otherwise.
class JoystickMobile : public Component {
public:
    static void Describe(Fields<JoystickMobile>& f) { f.Field("pin", &JoystickMobile::pin); }

    Ref<RectTransform> pin;   // the knob
    Ref<CanvasGroup> canvas;  // looked up at creation
    Ref<RectTransform> rect;  // looked up at creation

    static constexpr float kFadeSpeed = 4.f;   // alpha per second
    static constexpr float kPinTravel = 50.f;  // canvas units at full deflection

protected:
    // Looks up the group and rectangle, starts invisible; off for good without a touch screen.
    void OnCreate() override;
    // Fades towards the stick's state and follows the finger.
    void Update() override;
};

}  // namespace Tarnwick
