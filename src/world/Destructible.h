#pragma once
#include <string>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Hook.h"
#include "engine/core/MathUtil.h"

namespace Tarnwick {

class AudioClip;
class Collider;
class CraftData;
class GroupData;
class Selectable;
class Template;
class UniqueID;

// One entry of a chance-based loot table.
struct RandomLoot {
    const CraftData* item = nullptr;
    float probability = 0.f;  // 0 to 1
    static void Describe(Fields<RandomLoot>& f);
};

// Hit points of a world object: takes damage through its armour, shakes, dies at zero, drops
// its loot and stays removed in the player state when it was placed by the scene.
class Destructible : public Component {
public:
    static void Describe(Fields<Destructible>& f);

    int hp = 100;
    int armor = 0;
    bool attack_by_default = true;
    bool attack_melee_only = true;
    const GroupData* required_item = nullptr;
    float hit_range = 1.f;
    std::vector<const CraftData*> loots;
    std::vector<RandomLoot> loots_random;
    bool shake_on_hit = true;
    float destroy_delay = 0.f;
    Ref<SceneObject> attack_center;
    const Template* death_fx = nullptr;
    const AudioClip* hit_sound = nullptr;
    const AudioClip* death_sound = nullptr;

    Hook<> onDamaged;
    Hook<> onDeath;

    bool was_built = false;  // made during play (constructions, plants), not placed by the scene

    void TakeDamage(int damage);
    void Kill();
    // Kill after `delay` seconds, unless the object is gone by then.
    void KillIn(float delay);
    void SpawnLoot(const CraftData* item);
    void ShakeFX(float intensity, float duration);

    bool IsDead() const { return dead_; }
    std::string GetUID() const;
    Selectable* GetSelectable() const { return select_.Get(); }
    Vec3 GetCenter() const;
    bool IsAttackTarget() const { return attack_by_default; }
    bool CanAttackRanged() const { return !attack_melee_only; }
    bool IsShaking() const { return is_shaking_; }

    static Destructible* GetNearestAutoAttack(const Vec3& pos, float range);
    static Destructible* GetNearestDestructible(const Vec3& pos, float range);

protected:
    void OnCreate() override;
    void Start() override;
    void Update() override;

private:
    template <typename Filter>
    static Destructible* Nearest(const Vec3& pos, float range, Filter filter);

    bool dead_ = false;
    Ref<Selectable> select_;
    std::vector<Ref<Collider>> colliders_;
    Ref<UniqueID> unique_id_;
    Vec3 shake_center_{0.f};
    Vec3 shake_vector_{0.f};
    bool is_shaking_ = false;
    float shake_timer_ = 0.f;
    float shake_intensity_ = 1.f;
};

}  // namespace Tarnwick
