/*
 * Keeps the most recently created black panel reachable through a static handle.
 */
#include "ui/BlackPanel.h"

namespace Tarnwick {

BlackPanel* BlackPanel::Get() {
    return instance_.Get();
}

void BlackPanel::OnCreate() {
    instance_ = Ref<BlackPanel>(this);
    UIPanel::OnCreate();
}

}  // namespace Tarnwick
