#include "fx/SpawnFX.h"

#include <algorithm>

#include "engine/core/Scene.h"

namespace Tarnwick {

void SpawnFX::Start() {
    // A negative or NaN lifetime removes it at once rather than never.
    const float delay = lifetime > 0.f ? lifetime : 0.f;
    GetScene().Destroy(&GetSceneObject(), delay);
}

}  // namespace Tarnwick
