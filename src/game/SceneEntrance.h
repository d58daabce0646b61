#pragma once
#include <cstdint>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"

namespace Tarnwick {

class Scene;

// Where the character appears when it comes into the scene through another scene's
// `SceneExit` whose `entry_index` is this `index`: the object's own position.
class SceneEntrance : public Component {
public:
    static void Describe(Fields<SceneEntrance>& f) { f.Field("index", &SceneEntrance::index); }

    int32_t index = 0;

    // The first active entrance of the scene with that index, or nullptr.
    static SceneEntrance* Find(const Scene& scene, int32_t index);
};

}  // namespace Tarnwick
