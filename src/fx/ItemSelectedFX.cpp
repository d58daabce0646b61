/*
 * Moves an icon to the pointed position and shows the selected slot's item, plus the title of the
 * action that item has with the object hovered there. SelectedSlot and MergeAction are the lookups
 * Update runs each frame; they are static, and ItemMergeFX uses the same ones for its markers.
 */
#include "fx/ItemSelectedFX.h"

#include "actions/MAction.h"
#include "data/ItemData.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "fx/FaceCamera.h"
#include "player/PlayerCharacter.h"
#include "player/PlayerControlsMouse.h"
#include "ui/ItemSlot.h"
#include "ui/SlotBar.h"
#include "ui/TheUI.h"
#include "world/Selectable.h"

namespace Tarnwick {

ItemSlot* ItemSelectedFX::SelectedSlot() {
    if (TheUI* ui = TheUI::Get()) return ui->GetSelectedItemSlot();
    return SlotBar::SelectedAnywhere();
}

const MAction* ItemSelectedFX::MergeAction(const ItemSlot* slot, const Selectable* select) {
    const ItemData* item = slot ? slot->GetItem() : nullptr;
    return item && select ? item->FindMergeAction(select) : nullptr;
}

void ItemSelectedFX::OnCreate() {
    _instance = Ref<ItemSelectedFX>(this);
    if (SceneObject* g = icon_group.Get()) g->SetActive(false);
    if (Text* t = title.Get()) t->SetEnabled(false);
}

void ItemSelectedFX::Update() {
    Transform& tr = GetTransform();
    if (PlayerControlsMouse* mouse = PlayerControlsMouse::Get()) tr.SetPosition(mouse->GetPointingPos());
    FaceCamera::Apply(tr);

    ItemSlot* slot = SelectedSlot();
    // Searched from the position just set, so the move must come first.
    Selectable* hover = Selectable::GetNearestHover(tr.Position(), 999.f);
    const MAction* action = MergeAction(slot, hover);
    // The title is shown only if the player's character can do the action, not merely because one
    // exists.
    const bool can = action && action->CanDoAction(PlayerCharacter::Get(), hover);
    if (Text* t = title.Get()) {
        // The conditional yields a temporary string, which the const reference keeps alive until
        // the block ends.
        const std::string& text = action ? action->title : std::string();
        if (t->text != text) t->SetText(text);
        if (t->Enabled() != can) t->SetEnabled(can);
    }
    const bool shown = slot != nullptr;
    if (SceneObject* g = icon_group.Get(); g && g->ActiveSelf() != shown) g->SetActive(shown);
    if (const ItemData* item = slot ? slot->GetItem() : nullptr)
        if (Image* i = icon.Get()) i->sprite = dynamic_cast<const Sprite*>(item->icon);
}

}  // namespace Tarnwick
