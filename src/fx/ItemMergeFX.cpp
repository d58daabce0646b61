/*
 * Keeps a marker over its target while the selected slot's item has a merge action for it. Update
 * asks ItemSelectedFX for the slot and the action, then places and fills the marker before showing
 * its group, so it does not appear with an old position or title.
 */
#include "fx/ItemMergeFX.h"

#include "actions/MAction.h"
#include "data/ItemData.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "fx/FaceCamera.h"
#include "fx/ItemSelectedFX.h"
#include "ui/ItemSlot.h"
#include "world/Selectable.h"

namespace Tarnwick {

void ItemMergeFX::OnCreate() {
    _instance = Ref<ItemMergeFX>(this);
    if (SceneObject* g = icon_group.Get()) g->SetActive(false);
}

bool ItemMergeFX::IsShown() const {
    SceneObject* g = icon_group.Get();
    return g && g->ActiveSelf();
}

void ItemMergeFX::SetShown(bool shown) {
    SceneObject* g = icon_group.Get();
    if (!g || g->ActiveSelf() == shown) return;
    // Told its camera, a shown marker's canvas does not search the scene for one each frame.
    if (Canvas* c = shown ? g->GetComponentInChildren<Canvas>(true) : nullptr; c && !c->camera)
        c->SetCamera(FaceCamera::Current());
    g->SetActive(shown);
}

void ItemMergeFX::OnDisable() {
    SetShown(false);
}

void ItemMergeFX::Update() {
    if (gone_) return;
    Selectable* t = target.Get();
    // Also true when no target was ever set, so the target must be given before the first Update.
    if (!t) {
        // Remembered so that a later Update does not ask for the destruction again.
        gone_ = true;
        GetScene().Destroy(&GetSceneObject());
        return;
    }
    ItemSlot* slot = t->IsActive() ? ItemSelectedFX::SelectedSlot() : nullptr;
    const MAction* action = ItemSelectedFX::MergeAction(slot, t);
    if (action) {
        Transform& tr = GetTransform();
        tr.SetPosition(t->GetPosition());
        FaceCamera::Apply(tr);
        // The slot and its item exist here, since MergeAction returns an action only when both do.
        if (Image* i = icon.Get()) i->sprite = dynamic_cast<const Sprite*>(slot->GetItem()->icon);
        if (Text* l = title.Get(); l && l->text != action->title) l->SetText(action->title);
    }
    SetShown(action != nullptr);
}

}  // namespace Tarnwick
