#pragma once
#include <string>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Tarnwick {

class Animator;
class Buildable;
class Destructible;
class Item;
class PlayerCharacter;
class PlayerCharacterEquip;

// Drives the character's animator from its state and events: the move, sleep and fish flags
// each frame, and a trigger for each take, build, hit taken, death, attack and locked action.
// The animator stands still while the game is paused. The fields name the animator parameters.
class PlayerCharacterAnim : public Component {
public:
    static void Describe(Fields<PlayerCharacterAnim>& f) {
        f.Field("move_anim", &PlayerCharacterAnim::move_anim)
            .Field("attack_anim", &PlayerCharacterAnim::attack_anim)
            .Field("take_anim", &PlayerCharacterAnim::take_anim)
            .Field("build_anim", &PlayerCharacterAnim::build_anim)
            .Field("damaged_anim", &PlayerCharacterAnim::damaged_anim)
            .Field("death_anim", &PlayerCharacterAnim::death_anim)
            .Field("sleep_anim", &PlayerCharacterAnim::sleep_anim)
            .Field("fish_anim", &PlayerCharacterAnim::fish_anim)
            .Field("dig_anim", &PlayerCharacterAnim::dig_anim)
            .Field("water_anim", &PlayerCharacterAnim::water_anim);
    }

    std::string move_anim = "Move";      // flag
    std::string attack_anim = "Attack";  // trigger
    std::string take_anim = "Take";      // trigger
    std::string build_anim = "Build";    // trigger
    std::string damaged_anim = "Damaged";
    std::string death_anim = "Death";
    std::string sleep_anim = "Sleep";  // flag
    std::string fish_anim = "Fish";    // flag
    std::string dig_anim = "Dig";      // trigger names that actions pass to TriggerAction
    std::string water_anim = "Water";

    Ref<PlayerCharacter> character;
    Ref<PlayerCharacterEquip> character_equip;
    Ref<Animator> animator;  // the first on the object or its children

    static PlayerCharacterAnim* Get() { return _instance.Get(); }

    void OnTake(Item* item);
    void OnBuild(Buildable* buildable);
    void OnDamaged();
    void OnDeath();
    void OnAttack(Destructible* target, bool ranged);
    void OnAttackHit(Destructible* target) {}
    void OnTriggerAnim(const std::string& anim, float duration);

protected:
    void OnCreate() override;
    void Update() override;

private:
    void Trigger(const std::string& name);

    static inline Ref<PlayerCharacterAnim> _instance;
};

}  // namespace Tarnwick
