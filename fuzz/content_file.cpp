// libFuzzer target: one JSON file of the default content replaced by arbitrary bytes, then the
// whole folder loaded as `--check-content` does, and the first scene built and run a few frames.
// The first byte picks the file (any kind: items, scenes, templates, settings, ...); the rest is it.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "GameTypes.h"
#include "engine/content/ContentStore.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "state/PlayerData.h"
#include "state/SaveSystem.h"

namespace fs = std::filesystem;

namespace {
fs::path work;
std::vector<fs::path> files;  // relative paths of the JSON files, sorted
std::vector<std::string> originals;

void WriteFile(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    using namespace Tarnwick;
    RegisterGameTypes();
    Log::SetSink([](const std::string&) {});
    work = fs::temp_directory_path() / ("tarnwick-fuzz-content-" + std::to_string(::getpid()));
    fs::remove_all(work);
    fs::path source = TARNWICK_SOURCE_DIR "/content";
    // Only the JSON files: sounds, models and pictures have fuzzers of their own, and reading
    // them every run would slow this one down.
    for (auto& e : fs::recursive_directory_iterator(source)) {
        if (!e.is_regular_file() || e.path().extension() != ".json") continue;
        fs::path rel = fs::relative(e.path(), source);
        fs::create_directories((work / "content" / rel).parent_path());
        fs::copy_file(e.path(), work / "content" / rel);
        files.push_back(rel);
    }
    std::sort(files.begin(), files.end());
    for (auto& rel : files) {
        std::ifstream in(work / "content" / rel, std::ios::binary);
        originals.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    fs::create_directories(work / "data");
    std::atexit([] { fs::remove_all(work); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Tarnwick;
    if (size == 0 || files.empty()) return 0;
    size_t which = data[0] % files.size();
    fs::path file = work / "content" / files[which];
    WriteFile(file, std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    {
        PlayerData::player_data.reset();
        SaveSystem::Reset();
        Input::Reset();
        EngineConfig config;
        config.content_dir = work / "content";
        config.data_dir = work / "data";
        config.seed = 1;
        Engine engine(config);
        bool ok = engine.LoadContent();
        if (!ok && engine.Content().Errors().empty()) std::abort();  // a refusal always says why
        for (const std::string& e : engine.Content().Errors())
            if (e.empty()) std::abort();
        if (engine.LoadScene("Meadow")) engine.RunFrames(3);
    }
    PlayerData::player_data.reset();
    SaveSystem::Reset();
    WriteFile(file, originals[which]);
    return 0;
}
