#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Hook.h"
#include "engine/core/MathUtil.h"
#include "engine/physics/PhysicsWorld.h"

namespace Tarnwick {

class Collider;
class Destructible;
class PlayerCharacter;
class Rigidbody;
class UniqueID;
struct NavMeshToolPath;

enum class AnimalState : int32_t {
    Wander = 0,
    Alerted = 2,
    Escape = 4,
    Follow = 6,
    Attack = 8,
    CustomMove = 10,
    Dead = 20,
};
TW_ENUM_NAMES(AnimalState, {"Wander", 0}, {"Alerted", 2}, {"Escape", 4}, {"Follow", 6}, {"Attack", 8},
              {"CustomMove", 10}, {"Dead", 20})

enum class AnimalBehavior : int32_t {
    None = 0,
    Escape = 5,
    PassiveEscape = 10,
    PassiveDefense = 15,
    Aggressive = 20,
};
TW_ENUM_NAMES(AnimalBehavior, {"None", 0}, {"Escape", 5}, {"PassiveEscape", 10}, {"PassiveDefense", 15},
              {"Aggressive", 20})

// A ground creature: wanders around where it was placed, is drawn to lures, notices the
// character in a view cone and flees from it, chases and bites it, or ignores it. Decisions are
// made each frame (Update), the body is steered each physics step (FixedUpdate). Its hit points
// and loot are its Destructible's.
class Animal : public Component {
public:
    static void Describe(Fields<Animal>& f) {
        f.Field("wander_speed", &Animal::wander_speed)
            .Field("run_speed", &Animal::run_speed)
            .Field("rotate_speed", &Animal::rotate_speed)
            .Field("wander_range", &Animal::wander_range)
            .Field("wander_interval", &Animal::wander_interval)
            .Field("fall_speed", &Animal::fall_speed)
            .Field("ground_detect_dist", &Animal::ground_detect_dist)
            .Field("ground_layer", &Animal::ground_layer)
            .Field("use_navmesh", &Animal::use_navmesh)
            .Field("detect_range", &Animal::detect_range)
            .Field("detect_angle", &Animal::detect_angle)
            .Field("detect_360_range", &Animal::detect_360_range)
            .Field("detect_duration", &Animal::detect_duration)
            .Field("alerted_duration", &Animal::alerted_duration)
            .Field("attack_range", &Animal::attack_range)
            .Field("attack_cooldown", &Animal::attack_cooldown)
            .Field("attack_windup", &Animal::attack_windup)
            .Field("attack_duration", &Animal::attack_duration)
            .Field("attack_damage", &Animal::attack_damage)
            .Field("attack_audio", &Animal::attack_audio)
            .Field("behavior", &Animal::behavior)
            .Field("state", &Animal::state);
    }
    ~Animal() override;

    // ---- Settings ----
    float wander_speed = 2.f;
    float run_speed = 5.f;
    float rotate_speed = 250.f;  // degrees per second
    float wander_range = 10.f;
    float wander_interval = 10.f;
    float fall_speed = 20.f;
    float ground_detect_dist = 0.1f;
    LayerMask ground_layer = kAllLayers;
    bool use_navmesh = false;
    float detect_range = 5.f;
    float detect_angle = 360.f;
    float detect_360_range = 1.f;
    float detect_duration = 0.f;
    float alerted_duration = 0.5f;
    float attack_range = 1.f;
    float attack_cooldown = 3.f;
    float attack_windup = 0.5f;
    float attack_duration = 1.f;
    int32_t attack_damage = 10;
    const AudioClip* attack_audio = nullptr;
    AnimalBehavior behavior = AnimalBehavior::None;

    Hook<> onAttack;
    Hook<> onDamaged;
    Hook<> onDeath;

    AnimalState state = AnimalState::Wander;

    // ---- Found at creation ----
    Ref<Rigidbody> rigid;
    Ref<Collider> collide;
    std::vector<Ref<Collider>> colliders;
    Ref<UniqueID> unique_id;
    Ref<Destructible> destruct;

    // ---- State ----
    Vec3 start_pos{0.f};
    Vec3 moving{0.f};
    Vec3 facing{0.f, 0.f, -1.f};
    Ref<PlayerCharacter> target;
    Vec3 wander_target{0.f};
    Vec3 move_target{0.f};
    Vec3 move_target_next{0.f};
    bool is_running = false;
    float state_timer = 0.f;
    bool attack_hit = false;
    bool follow_reached = false;
    bool is_grounded = false;
    bool is_fronted = false;
    bool is_fronted_left = false;
    bool is_fronted_right = false;
    bool is_active = true;
    bool ai_disabled = false;
    float grounded_dist = 0.f;
    float grounded_dist_average = 0.f;
    float avoid_angle = 0.f;
    float avoid_side = 1.f;
    float lure_interest = 8.f;
    std::vector<Vec3> nav_paths;
    Vec3 path_destination{0.f};
    int32_t path_index = 0;
    bool follow_path = false;
    bool calculating_path = false;
    bool force_action = false;

    // ---- Orders offered to content and scripts ----
    void ChangeState(AnimalState new_state);
    void AttackTarget(PlayerCharacter* new_target);
    void EscapeTarget(PlayerCharacter* new_target);
    void MoveToCustomTarget(const Vec3& pos, bool run);
    void StopCustomMove();
    void ResumeNormalBehavior();
    void EnableAI() { ai_disabled = false; }
    void DisableAI() { ai_disabled = true; }
    void StopMoving();
    void FaceTorward(const Vec3& pos);

    // ---- Queries ----
    bool IsDead() const { return state == AnimalState::Dead; }
    bool IsActive() const { return is_active; }
    bool IsMoving() const;
    bool IsRunning() const { return IsMoving() && is_running; }
    Vec3 GetMove() const { return moving; }
    Vec3 GetFacing() const { return facing; }
    std::string GetUID() const;
    bool HasReachedTarget() const;

    // The character when it is within range of eye and in its view cone of angle degrees, or
    // within range_360 in any direction; none otherwise (birds notice it the same way).
    static PlayerCharacter* NoticedPlayer(const Transform& eye, float range, float angle, float range_360);

    // ---- Steps (public for tests and tools) ----
    void FindWanderTarget();
    Vec3 FindAvoidMoveTarget(const Vec3& t) const;
    void DetectThreat();
    void ReactToThreat();
    void DetectGrounded();
    void DetectFronted();
    void CalculateNavmesh();
    void FinishCalculateNavmesh(const NavMeshToolPath& path);
    void OnTakeDamage();
    void OnKill();

protected:
    void OnCreate() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;

private:
    static bool GamePaused();
    // The decision steps of one frame, by state; each returns false when the frame ends there.
    void UpdateWander();
    bool UpdateAlerted();
    void UpdateEscape();
    void UpdateFollow();
    void UpdateAttack();
    void UpdateCustomMove();
    // The target of a chase, a flight or a bite; without one the animal wanders again.
    PlayerCharacter* TargetOrWander();
    // The motion steps of one physics step.
    void Halt();  // no velocity left on the body
    bool UpdateActivity();
    void FollowPath(const Vec3& pos);
    void TurnBody(float dt);
    Vec3 DesiredVelocity(const Vec3& pos);
    void ApplyGround(Vec3& desired, float dt);
    void UpdateAvoidance(float dt);
    // The ray origin and direction of a front ray; false when the animal has no heading.
    bool FrontRay(Vec3& origin, Vec3& dir, float& reach) const;

    // The last path answer and what it was asked for: an animal standing at its target asks
    // the same question every physics step, and the mesh's answer holds until it changes.
    struct PathMemo {
        bool valid = false;
        const void* mesh = nullptr;
        uint64_t revision = 0;
        Vec3 from{0.f};
        Vec3 to{0.f};
        bool success = false;
        std::vector<Vec3> path;
    };
    PathMemo path_memo_;
    // The ground rays' answer and what it was cast for: an animal that has not moved, over
    // scenery that has not changed, finds the same ground.
    struct GroundMemo {
        bool valid = false;
        uint64_t placement = 0;
        uint64_t scenery = 0;
        LayerMask layer = kAllLayers;
        float detect_dist = 0.f;
        bool grounded = false;
        float dist = 0.f;
    };
    GroundMemo ground_memo_;
    // The physics world of the animal's scene, found once.
    PhysicsWorld& Physics();
    PhysicsWorld* physics_ = nullptr;
};

}  // namespace Tarnwick
