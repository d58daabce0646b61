#include "ui/BlackPanel.h"

namespace Tarnwick {

BlackPanel* BlackPanel::Get() {
    return instance_.Get();
}

void BlackPanel::OnCreate() {
    instance_ = Ref<BlackPanel>(this);
    UIPanel::OnCreate();
}

void BlackPanel::OnRemove() {
    if (instance_ == this) instance_.Reset();
}

}  // namespace Tarnwick
