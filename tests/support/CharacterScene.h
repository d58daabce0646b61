#pragma once
#include "engine/core/Engine.h"
#include "player/PlayerCharacter.h"
#include "player/PlayerControls.h"
#include "player/PlayerControlsMouse.h"
#include "support/PhysicsScene.h"

namespace Tarnwick {

// A character as content would make it: object position at the feet, an upright capsule
// without friction, a rigid body that cannot tip over.
inline PlayerCharacter* AddCharacter(Scene& scene, const Vec3& feet, bool use_navmesh = false) {
    SceneObject* o = scene.CreateObject("Player");
    o->GetTransform().SetPosition(feet);
    auto* cap = o->AddComponent<CapsuleCollider>();
    cap->center = {0, 1, 0};
    cap->height = 2.f;
    cap->radius = 0.4f;
    cap->friction = 0.f;
    cap->Refresh();
    auto* rb = o->AddComponent<Rigidbody>();
    rb->lock_rotation_x = rb->lock_rotation_y = rb->lock_rotation_z = true;
    rb->Refresh();
    auto* pc = o->AddComponent<PlayerCharacter>();
    pc->use_navmesh = use_navmesh;
    return pc;
}

// The controls as the character and camera read them, with input set by the test: the
// components are switched off so that nothing but the test writes their values.
struct TestInput {
    PlayerControls* keys = nullptr;
    PlayerControlsMouse* mouse = nullptr;
    explicit TestInput(Scene& scene) {
        SceneObject* o = scene.CreateObject("Controls");
        keys = o->AddComponent<PlayerControls>();
        mouse = o->AddComponent<PlayerControlsMouse>();
        keys->SetEnabled(false);
        mouse->SetEnabled(false);
    }
};

// One frame that holds exactly one physics step.
inline void PhysicsSteps(Engine& engine, int steps) {
    for (int i = 0; i < steps; ++i) engine.Frame(engine.Config().fixed_step);
}

}  // namespace Tarnwick
