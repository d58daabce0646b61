// Items of PlayerCharacter: queries over the inventory and the equipment, gaining, picking up,
// dropping, eating, equipping, wear, and the crafting rules. All item state is PlayerData's.
#include <vector>

#include "data/CraftData.h"
#include "data/ItemData.h"
#include "fx/ItemTakeFX.h"
#include "game/TheAudio.h"
#include "player/PlayerCharacter.h"
#include "state/PlayerData.h"
#include "ui/TheUI.h"
#include "world/Item.h"
#include "world/ItemProvider.h"
#include "world/Selectable.h"

namespace Tarnwick {

namespace {
// The delay between onTakeItem and the actual taking.
constexpr float kTakeSeconds = 0.4f;
constexpr float kCastSeconds = 0.4f;
// The catch waits 150 steps of 0.02 s: the count of waits decides, not the time passed, so a
// frame longer than a step stretches the wait.
constexpr float kFishStepSeconds = 0.02f;
// 150 steps of 0.02 s make about 3 s at the shortest.
constexpr int kFishSteps = 150;

void CancelUISelection() {
    if (TheUI* ui = TheUI::Get()) ui->CancelSelection();
}
}  // namespace

// ---- Queries ----

bool PlayerCharacter::HasItem(const ItemData* item) const {
    PlayerData* pdata = PlayerData::Get();
    return item && pdata && pdata->CountItemType(item->id) > 0;
}

// Searches the inventory first and then the equipment, so a worn item counts as had.
bool PlayerCharacter::HasItemInGroup(const GroupData* group) const {
    PlayerData* pdata = PlayerData::Get();
    if (!pdata) return false;
    if (pdata->inventory)
        for (auto& [slot, r] : *pdata->inventory)
            if (r && r->quantity > 0)
                if (const ItemData* d = ItemData::Get(r->item_id); d && d->HasGroup(group)) return true;
    return HasEquippedItemInGroup(group);
}

// Looks in the inventory only and returns the first match in its order. Ranged attacks choose
// their ammunition this way, so with two fitting kinds the one met first is used up.
const ItemData* PlayerCharacter::GetFirstItemInGroup(const GroupData* group) const {
    PlayerData* pdata = PlayerData::Get();
    if (!pdata || !pdata->inventory) return nullptr;
    for (auto& [slot, r] : *pdata->inventory)
        if (r && r->quantity > 0)
            if (const ItemData* d = ItemData::Get(r->item_id); d && d->HasGroup(group)) return d;
    return nullptr;
}

InventoryItemRef PlayerCharacter::GetEquippedItem(EquipSlot slot) const {
    PlayerData* pdata = PlayerData::Get();
    return pdata ? pdata->GetEquippedItemSlot(ItemData::GetEquipIndex(slot)) : nullptr;
}

const ItemData* PlayerCharacter::GetEquippedItemData(EquipSlot slot) const {
    InventoryItemRef r = GetEquippedItem(slot);
    return r ? ItemData::Get(r->item_id) : nullptr;
}

InventoryItemRef PlayerCharacter::GetEquippedItemInGroup(const GroupData* group) const {
    PlayerData* pdata = PlayerData::Get();
    if (!pdata || !pdata->equipped_items) return nullptr;
    for (auto& [slot, r] : *pdata->equipped_items)
        if (r)
            if (const ItemData* d = ItemData::Get(r->item_id); d && d->HasGroup(group)) return r;
    return nullptr;
}

bool PlayerCharacter::HasEquippedItemInGroup(const GroupData* group) const {
    return GetEquippedItemInGroup(group) != nullptr;
}

// Each selectable brings its own use_range, so a large station can count as near from further away
// than a small one.
bool PlayerCharacter::IsNearGroup(const GroupData* group) const {
    const Vec3 pos = GetTransform().Position();
    for (Selectable* s : Selectable::GetAllActive())
        if (s->IsActive() && s->HasGroup(group) && glm::length(s->GetPosition() - pos) < s->use_range)
            return true;
    return false;
}

bool PlayerCharacter::CanCraft(const CraftData* item, bool skip_near) const {
    PlayerData* pdata = PlayerData::Get();
    if (!item || !pdata) return false;
    CraftCostData cost = item->GetCraftCost();
    bool ok = true;
    // Every ingredient must be there in full: with 2 of 3 needed, the answer is no. An entry
    // without a definition makes the recipe impossible, whereas PayCraftingCost just skips it.
    for (auto& [definition, count] : cost.craft_items)
        if (!definition || pdata->CountItemType(definition->id) < count) ok = false;
    // The station is not asked for when the caller skips it or the recipe names none.
    if (skip_near || !cost.craft_near || IsNearGroup(cost.craft_near)) return ok;
    // An equipped tool of the station's group stands in for the station.
    return ok && HasEquippedItemInGroup(cost.craft_near);
}

// ---- Item operations ----

void PlayerCharacter::DropAtCharacter(const ItemData* item, int quantity, float durability) {
    Item::Create(item, GetTransform().Position(), quantity, durability);
}

// Hands over what remains of a used item, such as an empty vessel. A null container is normal,
// since callers pass container_data on without checking it.
void PlayerCharacter::GiveContainer(const ItemData* container, int quantity) {
    PlayerData* pdata = PlayerData::Get();
    if (!container || !pdata || quantity <= 0) return;
    // A full inventory gets it on the ground, as any gained item, rather than losing it.
    if (pdata->CanTakeItem(container->id, quantity)) {
        pdata->AddItem(container->id, quantity, container->durability);
    } else {
        DropAtCharacter(container, quantity, container->durability);
    }
}

void PlayerCharacter::GainItem(const ItemData* item, int quantity, const Vec3& pos) {
    PlayerData* pdata = PlayerData::Get();
    if (!item || !pdata) return;
    // All or nothing: the whole quantity goes into the inventory or the whole quantity is dropped.
    // The take effect needs the slot the item landed in, so it plays only in the first case.
    if (pdata->CanTakeItem(item->id, quantity)) {
        int slot = pdata->AddItem(item->id, quantity, item->durability);
        ItemTakeFX::DoTakeFX(pos, item, slot);
    } else {
        DropAtCharacter(item, quantity, item->durability);
    }
}

void PlayerCharacter::TakeItem(Item* item) {
    if (!item || is_action || !item->CanTakeItem()) return;
    // Held during the wait so that a second take cannot begin. The callback clears it even when
    // the item has gone, or the character would stay blocked.
    is_action = true;
    FaceTorward(item->GetTransform().Position());
    onTakeItem(item);
    // The item may be taken by something else or destroyed during the wait.
    Ref<Item> target(item);
    Wait(kTakeSeconds, [this, target] {
        if (Item* it = target.Get(); it && it->CanTakeItem()) it->TakeItem();
        is_action = false;
    });
}

void PlayerCharacter::FishItem(ItemProvider* source, int quantity) {
    PlayerData* pdata = PlayerData::Get();
    // A second cast while one is cast or waited for would catch twice from one bite.
    if (!source || !pdata || quantity <= 0 || is_action || is_fishing || !source->HasItem() || !source->item ||
        !pdata->CanTakeItem(source->item->id, quantity))
        return;
    // Both flags are set for the cast. is_action ends with it, while is_fishing lasts until the
    // wait is over and also drives the fishing animation.
    is_action = true;
    is_fishing = true;
    FaceTorward(source->GetTransform().Position());
    Ref<ItemProvider> target(source);
    Wait(kCastSeconds, [this, target, quantity] {
        is_action = false;
        FishWait(target, quantity, 0);
    });
}

// Calls itself once per step until the count is reached or is_fishing is cleared. Moving clears
// the flag, and the next call then falls through to the end without a catch.
void PlayerCharacter::FishWait(Ref<ItemProvider> source, int quantity, int steps) {
    if (is_fishing && steps < kFishSteps) {
        Wait(kFishStepSeconds, [this, source, quantity, steps] {
            if (IsMoving()) is_fishing = false;
            FishWait(source, quantity, steps + 1);
        });
        return;
    }
    // The provider may have been emptied or removed during the wait: then there is no catch.
    ItemProvider* provider = source.Get();
    if (is_fishing && provider && provider->HasItem()) {
        // Item and position are read before RemoveItem, so the gain does not depend on the state
        // the provider is left in.
        const ItemData* item = provider->item;
        const Vec3 at = provider->GetTransform().Position();
        provider->RemoveItem();
        GainItem(item, quantity, at);
    }
    is_fishing = false;
}

void PlayerCharacter::DropItem(int slot) {
    PlayerData* pdata = PlayerData::Get();
    InventoryItemRef r = pdata ? pdata->GetItemSlot(slot) : nullptr;
    const ItemData* d = r ? ItemData::Get(r->item_id) : nullptr;
    if (!r || !d || r->quantity <= 0) return;
    if (d->CanBeDropped()) {
        // Copied before the removal, because the record belongs to the slot that is being emptied.
        // The whole stack is dropped, with its durability.
        const int quantity = r->quantity;
        const float durability = r->durability;
        pdata->RemoveItemAt(slot, quantity);
        Item* dropped = Item::Create(d, GetTransform().Position(), quantity, durability);
        CancelUISelection();
        onDropItem(dropped);
    } else if (d->CanBeBuilt()) {
        // An item that cannot lie on the ground but can be built is placed as a construction
        // instead, and only one unit of it is used.
        BuildItem(slot, GetTransform().Position());
    }
}

void PlayerCharacter::DropEquippedItem(int eslot) {
    PlayerData* pdata = PlayerData::Get();
    InventoryItemRef r = pdata ? pdata->GetEquippedItemSlot(eslot) : nullptr;
    const ItemData* d = r ? ItemData::Get(r->item_id) : nullptr;
    // Without a ground model the item would leave the equipment and exist nowhere.
    if (!r || !d || !d->CanBeDropped()) return;
    const float durability = r->durability;
    pdata->UnequipItem(eslot);
    Item* dropped = Item::Create(d, GetTransform().Position(), 1, durability);
    CancelUISelection();
    onDropItem(dropped);
}

// Uses up one unit without dropping it and returns its container, if it has one.
void PlayerCharacter::RemoveItem(int slot) {
    PlayerData* pdata = PlayerData::Get();
    InventoryItemRef r = pdata ? pdata->GetItemSlot(slot) : nullptr;
    const ItemData* d = r ? ItemData::Get(r->item_id) : nullptr;
    if (!d) return;
    pdata->RemoveItemAt(slot, 1);
    GiveContainer(d->container_data, 1);
}

void PlayerCharacter::RemoveEquipItem(int eslot) {
    PlayerData* pdata = PlayerData::Get();
    InventoryItemRef r = pdata ? pdata->GetEquippedItemSlot(eslot) : nullptr;
    const ItemData* d = r ? ItemData::Get(r->item_id) : nullptr;
    if (!d) return;
    pdata->UnequipItem(eslot);
    // The container takes the place of the used item in the same equipment slot and does not go to
    // the inventory. It starts with its own durability, not with that of the item it replaces.
    if (const ItemData* c = d->container_data) pdata->EquipItem(eslot, c->id, c->durability);
}

void PlayerCharacter::EatItem(const ItemData* item, int slot) {
    PlayerData* pdata = PlayerData::Get();
    // The slot must still hold this very item, otherwise a slot whose content has changed would
    // lose something else.
    if (!item || !pdata || item->type != ItemType::Consumable || !pdata->IsItemIn(item->id, slot)) return;
    // Removed before the container is given, so that the space freed by the last unit is available
    // for it.
    pdata->RemoveItemAt(slot, 1);
    GiveContainer(item->container_data, 1);
    AddClamped(AttributeType::Health, static_cast<float>(item->eat_hp));
    AddClamped(AttributeType::Hunger, static_cast<float>(item->eat_hunger));
    AddClamped(AttributeType::Thirst, static_cast<float>(item->eat_thirst));
    AddClamped(AttributeType::Happiness, static_cast<float>(item->eat_happiness));
    // Every bonus of the item runs for the same eat_bonus_duration.
    for (const BonusEffectData* bonus : item->eat_bonus)
        if (bonus) pdata->AddTimedBonus(bonus->type, bonus->value, item->eat_bonus_duration);
}

void PlayerCharacter::EquipItem(const ItemData* item, int eslot) {
    PlayerData* pdata = PlayerData::Get();
    if (!item || !pdata || item->type != ItemType::Equipment) return;
    // The item's own equip_slot decides where it is worn, not the caller.
    pdata->EquipItemTo(eslot, ItemData::GetEquipIndex(item->equip_slot));
}

void PlayerCharacter::UnEquipItem(const ItemData* item, int eslot) {
    PlayerData* pdata = PlayerData::Get();
    // Room is checked before anything is taken off. Without that, the item would leave the
    // equipment with no place to go.
    if (!item || !pdata || item->type != ItemType::Equipment || !pdata->CanTakeItem(item->id, 1)) return;
    InventoryItemRef r = pdata->GetEquippedItemSlot(eslot);
    if (!r) return;
    // Carried over by hand, so that taking an item off and putting it on again does not restore
    // it.
    const float durability = r->durability;
    pdata->UnequipItem(eslot);
    pdata->AddItem(item->id, 1, durability);
}

// The weapon flag chooses what wears: an attack passes true, a hit taken passes false. A value of
// -1 is one use, and only items whose durability counts uses are touched.
void PlayerCharacter::UpdateAllEquippedItemsDurability(bool weapon, float value) {
    PlayerData* pdata = PlayerData::Get();
    if (!pdata || !pdata->equipped_items) return;
    // The slots are gathered first, so the loop over the equipment does not depend on what
    // AddEquipDurability does to it.
    std::vector<int> worn;
    for (auto& [eslot, r] : *pdata->equipped_items) {
        const ItemData* d = r ? ItemData::Get(r->item_id) : nullptr;
        if (d && d->weapon == weapon && d->durability_type == DurabilityType::UsageCount) worn.push_back(eslot);
    }
    for (int eslot : worn) pdata->AddEquipDurability(eslot, value);
}

// ---- Crafting ----

void PlayerCharacter::PayCraftingCost(const CraftData* item) {
    PlayerData* pdata = PlayerData::Get();
    if (!item || !pdata) return;
    CraftCostData cost = item->GetCraftCost();
    for (auto& [definition, count] : cost.craft_items) {
        if (!definition) continue;
        pdata->RemoveItem(definition->id, count);
        GiveContainer(definition->container_data, count);
    }
}

void PlayerCharacter::CraftItem(const ItemData* item, bool pay_craft_cost) {
    PlayerData* pdata = PlayerData::Get();
    if (!item || !pdata) return;
    // Without payment the recipe is not checked either, so the item is made even when its
    // ingredients or station are missing.
    if (pay_craft_cost) {
        if (!CanCraft(item, false)) return;
        PayCraftingCost(item);
    }
    // Tested after the payment, so space freed by the ingredients counts. If there is still no
    // room, the result lands on the ground and the cost is not wasted.
    if (pdata->CanTakeItem(item->id, item->craft_quantity)) {
        pdata->AddItem(item->id, item->craft_quantity, item->durability);
    } else {
        DropAtCharacter(item, item->craft_quantity, item->durability);
    }
}

}  // namespace Tarnwick
