#pragma once
#include "engine/core/Component.h"

namespace Tarnwick {

// Root of the game's HUD. The whole HUD comes with the game UI; what exists now is the
// single selection across the bars.
class TheUI : public Component {
public:
    static TheUI* Get() { return instance_.Get(); }
    // Clears every selection of the slot bars, closes the action menus and ends build mode.
    void CancelSelection();

protected:
    void OnCreate() override { instance_ = this; }

private:
    static inline Ref<TheUI> instance_;
};

}  // namespace Tarnwick
