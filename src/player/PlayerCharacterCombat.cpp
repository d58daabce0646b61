// Combat of PlayerCharacter: timed attacks with wind-up, strikes and wind-out, melee and
// ranged strikes, armour, damage taken and death.
#include <algorithm>

#include "data/ItemData.h"
#include "engine/content/Template.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "game/TheAudio.h"
#include "game/TheCamera.h"
#include "player/PlayerCharacter.h"
#include "player/PlayerCharacterEquip.h"
#include "world/EquipAttach.h"
#include "world/EquipItem.h"
#include "state/PlayerData.h"
#include "world/Destructible.h"
#include "world/Projectile.h"

namespace Tarnwick {

namespace {
constexpr float kNearestAttackRange = 4.f;
constexpr float kAttackReady = 100.f;  // attack_timer above this starts the next attack
// Marks an attack in progress. AttackStrikes sets the timer to 0 after the last strike, so the
// cooldown is counted from there and not from the start of the attack.
constexpr float kAttackStarted = -10.f;
}  // namespace

// True only if the held weapon is ranged, the target allows ranged attacks and the inventory holds
// ammunition of the weapon's projectile group.
bool PlayerCharacter::CanWeaponAttackRanged(Destructible* t) const {
    if (!t) return false;
    const ItemData* w = GetEquippedItemData(EquipSlot::Hand);
    if (!w || !w->ranged || !t->CanAttackRanged()) return false;
    const ItemData* p = GetFirstItemInGroup(w->projectile_group);
    return p && HasItem(p);
}

// Decides whether the weapon's values apply at all. A melee weapon passes for any target. A ranged
// one without ammunition fails, and damage, range and strike count then fall back to those of bare
// hands.
bool PlayerCharacter::CanWeaponHitTarget(Destructible* t) const {
    const ItemData* w = GetEquippedItemData(EquipSlot::Hand);
    if (!w) return false;
    return !w->ranged || CanWeaponAttackRanged(t);
}

int PlayerCharacter::GetAttackDamage(Destructible* t) const {
    const ItemData* w = GetEquippedItemData(EquipSlot::Hand);
    int d = w && CanWeaponHitTarget(t) ? w->damage : hand_damage;
    // The bonus is a fraction of the damage: 20 with a bonus of 0.25 gives 20 + 5 = 25.
    return d + Math::RoundToInt(GetTotalBonus(BonusType::AttackBoost) * static_cast<float>(d));
}

float PlayerCharacter::GetAttackRange(Destructible* t) const {
    const ItemData* w = GetEquippedItemData(EquipSlot::Hand);
    return w && CanWeaponHitTarget(t) ? w->range : attack_range;
}

float PlayerCharacter::GetTargetAttackRange(Destructible* t) const {
    // The target's own hit_range extends the reach: a weapon range of 1.5 and a hit_range of 1 let
    // the attack start below a distance of 2.5.
    return GetAttackRange(t) + (t ? t->hit_range : 0.f);
}

int PlayerCharacter::GetAttackStrikes(Destructible* t) const {
    const ItemData* w = GetEquippedItemData(EquipSlot::Hand);
    // A weapon whose data says 0 strikes still strikes once.
    return w && CanWeaponHitTarget(t) ? std::max(w->strike_per_attack, 1) : 1;
}

float PlayerCharacter::GetAttackStikesInterval(Destructible* t) const {
    const ItemData* w = GetEquippedItemData(EquipSlot::Hand);
    return w && CanWeaponHitTarget(t) ? std::max(w->strike_interval, 0.01f) : 0.01f;
}

// The held item's model carries its own timings; without one the character's fields apply.
float PlayerCharacter::GetAttackWindup() const {
    PlayerCharacterEquip* equip = character_equip.Get();
    Tarnwick::EquipItem* held = equip ? equip->GetEquippedItem(EquipSlot::Hand) : nullptr;
    return held ? held->attack_windup : attack_windup;
}
float PlayerCharacter::GetAttackWindout() const {
    PlayerCharacterEquip* equip = character_equip.Get();
    Tarnwick::EquipItem* held = equip ? equip->GetEquippedItem(EquipSlot::Hand) : nullptr;
    return held ? held->attack_windout : attack_windout;
}

// Returns the first match in list order. Default on either side of the comparison fits any side,
// so a request for Left may return an attachment marked Default if it comes earlier in the list.
EquipAttach* PlayerCharacter::GetEquipAttach(EquipSlot slot, EquipSide side) const {
    for (const Ref<EquipAttach>& r : equip_attachments) {
        EquipAttach* a = r.Get();
        if (a && a->slot == slot &&
            (side == EquipSide::Default || a->side == EquipSide::Default || a->side == side))
            return a;
    }
    return nullptr;
}

bool PlayerCharacter::CanAttack(Destructible* t) const {
    if (!t || t->IsDead()) return false;
    // The required tool must be equipped; carrying it in the inventory is not enough.
    return !t->required_item || HasEquippedItemInGroup(t->required_item);
}

bool PlayerCharacter::IsAttackTargetInRange() const {
    Destructible* t = auto_move_attack.Get();
    if (!t) return false;
    return glm::length(t->GetTransform().Position() - GetTransform().Position()) < GetTargetAttackRange(t);
}

// Only gives the order: it sets the target and starts the path, and UpdateAttack strikes once the
// target is in reach. The pending selection, drop and build click are cleared so that they do not
// compete with the attack for the same movement.
void PlayerCharacter::Attack(Destructible* t) {
    if (!CanAttack(t)) return;
    auto_move = true;
    auto_move_select.Reset();
    auto_move_attack = t;
    auto_move_target = auto_move_target_next = t->GetTransform().Position();
    auto_move_timer = 0.f;
    clicked_build = false;
    calculating_path = path_found = false;
    auto_move_drop = auto_move_drop_equip = -1;
    CalculateNavmesh();
}

void PlayerCharacter::AttackNearest() {
    if (Destructible* d = Destructible::GetNearestAutoAttack(GetTransform().Position(), kNearestAttackRange))
        Attack(d);
}

// Attacks at once, without the cooldown and range checks of UpdateAttack. A melee strike still
// lands only if the target is the one in auto_move_attack, as DoAttackStrike checks that itself.
void PlayerCharacter::DoAttack(Destructible* resource) {
    attack_timer = kAttackStarted;
    AttackRun(resource);
}

void PlayerCharacter::UpdateAttack() {
    // The timer also runs without a target, so a character that has waited long enough attacks as
    // soon as it arrives. At an attack_speed of 200, going from 0 past 100 takes just over half a
    // second.
    attack_timer += attack_speed * Time::DeltaTime();
    Destructible* t = auto_move_attack.Get();
    if (t && !is_action && IsAttackTargetInRange()) {
        FaceTorward(t->GetTransform().Position());
        if (attack_timer > kAttackReady) {
            attack_timer = kAttackStarted;
            AttackRun(t);
        }
    }
}

// Starts the chain of an attack: event, wind-up, strikes, wind-out. is_action stays set until the
// wind-out ends, which keeps UpdateAttack from starting another. Whether the attack is ranged is
// settled here and kept for all its strikes. A null target plays the attack without hitting.
void PlayerCharacter::AttackRun(Destructible* t) {
    is_action = true;
    const bool is_ranged = t && CanWeaponAttackRanged(t);
    onAttack(t, is_ranged);
    if (t) FaceTorward(t->GetTransform().Position());
    // The target may be destroyed during the waits, so the callbacks hold a Ref and ask it again
    // each time.
    Ref<Destructible> target(t);
    Wait(GetAttackWindup(), [this, target, is_ranged] {
        // Counted after the wind-up: the weapon may have changed meanwhile.
        Destructible* now = target.Get();
        AttackStrikes(target, is_ranged, GetAttackStrikes(now), GetAttackStikesInterval(now));
    });
}

// Calls itself through Wait with n counting down. The interval also follows the last strike: 3
// strikes at 0.2 s fall at 0, 0.2 and 0.4 s, and the closing part runs at about 0.6 s.
void PlayerCharacter::AttackStrikes(Ref<Destructible> target, bool is_ranged, int n, float interval) {
    if (n > 0) {
        DoAttackStrike(target.Get(), is_ranged);
        Wait(interval, [this, target, is_ranged, n, interval] { AttackStrikes(target, is_ranged, n - 1, interval); });
        return;
    }
    // Wears the weapon once per attack, however many strikes it had.
    UpdateAllEquippedItemsDurability(true, -1.f);
    attack_timer = 0.f;
    Wait(GetAttackWindout(), [this] { is_action = false; });
}

void PlayerCharacter::DoAttackStrike(Destructible* t, bool is_ranged) {
    if (t && is_ranged) {
        const ItemData* w = GetEquippedItemData(EquipSlot::Hand);
        const ItemData* p = w ? GetFirstItemInGroup(w->projectile_group) : nullptr;
        // Nothing is used up for ammunition that has nothing to fly.
        if (!p || !p->projectile_prefab || !CanWeaponAttackRanged(t)) return;
        PlayerData* pdata = PlayerData::Get();
        if (!pdata) return;
        pdata->RemoveItem(p->id, 1);
        // The weapon w is not null here, because p could only be found through it.
        Vec3 s = GetProjectileSpawnPos(w);
        Vec3 dir = Math::Normalized(t->GetCenter() - s);
        SceneObject* obj = p->projectile_prefab->Instantiate(GetScene(), s, Math::LookRotation(dir, Math::kUp));
        if (Projectile* proj = obj ? obj->GetComponent<Projectile>() : nullptr) {
            proj->dir = dir;
            proj->damage = w->damage;  // the attack bonus is for melee only
        }
        return;
    }
    // Only the target the attack started on, while it is still the target and in reach.
    if (t && !t->IsDead() && auto_move_attack.Get() == t && IsAttackTargetInRange()) {
        // TakeDamage may destroy the target, so the hit event is raised only if the Ref still
        // finds it.
        Ref<Destructible> hit(t);
        t->TakeDamage(GetAttackDamage(t));
        if (Destructible* still = hit.Get()) onAttackHit(still);
    }
}

Vec3 PlayerCharacter::GetProjectileSpawnPos(const ItemData*) const {
    // Without an attachment point for the hand, the shot leaves at chest height.
    return GetTransform().Position() + Vec3(0.f, 1.f, 0.f);
}

int PlayerCharacter::GetArmor() const {
    int a = base_armor;
    if (PlayerData* pdata = PlayerData::Get(); pdata && pdata->equipped_items)
        for (auto& [slot, record] : *pdata->equipped_items)
            if (record)
                if (const ItemData* d = ItemData::Get(record->item_id)) a += d->armor;
    // The bonus scales the sum of base and worn armour: 10 with a bonus of 0.2 gives 12.
    return a + Math::RoundToInt(GetTotalBonus(BonusType::ArmorBoost) * static_cast<float>(a));
}

// Armour is subtracted first but leaves at least 1, then a partial invulnerability takes off its
// share; above 0.5 it blocks the hit completely. Damage 20 against armour 5 leaves 15, and an
// invulnerability of 0.2 removes 3 of that, so 12 health is lost. Death does not follow here:
// ResolveAttributeEffects calls Kill when it finds health empty.
void PlayerCharacter::TakeDamage(int damage) {
    const float invulnerable = GetTotalBonus(BonusType::Invulnerable);
    if (is_dead || invulnerable > 0.5f) return;
    const int a = std::max(damage - GetArmor(), 1);
    const int b = Math::RoundToInt(invulnerable * static_cast<float>(a));
    if (a - b < 1) return;
    AddClamped(AttributeType::Health, -static_cast<float>(a - b));
    // Passing false wears the equipment that is not a weapon, one use per hit.
    UpdateAllEquippedItemsDurability(false, -1.f);
    StopSleep();
    if (TheCamera* cam = TheCamera::Get()) cam->Shake(2.f, 0.5f);
    if (TheAudio* audio = TheAudio::Get()) audio->PlaySFX("character", hit_sound, 0.8f, true);
    onDamaged();
}

void PlayerCharacter::Kill() {
    if (is_dead) return;
    if (Rigidbody* body = rigid.Get()) body->SetVelocity(Vec3(0.f));
    move = Vec3(0.f);
    // Set before the event, so a handler that leads back to Kill returns at once and onDeath is
    // not raised twice.
    is_dead = true;
    onDeath();
}

}  // namespace Tarnwick
