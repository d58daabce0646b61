#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/ContentStore.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/Platform.h"

namespace Tarnwick {

// A scratch folder removed when the test ends.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& Path() const { return path_; }
    // Writes a file below the folder (folders made as needed) and returns its full path.
    std::filesystem::path Write(const std::string& relative, const std::string& text) const;

private:
    std::filesystem::path path_;
};

// A fresh headless world per test: fixed seed, its own data folder, content from a folder.
class TestWorld {
public:
    // content_dir empty: an empty content folder.
    explicit TestWorld(std::filesystem::path content_dir = {}, uint64_t seed = 1234);
    // Content from a folder or pack with more mounted over it, later ones overriding.
    TestWorld(std::filesystem::path content_dir, std::vector<std::filesystem::path> more_mounts,
              uint64_t seed = 1234);
    ~TestWorld();

    Engine& GetEngine() { return *engine_; }
    Scene& GetScene() { return engine_->CurrentScene(); }
    const TempDir& Data() const { return data_; }
    bool LoadContent() { return engine_->LoadContent(); }
    void Frames(int n) { engine_->RunFrames(n); }
    // Frames for at least `seconds` of engine time.
    void Seconds(float seconds);

    static std::filesystem::path DefaultContent();

private:
    TempDir data_;
    TempDir empty_content_;
    std::unique_ptr<Engine> engine_;
};

// Collects log lines for the lifetime of the object.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    const std::vector<std::string>& Lines() const { return lines_; }
    bool Contains(const std::string& text) const;

private:
    std::vector<std::string> lines_;
    Log::Sink previous_;
};

// The temporary files of atomic writes left in a folder (names ending in ".tmp").
inline int TempFilesIn(const std::filesystem::path& dir) {
    int n = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        n += it->path().extension() == ".tmp";
    return n;
}

// A file's bytes, or "" when it cannot be read (a save compared before and after a load).
inline std::string ReadBytes(const std::filesystem::path& path) {
    std::string bytes;
    return Platform::ReadFile(path, bytes) ? bytes : std::string();
}

}  // namespace Tarnwick
