/*
 * Translates what happens to the character into parameters of its Animator. OnCreate finds the
 * components on the object and subscribes a handler to each character event it needs. From then on
 * two paths run side by side: Update copies lasting states into flags every frame, while the event
 * handlers fire one-shot triggers through Trigger. Both paths do nothing when no animator was
 * found.
 */
#include "player/PlayerCharacterAnim.h"

#include "engine/anim/Animator.h"
#include "engine/core/SceneObject.h"
#include "game/TheGame.h"
#include "player/PlayerCharacter.h"
#include "player/PlayerCharacterEquip.h"
#include "world/EquipItem.h"

namespace Tarnwick {

void PlayerCharacterAnim::OnCreate() {
    _instance = this;
    character = GetComponent<PlayerCharacter>();
    character_equip = GetComponent<PlayerCharacterEquip>();
    animator = GetSceneObject().GetComponentInChildren<Animator>(true);
    PlayerCharacter* ch = character.Get();
    // Without a PlayerCharacter nothing is subscribed, and Update returns early for the same
    // reason.
    if (!ch) return;
    ch->onTakeItem.Add(this, [this](Item* item) { OnTake(item); });
    ch->onBuild.Add(this, [this](Buildable* b) { OnBuild(b); });
    ch->onAttack.Add(this, [this](Destructible* target, bool ranged) { OnAttack(target, ranged); });
    ch->onAttackHit.Add(this, [this](Destructible* target) { OnAttackHit(target); });
    ch->onDamaged.Add(this, [this] { OnDamaged(); });
    ch->onDeath.Add(this, [this] { OnDeath(); });
    ch->onTriggerAnim.Add(this, [this](std::string anim, float duration) { OnTriggerAnim(anim, duration); });
}

void PlayerCharacterAnim::Update() {
    Animator* a = animator.Get();
    PlayerCharacter* ch = character.Get();
    if (!a || !ch) return;
    TheGame* game = TheGame::Get();
    const bool paused = game && game->IsPaused();
    // Set before the early return, so that the pause itself reaches the animator. The first
    // unpaused frame enables it again and then refreshes the flags. With no game object the state
    // counts as not paused.
    a->SetEnabled(!paused);
    if (paused) return;
    a->SetBool(move_anim, ch->IsMoving());
    a->SetBool(sleep_anim, ch->is_sleep);
    a->SetBool(fish_anim, ch->is_fishing);
}

void PlayerCharacterAnim::Trigger(const std::string& name) {
    if (Animator* a = animator.Get()) a->SetTrigger(name);
}

void PlayerCharacterAnim::OnTake(Item*) {
    Trigger(take_anim);
}

void PlayerCharacterAnim::OnBuild(Buildable*) {
    Trigger(build_anim);
}

void PlayerCharacterAnim::OnDamaged() {
    Trigger(damaged_anim);
}

void PlayerCharacterAnim::OnDeath() {
    Trigger(death_anim);
}

// The held item's own animation wins over attack_anim. A bow with attack_ranged_anim "Shoot"
// triggers "Shoot", and with an empty name it triggers "Attack", the default. The name is read
// from the shown model, so an item without one uses the default too.
void PlayerCharacterAnim::OnAttack(Destructible*, bool ranged) {
    std::string name = attack_anim;
    if (PlayerCharacterEquip* equip = character_equip.Get())
        if (EquipItem* held = equip->GetEquippedItem(EquipSlot::Hand)) {
            const std::string& own = ranged ? held->attack_ranged_anim : held->attack_melee_anim;
            if (!own.empty()) name = own;
        }
    Trigger(name);
}

void PlayerCharacterAnim::OnTriggerAnim(const std::string& anim, float) {
    // An action may come without an animation, in which case the name is empty and no trigger is
    // set.
    if (!anim.empty()) Trigger(anim);
}

}  // namespace Tarnwick
