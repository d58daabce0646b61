#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Tarnwick {

class Engine;

// Content reload while playing: the F5 key in any run, and with `watch` every change of a
// content file, load the content again beside the store in use (Engine::ReloadContent). When
// the new content has errors the game keeps playing the old one and an overlay panel lists
// them ("file:line: message"); the next good reload takes the panel away with the old scene.
class ContentReloader {
public:
    ContentReloader(Engine& engine, bool watch);

    // Between frames: looks at the key and, with watch, at the files (every `kCheckSeconds`
    // of `now`, seconds of any clock that runs on).
    void Poll(double now);
    // Reloads now; false when the new content had errors (they are shown and in LastErrors()).
    bool Reload();
    const std::vector<std::string>& LastErrors() const { return errors_; }
    int Reloads() const { return reloads_; }

    static constexpr double kCheckSeconds = 0.25;
    static constexpr const char* kPanelName = "ContentErrors";
    // Puts the error panel over the engine's current scene (replacing one shown before).
    static void ShowErrors(Engine& engine, const std::vector<std::string>& errors);

private:
    Engine& engine_;
    bool watch_ = false;
    double next_check_ = 0;
    uint64_t stamp_ = 0;
    std::vector<std::string> errors_;
    int reloads_ = 0;
};

}  // namespace Tarnwick
