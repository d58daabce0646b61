#pragma once
#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/MathUtil.h"

namespace Tarnwick {

struct BodyEntry;
class PhysicsWorld;

// Makes its object (and the solid colliders on it and its children) a simulated body.
// Dynamic bodies are moved by the physics world, which writes their transform after each
// step; kinematic ones follow their transform and push dynamic ones. Fast bodies use
// continuous collision so they do not tunnel through thin colliders.
class Rigidbody : public Component {
public:
    static void Describe(Fields<Rigidbody>& f) {
        f.Field("mass", &Rigidbody::mass)
            .Field("is_kinematic", &Rigidbody::is_kinematic)
            .Field("use_gravity", &Rigidbody::use_gravity)
            .Field("lock_rotation_x", &Rigidbody::lock_rotation_x)
            .Field("lock_rotation_y", &Rigidbody::lock_rotation_y)
            .Field("lock_rotation_z", &Rigidbody::lock_rotation_z)
            .Field("linear_damping", &Rigidbody::linear_damping)
            .Field("angular_damping", &Rigidbody::angular_damping);
    }
    ~Rigidbody() override;

    float mass = 1.f;
    bool is_kinematic = false;
    bool use_gravity = true;
    // Locked axes do not turn from collisions (MoveRotation still turns them).
    bool lock_rotation_x = false;
    bool lock_rotation_y = false;
    bool lock_rotation_z = false;
    float linear_damping = 0.f;
    float angular_damping = 0.05f;
    // A body that may sleep: once it has stood still for a while the simulation skips it (and
    // its contacts with the static world) until something pushes it, or a velocity above rest
    // speed is set or a turn is asked for. Set before the body joins the world, or Refresh().
    bool can_sleep = false;
    // Slower than this (units per second) counts as standing still.
    static constexpr float kRestSpeed = 0.05f;

    Vec3 Velocity() const;
    // The velocity of the coming physics step; code that steers a body sets it every step.
    void SetVelocity(const Vec3& v);
    Vec3 AngularVelocity() const;
    void SetAngularVelocity(const Vec3& degrees_per_second);
    void AddImpulse(const Vec3& impulse);

    Vec3 Position() const;
    Quat Rotation() const;
    // Turns the body to `rotation` for the coming physics step.
    void MoveRotation(const Quat& rotation);
    // Places the body at `position` for the coming physics step.
    void MovePosition(const Vec3& position);

    bool IsKinematic() const { return is_kinematic; }
    // A dynamic body in the world that the simulation skips until something wakes it.
    bool IsSleeping() const;
    void SetKinematic(bool kinematic);
    void SetUseGravity(bool gravity);
    // Call after changing mass, locks or damping in code.
    void Refresh();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    BodyEntry* entry_ = nullptr;  // owned by the physics world while registered
    Vec3 velocity_{0.f};          // kept for a body not yet in the world
    Vec3 angular_velocity_{0.f};  // radians per second
};

}  // namespace Tarnwick
