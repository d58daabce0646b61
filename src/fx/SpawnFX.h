#pragma once
#include "engine/content/Fields.h"
#include "engine/core/Component.h"

namespace Tarnwick {

// A one-shot effect object (a puff, a burst of leaves) that removes itself `lifetime` seconds
// of engine time after it starts.
class SpawnFX : public Component {
public:
    static void Describe(Fields<SpawnFX>& f) { f.Field("lifetime", &SpawnFX::lifetime); }

    float lifetime = 5.f;

protected:
    void Start() override;
};

}  // namespace Tarnwick
