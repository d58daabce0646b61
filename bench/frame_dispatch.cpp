// The engine's frame over 20,000 components with a trivial frame step, against a plain loop
// calling the same step on the same objects from a vector: what the frame passes cost beyond
// the calls themselves.
#include <cstdio>
#include <memory>
#include <vector>

#include "BenchClock.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"

namespace Tarnwick {
namespace {

class Trivial : public Component {
public:
    float value = 0.f;
    void Update() override { value += 1.f; }
};

}  // namespace
}  // namespace Tarnwick

int main() {
    using namespace Tarnwick;
    constexpr int kComponents = 20000;
    constexpr int kFrames = 50;
    constexpr int kRounds = 31;
    EngineConfig config;
    config.seed = 1;
    Engine engine(config);
    Scene& scene = engine.NewEmptyScene("bench");
    std::vector<Trivial*> all;
    for (int i = 0; i < kComponents; i += 4) {
        // Four components per object, and objects that carry no step at all in between, as
        // world objects do (renderers, filters, colliders).
        SceneObject* o = scene.CreateObject("o");
        for (int k = 0; k < 4; ++k) all.push_back(o->AddComponent<Trivial>());
        scene.CreateObject("still");
    }
    engine.RunFrames(10);
    const float dt = 1.f / 60.f;
    // The same loop through the virtual step, as any dispatch over mixed types must call it:
    // hiding the member pointer from the optimiser keeps the call from being inlined.
    void (Trivial::*step)() = &Trivial::Update;
    asm volatile("" : "+m"(step));
    // The three take turns round by round, so that a machine whose speed drifts (other work,
    // the caches' share) weighs on each alike; medians of the rounds.
    std::vector<double> engine_rounds, plain_rounds, virtual_rounds;
    for (int r = 0; r < kRounds; ++r) {
        engine_rounds.push_back(Bench::TimeMs([&] {
            for (int f = 0; f < kFrames; ++f) engine.Frame(dt);
        }));
        plain_rounds.push_back(Bench::TimeMs([&] {
            for (int f = 0; f < kFrames; ++f)
                for (Trivial* t : all) t->Update();
        }));
        virtual_rounds.push_back(Bench::TimeMs([&] {
            for (int f = 0; f < kFrames; ++f)
                for (Trivial* t : all) (t->*step)();
        }));
    }
    const double engine_ms = Bench::Median(engine_rounds), plain_ms = Bench::Median(plain_rounds),
                 virtual_ms = Bench::Median(virtual_rounds);
    double ratio = engine_ms / plain_ms;
    char figure[64];
    std::snprintf(figure, sizeof figure, "%.2fx (%.1f vs %.1f us)", ratio, engine_ms * 1000.0 / kFrames,
                  plain_ms * 1000.0 / kFrames);
    Bench::Report("frame over 20,000 trivial components vs a plain loop", figure, "at most 1.5x", ratio <= 1.5);
    std::printf("%-58s %.2fx (%.1f us)\n", "  the same against a loop of virtual calls", engine_ms / virtual_ms,
                virtual_ms * 1000.0 / kFrames);
    return 0;
}
