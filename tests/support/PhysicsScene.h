/*
 * Builds objects with colliders in a scene for physics tests. Each builder creates the object,
 * positions it, attaches the collider, sets its fields and calls Refresh last, so that Refresh
 * sees the final values; the returned pointer lets a test adjust the collider further.
 */
#pragma once
#include <string>

#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace Tarnwick {

// Small builders for scenes with real physics.
inline BoxCollider* AddBox(Scene& scene, const std::string& name, const Vec3& pos, const Vec3& size,
                           int layer = 0, bool walkable = false, SceneObject* parent = nullptr) {
    SceneObject* o = scene.CreateObject(name, parent);
    o->GetTransform().SetPosition(pos);
    o->SetLayer(layer);
    auto* box = o->AddComponent<BoxCollider>();
    box->size = size;
    box->walkable = walkable;
    box->Refresh();
    return box;
}

inline SphereCollider* AddSphere(Scene& scene, const std::string& name, const Vec3& pos, float radius,
                                 bool trigger = false) {
    SceneObject* o = scene.CreateObject(name);
    o->GetTransform().SetPosition(pos);
    auto* s = o->AddComponent<SphereCollider>();
    s->radius = radius;
    s->SetTrigger(trigger);
    s->Refresh();
    return s;
}

// A flat walkable floor of size x size metres whose top is at y = 0.
inline BoxCollider* AddFloor(Scene& scene, float size, const Vec3& centre = Vec3(0.f)) {
    // The box is 1 high and its middle lies 0.5 below the given centre, so it spans y = -1 to 0 by
    // default, and a centre at y = 2 puts the top at 2.
    return AddBox(scene, "Floor", centre + Vec3(0, -0.5f, 0), {size, 1.f, size}, 0, true);
}

}  // namespace Tarnwick
