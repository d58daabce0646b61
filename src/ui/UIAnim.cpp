/*
 * Looks up the object's animator on each call and hands it triggers and flags. "Visible" is
 * treated apart, since it also decides whether the object is active and takes input; AfterSlideOut
 * completes a hide by switching the object off.
 */
#include "ui/UIAnim.h"

#include "engine/anim/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/CanvasGroup.h"

namespace Tarnwick::UIAnim {

void Trigger(SceneObject& object, std::string_view name) {
    if (Animator* a = object.GetComponent<Animator>()) a->SetTrigger(name);
}

void SetBool(SceneObject& object, std::string_view name, bool value) {
    Animator* a = object.GetComponent<Animator>();
    if (name == "Visible") {
        if (!a) {
            object.SetActive(value);
            return;
        }
        // Hiding leaves the object active here, or its slide-out could not play.
        if (value) object.SetActive(true);
        SetTakesInput(object, value);
    }
    if (a) a->SetBool(name, value);
}

void Rewind(SceneObject& object) {
    if (Animator* a = object.GetComponent<Animator>()) {
        // Read before the reset so that the flag can be put back afterwards.
        const bool visible = a->GetBool("Visible");
        a->Reset();
        a->SetBool("Visible", visible);
    }
}

void SetTakesInput(SceneObject& object, bool on) {
    CanvasGroup* g = object.GetComponent<CanvasGroup>();
    if (!g) g = object.AddComponent<CanvasGroup>();
    g->blocks_raycasts = on;
    g->interactable = on;
}

void AfterSlideOut(SceneObject& object, bool visible) {
    if (!visible) object.SetActive(false);
}

}  // namespace Tarnwick::UIAnim
