// The demo world of the default pack, the Meadow and the Shore, measured as a player meets it:
//   - game logic per frame, headless, in each scene after it has settled (one scene is loaded
//     at a time: a scene change replaces the world);
//   - draw calls (shadow passes included) and triangles of a rendered frame at a few places
//     of each scene, by day and by night;
//   - start-up to the first frame of each scene, headless, from a fresh data folder;
//   - resident memory. The software GL driver (Mesa's llvmpipe) keeps its own copies of every
//     buffer and texture and its compiled shaders on the same heap as the game, so the two are
//     told apart by running the same scene twice: headless (no GL context at all: the project's
//     own memory, content and world included) and rendered offscreen (the difference is the
//     driver's share). Peak resident size of each child process, from wait4, taken before this
//     process loads anything itself.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "BenchClock.h"
#include "GameTypes.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "player/PlayerCharacter.h"
#include "state/PlayerData.h"
#include "state/SaveJson.h"
#include "state/SaveSystem.h"

namespace Tarnwick {
namespace {
namespace fs = std::filesystem;

const char* const kScenes[] = {"Meadow", "Shore"};

fs::path Scratch(const std::string& name) {
    fs::path p = fs::temp_directory_path() / ("tarnwick-bench-demo-" + name);
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

// Milliseconds of one headless frame of a scene after settling: the median over 5 rounds of each
// round's mean frame. A round of 930 frames (30 x 31) holds a whole number of the culling pass's
// half-second periods (30 or 31 frames, by float rounding) and exactly 775 physics steps, so each
// round carries the same share of both.
double LogicMs(const char* scene) {
    SaveSystem::Reset();
    PlayerData::Unload();
    EngineConfig config;
    config.content_dir = TARNWICK_SOURCE_DIR "/content";
    config.data_dir = Scratch("logic");
    config.seed = 5;
    double ms = 0;
    {
        Engine engine(config);
        engine.LoadContent();
        engine.LoadScene(scene);
        constexpr int kRoundFrames = 930;
        engine.RunFrames(kRoundFrames);
        ms = Bench::MedianMs(5, [&] { engine.RunFrames(kRoundFrames); }) / kRoundFrames;
    }
    PlayerData::Unload();
    SaveSystem::Reset();
    return ms;
}

struct Child {
    int status = -1;
    long max_rss_kb = 0;
    std::string out;
};

// Runs the game with these arguments, its output to a file; waits and reads its peak memory.
Child RunGame(const std::vector<std::string>& args, bool offscreen) {
    const fs::path log = fs::temp_directory_path() / "tarnwick-bench-demo.log";
    Child c;
    pid_t pid = fork();
    if (pid == 0) {
        if (offscreen) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        FILE* f = std::fopen(log.c_str(), "w");
        if (f) {
            dup2(fileno(f), 1);
            dup2(fileno(f), 2);
        }
        std::vector<char*> argv;
        static std::string app = TARNWICK_APP_PATH;
        argv.push_back(app.data());
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(app.c_str(), argv.data());
        _exit(127);
    }
    struct rusage usage {};
    if (pid > 0 && wait4(pid, &c.status, 0, &usage) == pid) c.max_rss_kb = usage.ru_maxrss;
    std::ifstream in(log);
    std::stringstream s;
    s << in.rdbuf();
    c.out = s.str();
    return c;
}

// A save that wakes the character at a place of a scene at an hour of the day.
void WriteSave(const fs::path& data, const char* scene, Vec3 at, float hour) {
    SaveSystem::Reset();
    PlayerData::Unload();
    EngineConfig config;
    config.content_dir = TARNWICK_SOURCE_DIR "/content";
    config.data_dir = data;
    config.seed = 5;
    Engine engine(config);
    engine.LoadContent();
    engine.LoadScene(scene);
    engine.RunFrames(1);
    PlayerData* pdata = PlayerData::Get();
    if (!pdata) return;
    pdata->current_scene = scene;
    pdata->current_entry_index = -1;
    pdata->current_pos = at;
    pdata->day_time = hour;
    pdata->Save();
    PlayerData::Unload();
    SaveSystem::Reset();
}

std::vector<std::string> Common(const fs::path& data) {
    return {"--seed", "1", "--content", TARNWICK_SOURCE_DIR "/content", "--data-dir", data.string()};
}

}  // namespace
}  // namespace Tarnwick

int main() {
    using namespace Tarnwick;
    RegisterGameTypes();
    char figure[96];

    // Memory first, while this process is small: a child's peak resident size, as wait4 gives
    // it, also counts the pages of this process that the fork copied before the game was
    // started in their place.
    for (const char* scene : kScenes) {
        fs::path data = Scratch("memory");
        std::vector<std::string> args = Common(data);
        args.insert(args.end(), {"--scene", scene, "--frames", "120", "--headless"});
        Child own = RunGame(args, false);
        args.pop_back();
        args.insert(args.end(), {"--screenshot", (data / "shot.png").string()});
        Child rendered = RunGame(args, true);
        const double own_mb = own.max_rss_kb / 1024.0;
        const double driver_mb = (rendered.max_rss_kb - own.max_rss_kb) / 1024.0;
        std::snprintf(figure, sizeof figure, "%.1f MB", own_mb);
        Bench::Report((std::string("resident memory, the game's own, the ") + scene).c_str(), figure, "under 64 MB",
                      own_mb < 64);
        std::snprintf(figure, sizeof figure, "%.1f MB (+%.1f MB driver)", rendered.max_rss_kb / 1024.0, driver_mb);
        Bench::Report((std::string("resident memory, rendered run, the ") + scene).c_str(), figure, "reference", true);
    }

    for (const char* scene : kScenes) {
        double ms = LogicMs(scene);
        std::snprintf(figure, sizeof figure, "%.3f ms", ms);
        Bench::Report((std::string("game logic per frame, the ") + scene).c_str(), figure, "under 0.5 ms", ms < 0.5);
    }

    // Places of each scene: the start, the far side and the scene exit.
    struct Place {
        const char* scene;
        const char* name;
        Vec3 at;
    } places[] = {
        {"Meadow", "the clearing", {0, 0, 0}},
        {"Meadow", "the pond", {12, 0, -6}},
        {"Meadow", "the gate to the shore", {-20.8f, 0, -9.7f}},
        {"Meadow", "the warren", {-36, 0, 32}},
        {"Shore", "the dune gate", {24, 0, 1.5f}},
        {"Shore", "the beach", {0, 0, -4}},
        {"Shore", "the headland", {-18, 0, 0}},
    };
    const std::regex stats("draw calls ([0-9]+), shadow draw calls ([0-9]+), triangles ([0-9]+)");
    int worst_calls = 0;
    for (const Place& p : places) {
        for (float hour : {12.f, 22.f}) {
            fs::path data = Scratch("draw");
            WriteSave(data, p.scene, p.at, hour);
            std::vector<std::string> args = Common(data);
            fs::path shot = data / "shot.png";
            args.insert(args.end(), {"--scene", p.scene, "--screenshot", shot.string(), "--frames", "20", "--stats"});
            Child c = RunGame(args, true);
            std::smatch m;
            std::string last = c.out.substr(std::min(c.out.size(), c.out.rfind("stats last")));
            if (!std::regex_search(last, m, stats)) {
                std::snprintf(figure, sizeof figure, "no stats (exit %d)", c.status);
                Bench::Report((std::string("draw calls, ") + p.scene + ", " + p.name).c_str(), figure, "under 150", false);
                continue;
            }
            int calls = std::stoi(m[1]) + std::stoi(m[2]);
            worst_calls = std::max(worst_calls, calls);
            std::snprintf(figure, sizeof figure, "%d (%s shadow), %s tris", calls, m[2].str().c_str(), m[3].str().c_str());
            std::string name = std::string("draw calls, ") + p.scene + ", " + p.name + (hour > 18 ? ", night" : ", day");
            Bench::Report(name.c_str(), figure, "under 150 with shadows", calls < 150);
        }
    }
    std::snprintf(figure, sizeof figure, "%d", worst_calls);
    Bench::Report("draw calls, the most of any place above", figure, "under 150 with shadows", worst_calls < 150);

    for (const char* scene : kScenes) {
        double ms = Bench::MedianMs(5, [&] {
            fs::path data = Scratch("start");
            std::vector<std::string> args = Common(data);
            args.insert(args.end(), {"--headless", "--frames", "1", "--scene", scene});
            RunGame(args, false);
        });
        std::snprintf(figure, sizeof figure, "%.0f ms", ms);
        Bench::Report((std::string("start-up to the first frame, cold, headless, the ") + scene).c_str(), figure,
                      "under 150 ms", ms < 150);
    }
    return 0;
}
