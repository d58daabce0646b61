#pragma once
#include "ui/UIPanel.h"

namespace Tarnwick {

// The black screen that covers scene changes: shown at once and faded out at every scene
// start, faded in before a load or a new game.
class BlackPanel : public UIPanel {
public:
    static void Describe(Fields<BlackPanel>& f) { f.Base<UIPanel>(); }

    // The scene's black panel, or nullptr.
    static BlackPanel* Get();

protected:
    // Creation: registers the instance (a handle, so it reads as none once the panel is
    // gone), then the panel's own creation step.
    void OnCreate() override;

private:
    static inline Ref<BlackPanel> instance_;
};

}  // namespace Tarnwick
