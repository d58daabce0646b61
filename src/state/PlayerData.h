#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/DataEnums.h"
#include "state/BuiltConstructionData.h"
#include "state/DateTime.h"
#include "state/DroppedItemData.h"
#include "state/InventoryItemData.h"
#include "state/OrderedMap.h"
#include "state/QuaternionData.h"
#include "state/SowedPlantData.h"
#include "state/StoredItemData.h"
#include "state/TimedBonusData.h"
#include "state/Vector3Data.h"

namespace Tarnwick {

// A map of the player state. It can be missing in a record read from a file (FixData puts an
// empty one back); the operations below treat a missing map as an empty one.
template <typename K, typename V>
using SavedMap = std::optional<OrderedMap<K, V>>;

// Everything the player has changed, and the root of the save file. One current record at a
// time, reached through Get(). Records inside refer to definitions only by their string id.
//
// Every operation is total: a missing key, an empty slot, an unknown item id or an empty uid
// makes it do nothing or answer none, 0, false or -1.
class PlayerData {
public:
    static constexpr const char* VERSION = "1.06";
    static constexpr int inventory_size = 15;  // inventory slots 0 to 14

    explicit PlayerData(std::string filename = "");

    // ---- The current record ----
    // The current record, or none before one is made or loaded. Do not keep it past the call:
    // a new game or a restart replaces it.
    static PlayerData* Get() { return player_data.get(); }
    static std::shared_ptr<PlayerData> player_data;

    // Making, loading and saving the current record (the save file's side of them lives with
    // the save system).
    static void NewGame();
    static void NewGame(const std::string& name);
    // Keeps a record already in memory (only repairing it); otherwise loads `name` or makes it.
    static void Load(const std::string& name);
    static void LoadLast();
    static void Unload();
    // Stamps and writes the record; false when the file was not written (the reason is logged,
    // the last good save is kept).
    bool Save();
    void Restart();
    void Delete();
    bool IsVersionValid() const { return version == VERSION; }

    // Repairs a record after loading: every missing map becomes a new empty one, map entries
    // without a value are dropped and NaN or infinite numbers get the field's default (an
    // attribute is dropped, so that it starts again; a rotation becomes none); a time of day
    // outside 0 to 24 becomes 6. A record of version "0.01" is then replaced as the current
    // record by a new one with the same name.
    void FixData();

    // ---- Inventory (slots 0 to 14) ----
    InventoryItemRef GetItemSlot(int slot) const;
    bool HasItemIn(int slot) const;
    bool IsItemIn(const std::string& item_id, int slot) const;
    int CountItemType(const std::string& item_id) const;
    bool HasItem(const std::string& item_id, int quantity) const;
    // The first stack (map order, slot at most 14) of the item holding at most `max`; -1 when none.
    int GetFirstItemSlot(const std::string& item_id, int max) const;
    // The lowest slot 0..14 with no entry or an entry of quantity 0 or less; -1 when none.
    int GetFirstEmptySlot() const;
    bool CanTakeItem(const std::string& item_id, int quantity) const;
    // Tops up the first stack that takes the whole quantity, else starts a stack in the lowest
    // free slot. Returns the slot used, or -1 when nothing was added (also for a quantity of 0
    // or less).
    int AddItem(const std::string& item_id, int quantity, float durability);
    void AddItemAt(const std::string& item_id, int slot, int quantity, float durability);
    void RemoveItemAt(int slot, int quantity);
    // Takes the quantity from the stacks of the item in map order; asking for more takes all.
    void RemoveItem(const std::string& item_id, int quantity);
    void SwapItemSlots(int slot1, int slot2);
    void AddItemDurability(int slot, float value);

    // ---- Equipment (keyed by equip index: Hand 0, Head 1, Body 2, Feet 3) ----
    InventoryItemRef GetEquippedItemSlot(int eslot) const;
    void EquipItem(int eslot, const std::string& item_id, float durability);
    void UnequipItem(int eslot);
    void AddEquipDurability(int eslot, float value);
    // One unit from an inventory slot into an equipment slot, swapping with an equipped item
    // when the source is a single Equipment item.
    void EquipItemTo(int islot, int eslot);
    // The equipped item into an inventory slot, swapping with a single Equipment item of the
    // same equip slot when the target holds one.
    void UnequipItemTo(int eslot, int islot);
    void EquipItemFromStorage(const std::string& box_uid, int sslot, int eslot);
    void UnequipItemToStorage(const std::string& box_uid, int eslot, int sslot);

    // ---- Storage boxes (keyed by the box's unique id) ----
    // The box's record, made empty and stored when the box has none yet; none for an empty uid.
    std::shared_ptr<StoredItemData> GetStoredData(const std::string& box_uid);
    static InventoryItemRef GetStoredItemSlot(const std::shared_ptr<StoredItemData>& sdata, int slot);
    void AddStoredItemAt(const std::string& box_uid, const std::string& item_id, int slot, int quantity,
                         float durability);
    void RemoveStoredItemAt(const std::string& box_uid, int slot, int quantity);
    void SwapStoredItemSlots(const std::string& box_uid, int slot1, int slot2);
    void SwapStoredItemWithInventory(const std::string& box_uid, int islot, int sslot);
    void RemoveStorage(const std::string& box_uid);

    // ---- World objects made during play, and scene objects taken or destroyed ----
    std::shared_ptr<DroppedItemData> AddDroppedItem(const std::string& item_id, const std::string& scene,
                                                    const Vec3& pos, int quantity, float durability);
    void RemoveDroppedItem(const std::string& uid);
    std::shared_ptr<DroppedItemData> GetDroppedItem(const std::string& uid) const;
    std::shared_ptr<BuiltConstructionData> AddConstruction(const std::string& construct_id,
                                                           const std::string& scene, const Vec3& pos,
                                                           const Quat& rot, float durability);
    void RemoveConstruction(const std::string& uid);
    std::shared_ptr<BuiltConstructionData> GetConstructed(const std::string& uid) const;
    void AddConstructionDurability(const std::string& uid, float value);
    std::shared_ptr<SowedPlantData> AddPlant(const std::string& plant_id, const std::string& scene,
                                             const Vec3& pos, const Quat& rot, int stage);
    void GrowPlant(const std::string& plant_uid, int stage);
    void RemovePlant(const std::string& uid);
    std::shared_ptr<SowedPlantData> GetSowedPlant(const std::string& uid) const;
    void RemoveObject(const std::string& uid);
    bool IsObjectRemoved(const std::string& uid) const;

    // ---- Small integer states of scene objects ----
    void SetUniqueID(const std::string& unique_id, int val);
    int GetUniqueID(const std::string& unique_id) const;
    bool HasUniqueID(const std::string& unique_id) const;
    void RemoveUniqueID(const std::string& unique_id);

    // ---- Attributes and timed bonuses ----
    bool HasAttribute(AttributeType type) const;
    float GetAttributeValue(AttributeType type) const;
    void SetAttributeValue(AttributeType type, float value);
    // current (or 0 when absent) + value, clamped to 0..max.
    void AddAttributeValue(AttributeType type, float value, float max);
    // Replaces the running bonus of the type only when `duration` outlasts its time left.
    void AddTimedBonus(BonusType type, float value, float duration);
    void RemoveTimedBonus(BonusType type);
    float GetTotalTimedBonus(BonusType type) const;

    // ---- Fields, in the order of the save file ----
    std::string filename;
    std::string version = VERSION;
    DateTime last_save;
    std::string current_scene;
    int current_entry_index = 0;  // -1: place the character at current_pos
    Vector3Data current_pos;
    int day = 1;
    float day_time = 6.f;  // game hours, 0 to under 24
    float master_volume = 1.f;
    float music_volume = 1.f;
    float sfx_volume = 1.f;
    SavedMap<AttributeType, float> attributes;
    SavedMap<std::string, int> unique_ids;
    SavedMap<BonusType, std::shared_ptr<TimedBonusData>> timed_bonus_effects;
    SavedMap<int, InventoryItemRef> inventory;
    SavedMap<int, InventoryItemRef> equipped_items;
    SavedMap<std::string, int> removed_objects;
    SavedMap<std::string, std::shared_ptr<DroppedItemData>> dropped_items;
    SavedMap<std::string, std::shared_ptr<BuiltConstructionData>> built_constructions;
    SavedMap<std::string, std::shared_ptr<SowedPlantData>> sowed_plants;
    SavedMap<std::string, std::shared_ptr<StoredItemData>> stored_items;

private:
    using SlotMap = OrderedMap<int, InventoryItemRef>;
    static int StackMax(const std::string& item_id);
    // A generated uid that no world record, box record or placed object uses yet.
    std::string NewRecordUid() const;
    static void AddAt(SlotMap& slots, const std::string& item_id, int slot, int quantity, float durability);
    static void RemoveAt(SlotMap& slots, int slot, int quantity);
    static void Swap(SlotMap& map1, int slot1, SlotMap& map2, int slot2);
    void EquipFrom(SlotMap& source, int slot, int eslot);
    void UnequipInto(int eslot, SlotMap& target, int slot);
};

}  // namespace Tarnwick
