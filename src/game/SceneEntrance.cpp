#include "game/SceneEntrance.h"

#include "engine/core/Scene.h"

namespace Tarnwick {

SceneEntrance* SceneEntrance::Find(const Scene& scene, int32_t index) {
    // Asked once per scene start: a walk over the scene is cheap enough there.
    for (SceneEntrance* e : scene.FindComponents<SceneEntrance>())
        if (e->index == index) return e;
    return nullptr;
}

}  // namespace Tarnwick
