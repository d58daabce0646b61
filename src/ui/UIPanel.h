#pragma once
#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Hook.h"
#include "engine/ui/CanvasGroup.h"

namespace Tarnwick {

// Base of every panel that fades in and out. Its canvas group's alpha is its opacity; a hidden
// panel (alpha 0, not visible) deactivates its object in the frame step after it faded out.
class UIPanel : public Component {
public:
    static void Describe(Fields<UIPanel>& f) {
        f.Field("display_speed", &UIPanel::display_speed)
            .Method("Show", &UIPanel::ShowFade)
            .Method("Hide", &UIPanel::HideFade)
            .Method("Toggle", &UIPanel::ToggleFade);
    }

    float display_speed = 2.f;  // alpha change per second
    Hook<> onShow, onHide;
    Ref<CanvasGroup> canvas_group;  // looked up at creation
    bool visible = false;

    // Panels set themselves up before other components of their batch, so that nothing can
    // show a panel whose creation step would then hide it again.
    int CreationOrder() const override { return -50; }

    // Hide when visible, else Show.
    virtual void Toggle(bool instant);
    // Visible; activates the object; at once when instant or display_speed < 0.01.
    virtual void Show(bool instant);
    // Not visible; the object stays active until the frame step after the fade.
    virtual void Hide(bool instant);
    // Deactivates the panel's object once it has faded out.
    virtual void AfterHide();

    // Show(false) only when hidden and v; Hide(false) only when visible and not v.
    void SetVisible(bool v);
    bool IsVisible() const { return visible; }
    float GetAlpha() const;

    // The fading variants for buttons and other content bindings.
    void ShowFade() { Show(false); }
    void HideFade() { Hide(false); }
    void ToggleFade() { Toggle(false); }

protected:
    // Creation: looks up the canvas group (adding one when the object has none), alpha 0,
    // not visible. Runs once, even when a Show reaches the panel first.
    void OnCreate() override;
    // Start: nothing.
    void Start() override;
    // Each frame: moves the alpha towards the visibility at display_speed; calls AfterHide
    // once a hidden panel's alpha is below 0.01.
    void Update() override;

private:
    void InitPanel();
    void SetAlpha(float a);
    bool initialised_ = false;
};

}  // namespace Tarnwick
