#pragma once
#include <string>

namespace Tarnwick {

// Changing scenes. A name that is empty or names no scene changes nothing.
class SceneNav {
public:
    static std::string GetCurrentScene();
    // Loads the scene, replacing the current one (at the end of the frame when called in one).
    static void GoTo(const std::string& scene);
    static void RestartLevel();
    // With a player state: records the scene and entry point, saves, then loads the scene.
    static void GoToLevel(const std::string& level_name, int entry_index);
};

}  // namespace Tarnwick
