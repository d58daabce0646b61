/*
 * Turns the command line into a GameOptions record and carries out the run it describes, down to
 * the exit code. ParseGameOptions fills the record; RunGame then deals with the runs that end
 * early (help, schemas, content check) before it locks the data folder, opens a scene and hands
 * control to AppRunner. The order matters: game types are registered before schemas are written or
 * content is loaded, and whether this run may write is settled before a scene loads. DayClockText,
 * AttributesText and DumpState report on the player state after the run.
 */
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
#include "engine/platform/ContentFolder.h"
#include "data/AttributeData.h"
#include "data/ContentCheck.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SimulatedAds.h"
#include "game/SceneNav.h"
#include "player/PlayerCharacter.h"
#include "state/PlayerData.h"
#include "state/SaveJson.h"

namespace Tarnwick {

// This text is kept by hand alongside the option chain in ParseGameOptions, so a new option has to
// be added in both places.
std::string GameUsage() {
    return "usage: tarnwick [options]\n"
           "  --content DIR|ZIP     content folder or .zip pack (default: next to the executable, else\n"
           "                        installed); given again, mounts another over it, its files\n"
           "                        replacing those of the same path\n"
           "  --data-dir DIR        folder for saves and preferences\n"
           "  --scene NAME          scene to open (default: the project's first scene)\n"
           "  --seed N              fix the random source (reproducible runs)\n"
           "  --headless            no window, fixed frame time\n"
           "  --frames N            run N frames, then exit\n"
           "  --verbose             print what happens, and the day and time at exit\n"
           "  --screenshot FILE     render offscreen and write the last frame as PNG (see --frames)\n"
           "  --script FILE         replay timed input events from FILE (format in the README)\n"
           "  --size WxH            window or screenshot size in pixels (default 1280x720)\n"
           "  --safe-area L,T,R,B   simulate a phone's notch and rounded corners: pixels kept\n"
           "                        free at the left, top, right and bottom edges\n"
           "  --stats               print draw calls and triangles of the rendered frames\n"
           "  --watch               reload the content when a file of it changes (F5 reloads in any run)\n"
           "  --dump-state FILE     at exit, write the player record as JSON (as tarnwick-save dump)\n"
           "  --ad-scenario U=S     what the simulated ads do for ad unit U, S being comma-separated\n"
           "                        words: load_ok, load_fails[:msg], show_ok, show_fails[:msg],\n"
           "                        reward[:type[:amount]], close_early, seconds:N (given again: more units)\n"
           "  --ad-scenarios FILE   the same from a file, one U = S a line ('#' starts a comment)\n"
           "  --check-content       load all content, print every error, exit non-zero on any\n"
           "  --content-schema DIR  write JSON Schemas of every asset kind into DIR\n";
}

// Walks the arguments from left to right. A single-valued option given twice keeps its last value.
// Options before a bad one have already been stored in out, so on false its contents are only
// partly filled.
bool ParseGameOptions(const std::vector<std::string>& args, GameOptions& out, std::string& error) {
    bool content_given = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Advances i past the value, so that the loop does not read it again as an option. On
        // failure only the error text is set and dst keeps its old value.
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
                // stoll stops at the first character it cannot use, so the whole text must have
                // been consumed: '12x' uses 2 of 3 characters and is refused. This throw, text
                // without digits and a number out of range all end in the same message.
                if (used != text.size()) throw std::invalid_argument(text);
            } catch (...) {
                error = a + " needs a number, not '" + text + "'";
                return false;
            }
            return true;
        };
        long long n = 0;
        if (a == "--content") {
            std::string where;
            if (!value(where)) return false;
            // The first folder becomes the base and later ones are layered over it in the order
            // given: A, B, C leaves A in content_dir and B, C in content_overrides.
            if (content_given) {
                out.content_overrides.push_back(where);
            } else {
                out.content_dir = where;
                content_given = true;
            }
        } else if (a == "--data-dir") {
            if (!value(out.data_dir)) return false;
        } else if (a == "--scene") {
            if (!value(out.scene)) return false;
        } else if (a == "--seed") {
            if (!number(n)) return false;
            // A negative seed is accepted and wraps to a large unsigned value, the same one each
            // time, so the run stays reproducible.
            out.seed = static_cast<uint64_t>(n);
        } else if (a == "--frames") {
            if (!number(n)) return false;
            // Checked before the cast, which would otherwise narrow a large number to some other
            // int. Negative counts are refused because a negative value in GameOptions means run
            // until quit.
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
        } else if (a == "--dump-state") {
            if (!value(out.dump_state)) return false;
        } else if (a == "--size") {
            std::string text;
            if (!value(text)) return false;
            int w = 0, h = 0;
            char x = 0, rest = 0;
            // The last %c catches trailing text: '800x600' fills 3 fields, while '800x600px' fills
            // 4 and is refused. The separator is read as a character so that both x and X are
            // accepted.
            if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &rest) != 3 || (x != 'x' && x != 'X') ||
                w < 16 || h < 16 || w > 8192 || h > 8192) {
                error = "--size needs WIDTHxHEIGHT from 16 to 8192, not '" + text + "'";
                return false;
            }
            out.width = w;
            out.height = h;
        } else if (a == "--ad-scenario") {
            std::string spec;
            if (!value(spec)) return false;
            out.ad_scenarios.push_back(spec);
        } else if (a == "--ad-scenarios") {
            if (!value(out.ad_scenario_file)) return false;
        } else if (a == "--safe-area") {
            std::string text;
            if (!value(text)) return false;
            int l = 0, t = 0, r = 0, b = 0;
            char rest = 0;
            // The same trick as for --size: '0,44,0,34' fills exactly 4 fields, and a fifth means
            // something follows the last number.
            if (std::sscanf(text.c_str(), "%d,%d,%d,%d%c", &l, &t, &r, &b, &rest) != 4 || l < 0 || t < 0 ||
                r < 0 || b < 0 || l > 4096 || t > 4096 || r > 4096 || b > 4096) {
                error = "--safe-area needs LEFT,TOP,RIGHT,BOTTOM pixels from 0 to 4096, not '" + text + "'";
                return false;
            }
            out.safe_left = l;
            out.safe_top = t;
            out.safe_right = r;
            out.safe_bottom = b;
        } else if (a == "--stats") {
            out.stats = true;
        } else if (a == "--watch") {
            out.watch = true;
        } else if (a == "--verbose") {
            out.verbose = true;
        } else if (a == "--check-content") {
            out.check_content = true;
        } else if (a == "--content-schema") {
            if (!value(out.schema_dir)) return false;
        } else if (a == "--help" || a == "-h") {
            // Parsing goes on after this, so a bad option later in the line still fails instead of
            // showing the help.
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
    // For example, 7.75 hours gives 465 minutes, shown as 07:45. A time of 24 hours or more is
    // held at minute 1439, shown as 23:59, and a negative or NaN time fails the comparison and
    // reads 00:00.
    int minutes = at >= 0.f ? static_cast<int>(std::min(at, 24.f * 60.f - 1.f)) : 0;
    char text[64];
    std::snprintf(text, sizeof(text), "day %d, %02d:%02d", pdata.day, minutes / 60, minutes % 60);
    return text;
}

std::string AttributesText(const PlayerCharacter& character) {
    std::string text;
    for (const AttributeData* a : character.attributes) {
        if (!a) continue;
        char part[96];
        // The comma depends on the text so far rather than on the loop position, so a skipped null
        // entry leaves no stray separator. A part longer than 95 characters is cut, not written
        // past the buffer.
        std::snprintf(part, sizeof(part), "%s%s %.2f/%.0f", text.empty() ? "" : ", ",
                      a->title.empty() ? EnumName(a->type) : a->title.c_str(),
                      character.GetAttributeValue(a->type), a->max_value);
        text += part;
    }
    return text.empty() ? "no attributes" : text;
}

bool DumpState(const std::string& file) {
    PlayerData* pdata = PlayerData::Get();
    if (!pdata) {
        std::fprintf(stderr, "tarnwick: %s: no player state to write\n", file.c_str());
        return false;
    }
    // The record as a save would leave it: the scene and where the character stands.
    PlayerData copy = *pdata;
    // Only the copy's fields are set, so a dump leaves the live record's scene and position alone.
    // Without a character they stay as the record had them.
    if (PlayerCharacter* pc = PlayerCharacter::Get()) {
        copy.current_scene = SceneNav::GetCurrentScene();
        copy.current_pos = pc->GetTransform().Position();
        copy.current_entry_index = -1;
    }
    // The replace handler puts a substitute character in place of invalid UTF-8; the default one
    // would throw and lose the whole dump.
    std::string text =
        SaveJson::ToJson(copy).dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    if (!Platform::WriteFileAtomic(file, text)) {
        std::fprintf(stderr, "tarnwick: %s: cannot write the player state\n", file.c_str());
        return false;
    }
    return true;
}

namespace {
// The simulated ads layer of this run plays the scenarios of the command line.
bool ApplyAdScenarios(const GameOptions& options) {
    // With another ads layer the cast gives null, and the scenario options are passed over without
    // an error.
    auto* sim = dynamic_cast<SimulatedAds*>(&Ads::Get());
    if (!sim) return true;
    std::string error;
    // The file is loaded first and the single scenarios are added after it; the first bad one
    // stops the run.
    if (!options.ad_scenario_file.empty() && !sim->LoadScenarioFile(options.ad_scenario_file, error)) {
        std::fprintf(stderr, "tarnwick: %s\n", error.c_str());
        return false;
    }
    for (auto& spec : options.ad_scenarios) {
        if (!sim->AddScenario(spec, error)) {
            std::fprintf(stderr, "tarnwick: --ad-scenario: %s\n", error.c_str());
            return false;
        }
    }
    return true;
}

// The project's choice wins; otherwise the first asset of the Scenes folder is used. With neither,
// the result is empty.
std::string FirstScene(const ContentStore& content) {
    if (auto* project = content.Get<ProjectSettings>("Project"); project && !project->first_scene.empty())
        return project->first_scene;
    auto scenes = content.LoadFolder<SceneAsset>("Scenes");
    return scenes.empty() ? "" : scenes.front()->SceneName();
}
}  // namespace

// Exit codes: 0 for success, 1 for a failure with schemas, content, scene or state dump, 2 for a
// bad ad scenario, and otherwise the non-zero code AppRunner returned.
int RunGame(const GameOptions& options) {
    if (options.help) {
        std::printf("%s", GameUsage().c_str());
        return 0;
    }
    RegisterGameTypes();
    Log::SetVerbose(options.verbose);

    // Runs before the engine is built, so writing schemas needs no content folder.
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
    // The search runs only when no folder was given. The candidates are listed on failure so that
    // the user can see where content was expected.
    if (config.content_dir.empty()) {
        config.content_dir = ContentFolder::Find();
        if (config.content_dir.empty()) {
            std::string looked;
            for (auto& p : ContentFolder::Candidates()) looked += "\n  " + p.string();
            std::fprintf(stderr,
                         "tarnwick: no content folder found; looked in:%s\ngive one with --content DIR\n",
                         looked.c_str());
            return 1;
        }
        if (options.verbose) Log::Info("content " + config.content_dir.string());
    }
    for (auto& more : options.content_overrides) config.content_mounts.emplace_back(more);
    config.data_dir = options.data_dir;
    config.seed = options.seed;
    Engine engine(config);
    // A failed load does not end a normal run. The result is used only by --check-content below.
    bool content_ok = engine.LoadContent();
    if (!ApplyAdScenarios(options)) return 2;

    if (options.check_content) {
        // LoadDeferred stands on the left so that it runs in any case: after an earlier failure,
        // && would skip it and its errors would go unreported.
        content_ok = engine.Content().LoadDeferred() && content_ok;
        std::vector<std::string> cross = ContentCheck::CrossCheck(engine.Content());
        for (auto& e : engine.Content().Errors()) std::fprintf(stderr, "%s\n", e.c_str());
        for (auto& e : cross) std::fprintf(stderr, "%s\n", e.c_str());
        std::printf("%zu assets, %zu errors\n", engine.Content().All().size(),
                    engine.Content().Errors().size() + cross.size());
        // Both kinds of error count: a clean load with one cross-check error still exits with 1.
        return content_ok && cross.empty() ? 0 : 1;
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
    // The destructor runs on each return below, so no exit path has to repeat the call. Being
    // declared after data_lock, this object is destroyed first, while the lock object still
    // exists.
    struct AllowWritesAtExit {
        ~AllowWritesAtExit() { Platform::RefuseWrites(""); }
    } allow_writes_at_exit;

    std::string scene = options.scene.empty() ? FirstScene(engine.Content()) : options.scene;
    if (!engine.LoadScene(scene)) {
        std::fprintf(stderr, "tarnwick: no scene '%s' in %s\n", scene.c_str(), config.content_dir.c_str());
        return 1;
    }
    if (options.verbose) Log::Info("scene " + scene);

    RunOptions run;
    run.headless = options.headless;
    run.frames = options.frames;
    run.screenshot = options.screenshot;
    run.script = options.script;
    run.stats = options.stats;
    run.watch = options.watch;
    run.width = options.width;
    run.height = options.height;
    // Insets that would leave no screen are trimmed by the screen's own safe area.
    run.inset_left = static_cast<float>(options.safe_left);
    run.inset_top = static_cast<float>(options.safe_top);
    run.inset_right = static_cast<float>(options.safe_right);
    run.inset_bottom = static_cast<float>(options.safe_bottom);

    // Without a project asset the title keeps the default of RunOptions.
    if (auto* project = engine.Content().Get<ProjectSettings>("Project")) run.title = project->title;
    // A failed run returns here, so it prints no closing report and writes no state dump.
    if (int code = AppRunner::Run(engine, run); code != 0) return code;
    if (options.verbose) {
        Log::Info("ran " + std::to_string(engine.FrameCount()) + " frames");
        // The player state is read while engine is still in scope. Either pointer may be null, for
        // example in a scene without a character.
        if (PlayerData* pdata = PlayerData::Get()) Log::Info(DayClockText(*pdata));
        if (PlayerCharacter* pc = PlayerCharacter::Get()) Log::Info(AttributesText(*pc));
    }
    // A dump that cannot be written turns an otherwise good run into exit code 1, so that scripts
    // notice.
    if (!options.dump_state.empty() && !DumpState(options.dump_state)) return 1;
    return 0;
}

}  // namespace Tarnwick
