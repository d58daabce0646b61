// Building and unloading a scene of 8,000 renderers (a mesh filter and a mesh renderer each,
// from one template, listed in a scene asset).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "BenchClock.h"
#include "GameTypes.h"
#include "engine/content/ContentStore.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"

// An optional argument sets the number of rounds (more rounds for a profile).
int main(int argc, char** argv) {
    using namespace Tarnwick;
    namespace fs = std::filesystem;
    // The files written below name their types as strings, so the types are registered before the
    // engine reads any content.
    RegisterGameTypes();
    constexpr int kObjects = 8000;
    fs::path dir = fs::temp_directory_path() / "tarnwick-bench-scene";
    // A run whose content fails to load returns without cleaning up, so its leftovers are cleared
    // here first.
    fs::remove_all(dir);
    fs::create_directories(dir / "Templates");
    fs::create_directories(dir / "Scenes");
    std::ofstream(dir / "Templates/Cube.json") << R"({"$type": "Template", "name": "Cube", "components": [
        {"$type": "MeshFilter", "primitive": "Box"}, {"$type": "MeshRenderer"}]})";
    {
        // The inner block closes the stream, so the whole file is written out before LoadContent
        // reads it.
        std::ofstream scene(dir / "Scenes/Cubes.json");
        scene << R"({"$type": "Scene", "objects": [)";
        // The grid is 100 wide and 80 deep with a spacing of 2: object 250 lands at x = 100, z =
        // 4.
        for (int i = 0; i < kObjects; ++i)
            scene << (i ? "," : "") << R"({"template": "Templates/Cube", "name": "C)" << i
                  << R"(", "position": [)" << (i % 100) * 2 << ", 0, " << (i / 100) * 2 << "]}";
        scene << "]}";
    }
    EngineConfig config;
    config.content_dir = dir;
    config.data_dir = dir / "data";
    config.seed = 1;
    Engine engine(config);
    if (!engine.LoadContent()) {
        for (auto& e : engine.Content().Errors()) std::fprintf(stderr, "%s\n", e.c_str());
        return 1;
    }
    double build_ms = 0, unload_ms = 0;
    std::vector<double> builds, unloads;
    // Text that is not a number reads as 0 and is raised to 1, so the medians have at least one
    // sample.
    const int rounds = argc > 1 ? std::clamp(std::atoi(argv[1]), 1, 10000) : 7;
    for (int round = 0; round < rounds; ++round) {
        double t0 = Bench::NowMs();
        engine.LoadScene("Cubes");
        double t1 = Bench::NowMs();
        // Replacing the scene with an empty one is what is timed as the unload, and it keeps the
        // removal of 8,000 objects out of the next round's build.
        engine.NewEmptyScene("empty");
        double t2 = Bench::NowMs();
        builds.push_back(t1 - t0);
        unloads.push_back(t2 - t1);
    }
    std::sort(builds.begin(), builds.end());
    std::sort(unloads.begin(), unloads.end());
    // Of 7 sorted rounds this takes index 3; an even count takes the upper of the middle two.
    build_ms = builds[builds.size() / 2];
    unload_ms = unloads[unloads.size() / 2];
    char figure[64];
    std::snprintf(figure, sizeof figure, "%.2f ms", build_ms);
    Bench::Report("building a scene of 8,000 renderers", figure, "under 5 ms", build_ms < 5.0);
    std::snprintf(figure, sizeof figure, "%.2f ms", unload_ms);
    Bench::Report("unloading a scene of 8,000 renderers", figure, "under 5 ms", unload_ms < 5.0);
    fs::remove_all(dir);
    return 0;
}
