#include "game/SceneNav.h"

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "state/PlayerData.h"

namespace Tarnwick {

namespace {
bool SceneExists(const std::string& scene) {
    Engine* engine = Engine::Current();
    return engine && engine->HasScene(scene);
}
}  // namespace

std::string SceneNav::GetCurrentScene() {
    Engine* engine = Engine::Current();
    return engine ? engine->CurrentScene().Name() : std::string();
}

void SceneNav::GoTo(const std::string& scene) {
    // The name can come from a save file: an unknown one leaves the player where they are.
    if (SceneExists(scene)) Engine::Current()->LoadScene(scene);
}

void SceneNav::RestartLevel() {
    GoTo(GetCurrentScene());
}

void SceneNav::GoToLevel(const std::string& level_name, int entry_index) {
    PlayerData* pdata = PlayerData::Get();
    // Checked before saving, so that the save never points at a scene that cannot be loaded.
    if (!pdata || level_name.empty() || !SceneExists(level_name)) return;
    pdata->current_scene = level_name;
    pdata->current_entry_index = entry_index;
    pdata->Save();
    GoTo(level_name);
}

}  // namespace Tarnwick
