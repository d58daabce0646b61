#include "world/Trap.h"

#include "creatures/Animal.h"
#include "creatures/Bird.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "world/Destructible.h"

namespace Tarnwick {

void Trap::Start() {
    ShowModels();
}

void Trap::Update() {
    // Engine time: the arming delay runs on while sprung and while paused.
    trigger_timer += Time::DeltaTime();
}

void Trap::OnContact(Collider& other) {
    if (triggered) return;
    // The collider may sit on a part of the creature: its Animal or Bird is on an ancestor.
    SceneObject* creature = nullptr;
    if (Animal* a = other.GetComponentInParent<Animal>()) {
        creature = &a->GetSceneObject();
    } else if (Bird* b = other.GetComponentInParent<Bird>()) {
        creature = &b->GetSceneObject();
    }
    if (creature) Trigger(creature);
}

void Trap::Trigger(SceneObject* t) {
    if (triggered || trigger_timer <= 2.f) return;
    triggered = true;
    ShowModels();
    if (t)
        if (Destructible* d = t->GetComponentInParent<Destructible>()) d->TakeDamage(damage);
}

void Trap::Activate() {
    if (!triggered) return;
    triggered = false;
    trigger_timer = 0.f;
    ShowModels();
}

void Trap::ShowModels() {
    if (SceneObject* o = active_model.Get()) o->SetActive(!triggered);
    if (SceneObject* o = triggered_model.Get()) o->SetActive(triggered);
}

}  // namespace Tarnwick
