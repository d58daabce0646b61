#pragma once
#include <cstdint>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"

namespace Tarnwick {

class Collider;

// An armed object that hurts the first animal or bird walking into it (through a trigger
// collider on its object), then stays sprung until re-armed. A freshly armed trap is harmless
// for its first 2 seconds.
class Trap : public Component {
public:
    static void Describe(Fields<Trap>& f) {
        f.Field("damage", &Trap::damage)
            .Field("active_model", &Trap::active_model)
            .Field("triggered_model", &Trap::triggered_model)
            .Field("triggered", &Trap::triggered);
    }

    int32_t damage = 50;
    Ref<SceneObject> active_model;
    Ref<SceneObject> triggered_model;
    bool triggered = false;
    float trigger_timer = 0.f;  // seconds since arming

    // Springs on t (an animal's or bird's object): its Destructible, on it or a parent, takes
    // the damage. Nothing while sprung or in the first 2 seconds after arming.
    void Trigger(SceneObject* t);
    // Arms a sprung trap again.
    void Activate();
    bool IsActive() const { return !triggered; }

protected:
    void Start() override;
    void Update() override;
    void OnContact(Collider& other) override;

private:
    void ShowModels();
};

}  // namespace Tarnwick
