// Navigation mesh build time at scene start: a 200 x 200 m floor with 300 obstacles.
#include <random>

#include <benchmark/benchmark.h>

#include "engine/core/Scene.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

using namespace Tarnwick;

namespace {

void FillScene(Scene& scene, int obstacles) {
    SceneObject* floor = scene.CreateObject("Floor");
    floor->GetTransform().SetPosition({0, -0.5f, 0});
    auto* ground = floor->AddComponent<BoxCollider>();
    ground->size = {200, 1, 200};
    ground->walkable = true;
    ground->Refresh();
    std::mt19937 rng(42);
    std::uniform_real_distribution<float> pos(-95.f, 95.f), size(0.5f, 4.f), turn(0.f, 360.f);
    for (int i = 0; i < obstacles; ++i) {
        SceneObject* o = scene.CreateObject("Obstacle");
        o->GetTransform().SetPositionAndRotation({pos(rng), 1.f, pos(rng)}, Math::Euler({0, turn(rng), 0}));
        if (i % 3 == 0) {
            auto* c = o->AddComponent<CapsuleCollider>();  // trees
            c->radius = size(rng) * 0.2f;
            c->height = 4.f;
            c->Refresh();
        } else {
            auto* b = o->AddComponent<BoxCollider>();  // rocks, crates, houses
            b->size = {size(rng), 2.f, size(rng)};
            b->Refresh();
        }
    }
}

void BM_NavMeshBuild200mWith300Obstacles(benchmark::State& state) {
    Scene scene("Bench");
    FillScene(scene, 300);
    NavMeshBuildSettings settings;
    NavMesh& nav = scene.GetSystem<NavMesh>();
    for (auto _ : state) {
        bool ok = nav.Build(settings);
        benchmark::DoNotOptimize(ok);
        if (!ok) state.SkipWithError("build failed");
    }
}
BENCHMARK(BM_NavMeshBuild200mWith300Obstacles)->Unit(benchmark::kMillisecond);

void BM_NavMeshAddAndRemoveObstacle(benchmark::State& state) {
    Scene scene("Bench");
    FillScene(scene, 300);
    NavMesh& nav = scene.GetSystem<NavMesh>();
    nav.Build(NavMeshBuildSettings{});
    for (auto _ : state) {
        auto id = nav.AddBoxObstacle({{10, -1, 10}, {13, 2, 13}});
        nav.Update();
        nav.RemoveObstacle(id);
        nav.Update();
    }
}
BENCHMARK(BM_NavMeshAddAndRemoveObstacle)->Unit(benchmark::kMillisecond);

void BM_NavMeshPathAcrossTheScene(benchmark::State& state) {
    Scene scene("Bench");
    FillScene(scene, 300);
    NavMesh& nav = scene.GetSystem<NavMesh>();
    nav.Build(NavMeshBuildSettings{});
    NavPath path;
    for (auto _ : state) {
        nav.CalculatePath({-90, 0, -90}, {90, 0, 90}, 1, path);
        benchmark::DoNotOptimize(path.corners.data());
    }
}
BENCHMARK(BM_NavMeshPathAcrossTheScene)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
