// Grass: building one patch mesh, and planning a frame over a large field of culled patches.
#include <cstdio>

#include "BenchClock.h"
#include "GameTypes.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderWorld.h"
#include "fx/GrassField.h"
#include "fx/GrassMesh.h"

using namespace Tarnwick;

int main() {
    RegisterGameTypes();
    char figure[64];
    // Patches are built inside a running game, so the engine (and how it sets up the process)
    // is there first.
    EngineConfig config;
    config.seed = 1;
    Engine engine(config);

    // A 25 x 25 m patch at 0.5 m spacing: 2,601 vertices, 15,000 indices.
    size_t vertices = 0;
    for (int i = 0; i < 50; ++i) vertices += GrassMesh::Build(25, 25, 0.5f)->vertices.size();  // warm up
    const int builds = 200;
    double ms = Bench::MedianMs(15, [&] {
        for (int i = 0; i < builds; ++i) vertices += GrassMesh::Build(25, 25, 0.5f)->vertices.size();
    });
    const double us = ms * 1000.0 / builds;
    std::snprintf(figure, sizeof figure, "%.1f us", us);
    Bench::Report("grass patch 25 x 25 m at 0.5 m spacing, build", figure, "under 50 us", us < 50.0);
    // The same patch written again into a kept mesh: the arrays are reused, nothing allocated.
    Mesh kept;
    GrassMesh::BuildInto(kept, 25, 25, 0.5f);
    ms = Bench::MedianMs(15, [&] {
        for (int i = 0; i < builds; ++i) {
            GrassMesh::BuildInto(kept, 25, 25, 0.5f);
            vertices += kept.vertices.size();
        }
    });
    const double rebuild_us = ms * 1000.0 / builds;
    std::snprintf(figure, sizeof figure, "%.1f us", rebuild_us);
    Bench::Report("grass patch 25 x 25 m at 0.5 m spacing, rebuild in place", figure, "under 50 us",
                  rebuild_us < 50.0);

    // 200 x 200 m of 10 m patches (400), seen from the game camera: culling, sorting, batching.
    Scene& scene = engine.NewEmptyScene("bench");
    SceneObject* field = scene.CreateObject("Field");
    auto* g = field->AddComponent<GrassField>();
    g->width = g->height = 200;
    g->patch_size = 10;
    g->spacing = 0.5f;
    g->RefreshPatches();
    engine.Frame();
    SceneObject* c = scene.CreateObject("Camera");
    c->GetTransform().SetPosition({0, 11, 13});
    c->GetTransform().SetRotation(Math::Euler({-40, 0, 0}));
    Camera* cam = c->AddComponent<Camera>();
    RenderWorld& world = scene.GetSystem<RenderWorld>();
    DrawList list;
    world.BuildDrawList(*cam, list);
    const int plans = 200;
    ms = Bench::MedianMs(15, [&] {
        for (int i = 0; i < plans; ++i) world.BuildDrawList(*cam, list);
    });
    const double plan_us = ms * 1000.0 / plans;
    std::snprintf(figure, sizeof figure, "%.1f us, %zu of %d drawn", plan_us, list.items.size(), g->PatchesMade());
    Bench::Report("grass field 200 x 200 m as culled patches, frame plan", figure, "under 200 us, 1 batch",
                  plan_us < 200.0 && list.batches.size() == 1);
    return vertices > 0 ? 0 : 1;
}
