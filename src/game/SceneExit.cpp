#include "game/SceneExit.h"

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "game/SceneNav.h"
#include "player/PlayerCharacter.h"
#include "state/PlayerData.h"

namespace Tarnwick {

void SceneExit::OnContact(Collider& other) {
    PlayerCharacter* pc = other.GetComponentInParent<PlayerCharacter>();
    // A dead character is carried nowhere: the game-over panel is on its way.
    if (!pc || pc->is_dead) return;
    Leave();
}

bool SceneExit::Leave() {
    Engine* engine = Engine::Current();
    if (taken_ || !PlayerData::Get() || !engine || !engine->HasScene(scene)) return false;
    taken_ = true;
    SceneNav::GoToLevel(scene, entry_index);
    return true;
}

}  // namespace Tarnwick
