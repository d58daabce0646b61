// Cost of the physics world per step in a meadow-sized scene: 300 static colliders, 20
// walking bodies, and the eight sensing rays a character casts each step.
#include <random>

#include <benchmark/benchmark.h>

#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

using namespace Tarnwick;

namespace {

// The scene both benchmarks start from, with the same fixed seed, so trees and walkers stand in
// the same places in each.
struct Meadow {
    Scene scene{"Bench"};
    std::vector<Rigidbody*> walkers;

    Meadow() {
        SceneObject* floor = scene.CreateObject("Floor");
        floor->GetTransform().SetPosition({0, -0.5f, 0});
        floor->AddComponent<BoxCollider>()->size = {200, 1, 200};
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> pos(-95.f, 95.f);
        for (int i = 0; i < 300; ++i) {
            SceneObject* o = scene.CreateObject("Tree");
            // Centred at y 2 and 4 m high, a tree stands on the floor's top at y 0.
            o->GetTransform().SetPosition({pos(rng), 2.f, pos(rng)});
            auto* c = o->AddComponent<CapsuleCollider>();
            c->radius = 0.3f;
            c->height = 4.f;
        }
        for (int i = 0; i < 20; ++i) {
            SceneObject* o = scene.CreateObject("Walker");
            o->GetTransform().SetPosition({pos(rng), 0.f, pos(rng)});
            auto* c = o->AddComponent<CapsuleCollider>();
            c->center = {0, 1, 0};
            c->radius = 0.4f;
            c->friction = 0.f;
            auto* rb = o->AddComponent<Rigidbody>();
            // Keeps the capsules upright when they bump into trees or each other.
            rb->lock_rotation_x = rb->lock_rotation_y = rb->lock_rotation_z = true;
            walkers.push_back(rb);
        }
        // Takes in the new colliders before any timed loop begins.
        scene.GetSystem<PhysicsWorld>().Sync();
    }
};

void BM_PhysicsStepWith300CollidersAnd20Walkers(benchmark::State& state) {
    Meadow m;
    PhysicsWorld& world = m.scene.GetSystem<PhysicsWorld>();
    int n = 0;
    for (auto _ : state) {
        // The heading turns 0.05 rad a step, a full circle in about 126 steps or 2.5 s. At 3 m/s
        // that is a circle of 1.2 m radius, so walkers stay near their start however long the run.
        float a = static_cast<float>(n++) * 0.05f;
        // The vertical speed is kept, so falling and ground contact remain the solver's work.
        for (Rigidbody* rb : m.walkers)
            rb->SetVelocity({std::cos(a) * 3.f, rb->Velocity().y, std::sin(a) * 3.f});
        world.FixedStep(0.02f);
    }
}
BENCHMARK(BM_PhysicsStepWith300CollidersAnd20Walkers)->Unit(benchmark::kMicrosecond);

void BM_EightSensingRays(benchmark::State& state) {
    Meadow m;
    PhysicsWorld& world = m.scene.GetSystem<PhysicsWorld>();
    SceneObject* self = &m.walkers[0]->GetSceneObject();
    // The rays start inside the walker's own capsule, so it must be left out.
    QueryFilter filter{kAllLayers, QueryTriggers::Ignore, self};
    for (auto _ : state) {
        Vec3 c = self->GetTransform().Position() + Vec3(0, 1, 0);
        RaycastHit hit;
        int hits = 0;
        // Down from 1 m above the feet, reaching 0.1 m below them, at offsets of 0 to 0.4 m.
        for (int i = 0; i < 5; ++i)
            hits += world.Raycast(c + Vec3(0.1f * i, 0, 0), {0, -1, 0}, 1.1f, hit, filter);
        // Forward rays at 1, 1.3 and 1.6 m height.
        for (int i = 0; i < 3; ++i)
            hits += world.Raycast(c + Vec3(0, 0.3f * i, 0), {0, 0, -1}, 0.9f, hit, filter);
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_EightSensingRays)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
