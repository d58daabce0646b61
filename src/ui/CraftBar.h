#pragma once
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Hook.h"
#include "ui/CategorySlot.h"
#include "ui/CraftSubBar.h"

namespace Tarnwick {

class CraftSubBar;
class GroupData;

// The crafting category bar: one square per group, sliding in and out with the craft button
// (animator flag "Visible"). Clicking a category opens its recipes in the sub-bar; clicking
// the open one closes it.
class CraftBar : public Component {
public:
    static void Describe(Fields<CraftBar>& f) {
        f.Field("slots", &CraftBar::slots).Field("sub_bar", &CraftBar::sub_bar).Field("is_visible", &CraftBar::is_visible)
            .Method("ToggleBar", &CraftBar::ToggleBar)
            .Method("AfterSlideOut", &CraftBar::AfterSlideOut);
    }

    std::vector<Ref<CategorySlot>> slots;
    Ref<CraftSubBar> sub_bar;
    Hook<> onToggle;
    Hook<CategorySlot*> onClickSlot, onRightClickSlot;
    int selected_slot = -1;
    bool is_visible = false;

    static CraftBar* Get() { return instance_.Get(); }

    void ToggleBar();
    void SetVisible(bool v);
    // Run by the slide animation once the bar has slid out: deactivates it unless shown again.
    void AfterSlideOut();
    void OnClickSlot(int slot, const GroupData* category);
    void OnClickSlotRight(int slot, const GroupData* category);
    // Clears the category highlight and the sub-bar's selection; the bars stay open.
    void CancelSelection();
    // The sub-bar's selection only (a click in the world, the action and attack keys).
    void CancelSubSelection();
    bool HasSlotSelected() const { return selected_slot >= 0; }
    int GetSelectedSlotIndex() const { return selected_slot; }
    CategorySlot* GetSlot(int index) const;
    CategorySlot* GetSelectedSlot() const { return GetSlot(selected_slot); }
    bool IsVisible() const { return is_visible; }

protected:
    void OnCreate() override;
    void Start() override;

private:
    static inline Ref<CraftBar> instance_;
};

}  // namespace Tarnwick
