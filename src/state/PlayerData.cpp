/*
 * Holds the player's saved state as insertion-ordered maps and carries out the game's changes to
 * it: items, equipment, storage boxes, world objects, attributes and timed bonuses. Each map is
 * optional because a loaded save may lack it; writers go through Ensure, which creates it, while
 * const readers treat a missing map as an empty one. FixData has to run on a loaded record before
 * its values are relied on. Inventory, equipment and boxes share AddAt, RemoveAt, Swap, EquipFrom
 * and UnequipInto. Records are held by shared pointer, so a getter's result is the stored record
 * itself and not a copy.
 */
#include "state/PlayerData.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "data/ItemData.h"
#include "state/UniqueID.h"

namespace Tarnwick {

// Null until something sets it; FixData may put a new record in its place.
std::shared_ptr<PlayerData> PlayerData::player_data;

namespace {
// The reference points into the optional, so it holds only while that map is not reset.
template <typename M>
M& Ensure(std::optional<M>& map) {
    if (!map) map.emplace();
    return *map;
}

// Gives null rather than creating the map, so that a lookup leaves the record as it was.
template <typename M>
const M* Read(const std::optional<M>& map) {
    return map ? &*map : nullptr;
}

// The value under key, or a value-initialised one (none, 0) when the key or the map is missing.
template <typename M, typename K>
auto FindRecord(const std::optional<M>& map, const K& key) {
    using V = std::remove_cvref_t<decltype(*map->Find(key))>;
    // The map is tested before it is used; the Find inside decltype above only names a type and
    // never runs.
    if (!map) return V{};
    const V* v = map->Find(key);
    return v ? *v : V{};
}

// Quantities read from a file can be anything: sums are made wide and kept within int32.
int SaturatedQuantity(int64_t quantity) {
    // For example 2147483647 + 1 arrives as 2147483648 and is cut back to 2147483647 instead of
    // wrapping to a negative number.
    return static_cast<int>(
        std::clamp<int64_t>(quantity, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// An entry with a quantity of 0 or less counts as an empty slot even though its key is in the map.
bool Filled(const InventoryItemRef& entry) {
    return entry && entry->quantity > 0;
}

// Repairs of a record read from a file: no entry without a value, no NaN or infinity.
template <typename K, typename V>
void DropNone(OrderedMap<K, std::shared_ptr<V>>& map) {
    // Keys are copied out first, because Remove destroys the pair that the walk's references point
    // into.
    std::vector<K> none;
    for (const auto& [k, v] : map)
        if (!v) none.push_back(k);
    for (const K& k : none) map.Remove(k);
}
void Finite(float& v, float fallback) {
    if (!std::isfinite(v)) v = fallback;
}
// Each part is mended by itself: (NaN, 2, 3) becomes (0, 2, 3).
void Finite(Vector3Data& v) {
    Finite(v.x, 0.f);
    Finite(v.y, 0.f);
    Finite(v.z, 0.f);
}
// Mending the parts one by one would leave a zero or arbitrary quaternion, whose inverse is not a
// number: a rotation with any broken part becomes no rotation.
void Finite(QuaternionData& q) {
    if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w))
        q = QuaternionData(0.f, 0.f, 0.f, 1.f);
}
void FixSlots(OrderedMap<int, InventoryItemRef>& slots) {
    // Has to come first: the loop below dereferences each item without a check.
    DropNone(slots);
    for (auto& [slot, item] : slots) Finite(item->durability, 0.f);
}
}  // namespace

// A new record has its maps present but empty, so it is usable without FixData.
PlayerData::PlayerData(std::string filename_) : filename(std::move(filename_)) {
    attributes.emplace();
    unique_ids.emplace();
    timed_bonus_effects.emplace();
    inventory.emplace();
    equipped_items.emplace();
    removed_objects.emplace();
    dropped_items.emplace();
    built_constructions.emplace();
    sowed_plants.emplace();
    stored_items.emplace();
}

// Makes a loaded record usable: missing maps first, since the repairs below dereference them, then
// broken numbers, then the version check. The test on day_time is written as a negation so that
// NaN, which fails both comparisons, also ends up as 6.
void PlayerData::FixData() {
    Ensure(attributes);
    Ensure(unique_ids);
    Ensure(timed_bonus_effects);
    Ensure(inventory);
    Ensure(equipped_items);
    Ensure(removed_objects);
    Ensure(dropped_items);
    Ensure(built_constructions);
    Ensure(sowed_plants);
    Ensure(stored_items);

    Finite(current_pos);
    // The clock only counts up and rolls over at 24: a time far below 0 would never come back.
    if (!(day_time >= 0.f && day_time < 24.f)) day_time = 6.f;
    Finite(master_volume, 1.f);
    Finite(music_volume, 1.f);
    Finite(sfx_volume, 1.f);
    // Dropped rather than set to 0: the character gives an absent attribute its start value,
    // while a health of 0 would kill it as the game loads.
    std::vector<AttributeType> broken;
    for (auto& [type, value] : *attributes)
        if (!std::isfinite(value)) broken.push_back(type);
    // Removed after the walk for the same reason as in DropNone: the loop above holds references
    // into the pairs.
    for (AttributeType type : broken) attributes->Remove(type);
    DropNone(*timed_bonus_effects);
    for (auto& [type, bonus] : *timed_bonus_effects) {
        // A broken time becomes 0, which GetTotalTimedBonus reads as no bonus.
        Finite(bonus->time, 0.f);
        Finite(bonus->value, 0.f);
    }
    // Quantities stay as read: the sums in AddAt and RemoveAt saturate, and Filled treats 0 or
    // less as an empty slot.
    FixSlots(*inventory);
    FixSlots(*equipped_items);
    DropNone(*dropped_items);
    for (auto& [uid, item] : *dropped_items) {
        Finite(item->pos);
        Finite(item->durability, 0.f);
    }
    DropNone(*built_constructions);
    for (auto& [uid, built] : *built_constructions) {
        Finite(built->pos);
        Finite(built->rot);
        Finite(built->durability, 0.f);
    }
    DropNone(*sowed_plants);
    for (auto& [uid, plant] : *sowed_plants) {
        Finite(plant->pos);
        Finite(plant->rot);
    }
    DropNone(*stored_items);
    // The box pointers can be followed here only because DropNone has just removed the null ones.
    for (auto& [uid, box] : *stored_items) FixSlots(box->items);

    // A record of this version is not carried over: player_data becomes a fresh record with the
    // same filename, and the repairs above are lost with the old one. A caller has to read
    // player_data again afterwards.
    if (version == "0.01") {
        // The old record may be the only owner of `this`: keep it alive until we return.
        std::shared_ptr<PlayerData> old = player_data;
        player_data = std::make_shared<PlayerData>(filename);
    }
}

// ---- Inventory ----

int PlayerData::StackMax(const std::string& item_id) {
    const ItemData* item = ItemData::Get(item_id);
    // An item id without data still stacks, up to 999.
    return item ? item->inventory_max : 999;
}

// Null when the slot has no entry. Otherwise the stored record is shared, so a change made through
// the result is a change to the save.
InventoryItemRef PlayerData::GetItemSlot(int slot) const {
    return FindRecord(inventory, slot);
}

bool PlayerData::HasItemIn(int slot) const {
    return Filled(GetItemSlot(slot));
}

bool PlayerData::IsItemIn(const std::string& item_id, int slot) const {
    InventoryItemRef entry = GetItemSlot(slot);
    return Filled(entry) && entry->item_id == item_id;
}

int PlayerData::CountItemType(const std::string& item_id) const {
    // Summed in 64 bits, as a few large stacks from a file could overflow an int.
    int64_t count = 0;
    if (auto* inv = Read(inventory))
        for (auto& [slot, entry] : *inv)
            if (entry && entry->item_id == item_id) count += entry->quantity;
    return SaturatedQuantity(count);
}

bool PlayerData::HasItem(const std::string& item_id, int quantity) const {
    // A missing item counts as 0, so asking for a quantity of 0 succeeds without it.
    return CountItemType(item_id) >= quantity;
}

// Finds a stack of the item that holds at most max units, which is how callers ask for one with
// room left. First means first in map order, not the lowest slot number. Entries at or beyond
// inventory_size are passed over.
int PlayerData::GetFirstItemSlot(const std::string& item_id, int max) const {
    if (auto* inv = Read(inventory))
        for (auto& [slot, entry] : *inv)
            if (slot < inventory_size && entry && entry->item_id == item_id && entry->quantity <= max)
                return slot;
    return -1;
}

// Here the lowest slot number wins. A slot with no entry and one whose quantity is 0 or less are
// both empty.
int PlayerData::GetFirstEmptySlot() const {
    for (int slot = 0; slot < inventory_size; ++slot)
        if (!Filled(GetItemSlot(slot))) return slot;
    return -1;
}

// The limit is what a stack may hold already: with a maximum of 20 and 5 to add, a stack of up to
// 15 will do. Failing that, an empty slot is enough whatever the quantity, as in AddItem.
bool PlayerData::CanTakeItem(const std::string& item_id, int quantity) const {
    int max = StackMax(item_id);
    return GetFirstItemSlot(item_id, SaturatedQuantity(int64_t{max} - quantity)) >= 0 ||
           GetFirstEmptySlot() >= 0;
}

int PlayerData::AddItem(const std::string& item_id, int quantity, float durability) {
    // Nothing to add; a negative quantity merged into a stack would take units away from it.
    if (quantity <= 0) return -1;
    // With a maximum of 20 and 5 to add, a stack of 18 is over the limit of 15, so the 5 go to the
    // first empty slot and the 18 stay as they are.
    int max = StackMax(item_id);
    // The whole quantity goes into one stack: never split over several.
    int slot = GetFirstItemSlot(item_id, SaturatedQuantity(int64_t{max} - quantity));
    if (slot < 0) slot = GetFirstEmptySlot();
    if (slot < 0) return -1;
    AddItemAt(item_id, slot, quantity, durability);
    return slot;
}

// Merges into a stack of the same item or fills an empty slot; a slot holding another item is left
// alone and the caller is not told. The stack maximum is not applied here, so callers choose the
// slot with it in mind. The entry is replaced by a new object, so a pointer fetched earlier keeps
// showing the old quantity.
void PlayerData::AddAt(SlotMap& slots, const std::string& item_id, int slot, int quantity, float durability) {
    const InventoryItemRef* found = slots.Find(slot);
    InventoryItemRef old = found ? *found : nullptr;
    if (Filled(old)) {
        if (old->item_id != item_id) return;
        // For example 3 units at durability 10 joined by 1 unit at 50 become 4 units at (1 * 50 +
        // 10 * 3) / 4 = 20.
        int total = SaturatedQuantity(int64_t{old->quantity} + quantity);
        // Quantity-weighted mean; a sum of no units keeps the old wear instead of dividing by zero.
        float weighted = total > 0 ? (static_cast<float>(quantity) * durability +
                                      old->durability * static_cast<float>(old->quantity)) /
                                         static_cast<float>(total)
                                   : old->durability;
        slots.Set(slot, std::make_shared<InventoryItemData>(item_id, total, weighted));
        return;
    }
    // Reached for an absent, null or used-up entry, whose old item id and durability are simply
    // replaced.
    slots.Set(slot, std::make_shared<InventoryItemData>(item_id, quantity, durability));
}

void PlayerData::AddItemAt(const std::string& item_id, int slot, int quantity, float durability) {
    AddAt(Ensure(inventory), item_id, slot, quantity, durability);
}

// Taking more than the slot holds just empties it: 5 from a stack of 3 leaves -2, and the entry is
// removed. An emptied slot loses its key instead of staying with quantity 0.
void PlayerData::RemoveAt(SlotMap& slots, int slot, int quantity) {
    const InventoryItemRef* found = slots.Find(slot);
    if (!found || !Filled(*found)) return;
    // Copied because found points into the map, where Remove or Set would destroy or replace what
    // it refers to.
    InventoryItemRef old = *found;
    int left = SaturatedQuantity(int64_t{old->quantity} - quantity);
    if (left <= 0) {
        slots.Remove(slot);
    } else {
        slots.Set(slot, std::make_shared<InventoryItemData>(old->item_id, left, old->durability));
    }
}

void PlayerData::RemoveItemAt(int slot, int quantity) {
    RemoveAt(Ensure(inventory), slot, quantity);
}

// Takes units stack by stack in map order: removing 7 from stacks of 5 and 4 takes 5 and then 2.
// When fewer are held it takes them all without reporting the shortfall, so check HasItem first
// where that matters.
void PlayerData::RemoveItem(const std::string& item_id, int quantity) {
    SlotMap& inv = Ensure(inventory);
    // The takes are planned first and applied after the walk, since RemoveAt may destroy the very
    // entry the loop is looking at.
    std::vector<std::pair<int, int>> plan;
    for (auto& [slot, entry] : inv) {
        if (quantity <= 0) break;
        if (!Filled(entry) || entry->item_id != item_id) continue;
        int take = std::min(quantity, entry->quantity);
        plan.emplace_back(slot, take);
        quantity -= take;
    }
    for (auto& [slot, take] : plan) RemoveAt(inv, slot, take);
}

// Exchanges whole entries without merging equal items. Both maps may be the same one, and even the
// same slot: both items are read before anything is written.
void PlayerData::Swap(SlotMap& map1, int slot1, SlotMap& map2, int slot2) {
    InventoryItemRef item1 = map1.Get(slot1, nullptr);
    InventoryItemRef item2 = map2.Get(slot2, nullptr);
    // Both writes first, then the removals: the resulting map order is part of the save.
    map1.Set(slot1, item2);
    map2.Set(slot2, item1);
    // Moving an item into an empty slot has written a null where it came from; this takes the null
    // out, so that an empty slot has no key.
    if (!item2) map1.Remove(slot1);
    if (!item1) map2.Remove(slot2);
}

void PlayerData::SwapItemSlots(int slot1, int slot2) {
    SlotMap& inv = Ensure(inventory);
    Swap(inv, slot1, inv, slot2);
}

void PlayerData::AddItemDurability(int slot, float value) {
    // Changes the shared record in place, with no bounds, and does not go through Set, so the
    // map's change counter stays as it is.
    if (InventoryItemRef entry = GetItemSlot(slot)) entry->durability += value;
}

// ---- Equipment ----

InventoryItemRef PlayerData::GetEquippedItemSlot(int eslot) const {
    return FindRecord(equipped_items, eslot);
}

void PlayerData::EquipItem(int eslot, const std::string& item_id, float durability) {
    // Replaces whatever was worn in eslot, so callers that want to keep the old item fetch it
    // first.
    Ensure(equipped_items).Set(eslot, std::make_shared<InventoryItemData>(item_id, 1, durability));
}

void PlayerData::UnequipItem(int eslot) {
    Ensure(equipped_items).Remove(eslot);
}

void PlayerData::AddEquipDurability(int eslot, float value) {
    if (InventoryItemRef entry = GetEquippedItemSlot(eslot)) entry->durability += value;
}

// Moves one unit from source to eslot. If eslot is free, or its item has no data, the unit is put
// on and any such item is overwritten; otherwise the two are exchanged, when that is possible, or
// nothing changes. The caller picks an eslot that suits the item, as it is not compared with the
// item's equip_slot.
void PlayerData::EquipFrom(SlotMap& source, int slot, int eslot) {
    InventoryItemRef src = source.Get(slot, nullptr);
    if (!Filled(src) || eslot < 0) return;
    const ItemData* item = ItemData::Get(src->item_id);
    if (!item) return;
    InventoryItemRef equipped = GetEquippedItemSlot(eslot);
    if (!equipped || !ItemData::Get(equipped->item_id)) {
        EquipItem(eslot, src->item_id, src->durability);
        RemoveAt(source, slot, 1);
        return;
    }
    // Only a single unit can be exchanged: a larger stack would still occupy the slot that the old
    // item has to go back to.
    if (src->quantity == 1 && item->type == ItemType::Equipment) {
        // The slot must be emptied before AddAt below, which does nothing on a slot holding
        // another item. src and equipped keep both records alive meanwhile.
        RemoveAt(source, slot, 1);
        UnequipItem(eslot);
        EquipItem(eslot, src->item_id, src->durability);
        AddAt(source, equipped->item_id, slot, 1, equipped->durability);
    }
}

// Puts the worn item into an empty slot or onto a stack of its own kind with room, else exchanges
// it with a single piece of equipment. When neither is possible, or the worn item has no data, it
// stays on.
void PlayerData::UnequipInto(int eslot, SlotMap& target, int slot) {
    InventoryItemRef equipped = GetEquippedItemSlot(eslot);
    if (!equipped) return;
    const ItemData* item = ItemData::Get(equipped->item_id);
    if (!item) return;
    InventoryItemRef dst = target.Get(slot, nullptr);
    // With a maximum of 1, a second copy of the same item finds no room here and goes on to the
    // exchange below, so each copy keeps its own durability.
    if (!Filled(dst) || (dst->item_id == equipped->item_id && dst->quantity < item->inventory_max)) {
        UnequipItem(eslot);
        AddAt(target, equipped->item_id, slot, 1, equipped->durability);
        return;
    }
    const ItemData* other = ItemData::Get(dst->item_id);
    // The item in the slot is about to be worn, so it must belong to the same equip slot as the
    // one coming off.
    if (dst->quantity == 1 && other && other->type == ItemType::Equipment &&
        other->equip_slot == item->equip_slot) {
        RemoveAt(target, slot, 1);
        // Removing and then setting eslot keeps its place in the map order, as a new key reuses
        // the place just freed, but it counts as two changes to the map.
        UnequipItem(eslot);
        EquipItem(eslot, dst->item_id, dst->durability);
        AddAt(target, equipped->item_id, slot, 1, equipped->durability);
    }
}

void PlayerData::EquipItemTo(int islot, int eslot) {
    EquipFrom(Ensure(inventory), islot, eslot);
}

void PlayerData::UnequipItemTo(int eslot, int islot) {
    UnequipInto(eslot, Ensure(inventory), islot);
}

void PlayerData::EquipItemFromStorage(const std::string& box_uid, int sslot, int eslot) {
    // GetStoredData creates a box it does not find, so an unknown uid ends up as an empty box in
    // the save.
    if (auto box = GetStoredData(box_uid)) EquipFrom(box->items, sslot, eslot);
}

// The slot the item leaves comes first, so eslot and sslot are in the reverse order of
// EquipItemFromStorage.
void PlayerData::UnequipItemToStorage(const std::string& box_uid, int eslot, int sslot) {
    if (auto box = GetStoredData(box_uid)) UnequipInto(eslot, box->items, sslot);
}

// ---- Storage ----

std::shared_ptr<StoredItemData> PlayerData::GetStoredData(const std::string& box_uid) {
    // An empty uid names no box; the null makes the storage methods that call this do nothing.
    if (box_uid.empty()) return nullptr;
    auto& boxes = Ensure(stored_items);
    if (auto* found = boxes.Find(box_uid); found && *found) return *found;
    // Reached for an unknown uid and also for a null entry, which the new box replaces.
    auto box = std::make_shared<StoredItemData>();
    boxes.Set(box_uid, box);
    return box;
}

// Takes the box itself, so unlike the methods that take a uid it never creates one.
InventoryItemRef PlayerData::GetStoredItemSlot(const std::shared_ptr<StoredItemData>& sdata, int slot) {
    return sdata ? sdata->items.Get(slot, nullptr) : nullptr;
}

void PlayerData::AddStoredItemAt(const std::string& box_uid, const std::string& item_id, int slot,
                                 int quantity, float durability) {
    if (auto box = GetStoredData(box_uid)) AddAt(box->items, item_id, slot, quantity, durability);
}

void PlayerData::RemoveStoredItemAt(const std::string& box_uid, int slot, int quantity) {
    if (auto box = GetStoredData(box_uid)) RemoveAt(box->items, slot, quantity);
}

void PlayerData::SwapStoredItemSlots(const std::string& box_uid, int slot1, int slot2) {
    if (auto box = GetStoredData(box_uid)) Swap(box->items, slot1, box->items, slot2);
}

void PlayerData::SwapStoredItemWithInventory(const std::string& box_uid, int islot, int sslot) {
    if (auto box = GetStoredData(box_uid)) Swap(Ensure(inventory), islot, box->items, sslot);
}

void PlayerData::RemoveStorage(const std::string& box_uid) {
    // The contents go with the box. Whoever still holds its pointer has a detached box whose
    // changes no longer reach this record.
    if (!box_uid.empty()) Ensure(stored_items).Remove(box_uid);
}

// ---- World objects ----

std::string PlayerData::NewRecordUid() const {
    // With a fixed seed every session draws the same ids: one already keyed would replace that
    // record (or hand a new box the contents of an old one).
    auto taken = [this](const std::string& uid) {
        // One uid must be free in all four record maps, since a new object may also be used as the
        // key of a storage box.
        return (dropped_items && dropped_items->Contains(uid)) ||
               (built_constructions && built_constructions->Contains(uid)) ||
               (sowed_plants && sowed_plants->Contains(uid)) ||
               (stored_items && stored_items->Contains(uid)) || UniqueID::HasID(uid);
    };
    std::string uid = UniqueID::GenerateUniqueID();
    while (taken(uid)) uid = UniqueID::GenerateUniqueID();
    // Nothing reserves the uid here, so callers store their record under it straight away.
    return uid;
}

// The record is stored under its own uid, and the caller gets the same object, so later changes to
// it are part of the save. AddConstruction and AddPlant work the same way.
std::shared_ptr<DroppedItemData> PlayerData::AddDroppedItem(const std::string& item_id,
                                                            const std::string& scene, const Vec3& pos,
                                                            int quantity, float durability) {
    auto record = std::make_shared<DroppedItemData>();
    record->uid = NewRecordUid();
    record->item_id = item_id;
    record->scene = scene;
    record->pos = pos;
    record->quantity = quantity;
    record->durability = durability;
    Ensure(dropped_items).Set(record->uid, record);
    return record;
}

void PlayerData::RemoveDroppedItem(const std::string& uid) {
    Ensure(dropped_items).Remove(uid);
}

std::shared_ptr<DroppedItemData> PlayerData::GetDroppedItem(const std::string& uid) const {
    return FindRecord(dropped_items, uid);
}

std::shared_ptr<BuiltConstructionData> PlayerData::AddConstruction(const std::string& construct_id,
                                                                   const std::string& scene, const Vec3& pos,
                                                                   const Quat& rot, float durability) {
    auto record = std::make_shared<BuiltConstructionData>();
    record->uid = NewRecordUid();
    record->construction_id = construct_id;
    record->scene = scene;
    record->pos = pos;
    record->rot = rot;
    record->durability = durability;
    Ensure(built_constructions).Set(record->uid, record);
    return record;
}

void PlayerData::RemoveConstruction(const std::string& uid) {
    Ensure(built_constructions).Remove(uid);
}

std::shared_ptr<BuiltConstructionData> PlayerData::GetConstructed(const std::string& uid) const {
    return FindRecord(built_constructions, uid);
}

void PlayerData::AddConstructionDurability(const std::string& uid, float value) {
    // An unknown uid gives null and is ignored; otherwise the stored record changes in place,
    // without bounds.
    if (auto record = GetConstructed(uid)) record->durability += value;
}

std::shared_ptr<SowedPlantData> PlayerData::AddPlant(const std::string& plant_id, const std::string& scene,
                                                     const Vec3& pos, const Quat& rot, int stage) {
    auto record = std::make_shared<SowedPlantData>();
    record->uid = NewRecordUid();
    record->plant_id = plant_id;
    record->scene = scene;
    record->pos = pos;
    record->rot = rot;
    record->growth_stage = stage;
    Ensure(sowed_plants).Set(record->uid, record);
    return record;
}

void PlayerData::GrowPlant(const std::string& plant_uid, int stage) {
    // Sets the stage outright: passing 3 for a plant at stage 1 makes it 3, not 4.
    if (auto record = GetSowedPlant(plant_uid)) record->growth_stage = stage;
}

void PlayerData::RemovePlant(const std::string& uid) {
    Ensure(sowed_plants).Remove(uid);
}

std::shared_ptr<SowedPlantData> PlayerData::GetSowedPlant(const std::string& uid) const {
    return FindRecord(sowed_plants, uid);
}

void PlayerData::RemoveObject(const std::string& uid) {
    // The map serves as a set: the 1 is only a mark that IsObjectRemoved tests for, and marking an
    // object twice is harmless.
    if (!uid.empty()) Ensure(removed_objects).Set(uid, 1);
}

bool PlayerData::IsObjectRemoved(const std::string& uid) const {
    return FindRecord(removed_objects, uid) > 0;
}

// ---- Unique-id values ----

void PlayerData::SetUniqueID(const std::string& unique_id, int val) {
    if (!unique_id.empty()) Ensure(unique_ids).Set(unique_id, val);
}

int PlayerData::GetUniqueID(const std::string& unique_id) const {
    // A missing id reads as 0, just like a stored 0; HasUniqueID tells the two apart.
    return FindRecord(unique_ids, unique_id);
}

bool PlayerData::HasUniqueID(const std::string& unique_id) const {
    return unique_ids && unique_ids->Contains(unique_id);
}

void PlayerData::RemoveUniqueID(const std::string& unique_id) {
    Ensure(unique_ids).Remove(unique_id);
}

// ---- Attributes and timed bonuses ----

bool PlayerData::HasAttribute(AttributeType type) const {
    return attributes && attributes->Contains(type);
}

float PlayerData::GetAttributeValue(AttributeType type) const {
    // An absent attribute reads as 0, so use HasAttribute where that differs from a real 0.
    return FindRecord(attributes, type);
}

void PlayerData::SetAttributeValue(AttributeType type, float value) {
    // Stores the value as given; the bounds and the NaN check are in AddAttributeValue.
    Ensure(attributes).Set(type, value);
}

void PlayerData::AddAttributeValue(AttributeType type, float value, float max) {
    // Not a number would pass both bounds and stay in the record for good.
    if (std::isnan(value) || std::isnan(max)) return;
    // The result is bounded, not the change: 90 + 20 with a max of 100 gives 100, 10 - 30 gives 0,
    // and a stored 120 drops to 100 even when 0 is added.
    float v = GetAttributeValue(type) + value;
    if (v < 0.f) {
        v = 0.f;
    } else if (v > max) {
        v = max;
    }
    // A change that changes nothing leaves the record untouched, so that a frame of no time
    // (a load followed by a save) writes the same bytes as the save it came from.
    if (HasAttribute(type) && v == GetAttributeValue(type)) return;
    // An absent attribute is stored even when the result is 0, so from then on HasAttribute is
    // true for it.
    SetAttributeValue(type, v);
}

// There is one bonus per type, and the longer one wins whatever its value: with 6 left to run, a
// weaker bonus of duration 8 replaces it and a stronger one of duration 6 is dropped. Values are
// not added up. TimedBonusData takes the duration before the value, the reverse of this method.
void PlayerData::AddTimedBonus(BonusType type, float value, float duration) {
    auto& bonuses = Ensure(timed_bonus_effects);
    const std::shared_ptr<TimedBonusData>* current = bonuses.Find(type);
    if (!current || !*current || duration > (*current)->time)
        bonuses.Set(type, std::make_shared<TimedBonusData>(type, duration, value));
}

void PlayerData::RemoveTimedBonus(BonusType type) {
    Ensure(timed_bonus_effects).Remove(type);
}

float PlayerData::GetTotalTimedBonus(BonusType type) const {
    std::shared_ptr<TimedBonusData> bonus = FindRecord(timed_bonus_effects, type);
    // A bonus whose time has run out counts as 0 even while it is still in the map.
    return bonus && bonus->time > 0.f ? bonus->value : 0.f;
}

}  // namespace Tarnwick
