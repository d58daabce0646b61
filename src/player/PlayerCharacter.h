#pragma once
#include <cstdint>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/MathUtil.h"
#include "engine/physics/PhysicsWorld.h"

namespace Tarnwick {

class CapsuleCollider;
class Destructible;
class Item;
class Rigidbody;
class Selectable;
struct NavMeshToolPath;

// The one character the player steers: movement, turning, ground and obstacle sensing and
// path following. Combat, inventory, attributes and the click-to-act flow add to this class.
class PlayerCharacter : public Component {
public:
    static void Describe(Fields<PlayerCharacter>& f) {
        f.Field("move_speed", &PlayerCharacter::move_speed)
            .Field("move_accel", &PlayerCharacter::move_accel)
            .Field("rotate_speed", &PlayerCharacter::rotate_speed)
            .Field("fall_speed", &PlayerCharacter::fall_speed)
            .Field("ground_detect_dist", &PlayerCharacter::ground_detect_dist)
            .Field("ground_layer", &PlayerCharacter::ground_layer)
            .Field("use_navmesh", &PlayerCharacter::use_navmesh);
    }
    ~PlayerCharacter() override;

    // Content settings.
    float move_speed = 4.f;
    float move_accel = 8.f;
    float rotate_speed = 180.f;
    float fall_speed = 20.f;
    float ground_detect_dist = 0.1f;
    LayerMask ground_layer = kAllLayers;
    bool use_navmesh = false;

    // Components found at creation.
    Ref<Rigidbody> rigid;
    Ref<CapsuleCollider> collide;

    // Movement state.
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

    // The scene's character, or nullptr.
    static PlayerCharacter* Get() { return _instance.Get(); }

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

    // Pointer callbacks: a click on the floor walks there; a click on an object walks to it
    // (to the clicked point of a surface object).
    void OnClickFloor(const Vec3& pos);
    void OnClickObject(Selectable* selectable, const Vec3& pos);

    // Inventory (PlayerCharacterInventory.cpp).
    // Picks up a dropped item: turns to it and takes it 0.4 s later if it can still be taken.
    void TakeItem(Item* item);

protected:
    void OnCreate() override;
    void Start() override;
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

    static inline Ref<PlayerCharacter> _instance;
};

}  // namespace Tarnwick
