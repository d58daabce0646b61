/*
 * Keeps the models in the world in step with the equipment record in PlayerData. Nothing has to
 * report a change: Update compares the record with equipped_items each frame, adds what is new and
 * then removes what is gone. That list is keyed by item id, not by slot. GetEquippedItem goes the
 * other way for its callers, from a slot through the item's data to the model.
 */
#include "player/PlayerCharacterEquip.h"

#include <algorithm>

#include "data/ItemData.h"
#include "engine/content/Template.h"
#include "engine/core/Scene.h"
#include "player/PlayerCharacter.h"
#include "state/PlayerData.h"
#include "world/EquipItem.h"

namespace Tarnwick {

void PlayerCharacterEquip::OnCreate() {
    character = GetComponent<PlayerCharacter>();
}

// Also true for an entry whose model is null, which is what keeps Update from trying that item
// again.
bool PlayerCharacterEquip::HasEntry(const std::string& item_id) const {
    for (auto& [id, model] : equipped_items)
        if (id == item_id) return true;
    return false;
}

void PlayerCharacterEquip::Update() {
    PlayerData* pdata = PlayerData::Get();
    std::vector<std::string> ids;
    if (pdata && pdata->equipped_items) {
        for (auto& [slot, record] : *pdata->equipped_items) {
            if (!record || record->item_id.empty()) continue;
            ids.push_back(record->item_id);
            // Since entries are found by id, the same item in two slots gets one entry and one
            // model.
            if (!HasEntry(record->item_id)) EquipAddedItem(slot, record->item_id);
        }
    }
    // After the scan: the ids whose record is gone.
    std::vector<std::string> gone;
    // Collected into a list of their own, because UnequipRemovedItem erases from equipped_items
    // and would invalidate this loop.
    for (auto& [id, model] : equipped_items)
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) gone.push_back(id);
    for (auto& id : gone) UnequipRemovedItem(id);
}

void PlayerCharacterEquip::EquipAddedItem(int slot, const std::string& item_id) {
    EquipItem* shown = nullptr;
    const ItemData* d = ItemData::Get(item_id);
    PlayerCharacter* ch = character.Get();
    if (d && d->equipped_prefab) {
        const Vec3 at = ch ? ch->GetTransform().Position() : GetTransform().Position();
        SceneObject* made = d->equipped_prefab->Instantiate(GetScene(), at, Quat(1.f, 0.f, 0.f, 0.f));
        shown = made ? made->GetComponent<EquipItem>() : nullptr;
        if (shown && ch) {
            // The model gets the attachment point for its slot and side. Only models with separate
            // left and right children need the two extra points.
            shown->target = ch->GetEquipAttach(d->equip_slot, d->equip_side);
            if (shown->child_left) shown->target_left = ch->GetEquipAttach(d->equip_slot, EquipSide::Left);
            if (shown->child_right) shown->target_right = ch->GetEquipAttach(d->equip_slot, EquipSide::Right);
        } else if (made && !shown) {
            // Nothing would ever follow or remove a model without an EquipItem: each equip would
            // leave another copy standing where the character was.
            GetScene().DestroyNow(made);
        }
    }
    equipped_items.emplace_back(item_id, Ref<EquipItem>(shown));
}

void PlayerCharacterEquip::UnequipRemovedItem(const std::string& item_id) {
    for (size_t i = 0; i < equipped_items.size(); ++i) {
        if (equipped_items[i].first != item_id) continue;
        // The model may be missing or already destroyed; the entry is erased either way.
        if (EquipItem* model = equipped_items[i].second.Get()) GetScene().Destroy(&model->GetSceneObject());
        equipped_items.erase(equipped_items.begin() + static_cast<long>(i));
        return;
    }
}

// Null for an empty slot, for an item without a model, and for a newly equipped item until Update
// has made its model. Callers need a fallback, as the attack timings have with the character's own
// fields.
EquipItem* PlayerCharacterEquip::GetEquippedItem(EquipSlot slot) const {
    PlayerCharacter* ch = character.Get();
    const ItemData* d = ch ? ch->GetEquippedItemData(slot) : nullptr;
    if (!d) return nullptr;
    for (auto& [id, model] : equipped_items)
        if (id == d->id) return model.Get();
    return nullptr;
}

}  // namespace Tarnwick
