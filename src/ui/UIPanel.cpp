/*
 * Fades a panel through the alpha of its canvas group. Show and Hide only set the direction,
 * Update moves the alpha frame by frame, and AfterHide ends the fade-out. InitPanel guards itself,
 * so OnCreate, Show or Hide may come first.
 */
#include "ui/UIPanel.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace Tarnwick {

void UIPanel::InitPanel() {
    if (initialised_) return;
    initialised_ = true;
    CanvasGroup* group = GetComponent<CanvasGroup>();
    if (!group) group = GetSceneObject().AddComponent<CanvasGroup>();
    canvas_group = Ref<CanvasGroup>(group);
    SetAlpha(0.f);
    visible = false;
}

void UIPanel::OnCreate() {
    InitPanel();
}

void UIPanel::Start() {}

void UIPanel::Update() {
    // At a display_speed of 2, a frame of 0.02 s moves the alpha by 0.04, so a full fade takes 0.5
    // s.
    float a = GetAlpha() + (visible ? display_speed : -display_speed) * Time::DeltaTime();
    SetAlpha(Math::Clamp01(a));
    if (GetAlpha() < 0.01f && !visible) AfterHide();
}

void UIPanel::Toggle(bool instant) {
    if (IsVisible()) {
        Hide(instant);
    } else {
        Show(instant);
    }
}

void UIPanel::Show(bool instant) {
    InitPanel();
    visible = true;
    GetSceneObject().SetActive(true);
    if (instant || display_speed < 0.01f) SetAlpha(1.f);
    if (onShow) onShow();
}

void UIPanel::Hide(bool instant) {
    InitPanel();
    visible = false;
    if (instant || display_speed < 0.01f) SetAlpha(0.f);
    // Runs when the fade-out begins, while the panel may still be seen.
    if (onHide) onHide();
}

void UIPanel::AfterHide() {
    GetSceneObject().SetActive(false);
}

void UIPanel::SetVisible(bool v) {
    if (!visible && v) Show(false);
    if (visible && !v) Hide(false);
}

float UIPanel::GetAlpha() const {
    CanvasGroup* g = canvas_group.Get();
    return g ? g->alpha : 0.f;
}

void UIPanel::SetAlpha(float a) {
    if (CanvasGroup* g = canvas_group.Get()) g->alpha = a;
}

}  // namespace Tarnwick
