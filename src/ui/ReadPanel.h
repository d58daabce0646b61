#pragma once
#include <string>

#include "engine/ui/Text.h"
#include "ui/UIPanel.h"

namespace Tarnwick {

// Shows a title and a text when the player reads an item; its OK button closes it.
class ReadPanel : public UIPanel {
public:
    static void Describe(Fields<ReadPanel>& f) {
        f.Base<UIPanel>()
            .Field("title", &ReadPanel::title)
            .Field("desc", &ReadPanel::desc)
            .Method("ClickOK", &ReadPanel::ClickOK);
    }

    Ref<Text> title;
    Ref<Text> desc;

    // The scene's read panel, or nullptr.
    static ReadPanel* Get();

    // Sets the two labels (those that exist) and fades the panel in.
    void ShowPanel(const std::string& title_text, const std::string& desc_text);
    // Bound to the panel's button: fades it out.
    void ClickOK();

protected:
    // Creation: registers the instance (a handle, so it reads as none once the panel is
    // gone), then the panel's own creation step.
    void OnCreate() override;

private:
    static inline Ref<ReadPanel> instance_;
};

}  // namespace Tarnwick
