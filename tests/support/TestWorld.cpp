/*
 * Gives a test its own engine on scratch folders and a record of the log. A world passes its
 * temporary data folder, and an empty content folder when none is named, to a new engine, and time
 * then advances by stepping that engine. Destruction undoes this in order: engine, preferences,
 * then folders.
 */
#include "support/TestWorld.h"

#include <fstream>
#include <random>

#include "engine/platform/Preferences.h"

namespace Tarnwick {
namespace fs = std::filesystem;

TempDir::TempDir() {
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path p = fs::temp_directory_path() / ("tarnwick-test-" + std::to_string(rd()));
        std::error_code ec;
        // create_directory returns false when the name is already taken, so a clash simply draws
        // another number.
        if (fs::create_directory(p, ec)) {
            path_ = p;
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder");
}

TempDir::~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

fs::path TempDir::Write(const std::string& relative, const std::string& text) const {
    fs::path p = path_ / relative;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
    return p;
}

TestWorld::TestWorld(fs::path content_dir, uint64_t seed) : TestWorld(std::move(content_dir), {}, seed) {}

TestWorld::TestWorld(fs::path content_dir, std::vector<fs::path> more_mounts, uint64_t seed) {
    EngineConfig config;
    config.content_dir = content_dir.empty() ? empty_content_.Path() : content_dir;
    config.content_mounts = std::move(more_mounts);
    config.data_dir = data_.Path();
    config.seed = seed;
    engine_ = std::make_unique<Engine>(config);
}

TestWorld::~TestWorld() {
    // Reset by hand so that the engine is gone before the preferences are read again.
    engine_.reset();
    Preferences::Reload();
}

void TestWorld::Seconds(float seconds) {
    double end = engine_->Now() + seconds - 1e-6;
    while (engine_->Now() < end) engine_->Frame();
}

fs::path TestWorld::DefaultContent() {
    return fs::path(TARNWICK_SOURCE_DIR) / "content";
}

LogCapture::LogCapture() {
    previous_ = Log::SetSink([this](const std::string& line) { lines_.push_back(line); });
}

LogCapture::~LogCapture() {
    // The sink holds this object's address, so it must be replaced before the object goes; nested
    // captures must end innermost first.
    Log::SetSink(previous_);
}

bool LogCapture::Contains(const std::string& text) const {
    for (auto& l : lines_)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace Tarnwick
