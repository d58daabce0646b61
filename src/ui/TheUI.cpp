/*
 * Publishes the HUD component as the shared instance and carries the helpers that other code calls
 * through it. GetCanvas climbs to the root canvas, and both ApplyMaterials and
 * ScreenPointToCanvasPos start from what it returns. The craft button goes through CancelSelection
 * before it touches its own bar.
 */
#include "ui/TheUI.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "player/PlayerCharacter.h"
#include "ui/ActionSelector.h"
#include "ui/ActionSelectorUI.h"
#include "ui/CraftBar.h"
#include "ui/EquipBar.h"
#include "ui/InventoryBar.h"
#include "ui/StorageBar.h"

namespace Tarnwick {

void TheUI::OnCreate() {
    instance_ = Ref<TheUI>(this);
}

void TheUI::ApplyMaterials() {
    if (!ui_material && !text_material) return;
    Canvas* canvas = GetCanvas();
    // Starting at the root canvas also reaches graphics outside this object's own subtree; without
    // a canvas only that subtree is searched.
    SceneObject& root = canvas ? canvas->GetSceneObject() : GetSceneObject();
    std::vector<Graphic*> graphics;
    root.GetComponentsInChildren<Graphic>(graphics, true);
    for (Graphic* g : graphics) {
        // A material that is already set wins, so a repeated call only fills the gaps.
        if (g->material) continue;
        if (dynamic_cast<Text*>(g)) {
            g->material = text_material;
        } else if (dynamic_cast<Image*>(g)) {
            g->material = ui_material;
        }
    }
}

void TheUI::CancelSelection() {
    if (EquipBar* bar = EquipBar::Get()) bar->CancelSelection();
    if (CraftBar* bar = CraftBar::Get()) bar->CancelSelection();
    if (InventoryBar* bar = InventoryBar::Get()) bar->CancelSelection();
    if (StorageBar* bar = StorageBar::Get()) bar->CancelSelection();
    if (PlayerCharacter* character = PlayerCharacter::Get()) character->CancelBuilding();
    if (ActionSelectorUI* menu = ActionSelectorUI::Get()) menu->Hide();
    if (ActionSelector* menu = ActionSelector::Get()) menu->Hide();
}

ItemSlot* TheUI::GetSelectedItemSlot() const {
    return SlotBar::SelectedAnywhere();
}

void TheUI::OnClickCraft() {
    // Must come before the toggle: CancelSelection also acts on the craft bar, and would otherwise
    // run on the bar just toggled.
    CancelSelection();
    if (CraftBar* bar = CraftBar::Get()) bar->ToggleBar();
}

Canvas* TheUI::GetCanvas() const {
    Canvas* c = GetSceneObject().GetComponentInParent<Canvas>();
    // The root canvas: nested canvases share its positions.
    while (c && !c->IsRootCanvas()) {
        // The search resumes at the parent, because starting at c's own object could find c again
        // and loop forever.
        SceneObject* parent = c->GetSceneObject().Parent();
        c = parent ? parent->GetComponentInParent<Canvas>() : nullptr;
    }
    return c;
}

Vec2 TheUI::ScreenPointToCanvasPos(const Vec2& screen) const {
    Canvas* c = GetCanvas();
    Vec2 pos(0.f);
    if (c && c->ScreenToCanvas(screen, pos)) return pos;
    return Vec2(0.f);
}

}  // namespace Tarnwick
