// Game logic per frame, headless, with 500, 2,000 and 8,000 world objects made from the default
// templates in the Meadow: spread over 2 x 2 km (most of them culled) and dense (all within
// the active area around the player).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "BenchClock.h"
#include "GameTypes.h"
#include "engine/content/ContentStore.h"
#include "engine/content/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "player/PlayerCharacter.h"
#include "state/PlayerData.h"
#include "state/SaveSystem.h"

namespace Tarnwick {
namespace {
namespace fs = std::filesystem;

// The culling pass runs every half second of 1/60 s frames (30 or 31 frames, by float rounding)
// and physics steps every 0.02 s, so a round of 930 frames (30 x 31) holds a whole number of
// culling periods and exactly 775 physics steps: each round carries the same share of both, and
// the mean frame of a round is the true cost, periodic passes included.
constexpr int kRoundFrames = 930;

// Milliseconds of one frame after the scene has settled: the median over `rounds` rounds of the
// mean frame of each round.
double FrameMs(int objects, bool dense, int rounds = 5) {
    SaveSystem::Reset();
    PlayerData::Unload();
    fs::path data = fs::temp_directory_path() / "tarnwick-bench-world";
    fs::remove_all(data);
    EngineConfig config;
    config.content_dir = TARNWICK_SOURCE_DIR "/content";
    config.data_dir = data;
    config.seed = 5;
    double ms = 0;
    {
        Engine engine(config);
        engine.LoadContent();
        engine.LoadScene("Meadow");
        engine.RunFrames(2);
        const char* names[] = {"Templates/Tree", "Templates/RoundTree", "Templates/Rock", "Templates/Bush",
                               "Templates/Mushroom"};
        Vec3 centre(0.f);
        if (PlayerCharacter* p = PlayerCharacter::Get()) centre = p->GetTransform().Position();
        Scene& scene = engine.CurrentScene();
        for (int i = 0; i < objects; ++i) {
            const Template* t = engine.Content().Get<Template>(names[i % 5]);
            if (!t) continue;
            Vec3 pos;
            if (dense) {
                // A sunflower spiral of radius 25 m: inside every object's active range.
                float r = 25.f * std::sqrt((i + 0.5f) / objects), a = i * 2.39996f;
                pos = centre + Vec3(r * std::cos(a), 0.f, r * std::sin(a));
            } else {
                pos = Vec3(Random::Range(-1000.f, 1000.f), 0.f, Random::Range(-1000.f, 1000.f));
            }
            t->Instantiate(scene, pos, Math::kIdentity);
        }
        // Settling: the first culling passes switch most objects off, and caches warm.
        engine.RunFrames(kRoundFrames);
        ms = Bench::MedianMs(rounds, [&] { engine.RunFrames(kRoundFrames); }) / kRoundFrames;
    }
    PlayerData::Unload();
    SaveSystem::Reset();
    fs::remove_all(data);
    return ms;
}

}  // namespace
}  // namespace Tarnwick

int main(int argc, char** argv) {
    using namespace Tarnwick;
    RegisterGameTypes();
    // `bench_world_objects N spread|dense` measures that one case alone over 15 rounds, so a
    // profile of the run is mostly frames.
    if (argc == 3) {
        int n = std::atoi(argv[1]);
        bool dense = std::string(argv[2]) == "dense";
        std::printf("%d objects %s: %.3f ms\n", n, dense ? "dense" : "spread", FrameMs(n, dense, 15));
        return 0;
    }
    double base = FrameMs(0, false);
    char figure[64];
    std::snprintf(figure, sizeof figure, "%.3f ms", base);
    Bench::Report("game logic per frame, the Meadow alone", figure, "reference", true);
    double dense2000 = 0, dense8000 = 0;
    for (int n : {500, 2000, 8000}) {
        double spread = FrameMs(n, false);
        double dense = FrameMs(n, true);
        if (n == 2000) dense2000 = dense;
        if (n == 8000) dense8000 = dense;
        std::string name = "game logic per frame, " + std::to_string(n) + " objects spread";
        std::snprintf(figure, sizeof figure, "%.3f ms", spread);
        Bench::Report(name.c_str(), figure, n == 8000 ? "under 0.3 ms" : "reference", n != 8000 || spread < 0.3);
        name = "game logic per frame, " + std::to_string(n) + " objects dense";
        std::snprintf(figure, sizeof figure, "%.3f ms", dense);
        Bench::Report(name.c_str(), figure, "reference", true);
    }
    double linear = dense8000 / (4.0 * dense2000);
    std::snprintf(figure, sizeof figure, "%.2fx of 4x 2,000", linear);
    Bench::Report("dense 8,000 against four times dense 2,000", figure, "at most 1.5x", linear <= 1.5);
    return 0;
}
