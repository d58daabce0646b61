#pragma once
#include "engine/core/Component.h"
#include "engine/core/MathUtil.h"

namespace Tarnwick {

class PlayerCharacter;
class Selectable;

// The world action menu. Its buttons and layout come with the game UI; until then opening
// it shows nothing.
class ActionSelector : public Component {
public:
    static ActionSelector* Get() { return instance_.Get(); }
    void Show(Selectable* select, PlayerCharacter* character, const Vec3& pos) {}
    void Hide() {}

protected:
    void OnCreate() override { instance_ = this; }

private:
    static inline Ref<ActionSelector> instance_;
};

}  // namespace Tarnwick
