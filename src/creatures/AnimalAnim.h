#pragma once
#include <string_view>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"

namespace Tarnwick {

class Animal;
class Animator;
class Selectable;

// Drives an animal's animator: the "Move" and "Run" flags follow its motion each frame, and its
// bites, hurts and death raise the "Attack", "Damaged" and "Death" triggers. The animator is
// held still while the game is paused or the animal's scripts are culled. An animator under the
// selectable's outline object plays the body's state at the same time, so the outline keeps the
// body's pose.
class AnimalAnim : public Component {
public:
    static void Describe(Fields<AnimalAnim>&) {}

    Ref<Animal> animal;
    Ref<Selectable> select;
    Ref<Animator> animator;
    Ref<Animator> animator_outline;

protected:
    void OnCreate() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    // Culling switches this component off: the animator is held still with it.
    void OnDisable() override;

private:
    void Trigger(std::string_view name);

    // The "Move" and "Run" parameters of the controller they were looked up in.
    const void* params_for_ = nullptr;
    int move_param_ = -1;
    int run_param_ = -1;
};

}  // namespace Tarnwick
