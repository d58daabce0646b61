// The click-to-act flow of PlayerCharacter: what a click or tap orders, what arrival does, and
// the timed action lock every action goes through.
#include "game/TheGame.h"
#include "player/PlayerCharacter.h"
#include "player/PlayerControlsMouse.h"
#include "ui/TheUI.h"
#include "world/Destructible.h"
#include "world/Selectable.h"

namespace Tarnwick {

namespace {
constexpr float kNearestInteractRange = 4.f;
// Arrival ranges are compared with the full distance to auto_move_target, height included.
constexpr float kBuildArrivalRange = 1.5f;
constexpr float kDropArrivalRange = 0.35f;
}  // namespace

void PlayerCharacter::OnClickFloor(const Vec3& pos) {
    if (!controls_enabled) return;
    MoveTo(pos);
    if (PlayerControlsMouse* mouse = PlayerControlsMouse::Get()) {
        // Must come after MoveTo, which sets both slots to -1. CheckArrival passes them on when
        // the walk ends.
        auto_move_drop = mouse->GetInventorySelectedSlotIndex();
        auto_move_drop_equip = mouse->GetEquippedSelectedSlotIndex();
    }
    // A placement still pending from an earlier click is cancelled before the new position is
    // tried.
    if (clicked_build) CancelBuilding();
    TryBuildAt(pos);
}

void PlayerCharacter::OnClickObject(Selectable* selectable, const Vec3& pos) {
    if (!controls_enabled || !selectable) return;
    Ref<Selectable> target(selectable);
    selectable->onSelect();
    // A select handler may have destroyed the object.
    if (!target) return;
    Destructible* d = selectable->GetDestructible();
    // An object that cannot be attacked now falls through to ordinary interaction.
    if (d && d->attack_by_default && CanAttack(d)) {
        Attack(d);
        return;
    }
    InteractWith(selectable, pos);
}

void PlayerCharacter::OnRightClick(const Vec3&) {
    if (!controls_enabled) return;
    if (TheUI* ui = TheUI::Get()) ui->CancelSelection();
}

void PlayerCharacter::OnMouseHold(const Vec3& pos) {
    // An order on an object, an attack or a placement takes precedence, so keeping the button down
    // after clicking an object does not turn that order into a plain walk.
    if (!controls_enabled || TheGame::IsMobile() || current_buildable || auto_move_select || auto_move_attack)
        return;
    // The target follows the pointer in a straight line, with no path search. auto_move_timer is
    // left running, because resetting it on repeated calls could hold the move in its start delay.
    auto_move_target = auto_move_target_next = pos;
    calculating_path = path_found = false;
    auto_move = true;
    auto_move_select.Reset();
    auto_move_attack.Reset();
    auto_move_drop = auto_move_drop_equip = -1;
}

void PlayerCharacter::InteractWith(Selectable* selectable) {
    if (!selectable) return;
    auto_move = true;
    auto_move_select = selectable;
    auto_move_target = auto_move_target_next = selectable->GetPosition();
    auto_move_timer = 0.f;
    // Otherwise CheckArrival could take reaching this object for reaching a building site.
    clicked_build = false;
    calculating_path = path_found = false;
    auto_move_attack.Reset();
    auto_move_drop = auto_move_drop_equip = -1;
    CalculateNavmesh();
}

void PlayerCharacter::InteractWith(Selectable* selectable, const Vec3& pos) {
    if (!selectable) return;
    // Has to run first: it writes the object's position into both targets, which a surface then
    // replaces with the clicked point.
    InteractWith(selectable);
    // The path already asked for still leads to the object's position.
    if (selectable->surface) auto_move_target = auto_move_target_next = pos;
}

void PlayerCharacter::InteractWithNearest() {
    if (Selectable* s = Selectable::GetNearestInteractable(GetTransform().Position(), kNearestInteractRange))
        InteractWith(s);
}

float PlayerCharacter::GetTargetInteractRange(Selectable* target) const {
    return target ? target->use_range : 0.f;
}

// Drops the order but not the action lock: a running action keeps is_action set until its wait
// ends.
void PlayerCharacter::StopAction() {
    auto_move = false;
    auto_move_select.Reset();
    auto_move_attack.Reset();
}

// Tries use, then building, then dropping. In each case auto_move is cleared before the call, so
// that an order given inside the call is not wiped out afterwards. With a use_range of 2, an
// object 1.8 units away is used without walking closer.
void PlayerCharacter::CheckArrival() {
    if (!auto_move || is_action) return;
    const float d = glm::length(auto_move_target - GetTransform().Position());
    if (Selectable* s = auto_move_select.Get(); s && d < s->use_range) {
        auto_move = false;
        Ref<Selectable> used(s);
        s->Use(this, auto_move_target);
        // Use may have given a new order with a new target: only this one is done.
        if (auto_move_select.Get() == used.Get()) auto_move_select.Reset();
    }
    if (auto_move && !is_action && clicked_build && d < kBuildArrivalRange) {
        auto_move = false;
        CompleteBuilding(auto_move_target);
    }
    // A plain walk to the floor ends here as well, since it has neither an object nor a building
    // to settle it earlier.
    if (auto_move && !is_action && d < kDropArrivalRange) {
        auto_move = false;
        DropItem(auto_move_drop);
        DropEquippedItem(auto_move_drop_equip);
    }
}

void PlayerCharacter::TriggerAction(const std::string& anim, const Vec3& face_at, float duration,
                                    std::function<void()> done) {
    // RunAction takes the lock without testing it, so this test keeps a second action from
    // overlapping the first.
    if (is_action) return;
    FaceTorward(face_at);
    TriggerAnim(anim, duration);
    RunAction(duration, std::move(done));
}

void PlayerCharacter::TriggerAnim(const std::string& anim, float duration) {
    if (onTriggerAnim) onTriggerAnim(anim, duration);
}

void PlayerCharacter::RunAction(float action_duration, std::function<void()> done) {
    // While this is set, FixedUpdate steers towards zero velocity, and Update skips arrival and
    // the keys.
    is_action = true;
    Wait(action_duration, [this, done = std::move(done)] {
        // Released before done runs, so that done can start a follow-up action; TriggerAction
        // would ignore it while the lock was held.
        is_action = false;
        if (done) done();
    });
}

}  // namespace Tarnwick
