/*
 * Turns an animal's motion and events into animator parameters. OnCreate picks the body's animator
 * and, separately, the one under the selectable's outline; Start ties the animal's attack, damage
 * and death hooks to triggers; Update writes the movement flags. LateUpdate then passes the body's
 * state name and time on to the outline's animator. Without a body animator, updates and triggers
 * do nothing.
 */
#include "creatures/AnimalAnim.h"

#include <vector>

#include "creatures/Animal.h"
#include "engine/anim/Animator.h"
#include "engine/core/SceneObject.h"
#include "game/TheGame.h"
#include "world/Selectable.h"

namespace Tarnwick {

void AnimalAnim::OnCreate() {
    select = GetComponent<Selectable>();
    animal = GetComponent<Animal>();
    Selectable* s = select.Get();
    SceneObject* outline = s ? s->outline.Get() : nullptr;
    // The outline's own animator is not the body's, even when the outline hangs under the body.
    std::vector<Animator*> found;
    GetSceneObject().GetComponentsInChildren<Animator>(found, true);
    for (Animator* a : found) {
        const SceneObject& o = a->GetSceneObject();
        const bool in_outline =
            outline && (&o == outline || o.GetTransform().IsChildOf(&outline->GetTransform()));
        // The first animator outside the outline wins; later ones are ignored.
        if (!in_outline && !animator) animator = a;
    }
    if (outline) animator_outline = outline->GetComponentInChildren<Animator>(true);
}

void AnimalAnim::Start() {
    if (Animal* a = animal.Get()) {
        a->onAttack.Add(this, [this] { Trigger("Attack"); });
        a->onDamaged.Add(this, [this] { Trigger("Damaged"); });
        a->onDeath.Add(this, [this] { Trigger("Death"); });
    }
}

void AnimalAnim::Update() {
    Animator* body = animator.Get();
    if (!body) return;
    TheGame* game = TheGame::Get();
    Selectable* s = select.Get();
    const bool enabled = !(game && game->IsPaused()) && (!s || s->AreScriptsActive());
    // Set before the early return, so that a pause reaches the animator and the first frame after
    // it switches the animator on again.
    body->SetEnabled(enabled);
    Animal* a = animal.Get();
    if (!enabled || !a) return;
    // The parameter numbers belong to one controller, so they are looked up again when the body's
    // controller changes.
    if (params_for_ != body->controller) {
        params_for_ = body->controller;
        move_param_ = body->FindParameter("Move");
        run_param_ = body->FindParameter("Run");
    }
    const bool moving = a->IsMoving() && a->is_active;
    body->SetBool(move_param_, moving);
    // is_running can be set on an animal that stands still, so the run flag needs movement as
    // well.
    body->SetBool(run_param_, moving && a->is_running);
}

void AnimalAnim::LateUpdate() {
    // After the animators have run this frame: the copy gets the pose the body shows now.
    Animator* body = animator.Get();
    Animator* copy = animator_outline.Get();
    if (body && copy && body->IsActiveAndEnabled()) copy->Play(body->CurrentStateName(), body->NormalizedTime());
}

void AnimalAnim::OnDisable() {
    if (Animator* a = animator.Get()) a->SetEnabled(false);
}

void AnimalAnim::Trigger(std::string_view name) {
    if (Animator* a = animator.Get()) a->SetTrigger(name);
}

}  // namespace Tarnwick
