// Costs the interface adds to each frame: laying out and collecting a HUD-sized canvas into
// the draw list (text included), and hit testing a pointer against it.
#include <benchmark/benchmark.h>

#include "GameTypes.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GridLayout.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIDrawList.h"
#include "engine/ui/UIEventSystem.h"
#include "engine/ui/UIScreen.h"

namespace Tarnwick {
namespace {

// Three slot bars of 10 slots (icon, frame and count each), a few labels and panels.
struct Hud {
    std::unique_ptr<Engine> engine;
    Scene* scene = nullptr;
    explicit Hud(int slots_per_bar) {
        RegisterGameTypes();
        EngineConfig config;
        config.seed = 1;
        engine = std::make_unique<Engine>(config);
        scene = &engine->NewEmptyScene("bench");
        UIScreen::SetSize(1920, 1080);
        UIEventSystem::SetInputFeed({});
        SceneObject* root = scene->CreateObject("Canvas");
        root->AddComponent<Canvas>();
        for (int b = 0; b < 3; ++b) {
            SceneObject* bar = scene->CreateObject("Bar", root);
            auto* r = bar->AddComponent<RectTransform>();
            r->anchored_position = Vec2(0.f, -400.f + b * 130.f);
            r->size_delta = Vec2(1200.f, 120.f);
            bar->AddComponent<GridLayout>()->spacing = Vec2(10.f);
            for (int i = 0; i < slots_per_bar; ++i) {
                SceneObject* slot = scene->CreateObject("Slot", bar);
                slot->AddComponent<Image>()->color = Color{0.2f, 0.2f, 0.2f, 0.8f};
                SceneObject* icon = scene->CreateObject("Icon", slot);
                icon->AddComponent<Image>();
                SceneObject* count = scene->CreateObject("Count", slot);
                auto* t = count->AddComponent<Text>();
                t->text = std::to_string(i + 1);
                t->font_size = 28.f;
            }
        }
        for (int i = 0; i < 6; ++i) {
            SceneObject* label = scene->CreateObject("Label", root);
            auto* t = label->AddComponent<Text>();
            t->text = "Day 3  14:05  Health 87";
            label->GetComponent<RectTransform>()->size_delta = Vec2(500.f, 50.f);
            label->GetComponent<RectTransform>()->anchored_position = Vec2(-600.f, 300.f - i * 60.f);
        }
    }
};

void BM_BuildDrawList(benchmark::State& state) {
    Hud hud(int(state.range(0)));
    UIDrawList list;
    for (auto _ : state) {
        list.Build(*hud.scene);
        benchmark::DoNotOptimize(list.vertices.data());
    }
    state.counters["graphics"] = double(list.graphics);
    state.counters["triangles"] = double(list.indices.size() / 3);
    // Slots that do not overlap share their calls: a few for all three bars, not one per element.
    state.counters["draw_calls"] = double(list.commands.size());
    state.SetLabel("draw calls aim: at most 8");
}
BENCHMARK(BM_BuildDrawList)->Arg(10)->Arg(30)->Unit(benchmark::kMicrosecond);

void BM_PointerOverUI(benchmark::State& state) {
    Hud hud(10);
    UIEventSystem& events = UIEventSystem::Of(*hud.scene);
    float x = 0.f;
    for (auto _ : state) {
        x = x > 1900.f ? 0.f : x + 7.f;
        benchmark::DoNotOptimize(events.IsPointerOverUI(Vec2(x, 150.f)));
    }
}
BENCHMARK(BM_PointerOverUI)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Tarnwick

BENCHMARK_MAIN();
