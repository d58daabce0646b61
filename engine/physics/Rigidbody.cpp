/*
 * Forwards a component's velocity, impulse and pose calls to its Bullet body once one is built,
 * and otherwise to stored velocities and the scene transform. Enabling registers the component
 * with the scene's physics world, disabling takes it out. Kinematic bodies are posed through the
 * transform, and velocity and impulse calls leave their Bullet body alone. Calls that would move a
 * sleeping body wake it first, if it may sleep at all.
 */
#include "engine/physics/Rigidbody.h"

#include <btBulletDynamicsCommon.h>

#include "engine/core/Scene.h"
#include "engine/physics/PhysicsEntries.h"
#include "engine/physics/PhysicsWorld.h"

namespace Tarnwick {

Rigidbody::~Rigidbody() = default;

void Rigidbody::OnEnable() {
    GetScene().GetSystem<PhysicsWorld>().Register(*this);
}

void Rigidbody::OnDisable() {
    if (auto* w = GetScene().FindSystem<PhysicsWorld>()) w->Unregister(*this);
}

// Null both without an entry and while the entry has no body yet, so callers need just one test
// before falling back.
static btRigidBody* BuiltBody(BodyEntry* e) {
    return e ? e->body.get() : nullptr;
}

namespace {
// A sleeping body is woken by what would move it.
void Wake(const Rigidbody& rb, btRigidBody& b) {
    if (rb.can_sleep && !b.isActive()) b.activate(true);
}
}  // namespace

Vec3 Rigidbody::Velocity() const {
    if (btRigidBody* b = BuiltBody(entry_)) return ToVec3(b->getLinearVelocity());
    return velocity_;
}

void Rigidbody::SetVelocity(const Vec3& v) {
    velocity_ = v;
    if (btRigidBody* b = BuiltBody(entry_)) {
        if (is_kinematic) return;
        // Below kRestSpeed a sleeping body drops the new velocity, while an awake one takes it
        // without having its sleep timer reset.
        if (can_sleep) {
            // Rest speed lets a sleeping body sleep on; more wakes it and keeps it awake.
            if (glm::length(v) >= kRestSpeed) {
                b->activate(true);
            } else if (!b->isActive()) {
                return;
            }
        }
        b->setLinearVelocity(ToBt(v));
    }
}

Vec3 Rigidbody::AngularVelocity() const {
    Vec3 w = angular_velocity_;
    if (btRigidBody* b = BuiltBody(entry_)) w = ToVec3(b->getAngularVelocity());
    return w * Math::kRad2Deg;
}

void Rigidbody::SetAngularVelocity(const Vec3& degrees_per_second) {
    // Stored in radians per second, as Bullet uses: 180 degrees per second is kept as about 3.14.
    angular_velocity_ = degrees_per_second * Math::kDeg2Rad;
    if (btRigidBody* b = BuiltBody(entry_))
        if (!is_kinematic) {
            if (angular_velocity_ != Vec3(0.f)) Wake(*this, *b);
            b->setAngularVelocity(ToBt(angular_velocity_));
        }
}

void Rigidbody::AddImpulse(const Vec3& impulse) {
    if (is_kinematic) return;
    if (btRigidBody* b = BuiltBody(entry_)) {
        if (impulse != Vec3(0.f)) Wake(*this, *b);
        b->applyCentralImpulse(ToBt(impulse));
        velocity_ = ToVec3(b->getLinearVelocity());
    } else if (mass > 0.f) {
        // Without a body the impulse becomes a speed change at once: 10 on a mass of 2 adds 5. The
        // mass test prevents a division by zero.
        velocity_ += impulse / mass;
    }
}

bool Rigidbody::IsSleeping() const {
    const btRigidBody* b = BuiltBody(entry_);
    return b && !is_kinematic && !b->isActive();
}

Vec3 Rigidbody::Position() const {
    if (btRigidBody* b = BuiltBody(entry_); b && !is_kinematic)
        return ToVec3(b->getWorldTransform().getOrigin());
    return GetTransform().Position();
}

Quat Rigidbody::Rotation() const {
    if (btRigidBody* b = BuiltBody(entry_); b && !is_kinematic)
        return ToQuat(b->getWorldTransform().getRotation());
    return GetTransform().Rotation();
}

void Rigidbody::MoveRotation(const Quat& rotation) {
    btRigidBody* b = BuiltBody(entry_);
    if (!b || is_kinematic) {
        GetTransform().SetRotation(rotation);
        return;
    }
    btTransform t = b->getWorldTransform();
    // The rotation is written even when the turn is under the 1e-4 radian wake limit.
    const btQuaternion next = ToBt(glm::normalize(rotation));
    // A turn too small to see leaves a sleeping body asleep.
    if (t.getRotation().angleShortestPath(next) > 1e-4f) Wake(*this, *b);
    t.setRotation(next);
    b->setWorldTransform(t);
    b->setInterpolationWorldTransform(t);
}

void Rigidbody::MovePosition(const Vec3& position) {
    btRigidBody* b = BuiltBody(entry_);
    if (!b || is_kinematic) {
        GetTransform().SetPosition(position);
        return;
    }
    btTransform t = b->getWorldTransform();
    Wake(*this, *b);
    t.setOrigin(ToBt(position));
    b->setWorldTransform(t);
    // Bullet keeps a separate interpolation pose, which would otherwise still hold the old
    // position.
    b->setInterpolationWorldTransform(t);
}

void Rigidbody::SetKinematic(bool kinematic) {
    if (is_kinematic == kinematic) return;
    // Set before Refresh, which hands over just the component.
    is_kinematic = kinematic;
    Refresh();
}

void Rigidbody::SetUseGravity(bool gravity) {
    if (use_gravity == gravity) return;
    use_gravity = gravity;
    Refresh();
}

void Rigidbody::Refresh() {
    if (entry_)
        if (auto* w = GetScene().FindSystem<PhysicsWorld>()) w->ApplyBodySettings(*this);
}

}  // namespace Tarnwick
