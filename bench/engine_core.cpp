// Costs of the engine core that every scene pays: building objects from templates and
// running frames over many components.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "GameTypes.h"
#include "engine/content/ContentStore.h"
#include "engine/content/Fields.h"
#include "engine/content/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"

namespace Tarnwick {
namespace {

// Its step is a single float addition, so the frame figure is mostly the engine's own work. The
// points list is there to give the template an array field to fill.
class Spinner : public Component {
public:
    float speed = 1.f;
    std::vector<Vec3> points;
    static void Describe(Fields<Spinner>& f) {
        f.Field("speed", &Spinner::speed).Field("points", &Spinner::points);
    }

protected:
    void Update() override { angle_ += speed; }

private:
    float angle_ = 0.f;
};

// Each benchmark builds its own engine over a small content folder written to the temp directory,
// with a fixed seed.
struct Fixture {
    std::filesystem::path dir;
    std::unique_ptr<Engine> engine;

    Fixture() {
        RegisterGameTypes();
        // This name has to match the "$type" in the template below, and is registered before
        // LoadContent.
        TypeRegistry::Get().AddComponent<Spinner>("BenchSpinner");
        dir = std::filesystem::temp_directory_path() / "tarnwick-bench-core";
        std::filesystem::create_directories(dir / "Templates");
        // One tree is five objects (the root, Trunk, Crown, Leaves, Fruit) with two Spinners, on
        // the root and the Trunk. The stream is a temporary, so the file is flushed and closed at
        // the end of this statement, before the content is loaded.
        std::ofstream(dir / "Templates/tree.json") << R"({"$type": "Template", "components": [
            {"$type": "BenchSpinner", "speed": 2, "points": [[0,1,0],[1,2,3]]}],
          "children": [
            {"name": "Trunk", "position": [0, 1, 0], "components": [{"$type": "BenchSpinner"}]},
            {"name": "Crown", "position": [0, 3, 0], "children": [{"name": "Leaves"}, {"name": "Fruit"}]}]})";
        EngineConfig config;
        config.content_dir = dir;
        config.data_dir = dir / "data";
        config.seed = 1;
        engine = std::make_unique<Engine>(config);
        engine->LoadContent();
    }
    ~Fixture() {
        // Members are destroyed only after this body, so without the reset the engine would
        // outlive its content and data folders.
        engine.reset();
        std::filesystem::remove_all(dir);
    }
};

void BM_InstantiateTemplate(benchmark::State& state) {
    Fixture f;
    auto* tree = f.engine->Content().Get<Template>("Templates/tree");
    Scene& scene = f.engine->NewEmptyScene("bench");
    for (auto _ : state) {
        SceneObject* o = tree->Instantiate(scene, {1, 0, 1}, Math::kIdentity);
        benchmark::DoNotOptimize(o);
        // Destroying the tree inside the timed loop keeps the scene from growing with the
        // iterations; the figure is therefore a full create and destroy cycle.
        scene.DestroyNow(o);
        scene.EndFrame(0);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InstantiateTemplate);

void BM_FrameOverComponents(benchmark::State& state) {
    Fixture f;
    auto* tree = f.engine->Content().Get<Template>("Templates/tree");
    Scene& scene = f.engine->NewEmptyScene("bench");
    for (int i = 0; i < state.range(0); ++i) tree->Instantiate(scene, {float(i), 0, 0}, Math::kIdentity);
    for (auto _ : state) f.engine->Frame();
    // Two Spinners per tree: with an argument of 1000, each frame counts as 2,000 items.
    state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(BM_FrameOverComponents)->Arg(1000)->Arg(10000);

}  // namespace
}  // namespace Tarnwick

BENCHMARK_MAIN();
