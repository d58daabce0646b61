/*
 * Tests the player record through its own operations: inventory, equipment, storage boxes, world
 * objects, attributes, timed bonuses and the repair of damaged saves. A fixture registers a few
 * item definitions and installs a fresh record as the current one before each test, then clears
 * these globals again. Most tests set up slots, call one operation and compare the slots, their
 * walk order or the map's modification count. Tables of cases carry the stacking and merging
 * rules. Several tests put bad values straight into the maps, as a save file could, because the
 * normal operations would not store them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "data/ItemData.h"
#include "engine/core/Random.h"
#include "state/PlayerData.h"
#include "state/SaveSystem.h"
#include "state/UniqueID.h"
#include "support/TestWorld.h"

namespace Tarnwick {
namespace {

// A handful of item definitions in the registry, and a fresh current record.
class PlayerDataTest : public ::testing::Test {
protected:
    // The maxima and equip slots chosen here are what the numbers in the tests rest on: wood and
    // stone stack to 20, helmets to 5, caps to 1, and helmet and cap share the head slot.
    // "mystery" is left out on purpose, to stand for an item without a definition.
    void SetUp() override {
        Add("wood", ItemType::Basic, 20);
        Add("stone", ItemType::Basic, 20);
        Add("arrow", ItemType::Basic, 50);
        Add("helmet", ItemType::Equipment, 5, EquipSlot::Head);
        Add("cap", ItemType::Equipment, 1, EquipSlot::Head);
        Add("boots", ItemType::Equipment, 1, EquipSlot::Feet);
        Add("axe", ItemType::Equipment, 1, EquipSlot::Hand);
        Add("berry", ItemType::Consumable, 20);
        SaveSystem::Reset();
        PlayerData::player_data = std::make_shared<PlayerData>("player");
        // Points to the record that is current now. A test that installs another one has to fetch
        // the pointer again.
        pd = PlayerData::Get();
    }
    void TearDown() override {
        // The registries hold plain pointers into items_, which dies with the fixture after this
        // method, so they have to be emptied here or the next test would find dangling entries.
        ItemData::item_data.clear();
        ItemData::item_dict.clear();
        PlayerData::player_data.reset();
        SaveSystem::Reset();
    }
    // Puts the definition into both the list and the lookup by id, while items_ keeps the
    // ownership.
    void Add(const std::string& id, ItemType type, int max, EquipSlot slot = EquipSlot::None) {
        auto item = std::make_unique<ItemData>();
        item->id = id;
        item->type = type;
        item->inventory_max = max;
        item->equip_slot = slot;
        ItemData::item_data.push_back(item.get());
        ItemData::item_dict[id] = item.get();
        items_.push_back(std::move(item));
    }
    // slot -> (item, quantity) of the inventory, and its walk order.
    std::map<int, std::pair<std::string, int>> Inventory() const {
        // A std::map sorts by slot, so comparisons with this result ignore the walk order;
        // InventoryOrder is the one to use when order matters. Entries are read without a null
        // check, so each slot present must hold one.
        std::map<int, std::pair<std::string, int>> out;
        for (auto& [slot, e] : *pd->inventory) out[slot] = {e->item_id, e->quantity};
        return out;
    }
    std::vector<int> InventoryOrder() const {
        std::vector<int> out;
        for (auto& [slot, e] : *pd->inventory) out.push_back(slot);
        return out;
    }
    // Writes each slot by its number instead of using AddItem, which would top up stacks and not
    // spread the item over all slots.
    void FillAllSlots(const std::string& item_id, int quantity) {
        for (int s = 0; s < PlayerData::inventory_size; ++s) pd->AddItemAt(item_id, s, quantity, 0.f);
    }

    PlayerData* pd = nullptr;
    std::vector<std::unique_ptr<ItemData>> items_;
};

TEST_F(PlayerDataTest, ANewRecordHasTheDefaultsAndEmptyMaps) {
    EXPECT_EQ(pd->filename, "player");
    EXPECT_EQ(pd->version, "1.06");
    EXPECT_EQ(pd->last_save.ticks, 0);
    EXPECT_EQ(pd->current_scene, "");
    EXPECT_EQ(pd->current_entry_index, 0);
    EXPECT_EQ(pd->day, 1);
    EXPECT_FLOAT_EQ(pd->day_time, 6.f);
    EXPECT_FLOAT_EQ(pd->master_volume, 1.f);
    ASSERT_TRUE(pd->inventory && pd->stored_items && pd->attributes);
    EXPECT_TRUE(pd->inventory->Empty());
    // A table size of 0 shows that the map exists but has had no entry yet, which is more than
    // being empty: a cleared map keeps its table.
    EXPECT_EQ(pd->inventory->HashSize(), 0);
}

// ---- Adding ----

struct AddCase {
    const char* name;
    std::vector<std::tuple<int, std::string, int>> start;  // slot, item, quantity
    std::string item;
    int quantity;
    // The slot AddItem has to answer. A negative value would mean that nothing fits, and
    // CanTakeItem is expected to say the same.
    int expected_slot;
    std::map<int, std::pair<std::string, int>> expected;
    friend void PrintTo(const AddCase& c, std::ostream* os) { *os << c.name; }
};

class AddItemCases : public PlayerDataTest, public ::testing::WithParamInterface<AddCase> {};

TEST_P(AddItemCases, PutsTheWholeQuantityIntoOneStack) {
    const AddCase& c = GetParam();
    for (auto& [slot, item, q] : c.start) pd->AddItemAt(item, slot, q, 0.f);
    // Asked before the item is added, because the add changes the room that the answer depends on.
    EXPECT_EQ(pd->CanTakeItem(c.item, c.quantity), c.expected_slot >= 0);
    EXPECT_EQ(pd->AddItem(c.item, c.quantity, 0.f), c.expected_slot);
    EXPECT_EQ(Inventory(), c.expected);
}

// With a maximum of 20, a stack of 16 cannot take 5 more, since that makes 21, so the 5 go to the
// stack of 10 and make 15. In "never_splits_a_quantity" 17 + 5 is too much as well, and slot 1,
// the first free one, takes the whole amount. The maximum limits topping up only: an empty slot
// takes 45 wood at once.
INSTANTIATE_TEST_SUITE_P(
    Cases, AddItemCases,
    ::testing::Values(
        AddCase{"empty_inventory_uses_slot_0", {}, "wood", 5, 0, {{0, {"wood", 5}}}},
        AddCase{"tops_up_the_first_stack_that_takes_it_all",
                {{3, "wood", 16}, {7, "wood", 10}},
                "wood",
                5,
                7,
                {{3, {"wood", 16}}, {7, {"wood", 15}}}},
        AddCase{"tops_up_in_map_order_not_slot_order",
                {{7, "wood", 10}, {3, "wood", 10}},
                "wood",
                5,
                7,
                {{3, {"wood", 10}}, {7, {"wood", 15}}}},
        AddCase{"never_splits_a_quantity",
                {{0, "stone", 1}, {2, "wood", 17}},
                "wood",
                5,
                1,
                {{0, {"stone", 1}}, {1, {"wood", 5}}, {2, {"wood", 17}}}},
        AddCase{"an_empty_slot_takes_more_than_the_maximum", {}, "wood", 45, 0, {{0, {"wood", 45}}}},
        AddCase{
            "unknown_items_stack_to_999", {{0, "mystery", 990}}, "mystery", 9, 0, {{0, {"mystery", 999}}}},
        AddCase{"an_entry_of_quantity_0_counts_as_free",
                {{0, "stone", 1}, {1, "stone", 0}},
                "wood",
                2,
                1,
                {{0, {"stone", 1}}, {1, {"wood", 2}}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A dropped item of a save file can hold 0 or fewer units: taking it must not eat into a stack.
TEST_F(PlayerDataTest, AddingNoUnitsOrFewerChangesNothingAndAnswersMinusOne) {
    pd->AddItemAt("wood", 2, 10, 4.f);
    int version = pd->inventory->Version();
    // Wood has a stack with room and stone has none, so both ways of placing an item are tried.
    // The smallest int is included because it has no positive counterpart.
    for (int quantity : {0, -3, std::numeric_limits<int>::min()}) {
        EXPECT_EQ(pd->AddItem("wood", quantity, 1.f), -1) << quantity;
        EXPECT_EQ(pd->AddItem("stone", quantity, 1.f), -1) << quantity;
    }
    // An unchanged version also rules out a write that would have stored the same values again.
    EXPECT_EQ(pd->inventory->Version(), version);
    EXPECT_EQ(Inventory(), (std::map<int, std::pair<std::string, int>>{{2, {"wood", 10}}}));
    EXPECT_FLOAT_EQ(pd->GetItemSlot(2)->durability, 4.f);
}

TEST_F(PlayerDataTest, AddingToAFullInventoryChangesNothingAndAnswersMinusOne) {
    FillAllSlots("stone", 20);
    int version = pd->inventory->Version();
    EXPECT_FALSE(pd->CanTakeItem("wood", 1));
    EXPECT_EQ(pd->AddItem("wood", 1, 0.f), -1);
    EXPECT_EQ(pd->inventory->Version(), version);
    EXPECT_EQ(pd->CountItemType("wood"), 0);
    // A stack of the same item with room still takes it.
    pd->RemoveItemAt(4, 5);
    // Five units were taken from slot 4, so it holds 15 of 20: 5 more fit exactly and 6 do not.
    // The add has to answer 4, the one slot with room.
    EXPECT_TRUE(pd->CanTakeItem("stone", 5));
    EXPECT_FALSE(pd->CanTakeItem("stone", 6));
    EXPECT_EQ(pd->AddItem("stone", 5, 0.f), 4);
}

struct MergeCase {
    const char* name;
    int old_quantity;
    float old_durability;
    int quantity;
    float durability;
    int expected_quantity;
    float expected_durability;
    friend void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.name; }
};

class MergeCases : public PlayerDataTest, public ::testing::WithParamInterface<MergeCase> {};

// The new durability is the mean weighted by quantity: 6 units at 2 and 2 units at 10 give (12 +
// 20) / 8 = 4.
TEST_P(MergeCases, AStackOfTheSameItemTakesTheQuantityWeightedDurability) {
    const MergeCase& c = GetParam();
    // Set directly into the map because some rows need a stack of 0 or fewer units to begin with.
    pd->inventory->Set(2, std::make_shared<InventoryItemData>("wood", c.old_quantity, c.old_durability));
    pd->AddItemAt("wood", 2, c.quantity, c.durability);
    auto entry = pd->GetItemSlot(2);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->quantity, c.expected_quantity);
    EXPECT_FLOAT_EQ(entry->durability, c.expected_durability);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MergeCases,
    ::testing::Values(MergeCase{"weighted_mean", 6, 2.f, 2, 10.f, 8, 4.f},
                      MergeCase{"equal_wear", 3, 5.f, 3, 5.f, 6, 5.f},
                      // quantity 0 or less is an empty slot: replaced, not merged
                      MergeCase{"old_stack_of_zero_is_replaced", 0, 7.f, 2, 10.f, 2, 10.f},
                      MergeCase{"old_stack_below_zero_is_replaced", -2, 7.f, 2, 10.f, 2, 10.f},
                      // a sum of no units keeps the old wear instead of dividing by 0
                      MergeCase{"sum_of_zero_keeps_old_wear", 3, 7.f, -3, 10.f, 0, 7.f}),
    [](const auto& info) { return std::string(info.param.name); });

// A slot held by a different item refuses the add: neither the stone nor its quantity changes.
TEST_F(PlayerDataTest, AddingOntoAnotherItemDoesNothing) {
    pd->AddItemAt("stone", 1, 3, 0.f);
    pd->AddItemAt("wood", 1, 2, 0.f);
    EXPECT_EQ(Inventory(), (std::map<int, std::pair<std::string, int>>{{1, {"stone", 3}}}));
}

// ---- Removing ----

TEST_F(PlayerDataTest, RemovingASlotDropsTheEntryWhenNothingWouldBeLeft) {
    struct Case {
        int start, take;
        int left;  // 0: no entry
    };
    for (Case c : {Case{5, 5, 0}, Case{5, 7, 0}, Case{5, 2, 3}}) {
        // The cases share one record, so the slot has to be empty again or AddItemAt would join
        // the new stack to the old one.
        pd->inventory->Clear();
        pd->AddItemAt("wood", 4, c.start, 3.f);
        pd->RemoveItemAt(4, c.take);
        auto entry = pd->GetItemSlot(4);
        if (c.left == 0) {
            // The entry itself has to be gone, not just at quantity 0, both when the amount
            // matches exactly and when more is taken than is there.
            EXPECT_FALSE(pd->inventory->Contains(4)) << c.start << " - " << c.take;
        } else {
            ASSERT_TRUE(entry);
            EXPECT_EQ(entry->quantity, c.left);
            EXPECT_FLOAT_EQ(entry->durability, 3.f);
        }
    }
    pd->RemoveItemAt(9, 1);  // empty slot: nothing
    EXPECT_FALSE(pd->inventory->Contains(9));
}

TEST_F(PlayerDataTest, RemovingAnItemTakesFromItsStacksInMapOrder) {
    pd->AddItemAt("arrow", 6, 10, 0.f);
    pd->AddItemAt("stone", 0, 2, 0.f);
    pd->AddItemAt("arrow", 2, 5, 0.f);
    // Slot 6 was filled first, so it is emptied first: 10 of the 12 come from there and the other
    // 2 from slot 2, which keeps 3. In slot order, slot 2 would have gone first.
    pd->RemoveItem("arrow", 12);
    EXPECT_EQ(Inventory(),
              (std::map<int, std::pair<std::string, int>>{{0, {"stone", 2}}, {2, {"arrow", 3}}}));

    pd->RemoveItem("arrow", 100);  // more than there is: all of it
    EXPECT_EQ(pd->CountItemType("arrow"), 0);
    EXPECT_EQ(pd->CountItemType("stone"), 2);
}

TEST_F(PlayerDataTest, CountsAndFindsItemsInAnySlot) {
    pd->AddItemAt("wood", 1, 4, 0.f);
    pd->AddItemAt("wood", 20, 3, 0.f);  // outside 0..14: counted, never topped up
    EXPECT_EQ(pd->CountItemType("wood"), 7);
    EXPECT_TRUE(pd->HasItem("wood", 7));
    EXPECT_FALSE(pd->HasItem("wood", 8));
    EXPECT_TRUE(pd->HasItemIn(1));
    EXPECT_TRUE(pd->IsItemIn("wood", 1));
    EXPECT_FALSE(pd->IsItemIn("stone", 1));
    EXPECT_EQ(pd->GetFirstItemSlot("wood", 20), 1);
    pd->RemoveItemAt(1, 4);
    // Slot 20 still holds 3 wood here, yet the search answers -1, because it considers only the
    // regular inventory slots.
    EXPECT_EQ(pd->GetFirstItemSlot("wood", 20), -1);
    EXPECT_EQ(pd->GetFirstEmptySlot(), 0);
}

// ---- Swapping ----

TEST_F(PlayerDataTest, SwappingNeverLeavesAnEmptyEntryAndKeepsTheWriteOrder) {
    pd->AddItemAt("wood", 0, 1, 0.f);
    pd->AddItemAt("stone", 1, 2, 0.f);
    pd->AddItemAt("berry", 2, 3, 0.f);
    pd->SwapItemSlots(0, 1);
    // With both slots filled the contents trade places inside the existing entries, so the walk
    // order stays 0, 1, 2.
    EXPECT_EQ(Inventory(), (std::map<int, std::pair<std::string, int>>{
                               {0, {"stone", 2}}, {1, {"wood", 1}}, {2, {"berry", 3}}}));
    EXPECT_EQ(InventoryOrder(), (std::vector<int>{0, 1, 2}));

    // Into an empty slot: slot 9 is added last, slot 1 goes and its place is the next to fill.
    pd->SwapItemSlots(1, 9);
    // The order of the two steps shows here. Slot 9 has to be added before slot 1 is removed; the
    // other way round 9 would take the place of 1, and the walk would be 0, 9, 2.
    EXPECT_EQ(InventoryOrder(), (std::vector<int>{0, 2, 9}));
    EXPECT_FALSE(pd->inventory->Contains(1));
    pd->AddItemAt("axe", 5, 1, 0.f);
    EXPECT_EQ(InventoryOrder(), (std::vector<int>{0, 5, 2, 9}));

    // Swapping two empty slots must not create entries for them, so the count stays at 4.
    pd->SwapItemSlots(12, 13);  // both empty
    EXPECT_EQ(pd->inventory->Count(), 4);
}

TEST_F(PlayerDataTest, DurabilityIsAddedOnlyToAnExistingEntry) {
    pd->AddItemAt("axe", 3, 1, 10.f);
    pd->AddItemDurability(3, -2.5f);
    // Slot 4 is empty: changing its durability has to do nothing, and above all must not make an
    // entry.
    pd->AddItemDurability(4, -2.5f);
    EXPECT_FLOAT_EQ(pd->GetItemSlot(3)->durability, 7.5f);
    EXPECT_FALSE(pd->inventory->Contains(4));
}

// ---- Equipment ----

TEST_F(PlayerDataTest, EquippingFromASlotMovesOneUnit) {
    pd->AddItemAt("axe", 2, 1, 40.f);
    // The arguments are the inventory slot and then the equip index. The unit takes its durability
    // along, and a slot that gives up its last unit becomes empty.
    pd->EquipItemTo(2, 0);
    auto eq = pd->GetEquippedItemSlot(0);
    ASSERT_TRUE(eq);
    EXPECT_EQ(eq->item_id, "axe");
    EXPECT_EQ(eq->quantity, 1);
    EXPECT_FLOAT_EQ(eq->durability, 40.f);
    EXPECT_FALSE(pd->HasItemIn(2));

    // A stack gives one unit into an empty equipment slot.
    pd->AddItemAt("helmet", 4, 3, 9.f);
    pd->EquipItemTo(4, 1);
    EXPECT_EQ(pd->GetEquippedItemSlot(1)->item_id, "helmet");
    EXPECT_EQ(pd->GetItemSlot(4)->quantity, 2);
}

TEST_F(PlayerDataTest, EquippingDoesNothingForAnEmptySlotAnUnknownItemOrNoEquipIndex) {
    pd->AddItemAt("mystery", 1, 1, 0.f);
    pd->AddItemAt("axe", 2, 1, 0.f);
    // Each of the three calls fails on a different condition, and the inventory count afterwards
    // shows that no item was lost on the way.
    pd->EquipItemTo(0, 0);   // empty
    pd->EquipItemTo(1, 0);   // no definition
    pd->EquipItemTo(2, -1);  // no equip index
    EXPECT_TRUE(pd->equipped_items->Empty());
    EXPECT_EQ(pd->inventory->Count(), 2);
}

TEST_F(PlayerDataTest, EquippingOntoAnOccupiedSlotSwapsOnlyASingleEquipmentItem) {
    pd->EquipItem(1, "helmet", 3.f);
    pd->AddItemAt("helmet", 5, 2, 8.f);
    // Swapping would have to put the old helmet into slot 5, where one of the two would still lie,
    // so the whole call is refused.
    pd->EquipItemTo(5, 1);  // a stack of two: nothing
    EXPECT_FLOAT_EQ(pd->GetEquippedItemSlot(1)->durability, 3.f);
    EXPECT_EQ(pd->GetItemSlot(5)->quantity, 2);

    pd->RemoveItemAt(5, 1);
    // The two helmets share an id, so their durabilities, 8 and 3, are what shows that they really
    // changed places.
    pd->EquipItemTo(5, 1);  // one: swapped, the old helmet back in slot 5 with its own wear
    EXPECT_FLOAT_EQ(pd->GetEquippedItemSlot(1)->durability, 8.f);
    auto back = pd->GetItemSlot(5);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->item_id, "helmet");
    EXPECT_EQ(back->quantity, 1);
    EXPECT_FLOAT_EQ(back->durability, 3.f);

    pd->AddItemAt("berry", 6, 1, 0.f);
    // A berry is consumable, so it cannot be equipped even as a single unit, and the helmet stays
    // on.
    pd->EquipItemTo(6, 1);  // not Equipment: nothing
    EXPECT_EQ(pd->GetEquippedItemSlot(1)->item_id, "helmet");
}

TEST_F(PlayerDataTest, UnequippingPutsTheItemIntoAnEmptySlotOrABelowMaximumStack) {
    pd->EquipItem(1, "helmet", 6.f);
    pd->AddItemAt("helmet", 3, 1, 2.f);
    // The arguments are the equip index and then the inventory slot. One unit at 2 and one at 6
    // join into a stack of two at (2 + 6) / 2 = 4.
    pd->UnequipItemTo(1, 3);  // stack of 1, max 5: joins with the weighted durability
    EXPECT_FALSE(pd->GetEquippedItemSlot(1));
    EXPECT_EQ(pd->GetItemSlot(3)->quantity, 2);
    EXPECT_FLOAT_EQ(pd->GetItemSlot(3)->durability, 4.f);

    pd->EquipItem(0, "axe", 11.f);
    pd->UnequipItemTo(0, 8);
    EXPECT_EQ(pd->GetItemSlot(8)->item_id, "axe");
    EXPECT_FLOAT_EQ(pd->GetItemSlot(8)->durability, 11.f);
}

TEST_F(PlayerDataTest, UnequippingOntoAFullStackDoesNothing) {
    pd->EquipItem(1, "helmet", 6.f);
    pd->AddItemAt("helmet", 3, 5, 2.f);  // at its maximum
    // With 5 of 5 helmets the stack has no room, and a stack of more than one cannot be swapped
    // either, so the helmet stays equipped.
    pd->UnequipItemTo(1, 3);
    EXPECT_TRUE(pd->GetEquippedItemSlot(1));
    EXPECT_EQ(pd->GetItemSlot(3)->quantity, 5);

    pd->AddItemAt("wood", 4, 1, 0.f);  // another item, not Equipment
    // Wood is no equipment, so it can neither take the helmet into its stack nor go to the equip
    // slot in exchange.
    pd->UnequipItemTo(1, 4);
    EXPECT_EQ(pd->GetEquippedItemSlot(1)->item_id, "helmet");
}

// A cap in the target slot is at its maximum of 1, so joining is out and a swap is tried instead.
// That needs the same equip slot: cap for cap works, while boots belong on the feet and leave both
// items where they were.
TEST_F(PlayerDataTest, UnequippingOntoASingleEquipmentItemOfTheSameEquipSlotSwapsThem) {
    struct Case {
        const char* target;
        bool swaps;
    };
    for (Case c : {Case{"cap", true}, Case{"boots", false}}) {
        pd->equipped_items->Clear();
        pd->inventory->Clear();
        pd->EquipItem(1, "cap", 6.f);
        pd->AddItemAt(c.target, 3, 1, 2.f);  // caps stack to 1: at their maximum
        pd->UnequipItemTo(1, 3);
        EXPECT_EQ(pd->GetEquippedItemSlot(1)->item_id, c.swaps ? c.target : "cap") << c.target;
        // For the caps only the durability can show the swap, since the item id is the same before
        // and after: 2 is now worn and 6 lies in the inventory.
        EXPECT_FLOAT_EQ(pd->GetEquippedItemSlot(1)->durability, c.swaps ? 2.f : 6.f) << c.target;
        EXPECT_FLOAT_EQ(pd->GetItemSlot(3)->durability, c.swaps ? 6.f : 2.f) << c.target;
    }
}

// ---- Storage ----

TEST_F(PlayerDataTest, ReadingABoxMakesItsRecordButAnEmptyIdMakesNothing) {
    EXPECT_EQ(pd->GetStoredData(""), nullptr);
    EXPECT_TRUE(pd->stored_items->Empty());
    // Asking for an unknown box creates its record, so a plain read can change the save. A second
    // call has to return the same record and not another new one.
    auto box = pd->GetStoredData("chest1");
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->items.Empty());
    EXPECT_EQ(pd->GetStoredData("chest1"), box);
    EXPECT_EQ(pd->stored_items->Count(), 1);

    // The three calls with an empty id must not create a box under that id, so the count stays at
    // 1.
    pd->AddStoredItemAt("", "wood", 0, 1, 0.f);
    pd->SwapStoredItemWithInventory("", 0, 0);
    pd->RemoveStorage("");
    EXPECT_EQ(pd->stored_items->Count(), 1);
    pd->RemoveStoredItemAt("chest2", 0, 1);  // reaching a box through its record makes it
    EXPECT_EQ(pd->stored_items->Count(), 2);
    pd->RemoveStorage("chest2");
    EXPECT_FALSE(pd->stored_items->Contains("chest2"));
}

TEST_F(PlayerDataTest, BoxSlotsStackSwapAndExchangeWithTheInventory) {
    pd->AddStoredItemAt("chest", "wood", 30, 6, 2.f);  // slot numbers are not limited
    // Box slots merge by the same rule as the inventory: 6 units at 2 and 2 units at 10 make 8
    // units at 4.
    pd->AddStoredItemAt("chest", "wood", 30, 2, 10.f);
    auto box = pd->GetStoredData("chest");
    auto slot30 = PlayerData::GetStoredItemSlot(box, 30);
    ASSERT_TRUE(slot30);
    EXPECT_EQ(slot30->quantity, 8);
    EXPECT_FLOAT_EQ(slot30->durability, 4.f);

    pd->SwapStoredItemSlots("chest", 30, 1);
    // Moving a stack to an empty box slot takes the old entry away, as in the inventory, and does
    // not leave one without an item.
    EXPECT_FALSE(box->items.Contains(30));
    EXPECT_EQ(PlayerData::GetStoredItemSlot(box, 1)->quantity, 8);

    pd->AddItemAt("stone", 0, 3, 0.f);
    // The inventory slot comes before the box slot in the arguments. Both are filled here, so wood
    // and stone trade places between the two maps.
    pd->SwapStoredItemWithInventory("chest", 0, 1);
    EXPECT_EQ(pd->GetItemSlot(0)->item_id, "wood");
    EXPECT_EQ(PlayerData::GetStoredItemSlot(box, 1)->item_id, "stone");
    // Inventory slot 4 is empty, so this is a plain move and the box entry has to disappear.
    pd->SwapStoredItemWithInventory("chest", 4, 1);  // empty inventory slot
    EXPECT_FALSE(box->items.Contains(1));
    EXPECT_EQ(pd->GetItemSlot(4)->item_id, "stone");

    pd->RemoveStoredItemAt("chest", 7, 1);
    // A lookup in a null box answers null, so a caller may pass on the result of GetStoredData for
    // an empty id without a check.
    EXPECT_EQ(PlayerData::GetStoredItemSlot(nullptr, 1), nullptr);
}

TEST_F(PlayerDataTest, EquipmentMovesToAndFromABox) {
    pd->AddStoredItemAt("chest", "axe", 2, 1, 5.f);
    // Loading from a box takes the box slot first and the equip index second; putting back takes
    // them the other way round.
    pd->EquipItemFromStorage("chest", 2, 0);
    EXPECT_EQ(pd->GetEquippedItemSlot(0)->item_id, "axe");
    auto box = pd->GetStoredData("chest");
    EXPECT_FALSE(box->items.Contains(2));
    pd->UnequipItemToStorage("chest", 0, 6);
    EXPECT_FALSE(pd->GetEquippedItemSlot(0));
    EXPECT_FLOAT_EQ(PlayerData::GetStoredItemSlot(box, 6)->durability, 5.f);
    // An empty box id has no record behind it, so nothing is equipped and nothing is created.
    pd->EquipItemFromStorage("", 6, 0);
    EXPECT_FALSE(pd->GetEquippedItemSlot(0));
}

// ---- World objects and unique ids ----

TEST_F(PlayerDataTest, WorldRecordsLiveUnderTheirOwnGeneratedUid) {
    // A fixed seed makes the drawn uids the same in each run of the test.
    Random::Seed(7);
    auto item = pd->AddDroppedItem("wood", "Meadow", Vec3(1, 2, 3), 4, 0.5f);
    auto built = pd->AddConstruction("campfire", "Meadow", Vec3(4, 0, 4), Quat(1, 0, 0, 0), 48.f);
    auto plant = pd->AddPlant("berry_bush", "Forest", Vec3(0, 0, 9), Quat(1, 0, 0, 0), 1);
    // The lookup has to give back the very record that the add returned. Later changes made
    // through the uid can then be read through these handles, as with the durability 48 - 8 = 40
    // below.
    EXPECT_EQ(pd->GetDroppedItem(item->uid), item);
    EXPECT_EQ(pd->GetConstructed(built->uid), built);
    EXPECT_EQ(pd->GetSowedPlant(plant->uid), plant);
    EXPECT_EQ(item->pos, Vector3Data(1, 2, 3));
    EXPECT_EQ(item->quantity, 4);
    EXPECT_NE(item->uid, built->uid);

    pd->AddConstructionDurability(built->uid, -8.f);
    EXPECT_FLOAT_EQ(built->durability, 40.f);
    pd->GrowPlant(plant->uid, 3);
    EXPECT_EQ(plant->growth_stage, 3);
    // Growing a plant under an unknown uid is ignored.
    pd->GrowPlant("nothing", 3);

    pd->RemoveDroppedItem(item->uid);
    pd->RemoveConstruction(built->uid);
    pd->RemovePlant(plant->uid);
    // The handles are still read after the removal, so a record has to outlive its entry in the
    // map as long as someone holds it.
    EXPECT_FALSE(pd->GetDroppedItem(item->uid));
    EXPECT_FALSE(pd->GetConstructed(built->uid));
    EXPECT_FALSE(pd->GetSowedPlant(plant->uid));
}

// A fixed seed (tests, --seed, replays) draws the same ids in every session that loads the save.
TEST_F(PlayerDataTest, ANewWorldRecordNeverTakesTheUidOfARecordAlreadyThere) {
    using Make = std::function<std::string(PlayerData&)>;
    // Each maker adds one record to the given player data and returns its uid, so the three kinds
    // can be combined in the loops below.
    const std::vector<std::pair<const char*, Make>> kinds = {
        {"dropped item",
         [](PlayerData& p) { return p.AddDroppedItem("wood", "Meadow", Vec3(0), 1, 0.f)->uid; }},
        {"construction",
         [](PlayerData& p) {
             return p.AddConstruction("campfire", "Meadow", Vec3(0), Quat(1, 0, 0, 0), 48.f)->uid;
         }},
        {"plant",
         [](PlayerData& p) { return p.AddPlant("berry_bush", "Meadow", Vec3(0), Quat(1, 0, 0, 0), 0)->uid; }},
    };
    // Runs all nine ordered pairs of kinds, because a uid has to be unique across the three maps
    // and not just within one of them.
    for (auto& [first_name, first] : kinds) {
        for (auto& [second_name, second] : kinds) {
            // Starts each pair from an empty record and fetches pd again, since the old pointer
            // belongs to the record just replaced.
            PlayerData::player_data = std::make_shared<PlayerData>("player");
            pd = PlayerData::Get();
            Random::Seed(21);
            std::string old_uid = first(*pd);
            pd->GetStoredData(old_uid);  // a box built in the earlier session
            // Going back to the same seed makes the generator offer the old uid first, so the add
            // has to notice the clash and draw again.
            Random::Seed(21);            // the next session, same seed
            std::string new_uid = second(*pd);
            EXPECT_NE(new_uid, old_uid) << first_name << " then " << second_name;
            // Two records in total show that the second add did not overwrite the first.
            EXPECT_EQ(
                pd->dropped_items->Count() + pd->built_constructions->Count() + pd->sowed_plants->Count(), 2)
                << first_name << " then " << second_name;
            // The box of the earlier session lies under the old uid. A construction that got the
            // same uid would open with the contents of that box.
            EXPECT_FALSE(pd->stored_items->Contains(new_uid)) << "the new box starts empty";
        }
    }
}

TEST_F(PlayerDataTest, RemovedObjectsAndUniqueIdValues) {
    // An empty uid is ignored; otherwise objects without a uid would all count as removed after
    // the first one.
    pd->RemoveObject("");
    EXPECT_TRUE(pd->removed_objects->Empty());
    pd->RemoveObject("tree_01");
    EXPECT_TRUE(pd->IsObjectRemoved("tree_01"));
    // What counts is the stored value and not the presence of the key: an entry of 0 means that
    // the object is still there.
    pd->removed_objects->Set("tree_02", 0);
    EXPECT_FALSE(pd->IsObjectRemoved("tree_02"));
    EXPECT_FALSE(pd->IsObjectRemoved("tree_03"));

    // A missing id reads as 0, the same as a stored 0, so only HasUniqueID can tell the two apart.
    EXPECT_EQ(pd->GetUniqueID("bush_fruit"), 0);
    EXPECT_FALSE(pd->HasUniqueID("bush_fruit"));
    pd->SetUniqueID("bush_fruit", 1);
    pd->SetUniqueID("bush_fruit", 0);
    EXPECT_TRUE(pd->HasUniqueID("bush_fruit"));
    EXPECT_EQ(pd->GetUniqueID("bush_fruit"), 0);
    pd->SetUniqueID("", 5);
    EXPECT_FALSE(pd->HasUniqueID(""));
    pd->RemoveUniqueID("bush_fruit");
    EXPECT_FALSE(pd->HasUniqueID("bush_fruit"));
}

// ---- Attributes and bonuses ----

TEST_F(PlayerDataTest, AttributeValuesAreClampedToZeroAndTheMaximum) {
    struct Case {
        bool present;
        float start, add, max, expected;
    };
    // The sums before the limits are -10, 150, 65 and -5, which become 0, 100, 65 and 0. An
    // attribute that is not present counts as 0, so the rows for it start from there.
    for (Case c : {Case{true, 20, -30, 100, 0}, Case{false, 0, 150, 100, 100}, Case{true, 40, 25, 100, 65},
                   Case{false, 0, -5, 100, 0}}) {
        pd->attributes->Clear();
        if (c.present) pd->SetAttributeValue(AttributeType::Hunger, c.start);
        pd->AddAttributeValue(AttributeType::Hunger, c.add, c.max);
        EXPECT_FLOAT_EQ(pd->GetAttributeValue(AttributeType::Hunger), c.expected)
            << c.start << " + " << c.add;
    }
    EXPECT_FALSE(pd->HasAttribute(AttributeType::Thirst));
    EXPECT_FLOAT_EQ(pd->GetAttributeValue(AttributeType::Thirst), 0.f);
    // Only adding applies the limits. Setting stores 250 although the maximum used above is 100,
    // so a caller has to keep the value in range itself.
    pd->SetAttributeValue(AttributeType::Thirst, 250.f);  // stored as given
    EXPECT_FLOAT_EQ(pd->GetAttributeValue(AttributeType::Thirst), 250.f);
}

TEST_F(PlayerDataTest, AnAttributeChangeThatChangesNothingLeavesTheRecordUntouched) {
    // Adding nothing, or pushing past a bound the value already sits on, must not count as a
    // change of the map: its saved modification count would then differ between a save and
    // the save after loading it.
    pd->SetAttributeValue(AttributeType::Hunger, 40.f);
    // Thirst sits on the lower bound and Health on the upper one, so the changes of -3 and +5
    // below are cut back to the value already there.
    pd->SetAttributeValue(AttributeType::Thirst, 0.f);
    pd->SetAttributeValue(AttributeType::Health, 100.f);
    const int version = pd->attributes->Version();
    pd->AddAttributeValue(AttributeType::Hunger, 0.f, 100.f);
    pd->AddAttributeValue(AttributeType::Thirst, -3.f, 100.f);
    pd->AddAttributeValue(AttributeType::Health, 5.f, 100.f);
    EXPECT_EQ(pd->attributes->Version(), version);
    pd->AddAttributeValue(AttributeType::Hunger, 1.f, 100.f);
    // A change that does alter the value has to be counted, which shows that the equal version
    // above was not simply a counter standing still.
    EXPECT_NE(pd->attributes->Version(), version);
    // An absent attribute is still made, even by adding nothing.
    pd->AddAttributeValue(AttributeType::Happiness, 0.f, 100.f);
    EXPECT_TRUE(pd->HasAttribute(AttributeType::Happiness));
}

// Only the time decides, not the strength: 9 for a time of 2 loses to 2 for a time of 3, and 5 for
// a time of 4 wins. Keeping the better of the two values would be a different rule.
TEST_F(PlayerDataTest, ATimedBonusIsReplacedOnlyByALongerOne) {
    pd->AddTimedBonus(BonusType::SpeedBoost, 2.f, 3.f);
    pd->AddTimedBonus(BonusType::SpeedBoost, 9.f, 2.f);  // shorter: kept as it was
    EXPECT_FLOAT_EQ(pd->GetTotalTimedBonus(BonusType::SpeedBoost), 2.f);
    EXPECT_FLOAT_EQ(pd->timed_bonus_effects->Get(BonusType::SpeedBoost)->time, 3.f);
    pd->AddTimedBonus(BonusType::SpeedBoost, 5.f, 4.f);  // longer: replaces
    EXPECT_FLOAT_EQ(pd->GetTotalTimedBonus(BonusType::SpeedBoost), 5.f);
    EXPECT_FLOAT_EQ(pd->timed_bonus_effects->Get(BonusType::SpeedBoost)->time, 4.f);

    pd->timed_bonus_effects->Get(BonusType::SpeedBoost)->time = 0.f;  // ran out
    // An entry whose time has run out adds nothing to the total even while it is still in the map;
    // it leaves the map only when it is removed.
    EXPECT_FLOAT_EQ(pd->GetTotalTimedBonus(BonusType::SpeedBoost), 0.f);
    pd->RemoveTimedBonus(BonusType::SpeedBoost);
    EXPECT_FALSE(pd->timed_bonus_effects->Contains(BonusType::SpeedBoost));
    EXPECT_FLOAT_EQ(pd->GetTotalTimedBonus(BonusType::ArmorBoost), 0.f);
}

// ---- Repair ----

TEST_F(PlayerDataTest, RepairingPutsBackMissingMapsAndKeepsTheRest) {
    pd->AddItemAt("wood", 0, 2, 0.f);
    pd->inventory.reset();
    pd->stored_items.reset();
    // Operations on a record read with a missing map are still total.
    EXPECT_EQ(pd->CountItemType("wood"), 0);
    EXPECT_FALSE(pd->GetDroppedItem("x"));
    pd->SetUniqueID("a", 2);
    // Taken away once more, so that the map is missing when FixData runs, whatever the calls above
    // did about it.
    pd->inventory.reset();
    pd->FixData();
    ASSERT_TRUE(pd->inventory && pd->stored_items);
    EXPECT_TRUE(pd->inventory->Empty());
    EXPECT_EQ(pd->GetUniqueID("a"), 2);
    // Repairing missing maps works on the same record, so pd stays valid. The very old version
    // below is the case where the record is replaced.
    EXPECT_EQ(PlayerData::Get(), pd);
}

TEST_F(PlayerDataTest, RepairingARecordOfVersion001ReplacesItByANewOneWithTheSameName) {
    pd->filename = "slot2";
    pd->version = "0.01";
    pd->day = 40;
    pd->AddItemAt("wood", 0, 2, 0.f);
    // This call replaces the current record, so pd must not be used after it; the checks go
    // through Get instead. Only the file name is carried over, while day and inventory start anew.
    pd->FixData();
    PlayerData* fresh = PlayerData::Get();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->filename, "slot2");
    EXPECT_EQ(fresh->version, "1.06");
    EXPECT_EQ(fresh->day, 1);
    EXPECT_TRUE(fresh->inventory->Empty());
}

// Quantities come from the save file: sums past the largest int32 must not wrap to negative.
TEST_F(PlayerDataTest, HugeSavedQuantitiesAreCountedAndMergedWithoutWrappingAround) {
    const int big = std::numeric_limits<int>::max();
    pd->inventory->Set(0, std::make_shared<InventoryItemData>("wood", big, 1.f));
    pd->inventory->Set(1, std::make_shared<InventoryItemData>("wood", big, 1.f));
    EXPECT_EQ(pd->CountItemType("wood"), big);
    // Two stacks of the largest int would wrap to -2 when summed in 32 bits, and the check for 5
    // units would then fail in spite of all the wood.
    EXPECT_TRUE(pd->HasItem("wood", 5));
    // Adding 5 to a stack already at the largest int has to stay at that value. A negative result
    // would count as an empty slot and lose the stack.
    pd->AddItemAt("wood", 0, 5, 1.f);
    ASSERT_TRUE(pd->GetItemSlot(0));
    EXPECT_EQ(pd->GetItemSlot(0)->quantity, big);
    EXPECT_TRUE(pd->HasItemIn(0));
    auto box = pd->GetStoredData("box");
    box->items.Set(3, std::make_shared<InventoryItemData>("stone", big - 1, 1.f));
    // Boxes need the same limit as the inventory: big - 1 plus big is cut to big.
    pd->AddStoredItemAt("box", "stone", 3, big, 1.f);
    EXPECT_EQ(PlayerData::GetStoredItemSlot(box, 3)->quantity, big);
}

// The clock only counts up and rolls over at 24: a saved time far below 0 would never come back.
TEST_F(PlayerDataTest, RepairingPutsATimeOfDayOutsideTheDayBackToMorning) {
    struct Case {
        float saved, expected;
    };
    // Valid times run from 0 up to but not including 24, so 0 and 23.5 stay and 24 goes back to 6.
    // NaN fails both "below 0" and "24 or more", so the repair has to test for a valid time and
    // not for an invalid one.
    for (Case c : {Case{-1e30f, 6.f}, Case{-0.5f, 6.f}, Case{24.f, 6.f}, Case{1e30f, 6.f}, Case{0.f, 0.f},
                   Case{23.5f, 23.5f}, Case{std::numeric_limits<float>::quiet_NaN(), 6.f}}) {
        pd->day_time = c.saved;
        pd->FixData();
        EXPECT_EQ(pd->day_time, c.expected) << c.saved;
    }
}

TEST_F(PlayerDataTest, RepairingDropsAttributesThatAreNotNumbersSoTheyStartAgainInsteadOfAtZero) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Setting stores such values unchanged, which lets the test build the damaged record through
    // the normal call. Both infinities are dropped along with NaN, and the ordinary 35 has to
    // survive.
    pd->SetAttributeValue(AttributeType::Health, nan);
    pd->SetAttributeValue(AttributeType::Hunger, 35.f);
    pd->SetAttributeValue(AttributeType::Thirst, -inf);
    pd->SetAttributeValue(AttributeType::Happiness, inf);
    pd->FixData();
    // An absent attribute gets its start value from the character; a 0 health would kill it at load.
    EXPECT_FALSE(pd->HasAttribute(AttributeType::Health));
    EXPECT_FALSE(pd->HasAttribute(AttributeType::Thirst));
    EXPECT_FALSE(pd->HasAttribute(AttributeType::Happiness));
    EXPECT_FLOAT_EQ(pd->GetAttributeValue(AttributeType::Hunger), 35.f);
}

TEST_F(PlayerDataTest, AChangeThatIsNotANumberLeavesTheAttributeAsItWas) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    pd->SetAttributeValue(AttributeType::Hunger, 40.f);
    // NaN slips through limits made of plain comparisons, since each comparison with it is false,
    // so both the amount and the maximum have to be checked on their own.
    pd->AddAttributeValue(AttributeType::Hunger, nan, 100.f);
    EXPECT_FLOAT_EQ(pd->GetAttributeValue(AttributeType::Hunger), 40.f);
    pd->AddAttributeValue(AttributeType::Hunger, 10.f, nan);
    EXPECT_FLOAT_EQ(pd->GetAttributeValue(AttributeType::Hunger), 40.f);
    // Unlike adding 0, adding NaN does not create a missing attribute, so the character can still
    // give it its start value.
    pd->AddAttributeValue(AttributeType::Thirst, nan, 100.f);
    EXPECT_FALSE(pd->HasAttribute(AttributeType::Thirst));
}

TEST_F(PlayerDataTest, RepairingGivesARotationWithAPartThatIsNotANumberNoRotation) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        QuaternionData saved, expected;
    };
    // No rotation is x, y, z = 0 and w = 1. One bad part is enough to reset all four, because the
    // other three describe no usable rotation without it.
    const QuaternionData none(0.f, 0.f, 0.f, 1.f);
    for (Case c : {Case{{nan, nan, nan, nan}, none}, Case{{0.f, nan, 0.f, 1.f}, none},
                   Case{{0.f, 0.7071f, 0.f, inf}, none},
                   Case{{0.f, 0.7071f, 0.f, 0.7071f}, {0.f, 0.7071f, 0.f, 0.7071f}}}) {
        auto built = pd->AddConstruction("campfire", "Meadow", Vec3(1.f), Quat(1.f, 0.f, 0.f, 0.f), 5.f);
        auto plant = pd->AddPlant("berry_bush", "Meadow", Vec3(2.f), Quat(1.f, 0.f, 0.f, 0.f), 0);
        // The rotation is written into the records directly, since the adds take a valid one. The
        // last case is sound and has to come through the repair unchanged.
        built->rot = c.saved;
        plant->rot = c.saved;
        pd->FixData();
        // Read through the handles from before the repair, so FixData has to correct the records
        // in place and not swap them for new ones.
        EXPECT_EQ(built->rot, c.expected) << c.saved.ToString();
        EXPECT_EQ(plant->rot, c.expected) << c.saved.ToString();
    }
}

TEST_F(PlayerDataTest, ARecordInMemoryIsKeptByLoadLastAndReplacedByRestartAndNewGame) {
    TestWorld world;  // its own empty data folder: no save file, no preference
    PlayerData::Unload();
    EXPECT_EQ(PlayerData::Get(), nullptr);
    // With no save file and no record in memory, loading the last game falls back to a fresh
    // record named "player".
    PlayerData::LoadLast();
    ASSERT_NE(PlayerData::Get(), nullptr);
    EXPECT_EQ(PlayerData::Get()->filename, "player");
    // Day 5 marks the record: it is still there after a second LoadLast, and back at 1 after
    // Restart.
    PlayerData::Get()->day = 5;
    PlayerData::LoadLast();  // a record in memory is kept
    EXPECT_EQ(PlayerData::Get()->day, 5);
    // Restart is called on the record that it replaces, so the test fetches the current one again
    // for each check and keeps no pointer.
    PlayerData::Get()->Restart();
    EXPECT_EQ(PlayerData::Get()->day, 1);
    PlayerData::NewGame("other");
    EXPECT_EQ(PlayerData::Get()->filename, "other");
    EXPECT_TRUE(PlayerData::Get()->IsVersionValid());
}

TEST(SavedValues, VectorsAndRotationsConvertFieldByFieldAndPrintInBrackets) {
    Vector3Data v(Vec3(1.5f, -2.f, 0.f));
    EXPECT_EQ(v.ToString(), "[1.5, -2, 0]");
    EXPECT_EQ(Vec3(v), Vec3(1.5f, -2.f, 0.f));
    // Quat takes w first, while the saved form prints x, y, z and then w. Four different values
    // make a mix-up of the two orders show.
    QuaternionData q(Quat(0.5f, 0.1f, 0.2f, 0.3f));  // w, x, y, z
    EXPECT_FLOAT_EQ(q.w, 0.5f);
    EXPECT_FLOAT_EQ(q.x, 0.1f);
    EXPECT_EQ(q.ToString(), "[0.1, 0.2, 0.3, 0.5]");
    EXPECT_EQ(Quat(q), Quat(0.5f, 0.1f, 0.2f, 0.3f));
}

}  // namespace
}  // namespace Tarnwick
