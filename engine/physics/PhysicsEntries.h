#pragma once
// Bullet-side records of the physics world; only the physics sources include this.
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/core/MathUtil.h"
#include "engine/core/Object.h"

namespace Tarnwick {

class Collider;
class Rigidbody;
struct BodyEntry;

inline btVector3 ToBt(const Vec3& v) {
    return {v.x, v.y, v.z};
}
inline btQuaternion ToBt(const Quat& q) {
    return {q.x, q.y, q.z, q.w};
}
inline Vec3 ToVec3(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline Quat ToQuat(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}

// Tags in btCollisionObject::getUserIndex() telling what its user pointer is.
inline constexpr int kColliderTag = 1;
inline constexpr int kBodyTag = 2;

struct ColliderEntry {
    Ref<Collider> collider;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;  // when the collider stands alone
    BodyEntry* body = nullptr;                  // when it is part of a body's compound
    uint64_t stamp = 0;                         // transform stamp at the last sync
    Vec3 scale{1.f};                            // scale baked into the shape
    bool moving = false;                        // moved by its transform, or by a body above it
    bool follows_body = false;                  // a standalone collider under a Rigidbody
    uint64_t order = 0;                         // registration number: the order of every walk
    size_t index = 0;                           // place in the world's collider list
    uint64_t moved_step = 0;                    // physics step of its last move
    int moved_slot = -1;                        // place in the list of moved static colliders
    bool dirty = true;                          // needs (re)attachment
    Vec3 local_position{0.f};                   // placement within its body's compound
    Quat local_rotation{1.f, 0.f, 0.f, 0.f};
};

struct BodyEntry {
    Ref<Rigidbody> rigidbody;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btSphereShape> placeholder;  // stands in when the body has no collider
    std::unique_ptr<btRigidBody> body;
    std::vector<ColliderEntry*> children;  // in compound child order
    uint64_t order = 0;                    // registration number: the order of every walk
    uint64_t stamp = 0;
    // The placement last written to the transform from the simulation.
    bool written = false;
    Vec3 written_position{0.f};
    Quat written_rotation{1.f, 0.f, 0.f, 0.f};
    bool dirty = true;
    bool direct_shape = false;  // the lone child shape is the body's shape, without the compound
};

}  // namespace Tarnwick
