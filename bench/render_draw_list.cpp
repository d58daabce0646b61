// Cost of planning a frame: culling, sorting and batching the draw list of a scene full of
// primitives (no GL), at the sizes of a full scene, with the sun's shadow box culling the
// casters as the renderer does. Aim: no allocation per frame once the lists have grown.
#include <benchmark/benchmark.h>

#include "CountAllocations.h"

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderWorld.h"

using namespace Tarnwick;

static void BM_BuildDrawList(benchmark::State& state) {
    EngineConfig config;
    config.seed = 1;
    Engine engine(config);
    Scene& scene = engine.NewEmptyScene("bench");
    Material mats[4];
    const PrimitiveType shapes[] = {PrimitiveType::Box, PrimitiveType::Sphere, PrimitiveType::Cone,
                                    PrimitiveType::Cylinder};
    const int n = static_cast<int>(state.range(0));
    // Rows of 50 spread back from the camera: the far rows fall out of the view and the shadow box.
    for (int i = 0; i < n; ++i) {
        SceneObject* o = scene.CreateObject("o");
        o->GetTransform().SetPosition({float(i % 50) * 3.f - 75.f, 0.f, -float(i / 50) * 3.f});
        o->AddComponent<MeshFilter>()->primitive = shapes[i % 4];
        o->AddComponent<MeshRenderer>()->materials = {&mats[(i / 4) % 4]};
    }
    SceneObject* c = scene.CreateObject("Camera");
    c->GetTransform().SetPosition({0, 20, 20});
    c->GetTransform().SetRotation(Math::Euler({-40, 0, 0}));
    Camera* cam = c->AddComponent<Camera>();
    SceneObject* s = scene.CreateObject("Sun");
    s->GetTransform().SetRotation(Math::Euler({-50, 30, 0}));
    Light* sun = s->AddComponent<Light>();
    RenderWorld& world = scene.GetSystem<RenderWorld>();
    const Mat4 shadow_box = sun->ShadowViewProjection(*cam, 45.f, 2048);
    DrawList list;
    world.BuildDrawList(*cam, list, &shadow_box);  // the lists reach their size once
    const long before = Bench::allocations.load();
    world.BuildDrawList(*cam, list, &shadow_box);
    const long per_frame = Bench::allocations.load() - before;
    for (auto _ : state) {
        world.BuildDrawList(*cam, list, &shadow_box);
        benchmark::DoNotOptimize(list.batches.data());
    }
    state.counters["items"] = static_cast<double>(list.items.size());
    state.counters["casters"] = static_cast<double>(list.shadow_casters.size());
    state.counters["batches"] = static_cast<double>(list.batches.size());
    state.counters["allocations_per_frame"] = static_cast<double>(per_frame);
    state.SetLabel("aim: 0 allocations per frame");
}
BENCHMARK(BM_BuildDrawList)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
