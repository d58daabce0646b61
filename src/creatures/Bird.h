#pragma once
#include <cstdint>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/MathUtil.h"
#include "engine/physics/PhysicsWorld.h"

namespace Tarnwick {

class Destructible;

enum class BirdState : int32_t {
    Sit = 0,
    Fly = 2,
    FlyDown = 4,
    Alerted = 5,
    Dead = 10,
};
TW_ENUM_NAMES(BirdState, {"Sit", 0}, {"Fly", 2}, {"FlyDown", 4}, {"Alerted", 5}, {"Dead", 10})

// A bird: sits near its home, flies up and away when the character comes close or when it has
// sat long enough, stays out of sight a while and lands again around its home. Moved by its
// transform (no physics); one of its two models is shown at a time.
class Bird : public Component {
public:
    static void Describe(Fields<Bird>& f) {
        f.Field("fly_speed", &Bird::fly_speed)
            .Field("wander_radius", &Bird::wander_radius)
            .Field("fly_duration", &Bird::fly_duration)
            .Field("sit_duration", &Bird::sit_duration)
            .Field("ground_layer", &Bird::ground_layer)
            .Field("detect_range", &Bird::detect_range)
            .Field("detect_angle", &Bird::detect_angle)
            .Field("detect_360_range", &Bird::detect_360_range)
            .Field("alerted_duration", &Bird::alerted_duration)
            .Field("sit_model", &Bird::sit_model)
            .Field("fly_model", &Bird::fly_model);
    }

    float fly_speed = 10.f;
    float wander_radius = 10.f;
    float fly_duration = 20.f;
    float sit_duration = 20.f;
    LayerMask ground_layer = kAllLayers;
    float detect_range = 5.f;
    float detect_angle = 360.f;
    float detect_360_range = 1.f;
    float alerted_duration = 0.5f;
    Ref<SceneObject> sit_model;
    Ref<SceneObject> fly_model;

    Ref<Destructible> destruct;
    BirdState state = BirdState::Sit;
    float state_timer = 0.f;
    Vec3 start_pos{0.f};
    Vec3 target_pos{0.f};
    Vec3 move{0.f};
    Vec3 facing{0.f, 0.f, -1.f};

    void DetectThreat();
    void DoMovement();
    // pos + a random horizontal offset within radius on each axis, 20 units up.
    bool FindFlyPosition(const Vec3& pos, float radius, Vec3& out) const;
    // The ground hit by a ray straight down from 20 units above a random point around pos;
    // false when it missed or hit something outside ground_layer.
    bool FindGroundPosition(const Vec3& pos, float radius, Vec3& out) const;
    bool HasReachedTarget() const;
    void FaceTorward(const Vec3& pos);
    void StopMoving();
    void OnDeath();
    Vec3 GetMove() const { return move; }
    Vec3 GetFacing() const { return facing; }
    bool IsDead() const { return state == BirdState::Dead; }

protected:
    void Start() override;
    void Update() override;
    // Switched off by culling: a bird in the air lands at once rather than hang there.
    void OnDisable() override;

private:
    void TakeOff();
    void Land();
    void Show(bool sitting, bool flying);

    // The facing the bird was last found turned to, and its transform's stamp then.
    bool settled_ = false;
    Vec3 settled_facing_{0.f};
    uint64_t settled_stamp_ = 0;
};

}  // namespace Tarnwick
