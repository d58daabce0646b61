// Creatures in a headless scene with a floor, the character and the default creature templates:
// the cost of animals per physics step (idle on the navigation mesh, all active with their
// sensing rays, and a few), of birds per frame, and of spawning an animal from its template.
// A cost is the frame time with the creatures less the same frame without them.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "BenchClock.h"
#include "GameTypes.h"
#include "creatures/Animal.h"
#include "engine/content/ContentStore.h"
#include "engine/content/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "player/PlayerCharacter.h"
#include "state/PlayerData.h"
#include "state/SaveSystem.h"
#include "world/Spawner.h"

namespace Tarnwick {
namespace {
namespace fs = std::filesystem;

struct Arena {
    fs::path data = fs::temp_directory_path() / "tarnwick-bench-creatures";
    std::unique_ptr<Engine> engine;

    Arena() {
        SaveSystem::Reset();
        PlayerData::Unload();
        fs::remove_all(data);
        EngineConfig config;
        config.content_dir = TARNWICK_SOURCE_DIR "/content";
        config.data_dir = data;
        config.seed = 11;
        engine = std::make_unique<Engine>(config);
        engine->LoadContent();
        Scene& scene = engine->NewEmptyScene("Bench");
        SceneObject* floor = scene.CreateObject("Floor");
        floor->SetLayer(9);
        floor->GetTransform().SetPosition({0, -0.5f, 0});
        auto* box = floor->AddComponent<BoxCollider>();
        box->size = {120, 1, 120};
        box->walkable = true;
        box->Refresh();
        SceneObject* nav = scene.CreateObject("Navigation");
        nav->AddComponent<NavMeshSettings>()->build.agent_radius = 0.4f;
        SceneObject* p = scene.CreateObject("Player");
        p->GetTransform().SetPosition({0, 0, 0});
        auto* cap = p->AddComponent<CapsuleCollider>();
        cap->center = {0, 1, 0};
        cap->Refresh();
        auto* rb = p->AddComponent<Rigidbody>();
        rb->lock_rotation_x = rb->lock_rotation_y = rb->lock_rotation_z = true;
        rb->Refresh();
        p->AddComponent<PlayerCharacter>();
        Step(10);
    }
    ~Arena() {
        engine.reset();
        PlayerData::Unload();
        SaveSystem::Reset();
        fs::remove_all(data);
    }
    Scene& GetScene() { return engine->CurrentScene(); }
    const Template* Prefab(const char* id) { return engine->Content().Get<Template>(id); }
    // Frames of one physics step each.
    void Step(int n) {
        for (int i = 0; i < n; ++i) engine->Frame(engine->Config().fixed_step);
    }
    // Mean milliseconds of one such frame.
    double StepMs(int n) {
        double start = Bench::NowMs();
        Step(n);
        return (Bench::NowMs() - start) / n;
    }
    // Within 15 m of the character (inside every animal's activity range), on a spiral.
    static Vec3 Around(int i, int n) {
        float r = 3.f + 12.f * std::sqrt((i + 0.5f) / n), a = i * 2.39996f;
        return {r * std::cos(a), 0.f, r * std::sin(a)};
    }
};

// Cost of n animals per physics step: the step with them less the step without.
double AnimalsMs(int n, const std::function<void(Animal&)>& setup) {
    Arena arena;
    const double base = arena.StepMs(300);
    const Template* t = arena.Prefab("Templates/Creatures/Rabbit");
    for (int i = 0; i < n; ++i) {
        SceneObject* o = t->Instantiate(arena.GetScene(), Arena::Around(i, n), Math::kIdentity);
        if (Animal* a = o->GetComponent<Animal>()) setup(*a);
    }
    // Four seconds to reach their points and come to rest (a body at rest sleeps after two).
    arena.Step(240);
    return arena.StepMs(300) - base;
}

double BirdsMs(int n) {
    Arena arena;
    const double base = arena.StepMs(600);
    const Template* t = arena.Prefab("Templates/Creatures/Crow");
    for (int i = 0; i < n; ++i) t->Instantiate(arena.GetScene(), Arena::Around(i, n) * 3.f, Math::kIdentity);
    arena.Step(60);
    return arena.StepMs(600) - base;
}

double SpawnMs() {
    Arena arena;
    SceneObject* o = arena.GetScene().CreateObject("Spawner");
    o->GetTransform().SetPosition({30, 0, 30});
    Spawner* s = o->AddComponent<Spawner>();
    s->spawn_prefabs = {arena.Prefab("Templates/Creatures/Boar")};
    s->spawn_radius = 20.f;
    constexpr int kSpawns = 200;
    double start = Bench::NowMs();
    for (int i = 0; i < kSpawns; ++i) s->Spawn();
    return (Bench::NowMs() - start) / kSpawns;
}

void Report(const char* name, double ms, double aim_ms, const char* aim) {
    char figure[64];
    if (ms < 0.1) {
        std::snprintf(figure, sizeof figure, "%.1f us", ms * 1000.0);
    } else {
        std::snprintf(figure, sizeof figure, "%.3f ms", ms);
    }
    Bench::Report(name, figure, aim, ms < aim_ms);
}

}  // namespace
}  // namespace Tarnwick

// With an argument, only the figures whose name contains it ("idle", "birds") are measured.
int main(int argc, char** argv) {
    using namespace Tarnwick;
    RegisterGameTypes();
    const std::string only = argc > 1 ? argv[1] : "";
    auto wanted = [&](const char* name) { return only.empty() || std::string(name).find(only) != std::string::npos; };
    // Standing at their wander point, navmesh animals ask for a path every physics step.
    if (wanted("200 idle navmesh animals")) {
        const double idle = AnimalsMs(200, [](Animal& a) {
            a.use_navmesh = true;
            a.behavior = AnimalBehavior::PassiveEscape;
            a.wander_range = 0.f;
        });
        Report("200 idle navmesh animals per physics step", idle, 0.3, "under 0.3 ms");
    }
    auto wandering = [](Animal& a) {
        a.behavior = AnimalBehavior::PassiveEscape;
        a.wander_interval = 2.f;
    };
    if (wanted("200 active animals"))
        Report("200 active animals per physics step, rays included", AnimalsMs(200, wandering), 3.0, "under 3 ms");
    if (wanted("30 active animals"))
        Report("30 active animals per physics step, rays included", AnimalsMs(30, wandering), 0.4, "under 0.4 ms");
    // The same bodies with their minds switched off: what the physics world itself costs.
    if (wanted("200 animal bodies")) {
        const double bodies = AnimalsMs(200, [](Animal& a) { a.DisableAI(); });
        char figure[64];
        std::snprintf(figure, sizeof figure, "%.3f ms", bodies);
        Bench::Report("200 animal bodies without their minds (reference)", figure, "reference", true);
    }
    if (wanted("50 birds")) Report("50 birds per frame", BirdsMs(50), 0.025, "under 25 us");
    if (wanted("spawning an animal"))
        Report("spawning an animal from its template", SpawnMs(), 0.2, "under 200 us");
    return 0;
}
