/*
 * Fills a panel's title and body labels before fading it in, and fades it out again when its
 * button is clicked.
 */
#include "ui/ReadPanel.h"

namespace Tarnwick {

ReadPanel* ReadPanel::Get() {
    return instance_.Get();
}

void ReadPanel::OnCreate() {
    instance_ = Ref<ReadPanel>(this);
    UIPanel::OnCreate();
}

void ReadPanel::ShowPanel(const std::string& title_text, const std::string& desc_text) {
    if (Text* t = title.Get()) t->SetText(title_text);
    if (Text* d = desc.Get()) d->SetText(desc_text);
    Show(false);
}

void ReadPanel::ClickOK() {
    Hide(false);
}

}  // namespace Tarnwick
