/*
 * Lists the recipes of the category picked in the craft bar and opens the chosen one in the
 * information panel. ShowCategory resets the bar, stores the group and fills the squares from
 * SortedRecipes; a click on a square then goes through OnClickSlot to the panel. Closing the bar
 * forgets the category and hides the panel, while CancelSelection leaves the category open.
 */
#include "ui/CraftSubBar.h"

#include <algorithm>
#include <locale>

#include "data/CraftData.h"
#include "data/GroupData.h"
#include "ui/CraftInfoPanel.h"
#include "ui/TheUI.h"
#include "ui/UIAnim.h"

namespace Tarnwick {

void CraftSubBar::OnCreate() {
    instance_ = Ref<CraftSubBar>(this);
    for (int i = 0; i < static_cast<int>(slots.size()); ++i) {
        ItemSlot* s = slots[i].Get();
        if (!s) continue;
        s->index = i;
        s->onClick.Add(this, [this, i](const CraftData* item) { OnClickSlot(i, item); });
        s->onClickRight.Add(this, [this, i](const CraftData* item) { OnClickSlotRight(i, item); });
    }
    UIAnim::SetBool(GetSceneObject(), "Visible", is_visible);
}

void CraftSubBar::HidePanel() {
    if (CraftInfoPanel* panel = craft_info.Get()) panel->Hide(false);
}

void CraftSubBar::AfterSlideOut() {
    UIAnim::AfterSlideOut(GetSceneObject(), is_visible);
}

void CraftSubBar::SetVisible(bool v) {
    is_visible = v;
    UIAnim::SetBool(GetSceneObject(), "Visible", v);
}

void CraftSubBar::Hide() {
    current_category = nullptr;
    HidePanel();
    SetVisible(false);
}

void CraftSubBar::HideInstant() {
    Hide();
    UIAnim::Rewind(GetSceneObject());
}

void CraftSubBar::ShowCategory(const GroupData* group) {
    // Must come before the category is stored, because Hide sets it to nullptr. It also closes the
    // information panel of the previous category.
    HideInstant();
    current_category = group;
    if (Text* t = title.Get()) t->SetText(group ? group->title : std::string());
    SetVisible(true);
    RefreshPanel();
}

namespace {
// The culture-aware order of titles, as the platform's default locale collates them; a locale
// the environment names but the system lacks falls back to plain byte order.
std::locale TitleLocale() {
    try {
        return std::locale("");
    } catch (const std::exception&) {
        return std::locale::classic();
    }
}
}  // namespace

std::vector<const CraftData*> CraftSubBar::SortedRecipes(const GroupData* group) {
    std::vector<const CraftData*> list = CraftData::GetAllCraftableInGroup(group);
    const std::locale loc = TitleLocale();
    // The facet belongs to loc, so loc has to outlive the sort that uses this reference.
    const auto& coll = std::use_facet<std::collate<char>>(loc);
    // Sort order wins over title: Rope with 1, Axe with 2 and Bowl with 1 list as Bowl, Rope, Axe.
    // Recipes equal in both keep the order in which the group returned them.
    std::stable_sort(list.begin(), list.end(), [&coll](const CraftData* a, const CraftData* b) {
        if (a->craft_sort_order != b->craft_sort_order) return a->craft_sort_order < b->craft_sort_order;
        const std::string& x = a->title;
        const std::string& y = b->title;
        return coll.compare(x.data(), x.data() + x.size(), y.data(), y.data() + y.size()) < 0;
    });
    return list;
}

void CraftSubBar::RefreshPanel() {
    for (auto& s : slots)
        if (ItemSlot* slot = s.Get()) slot->Hide();
    if (!current_category) return;
    std::vector<const CraftData*> list = SortedRecipes(current_category);
    // Recipes are counted apart from squares, so an empty square handle skips no recipe: with the
    // second of three handles empty, recipes 0 and 1 land in the first and third squares. Recipes
    // beyond the last square are not shown.
    size_t next = 0;
    for (auto& s : slots) {
        if (next >= list.size()) break;
        ItemSlot* slot = s.Get();
        if (!slot) continue;
        slot->SetSlot(list[next++], 1, 0.f, false);
        slot->AnimateGain();
    }
}

void CraftSubBar::OnClickSlot(int slot, const CraftData* item) {
    for (auto& s : slots)
        if (ItemSlot* c = s.Get()) c->UnselectSlot();
    CraftInfoPanel* panel = craft_info.Get();
    // The panel forgets its recipe when hidden, so this matches only a recipe that is still open.
    if (panel && item == panel->GetData()) {
        panel->Hide(false);
    } else {
        // Cancelling comes before the highlight and ShowData, so that whatever it clears cannot
        // undo the new choice.
        if (TheUI* ui = TheUI::Get()) ui->CancelSelection();
        if (ItemSlot* c = GetSlot(slot)) c->SelectSlot();
        if (panel) panel->ShowData(item);
    }
    if (onClickSlot)
        if (ItemSlot* c = GetSlot(slot)) onClickSlot(c);
}

void CraftSubBar::OnClickSlotRight(int slot, const CraftData*) {
    // A right click only informs listeners; it changes neither highlight nor panel.
    if (onRightClickSlot)
        if (ItemSlot* c = GetSlot(slot)) onRightClickSlot(c);
}

void CraftSubBar::CancelSelection() {
    selected_slot = -1;
    for (auto& s : slots)
        if (ItemSlot* c = s.Get()) c->UnselectSlot();
    HidePanel();
}

ItemSlot* CraftSubBar::GetSlot(int index) const {
    return index >= 0 && index < static_cast<int>(slots.size()) ? slots[index].Get() : nullptr;
}

}  // namespace Tarnwick
