#include "game/GameApp.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <thread>

#include "GameTypes.h"
#include "engine/content/ContentStore.h"
#include "engine/content/SceneAsset.h"
#include "engine/content/Schema.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/AppRunner.h"
#include "engine/platform/Platform.h"
#include "state/PlayerData.h"

namespace Tarnwick {

std::string GameUsage() {
    return "usage: tarnwick [options]\n"
           "  --content DIR         content folder (default: content)\n"
           "  --data-dir DIR        folder for saves and preferences\n"
           "  --scene NAME          scene to open (default: the project's first scene)\n"
           "  --seed N              fix the random source (reproducible runs)\n"
           "  --headless            no window, fixed frame time\n"
           "  --frames N            run N frames, then exit\n"
           "  --verbose             print what happens, and the day and time at exit\n"
           "  --screenshot FILE     render offscreen and write the last frame as PNG (see --frames)\n"
           "  --script FILE         replay timed input events from FILE (format in the README)\n"
           "  --stats               print draw calls and triangles of the rendered frames\n"
           "  --check-content       load all content, print every error, exit non-zero on any\n"
           "  --content-schema DIR  write JSON Schemas of every asset kind into DIR\n";
}

bool ParseGameOptions(const std::vector<std::string>& args, GameOptions& out, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& dst) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            dst = args[++i];
            return true;
        };
        auto number = [&](long long& dst) {
            std::string text;
            if (!value(text)) return false;
            try {
                size_t used = 0;
                dst = std::stoll(text, &used);
                if (used != text.size()) throw std::invalid_argument(text);
            } catch (...) {
                error = a + " needs a number, not '" + text + "'";
                return false;
            }
            return true;
        };
        long long n = 0;
        if (a == "--content") {
            if (!value(out.content_dir)) return false;
        } else if (a == "--data-dir") {
            if (!value(out.data_dir)) return false;
        } else if (a == "--scene") {
            if (!value(out.scene)) return false;
        } else if (a == "--seed") {
            if (!number(n)) return false;
            out.seed = static_cast<uint64_t>(n);
        } else if (a == "--frames") {
            if (!number(n)) return false;
            if (n < 0 || n > INT_MAX) {
                error = a + " needs a number from 0 to " + std::to_string(INT_MAX);
                return false;
            }
            out.frames = static_cast<int>(n);
        } else if (a == "--headless") {
            out.headless = true;
        } else if (a == "--screenshot") {
            if (!value(out.screenshot)) return false;
        } else if (a == "--script") {
            if (!value(out.script)) return false;
        } else if (a == "--stats") {
            out.stats = true;
        } else if (a == "--verbose") {
            out.verbose = true;
        } else if (a == "--check-content") {
            out.check_content = true;
        } else if (a == "--content-schema") {
            if (!value(out.schema_dir)) return false;
        } else if (a == "--help" || a == "-h") {
            out.help = true;
        } else {
            error = "unknown option '" + a + "'";
            return false;
        }
    }
    return true;
}

std::string DayClockText(const PlayerData& pdata) {
    // A hair above the value, so that float sums like 6.0666 read as the minute they mean. Clamped
    // as a float: casting NaN or a huge value to int is undefined.
    float at = std::floor(pdata.day_time * 60.f + 1e-3f);
    int minutes = at >= 0.f ? static_cast<int>(std::min(at, 24.f * 60.f - 1.f)) : 0;
    char text[64];
    std::snprintf(text, sizeof(text), "day %d, %02d:%02d", pdata.day, minutes / 60, minutes % 60);
    return text;
}

namespace {
std::string FirstScene(const ContentStore& content) {
    if (auto* project = content.Get<ProjectSettings>("Project"); project && !project->first_scene.empty())
        return project->first_scene;
    auto scenes = content.LoadFolder<SceneAsset>("Scenes");
    return scenes.empty() ? "" : scenes.front()->SceneName();
}
}  // namespace

int RunGame(const GameOptions& options) {
    if (options.help) {
        std::printf("%s", GameUsage().c_str());
        return 0;
    }
    RegisterGameTypes();
    Log::SetVerbose(options.verbose);

    if (!options.schema_dir.empty()) {
        std::string error;
        if (!WriteContentSchemas(options.schema_dir, error)) {
            std::fprintf(stderr, "tarnwick: %s\n", error.c_str());
            return 1;
        }
        std::printf("schemas written to %s\n", options.schema_dir.c_str());
        return 0;
    }

    EngineConfig config;
    config.content_dir = options.content_dir;
    config.data_dir = options.data_dir;
    config.seed = options.seed;
    Engine engine(config);
    bool content_ok = engine.LoadContent();

    if (options.check_content) {
        for (auto& e : engine.Content().Errors()) std::fprintf(stderr, "%s\n", e.c_str());
        std::printf("%zu assets, %zu errors\n", engine.Content().All().size(),
                    engine.Content().Errors().size());
        return content_ok ? 0 : 1;
    }
    if (options.verbose)
        for (auto& e : engine.Content().Errors()) Log::Error(e);

    // One running game per data folder: two writers would corrupt each other's saves. A second
    // copy says so and plays without saving.
    DataDirLock data_lock(Platform::DataDir());
    if (data_lock.Held()) {
        // Nothing else writes here now, so a temporary file is what a crashed run left.
        Platform::RemoveStaleTempFiles(Platform::DataDir());
    } else {
        std::fprintf(stderr, "tarnwick: the data folder %s is in use by another copy of the game: playing without saving\n",
                     Platform::DataDir().string().c_str());
        Platform::RefuseWrites("the data folder is in use by another copy of the game");
    }
    struct AllowWritesAtExit {
        ~AllowWritesAtExit() { Platform::RefuseWrites(""); }
    } allow_writes_at_exit;

    std::string scene = options.scene.empty() ? FirstScene(engine.Content()) : options.scene;
    if (!engine.LoadScene(scene)) {
        std::fprintf(stderr, "tarnwick: no scene '%s' in %s\n", scene.c_str(), options.content_dir.c_str());
        return 1;
    }
    if (options.verbose) Log::Info("scene " + scene);

    RunOptions run;
    run.headless = options.headless;
    run.frames = options.frames;
    run.screenshot = options.screenshot;
    run.script = options.script;
    run.stats = options.stats;
    if (auto* project = engine.Content().Get<ProjectSettings>("Project")) run.title = project->title;
    if (int code = AppRunner::Run(engine, run); code != 0) return code;
    if (options.verbose) {
        Log::Info("ran " + std::to_string(engine.FrameCount()) + " frames");
        if (PlayerData* pdata = PlayerData::Get()) Log::Info(DayClockText(*pdata));
    }
    return 0;
}

}  // namespace Tarnwick
