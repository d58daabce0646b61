#pragma once
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "ui/ItemSlot.h"
#include "ui/UIPanel.h"

namespace Tarnwick {

class CraftData;

// One recipe: the result and its quantity, title, description, every cost (with what the
// character lacks marked), the near requirement and the craft button, enabled only while the
// character can pay.
class CraftInfoPanel : public UIPanel {
public:
    static void Describe(Fields<CraftInfoPanel>& f) {
        f.Base<UIPanel>()
            .Field("slot", &CraftInfoPanel::slot)
            .Field("title", &CraftInfoPanel::title)
            .Field("desc", &CraftInfoPanel::desc)
            .Field("craft_btn", &CraftInfoPanel::craft_btn)
            .Field("craft_slots", &CraftInfoPanel::craft_slots)
            .Field("missing_color", &CraftInfoPanel::missing_color)
            .Method("OnClickCraft", &CraftInfoPanel::OnClickCraft);
    }

    Ref<ItemSlot> slot;
    Ref<Text> title;
    Ref<Text> desc;
    Ref<Button> craft_btn;
    std::vector<Ref<ItemSlot>> craft_slots;
    // The quantity label of a cost the inventory does not cover.
    Color missing_color{1.f, 0.45f, 0.4f, 1.f};
    const CraftData* data = nullptr;

    void ShowData(const CraftData* d);
    void RefreshPanel();
    // Bound to the craft button at creation.
    void OnClickCraft();
    void Hide(bool instant) override;
    const CraftData* GetData() const { return data; }

protected:
    void OnCreate() override;
    void Update() override;

private:
    void RefreshCraftable();
    void MarkMissing();
    std::vector<Color> cost_colors_;  // each cost label's authored colour
};

}  // namespace Tarnwick
