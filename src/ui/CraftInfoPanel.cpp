/*
 * Shows one recipe with its costs and starts the crafting. ShowData stores the recipe, fills the
 * squares and fades the panel in; while it is visible, Update keeps the cost labels and the button
 * in step with the inventory. Hide drops the recipe, so a set data pointer also tells the sub-bar
 * which recipe is open.
 */
#include "ui/CraftInfoPanel.h"

#include "data/CraftData.h"
#include "data/GroupData.h"
#include "data/ItemData.h"
#include "engine/ui/Sprite.h"
#include "player/PlayerCharacter.h"
#include "state/PlayerData.h"

namespace Tarnwick {

void CraftInfoPanel::OnCreate() {
    UIPanel::OnCreate();
    cost_colors_.clear();
    for (auto& s : craft_slots) {
        ItemSlot* slot = s.Get();
        Text* v = slot ? slot->value.Get() : nullptr;
        // A missing square or label still adds a colour, which keeps this list aligned with
        // craft_slots by index.
        cost_colors_.push_back(v ? v->color : Color::White());
    }
}

void CraftInfoPanel::ShowData(const CraftData* d) {
    data = d;
    RefreshPanel();
    Show(false);
}

void CraftInfoPanel::RefreshPanel() {
    if (!data) return;
    if (ItemSlot* s = slot.Get()) {
        s->SetSlot(data, data->craft_quantity, 0.f, true);
        s->AnimateGain();
    }
    if (Text* t = title.Get()) t->SetText(data->title);
    if (Text* t = desc.Get()) t->SetText(data->desc);
    // The last recipe may have had more costs, so every square is cleared first.
    for (auto& s : craft_slots)
        if (ItemSlot* c = s.Get()) c->Hide();

    CraftCostData cost = data->GetCraftCost();
    size_t i = 0;
    for (auto& [item, quantity] : cost.craft_items) {
        if (i < craft_slots.size())
            if (ItemSlot* c = craft_slots[i].Get()) {
                c->SetSlot(item, quantity, 0.f, false);
                c->ShowTitle();
            }
        // Counts costs even when there is no square for them, so the near requirement follows the
        // last item: two items put it in square 2, and three items with three squares leave it
        // out.
        ++i;
    }
    if (i < craft_slots.size() && cost.craft_near)
        if (ItemSlot* c = craft_slots[i].Get()) {
            c->SetSlotCustom(dynamic_cast<const Sprite*>(cost.craft_near->icon), cost.craft_near->title, false);
            c->ShowTitle();
        }
    MarkMissing();
    RefreshCraftable();
}

void CraftInfoPanel::MarkMissing() {
    // A cost the inventory does not cover shows what is carried against what is needed.
    PlayerData* pdata = PlayerData::Get();
    for (size_t i = 0; i < craft_slots.size(); ++i) {
        ItemSlot* c = craft_slots[i].Get();
        Text* v = c ? c->value.Get() : nullptr;
        if (!v || !c->GetItem()) continue;
        // The need comes from the square's quantity, not its label, which this method rewrites.
        // Needing 3 and carrying 1 shows 1/3; carrying 3 shows 3 in the authored colour. A covered
        // need of 1 hides the label.
        const int need = c->GetQuantity();
        const int have = pdata ? pdata->CountItemType(c->GetItem()->id) : 0;
        const Color authored = i < cost_colors_.size() ? cost_colors_[i] : v->color;
        if (have < need) {
            v->SetText(std::to_string(have) + "/" + std::to_string(need));
            v->color = missing_color;
            v->SetEnabled(true);
        } else {
            v->SetText(std::to_string(need));
            v->color = authored;
            v->SetEnabled(need > 1);
        }
    }
}

void CraftInfoPanel::RefreshCraftable() {
    PlayerCharacter* character = PlayerCharacter::Get();
    if (Button* b = craft_btn.Get()) b->SetInteractable(data && character && character->CanCraft(data, false));
}

void CraftInfoPanel::Update() {
    UIPanel::Update();
    if (data && IsVisible()) {
        RefreshCraftable();
        MarkMissing();
    }
}

void CraftInfoPanel::OnClickCraft() {
    PlayerCharacter* character = PlayerCharacter::Get();
    // Asked again at the click, since the button only reflects the last refresh.
    if (!data || !character || !character->CanCraft(data, false)) return;
    character->CraftCraftable(data);
    if (Button* b = craft_btn.Get()) b->SetInteractable(false);
    Hide(false);
}

void CraftInfoPanel::Hide(bool instant) {
    UIPanel::Hide(instant);
    // Cleared at once, even when the panel fades, so clicking the same recipe again opens it anew.
    data = nullptr;
}

}  // namespace Tarnwick
