#pragma once
#include "engine/content/Fields.h"
#include "engine/core/Component.h"

namespace Tarnwick {

// Makes the object's sprite (or mesh) renderer receive the sun's shadows.
class SpriteShadow : public Component {
public:
    static void Describe(Fields<SpriteShadow>&) {}

protected:
    void Start() override;
};

}  // namespace Tarnwick
