#pragma once
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Hook.h"
#include "engine/ui/Text.h"
#include "ui/CraftInfoPanel.h"
#include "ui/ItemSlot.h"

namespace Tarnwick {

class CraftData;
class CraftInfoPanel;
class GroupData;

// The recipes of one category, in craft_sort_order then title order; clicking one shows it in
// the information panel, clicking it again closes the panel.
class CraftSubBar : public Component {
public:
    static void Describe(Fields<CraftSubBar>& f) {
        f.Field("title", &CraftSubBar::title)
            .Field("craft_info", &CraftSubBar::craft_info)
            .Field("slots", &CraftSubBar::slots)
            .Field("is_visible", &CraftSubBar::is_visible)
            .Method("AfterSlideOut", &CraftSubBar::AfterSlideOut);
    }

    Ref<Text> title;
    Ref<CraftInfoPanel> craft_info;
    std::vector<Ref<ItemSlot>> slots;
    Hook<ItemSlot*> onClickSlot, onRightClickSlot;
    int selected_slot = -1;
    bool is_visible = false;
    const GroupData* current_category = nullptr;

    static CraftSubBar* Get() { return instance_.Get(); }

    void ShowCategory(const GroupData* group);
    void RefreshPanel();
    void Hide();
    void HideInstant();
    void SetVisible(bool v);
    // Run by the slide animation once the bar has slid out: deactivates it unless shown again.
    void AfterSlideOut();
    void OnClickSlot(int slot, const CraftData* item);
    void OnClickSlotRight(int slot, const CraftData* item);
    void CancelSelection();
    const GroupData* GetCurrentCategory() const { return current_category; }
    ItemSlot* GetSlot(int index) const;
    ItemSlot* GetSelectedSlot() const { return GetSlot(selected_slot); }
    bool HasSlotSelected() const { return selected_slot >= 0; }
    int GetSelectedSlotIndex() const { return selected_slot; }
    bool IsVisible() const { return is_visible; }

    // The recipes of a group as listed: craftable ones by craft_sort_order, then by title.
    static std::vector<const CraftData*> SortedRecipes(const GroupData* group);

protected:
    void OnCreate() override;

private:
    void HidePanel();
    static inline Ref<CraftSubBar> instance_;
};

}  // namespace Tarnwick
