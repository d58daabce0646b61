#pragma once
#include <string>
#include <string_view>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"

namespace Tarnwick {

class Animal;
class Selectable;

// Drives an animal's animator: the "Move" and "Run" flags follow its motion each frame, and its
// bites, hurts and death raise the "Attack", "Damaged" and "Death" triggers. The animator is
// held still while the game is paused or the animal's scripts are culled.
class AnimalAnim : public Component {
public:
    static void Describe(Fields<AnimalAnim>&) {}

    Ref<Animal> animal;
    Ref<Selectable> select;

    // What the animator was last given (also without an animator, for tools and tests).
    bool animator_enabled = true;
    bool move = false;
    bool run = false;
    std::string last_trigger;

protected:
    void Start() override;
    void Update() override;

private:
    void Trigger(std::string_view name);
};

}  // namespace Tarnwick
