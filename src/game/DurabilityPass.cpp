/*
 * Subtracts the elapsed game hours from the durability or time left of what the player state
 * holds, then deals with what has run out. Each part walks its map, notes used-up entries in a
 * member list and acts from that list afterwards, because removing or adding entries during the
 * walk could invalidate it. Items in slots give way to their container item if they have one,
 * while dropped items and constructions are ended through their live objects. The lists are
 * scratch space, and Inventory and Equipment share slots_, so each clears it before use.
 */
#include "game/DurabilityPass.h"

#include "data/ConstructionData.h"
#include "data/ItemData.h"
#include "engine/core/Scene.h"
#include "state/PlayerData.h"
#include "world/Construction.h"
#include "world/Item.h"

namespace Tarnwick {
namespace {

// Wears with time only when its type is one of those given.
bool WearsBy(DurabilityType type, DurabilityType a, DurabilityType b = DurabilityType::None) {
    // The first test matters because b defaults to None: without it, a type of None would match
    // that default and wear.
    return type != DurabilityType::None && (type == a || type == b);
}

// Any definition with durability whose entry is at 0 or less is used up, whatever wore it.
bool UsedUp(const ItemData& item, float durability) {
    return item.HasDurability() && durability <= 0.f;
}

}  // namespace

void DurabilityPass::Run(PlayerData& pdata, float h, const std::string& scene) {
    Inventory(pdata, h);
    Equipment(pdata, h);
    DroppedItems(pdata, h, scene);
    StorageBoxes(pdata, h);
    Constructions(pdata, h, scene);
    TimedBonuses(pdata, h);
}

void DurabilityPass::Inventory(PlayerData& pdata, float h) {
    if (!pdata.inventory) return;
    slots_.clear();
    for (auto& [slot, entry] : *pdata.inventory) {
        const ItemData* item = entry ? ItemData::Get(entry->item_id) : nullptr;
        if (!item) continue;
        // Durability is counted in game hours here: an entry at 2 with h at 0.5 is used up on the
        // fourth pass.
        if (WearsBy(item->durability_type, DurabilityType::Spoilage)) entry->durability -= h;
        if (UsedUp(*item, entry->durability)) slots_.push_back(slot);
    }
    for (int slot : slots_) {
        InventoryItemRef entry = pdata.GetItemSlot(slot);
        const ItemData* item = entry ? ItemData::Get(entry->item_id) : nullptr;
        if (!item) continue;
        // Read before the removal, because the same number of containers goes back in: 3 used-up
        // items leave 3 containers.
        const int quantity = entry->quantity;
        // Removed and added together: the container takes the used-up stack's place in the map.
        pdata.RemoveItemAt(slot, quantity);
        // The container is added after the walk, so it starts at its own durability and first
        // wears on the next pass.
        if (const ItemData* container = item->container_data)
            pdata.AddItemAt(container->id, slot, quantity, container->durability);
    }
}

void DurabilityPass::Equipment(PlayerData& pdata, float h) {
    if (!pdata.equipped_items) return;
    slots_.clear();
    for (auto& [eslot, entry] : *pdata.equipped_items) {
        const ItemData* item = entry ? ItemData::Get(entry->item_id) : nullptr;
        if (!item) continue;
        // Equipped items wear by usage time as well as spoilage; in the inventory or a box, usage
        // time stands still.
        if (WearsBy(item->durability_type, DurabilityType::UsageTime, DurabilityType::Spoilage))
            entry->durability -= h;
        if (UsedUp(*item, entry->durability)) slots_.push_back(eslot);
    }
    for (int eslot : slots_) {
        InventoryItemRef entry = pdata.GetEquippedItemSlot(eslot);
        const ItemData* item = entry ? ItemData::Get(entry->item_id) : nullptr;
        if (!item) continue;
        // The slot is emptied before the container is equipped there. No quantity is carried over,
        // unlike in the inventory.
        pdata.UnequipItem(eslot);
        if (const ItemData* container = item->container_data)
            pdata.EquipItem(eslot, container->id, container->durability);
    }
}

void DurabilityPass::DroppedItems(PlayerData& pdata, float h, const std::string& scene) {
    if (!pdata.dropped_items) return;
    dropped_.clear();
    for (auto& [uid, record] : *pdata.dropped_items) {
        const ItemData* item = record ? ItemData::Get(record->item_id) : nullptr;
        if (!item) continue;
        if (WearsBy(item->durability_type, DurabilityType::Spoilage)) record->durability -= h;
        // Only a record of the loaded scene can have a live object; the others count on.
        if (UsedUp(*item, record->durability) && record->scene == scene) dropped_.push_back(record);
    }
    // A record without a live object is left as it is and collected again on the next pass.
    for (auto& record : dropped_)
        if (Item* live = Item::GetByUID(record->uid)) live->SpoilItem();
    // Drops the shared pointers, so that this list does not keep records alive between frames. The
    // slot lists hold plain values and need no such step.
    dropped_.clear();
}

void DurabilityPass::StorageBoxes(PlayerData& pdata, float h) {
    if (!pdata.stored_items) return;
    box_slots_.clear();
    for (auto& [box_uid, box] : *pdata.stored_items) {
        if (!box) continue;
        for (auto& [slot, entry] : box->items) {
            const ItemData* item = entry ? ItemData::Get(entry->item_id) : nullptr;
            if (!item) continue;
            if (WearsBy(item->durability_type, DurabilityType::Spoilage)) entry->durability -= h;
            // Both keys are noted, since a slot number is only unique within its box. The uid is
            // copied, so it does not depend on the map entry.
            if (UsedUp(*item, entry->durability)) box_slots_.emplace_back(box_uid, slot);
        }
    }
    for (auto& [box_uid, slot] : box_slots_) {
        auto box = pdata.GetStoredData(box_uid);
        InventoryItemRef entry = PlayerData::GetStoredItemSlot(box, slot);
        const ItemData* item = entry ? ItemData::Get(entry->item_id) : nullptr;
        if (!item) continue;
        const int quantity = entry->quantity;
        pdata.RemoveStoredItemAt(box_uid, slot, quantity);
        if (const ItemData* container = item->container_data)
            pdata.AddStoredItemAt(box_uid, container->id, slot, quantity, container->durability);
    }
}

void DurabilityPass::Constructions(PlayerData& pdata, float h, const std::string& scene) {
    // Works like DroppedItems, except that usage time also wears a construction, since it counts
    // as in use while it stands.
    if (!pdata.built_constructions) return;
    constructions_.clear();
    for (auto& [uid, record] : *pdata.built_constructions) {
        const ConstructionData* data = record ? ConstructionData::Get(record->construction_id) : nullptr;
        if (!data) continue;
        if (WearsBy(data->durability_type, DurabilityType::UsageTime, DurabilityType::Spoilage))
            record->durability -= h;
        if (data->HasDurability() && record->durability <= 0.f && record->scene == scene)
            constructions_.push_back(record);
    }
    for (auto& record : constructions_)
        if (Construction* live = Construction::GetByUID(record->uid)) live->Kill();
    constructions_.clear();
}

void DurabilityPass::TimedBonuses(PlayerData& pdata, float h) {
    if (!pdata.timed_bonus_effects) return;
    bonuses_.clear();
    for (auto& [type, bonus] : *pdata.timed_bonus_effects) {
        if (!bonus) continue;
        // Bonuses have no wear type, so every one counts down: with 0.1 left and h at 0.25 it
        // reaches -0.15 and is removed in this same pass.
        bonus->time -= h;
        if (bonus->time <= 0.f) bonuses_.push_back(type);
    }
    for (BonusType type : bonuses_) pdata.RemoveTimedBonus(type);
}

}  // namespace Tarnwick
