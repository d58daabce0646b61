#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "data/AttributeData.h"
#include "data/DataEnums.h"
#include "engine/audio/AudioClip.h"
#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Hook.h"
#include "engine/core/MathUtil.h"
#include "engine/physics/PhysicsWorld.h"
#include "state/InventoryItemData.h"

namespace Tarnwick {

class ActionSleep;
class Buildable;
class CapsuleCollider;
class Construction;
class ConstructionData;
class CraftData;
class Destructible;
class EquipAttach;
class GroupData;
class Item;
class ItemData;
class ItemProvider;
class Plant;
class PlantData;
class PlayerCharacterEquip;
class Rigidbody;
class Selectable;
struct NavMeshToolPath;

// The one character the player steers: movement and path following (PlayerCharacter.cpp), the
// click-to-act flow and the action lock (PlayerCharacterActions.cpp), combat
// (PlayerCharacterCombat.cpp), items, crafting and building (PlayerCharacterInventory.cpp) and
// the survival attributes (PlayerCharacterAttributes.cpp).
class PlayerCharacter : public Component {
public:
    static void Describe(Fields<PlayerCharacter>& f) {
        f.Field("move_speed", &PlayerCharacter::move_speed)
            .Field("move_accel", &PlayerCharacter::move_accel)
            .Field("rotate_speed", &PlayerCharacter::rotate_speed)
            .Field("fall_speed", &PlayerCharacter::fall_speed)
            .Field("ground_detect_dist", &PlayerCharacter::ground_detect_dist)
            .Field("ground_layer", &PlayerCharacter::ground_layer)
            .Field("use_navmesh", &PlayerCharacter::use_navmesh)
            .Field("hand_damage", &PlayerCharacter::hand_damage)
            .Field("base_armor", &PlayerCharacter::base_armor)
            .Field("attack_speed", &PlayerCharacter::attack_speed)
            .Field("attack_windup", &PlayerCharacter::attack_windup)
            .Field("attack_windout", &PlayerCharacter::attack_windout)
            .Field("attack_range", &PlayerCharacter::attack_range)
            .Field("hit_sound", &PlayerCharacter::hit_sound)
            .Field("attributes", &PlayerCharacter::attributes);
    }
    ~PlayerCharacter() override;

    // ---- Movement settings ----
    float move_speed = 4.f;
    float move_accel = 8.f;
    float rotate_speed = 180.f;
    float fall_speed = 20.f;
    float ground_detect_dist = 0.1f;
    LayerMask ground_layer = kAllLayers;
    bool use_navmesh = false;

    // ---- Combat settings ----
    int hand_damage = 5;
    int base_armor = 0;
    float attack_speed = 150.f;  // growth of attack_timer per second
    float attack_windup = 0.7f;
    float attack_windout = 0.7f;
    float attack_range = 1.2f;
    const AudioClip* hit_sound = nullptr;

    // ---- Survival attributes the character has ----
    std::vector<const AttributeData*> attributes;

    // Components found at creation.
    Ref<Rigidbody> rigid;
    Ref<CapsuleCollider> collide;
    Ref<PlayerCharacterEquip> character_equip;      // on the same object
    std::vector<Ref<EquipAttach>> equip_attachments;  // every one among the children

    // ---- Movement state ----
    Vec3 move{0.f};
    Vec3 facing{0.f, 0.f, -1.f};
    Vec3 move_average{0.f};
    Vec3 prev_pos{0.f};
    bool auto_move = false;
    Vec3 auto_move_target{0.f};
    Vec3 auto_move_target_next{0.f};
    Ref<Selectable> auto_move_select;
    Ref<Destructible> auto_move_attack;
    int32_t auto_move_drop = -1;
    int32_t auto_move_drop_equip = -1;
    float auto_move_timer = 0.f;
    float move_speed_mult = 1.f;
    bool controls_enabled = true;
    bool is_grounded = false;
    bool is_fronted = false;
    bool is_action = false;
    bool is_dead = false;
    std::vector<Vec3> nav_paths;
    int32_t path_index = 0;
    bool calculating_path = false;
    bool path_found = false;

    // ---- Combat state ----
    float attack_timer = 0.f;
    Hook<Destructible*, bool> onAttack;  // target, ranged
    Hook<Destructible*> onAttackHit;
    Hook<> onDamaged;
    Hook<> onDeath;

    // ---- Items and building ----
    Hook<Item*> onTakeItem;
    Hook<Item*> onDropItem;
    Hook<Buildable*> onBuild;
    Ref<Buildable> current_buildable;
    bool clicked_build = false;
    bool build_pay_cost = false;
    std::function<void(Buildable*)> build_callback;
    bool is_fishing = false;

    // ---- Sleep ----
    bool is_sleep = false;
    const ActionSleep* sleep_target = nullptr;

    // ---- Action lock ----
    Hook<std::string, float> onTriggerAnim;  // animation trigger name, duration

    // The scene's character, or nullptr.
    static PlayerCharacter* Get() { return _instance.Get(); }

    // ---- Movement ----
    void MoveTo(const Vec3& pos);
    void UpdateMoveTo(const Vec3& pos);
    void StopMove() { auto_move = false; }
    void FaceTorward(const Vec3& pos);
    bool IsMoving() const;
    bool IsFronted() const { return is_fronted; }
    Vec3 GetMove() const { return move; }
    Vec3 GetFacing() const { return facing; }
    bool IsControlsEnabled() const { return controls_enabled; }
    void EnableControls() { controls_enabled = true; }
    void DisableControls();
    void DetectGrounded();
    void DetectFronted();
    void CalculateNavmesh();
    void FinishCalculateNavmesh(const NavMeshToolPath& path);
    // Places the character at once (a loaded game's position): the body follows its transform, and
    // prev_pos moves too, so that the jump does not count as a step of movement.
    void Teleport(const Vec3& pos);

    // ---- Click-to-act flow ----
    void OnClickFloor(const Vec3& pos);
    void OnClickObject(Selectable* selectable, const Vec3& pos);
    void OnClick(const Vec3& pos) {}
    void OnRightClick(const Vec3& pos);
    void OnMouseHold(const Vec3& pos);
    void InteractWith(Selectable* selectable);
    void InteractWith(Selectable* selectable, const Vec3& pos);
    void InteractWithNearest();
    float GetTargetInteractRange(Selectable* target) const;
    void StopAction();

    // ---- Action lock ----
    // Turns to face_at, raises the animation trigger and locks the character for `duration`
    // seconds, then calls done. Ignored (done never runs) while the character is busy.
    void TriggerAction(const std::string& anim, const Vec3& face_at, float duration,
                       std::function<void()> done);
    void TriggerAnim(const std::string& anim, float duration);
    void RunAction(float action_duration, std::function<void()> done);
    bool IsBusy() const { return is_action; }

    // ---- Combat ----
    void Attack(Destructible* target);
    void AttackNearest();
    void DoAttack(Destructible* resource);
    bool CanAttack(Destructible* target) const;
    bool IsAttackTargetInRange() const;
    float GetTargetAttackRange(Destructible* target) const;
    float GetAttackRange(Destructible* target) const;
    int GetAttackDamage(Destructible* target) const;
    int GetAttackStrikes(Destructible* target) const;
    float GetAttackStikesInterval(Destructible* target) const;
    float GetAttackWindup() const;
    float GetAttackWindout() const;
    float GetAttackSpeed() const { return attack_speed; }
    bool CanWeaponHitTarget(Destructible* target) const;
    bool CanWeaponAttackRanged(Destructible* destruct) const;
    Vec3 GetProjectileSpawnPos(const ItemData* weapon) const;
    // The first attachment point for the slot whose side matches (Default matches any side).
    EquipAttach* GetEquipAttach(EquipSlot slot, EquipSide side) const;
    void DoAttackStrike(Destructible* target, bool is_ranged);
    void AttackRun(Destructible* target);
    int GetArmor() const;
    void TakeDamage(int damage);
    void Kill();
    bool IsDead() const { return is_dead; }

    // ---- Inventory queries ----
    bool HasItem(const ItemData* item) const;
    bool HasItemInGroup(const GroupData* group) const;
    const ItemData* GetFirstItemInGroup(const GroupData* group) const;
    InventoryItemRef GetEquippedItem(EquipSlot slot) const;
    const ItemData* GetEquippedItemData(EquipSlot slot) const;
    InventoryItemRef GetEquippedItemInGroup(const GroupData* group) const;
    bool HasEquippedItemInGroup(const GroupData* group) const;
    bool IsNearGroup(const GroupData* group) const;
    bool CanCraft(const CraftData* item, bool skip_near) const;
    Buildable* GetCurrentBuildable() const { return current_buildable.Get(); }
    bool IsBuildMode() const;
    bool IsFishing() const { return is_fishing; }

    // ---- Item operations ----
    void GainItem(const ItemData* item, int quantity, const Vec3& pos);
    // Picks up a dropped item: turns to it and takes it 0.4 s later if it can still be taken.
    void TakeItem(Item* item);
    void FishItem(ItemProvider* source, int quantity);
    void DropItem(int slot);
    void DropEquippedItem(int eslot);
    void RemoveItem(int slot);
    void RemoveEquipItem(int eslot);
    void EatItem(const ItemData* item, int slot);
    void EquipItem(const ItemData* item, int eslot);
    void UnEquipItem(const ItemData* item, int eslot);
    void UpdateAllEquippedItemsDurability(bool weapon, float value);

    // ---- Crafting and building ----
    void PayCraftingCost(const CraftData* item);
    void CraftCraftable(const CraftData* data);
    void CraftItem(const ItemData* item, bool pay_craft_cost);
    Construction* CraftConstruction(const ConstructionData* construct, bool pay_craft_cost);
    Plant* CraftPlant(const PlantData* plant, bool pay_craft_cost);
    void CraftConstructionBuildMode(const ConstructionData* item, bool pay_craft_cost,
                                    std::function<void(Buildable*)> callback);
    void CraftPlantBuildMode(const PlantData* plant, int stage, bool pay_craft_cost,
                             std::function<void(Buildable*)> callback);
    void TryBuildAt(const Vec3& pos);
    void CompleteBuilding(const Vec3& pos);
    void CancelBuilding();
    void BuildItem(int slot, const Vec3& pos);

    // ---- Survival attributes ----
    const AttributeData* GetAttribute(AttributeType type) const;
    float GetAttributeMax(AttributeType type) const;
    float GetAttributeValue(AttributeType type) const;
    float GetTotalBonus(BonusType type) const;
    void ResolveAttributeEffects();
    void RefreshAllHealths();
    void Sleep(const ActionSleep* target);
    void StopSleep();
    bool IsSleeping() const { return is_sleep; }

protected:
    void OnCreate() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;

private:
    // Steps of FixedUpdate.
    void FollowMovedTarget();
    void FollowPath(const Vec3& pos);
    Vec3 DesiredVelocity(const Vec3& pos, float dt);
    void TrackDisplacement(const Vec3& pos, float dt);
    void EndAutoMoveOnManualInput();

    // Capsule measures shared by the two detections: world centre c, scale s, height h, radius r.
    bool CapsuleMeasures(Vec3& c, Vec3& s, float& h, float& r) const;
    // Runs fn once the engine time has advanced by `seconds` (pause and game speed do not count).
    void Wait(float seconds, std::function<void()> fn);
    void CheckArrival();
    // The action key during placement builds at the ghost's own position.
    void CompleteBuildingWhereItStands();
    void UpdateAttack();
    // The strikes of one attack from the n-th on, then the wear and the wind-out.
    void AttackStrikes(Ref<Destructible> target, bool is_ranged, int n, float interval);
    // The fishing wait from its steps-th step on, then the catch.
    void FishWait(Ref<ItemProvider> source, int quantity, int steps);
    // An emptied container back into the inventory, or on the ground when it is full.
    void GiveContainer(const ItemData* container, int quantity);
    void DropAtCharacter(const ItemData* item, int quantity, float durability);
    void AddClamped(AttributeType type, float value);
    // With --verbose, the day clock and the attribute values once per game hour.
    void PrintAttributesHourly();

    int64_t printed_hour_ = INT64_MIN;

    static inline Ref<PlayerCharacter> _instance;
};

}  // namespace Tarnwick
