#pragma once
#include <cstdint>
#include <string>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"

namespace Tarnwick {

class Collider;

// A way out of the scene: when the player character touches a collider of this object (a
// trigger, so that it blocks nothing), the game saves and loads `scene`, where the character
// appears at that scene's `SceneEntrance` numbered `entry_index`.
class SceneExit : public Component {
public:
    static void Describe(Fields<SceneExit>& f) {
        f.Field("scene", &SceneExit::scene).Field("entry_index", &SceneExit::entry_index);
    }

    std::string scene;
    int32_t entry_index = 0;

    // Leaves through this exit, as the character's touch does. False when the scene cannot be
    // loaded (no state, no such scene) or the exit was already taken in this scene.
    bool Leave();

protected:
    void OnContact(Collider& other) override;

private:
    bool taken_ = false;  // several contacts of one step leave once
};

}  // namespace Tarnwick
