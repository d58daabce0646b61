#pragma once
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Hook.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/UICall.h"

namespace Tarnwick {

// A clickable element: a left click (or tap) released over the button that was pressed runs
// `onClick` and then the content's `on_click` calls. Tints its target graphic by state.
class Button : public Component, public PointerHandler {
public:
    static void Describe(Fields<Button>& f) {
        f.Field("interactable", &Button::interactable)
            .Field("target_graphic", &Button::target_graphic)
            .Field("normal_color", &Button::normal_color)
            .Field("highlighted_color", &Button::highlighted_color)
            .Field("pressed_color", &Button::pressed_color)
            .Field("disabled_color", &Button::disabled_color)
            .Field("on_click", &Button::on_click);
    }

    bool interactable = true;
    Ref<Graphic> target_graphic;  // none: the graphic on the same object
    Color normal_color = Color::White();
    Color highlighted_color{0.96f, 0.96f, 0.96f, 1.f};
    Color pressed_color{0.78f, 0.78f, 0.78f, 1.f};
    Color disabled_color{0.78f, 0.78f, 0.78f, 0.5f};
    std::vector<UICall> on_click;
    Hook<> onClick;

    // Its own flag and every canvas group above it.
    bool IsInteractable() const;
    void SetInteractable(bool on) { interactable = on; }
    // Runs the click as if the player had clicked (only while interactable).
    void Click();

    bool IsHovered() const { return hovered_; }
    bool IsPressed() const { return pressed_; }

    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;
    void OnPointerClick(const PointerEvent& e) override;
    void OnPointerEnter(const PointerEvent& e) override;
    void OnPointerExit(const PointerEvent& e) override;

protected:
    void OnCreate() override;
    void LateUpdate() override;
    void OnDisable() override;

private:
    void RefreshTint();
    bool hovered_ = false;
    bool pressed_ = false;
};

}  // namespace Tarnwick
