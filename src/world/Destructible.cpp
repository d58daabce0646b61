/*
 * Tracks the hit points of a world object and runs its death. TakeDamage lowers hp, may start a
 * shake and calls Kill at zero. Kill, which can also be called directly, switches the colliders
 * off, drops loot, marks scene-placed objects as removed and hands the object to its selectable
 * for destruction. Update plays the shake: ShakeFX switches it on, and it switches itself off once
 * the object is back on its centre. The nearest searches walk the active selectables instead of a
 * list of their own.
 */
#include "world/Destructible.h"

#include <cmath>

#include "data/ConstructionData.h"
#include "data/CraftData.h"
#include "data/ItemData.h"
#include "data/PlantData.h"
#include "engine/audio/AudioClip.h"
#include "engine/content/Template.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "game/TheAudio.h"
#include "state/PlayerData.h"
#include "state/UniqueID.h"
#include "world/Construction.h"
#include "world/Item.h"
#include "world/NearestObject.h"
#include "world/Plant.h"
#include "world/Selectable.h"

namespace Tarnwick {

void RandomLoot::Describe(Fields<RandomLoot>& f) {
    f.Field("item", &RandomLoot::item).Field("probability", &RandomLoot::probability);
}

void Destructible::Describe(Fields<Destructible>& f) {
    f.Field("hp", &Destructible::hp)
        .Field("armor", &Destructible::armor)
        .Field("attack_by_default", &Destructible::attack_by_default)
        .Field("attack_melee_only", &Destructible::attack_melee_only)
        .Field("required_item", &Destructible::required_item)
        .Field("hit_range", &Destructible::hit_range)
        .Field("loots", &Destructible::loots)
        .Field("loots_random", &Destructible::loots_random)
        .Field("shake_on_hit", &Destructible::shake_on_hit)
        .Field("destroy_delay", &Destructible::destroy_delay)
        .Field("attack_center", &Destructible::attack_center)
        .Field("death_fx", &Destructible::death_fx)
        .Field("hit_sound", &Destructible::hit_sound)
        .Field("death_sound", &Destructible::death_sound);
}

void Destructible::OnCreate() {
    // The frame step only plays a shake: off the frame pass until one starts.
    PauseUpdate(true);
    shake_center_ = GetTransform().Position();
    unique_id_ = GetComponent<UniqueID>();
    select_ = GetComponent<Selectable>();
    std::vector<Collider*> colliders;
    GetSceneObject().GetComponentsInChildren<Collider>(colliders, true);
    colliders_.assign(colliders.begin(), colliders.end());
}

void Destructible::Start() {
    PlayerData* pdata = PlayerData::Get();
    if (pdata && pdata->IsObjectRemoved(GetUID())) GetScene().DestroyNow(&GetSceneObject());
}

void Destructible::Update() {
    if (!is_shaking_) return;
    float dt = Time::DeltaTime();
    // The timer runs from the duration down past zero: above 0 the object shakes, from 0 to -0.5
    // it eases back, then it stops. The 0.2 s shake of a hit therefore keeps Update running for
    // about 0.7 s.
    shake_timer_ -= dt;
    Transform& t = GetTransform();
    if (shake_timer_ > 0.f) {
        float time = shake_timer_;
        shake_vector_ =
            Vec3(std::cos(time * Math::kPi * 16.f) * 0.02f, 0.f, std::sin(time * Math::kPi * 8.f) * 0.01f);
        // The offset is added to the current position, so it builds up over the frames and the
        // ease-back has to undo it.
        t.SetPosition(t.Position() + shake_vector_ * shake_intensity_);
    } else if (shake_timer_ > -0.5f) {
        // Each frame covers 4 * dt of the distance left: about 7% at 60 frames a second, so
        // roughly an eighth of the offset remains after the half second.
        t.SetPosition(Math::Lerp(t.Position(), shake_center_, 4.f * dt));
    } else {
        // The ease-back leaves part of the offset: the end puts the object exactly on its
        // centre, or the next hit would take the displaced point as its centre.
        t.SetPosition(shake_center_);
        is_shaking_ = false;
        PauseUpdate(true);
    }
}

void Destructible::TakeDamage(int damage) {
    if (dead_) return;
    // Armour cannot absorb a hit entirely: 20 damage against 8 armour costs 12 hp, and 5 against 8
    // still costs 1.
    hp -= std::max(damage - armor, 1);
    onDamaged();
    if (shake_on_hit) ShakeFX(1.f, 0.2f);
    if (hp <= 0) Kill();
    if (TheAudio* audio = TheAudio::Get()) audio->PlaySFX("destruct", hit_sound, 0.8f, true);
}

void Destructible::Kill() {
    if (dead_) return;
    // Set before anything else, so that an onDeath listener or a delayed kill calling back in
    // returns at once and the loot drops only once.
    dead_ = true;
    for (auto& c : colliders_)
        if (Collider* collider = c.Get()) collider->SetEnabled(false);
    for (const CraftData* loot : loots) SpawnLoot(loot);
    // Each entry rolls on its own, so one death can drop several of them or none.
    for (const RandomLoot& entry : loots_random)
        if (Random::Value() < entry.probability) SpawnLoot(entry.item);
    if (!was_built)
        if (PlayerData* pdata = PlayerData::Get()) pdata->RemoveObject(GetUID());
    onDeath();
    if (death_fx) death_fx->Instantiate(GetScene(), GetTransform().Position(), Math::kIdentity);
    if (TheAudio* audio = TheAudio::Get()) audio->PlaySFX("destruct", death_sound, 0.8f, true);
    if (Selectable* select = select_.Get()) {
        // For a construction this is the way to its OnDeath, which deletes the record.
        select->Destroy(destroy_delay);
    } else {
        // Without a selectable there is no death chain to run: remove the object directly.
        GetScene().Destroy(&GetSceneObject(), destroy_delay);
    }
}

void Destructible::KillIn(float delay) {
    // The routine belongs to this component: it is dropped if the object goes first.
    StartRoutine(delay, [this] { Kill(); });
}

void Destructible::SpawnLoot(const CraftData* item) {
    if (!item) return;
    float distance = Random::Range(0.5f, 1.f);
    float angle = Random::Value() * 360.f * Math::kDeg2Rad;
    // A random point 0.5 to 1 unit away at the object's own height: distance 0.8 at 90 degrees
    // gives an offset of 0.8 along z.
    Vec3 pos = GetTransform().Position() + Vec3(std::cos(angle), 0.f, std::sin(angle)) * distance;
    if (const ItemData* data = item->GetItem()) {
        Item::Create(data, pos, 1, data->durability);
    } else if (const ConstructionData* construction = item->GetConstruction()) {
        Construction::Create(construction, pos);
    } else if (const PlantData* plant = item->GetPlant()) {
        Plant::Create(plant, pos, 0);
    }
}

void Destructible::ShakeFX(float intensity, float duration) {
    // A hit during a shake keeps the first centre, or the object would drift with each hit.
    if (!is_shaking_) shake_center_ = GetTransform().Position();
    is_shaking_ = true;
    PauseUpdate(false);
    shake_timer_ = duration;
    shake_intensity_ = intensity;
}

std::string Destructible::GetUID() const {
    UniqueID* uid = unique_id_.Get();
    return uid ? uid->unique_id : std::string();
}

Vec3 Destructible::GetCenter() const {
    if (SceneObject* c = attack_center.Get()) return c->GetTransform().Position();
    return GetTransform().Position() + Math::kUp * 0.1f;
}

template <typename Filter>
Destructible* Destructible::Nearest(const Vec3& pos, float range, Filter filter) {
    // Only destructibles with an active selectable: the active list is the set of live,
    // unculled world objects.
    return NearestObject(Selectable::GetAllActive(), pos, range, [&](Selectable* s) -> Destructible* {
        // Inactive selectables, those without a destructible and those the filter refuses yield
        // null and so are no candidates.
        Destructible* d = s->IsActive() ? s->GetDestructible() : nullptr;
        return d && filter(d) ? d : nullptr;
    });
}

Destructible* Destructible::GetNearestAutoAttack(const Vec3& pos, float range) {
    return Nearest(pos, range, [](Destructible* d) { return d->attack_by_default; });
}

Destructible* Destructible::GetNearestDestructible(const Vec3& pos, float range) {
    return Nearest(pos, range, [](Destructible*) { return true; });
}

}  // namespace Tarnwick
