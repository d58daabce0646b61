/*
 * Tests how stored items, equipment, dropped items, constructions and timed bonuses wear with game
 * time. The fixture writes small definitions and scenes and starts in Defs, which has no game
 * loop, so those tests call DurabilityPass by hand with an exact number of hours. The last two
 * tests load Camp or Lake instead, where TheGame drives the wear as real seconds pass. Records
 * live in PlayerData and not in a scene, which is why they keep ageing while their own scene is
 * not loaded.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/DurabilityPass.h"
#include "game/TheGame.h"
#include "state/PlayerData.h"
#include "support/GameWorldTest.h"
#include "world/Construction.h"
#include "world/Item.h"

namespace Tarnwick {
namespace {

// Splices the id into the path of the item's data, so "food" yields "Items/food". The raw string
// is split in two around it.
std::string ItemTemplate(const std::string& id) {
    return R"({"$type": "Template", "components": [{"$type": "UniqueID"}, {"$type": "Selectable"},
        {"$type": "Item", "data": "Items/)" + id + R"("}]})";
}

// Items and constructions of every durability type, two scenes with the game loop (one game
// hour per real second) and a scene with only the definitions.
const std::vector<std::pair<std::string, std::string>> kFiles = {
    {"Settings/GameData.json", R"({"$type": "GameData", "game_time_mult": 3600})"},
    {"Items/food.json", R"({"$type": "ItemData", "id": "food", "inventory_max": 10, "durability_type": "Spoilage",
        "durability": 2, "container_data": "Items/bowl", "item_prefab": "Templates/FoodItem"})"},
    {"Items/bowl.json", R"({"$type": "ItemData", "id": "bowl", "inventory_max": 10, "durability_type": "UsageCount",
        "durability": 9, "item_prefab": "Templates/BowlItem"})"},
    {"Items/torch.json", R"({"$type": "ItemData", "id": "torch", "durability_type": "UsageTime", "durability": 5})"},
    {"Items/sword.json", R"({"$type": "ItemData", "id": "sword", "durability_type": "UsageCount", "durability": 10,
        "container_data": "Items/hilt"})"},
    {"Items/hilt.json", R"({"$type": "ItemData", "id": "hilt", "durability_type": "UsageCount", "durability": 3})"},
    {"Items/tiny.json", R"({"$type": "ItemData", "id": "tiny", "durability_type": "Spoilage", "durability": 0.05})"},
    {"Items/stone.json", R"({"$type": "ItemData", "id": "stone"})"},
    {"Templates/FoodItem.json", ItemTemplate("food")},
    {"Templates/BowlItem.json", ItemTemplate("bowl")},
    {"Constructions/hut.json", R"({"$type": "ConstructionData", "id": "hut", "durability_type": "UsageTime",
        "durability": 48, "construction_prefab": "Templates/Hut"})"},
    {"Constructions/tent.json", R"({"$type": "ConstructionData", "id": "tent", "durability_type": "Spoilage",
        "durability": 10, "construction_prefab": "Templates/Hut"})"},
    {"Constructions/wall.json", R"({"$type": "ConstructionData", "id": "wall", "durability_type": "UsageCount",
        "durability": 5, "construction_prefab": "Templates/Hut"})"},
    {"Templates/Hut.json", R"({"$type": "Template", "components": [{"$type": "UniqueID"}, {"$type": "Selectable"},
        {"$type": "Buildable"}, {"$type": "Construction"}]})"},
    {"Scenes/Defs.json", R"({"$type": "Scene", "objects": [{"name": "Data", "components": [{"$type": "TheData"}]}]})"},
    {"Scenes/Camp.json", R"({"$type": "Scene", "objects": [
        {"name": "Data", "components": [{"$type": "TheData", "data": "Settings/GameData"}]},
        {"name": "Game", "components": [{"$type": "TheGame"}]}]})"},
    {"Scenes/Lake.json", R"({"$type": "Scene", "objects": [
        {"name": "Data", "components": [{"$type": "TheData", "data": "Settings/GameData"}]},
        {"name": "Game", "components": [{"$type": "TheGame"}]}]})"},
};

class DurabilityTest : public GameWorldTest {
protected:
    void SetUp() override {
        // The files must be written before StartWorld, which needs the Defs scene among them.
        for (auto& [path, text] : kFiles) content.Write(path, text);
        StartWorld("Defs");
    }
    // Runs one pass over the current player data for h game hours, with scene given as the current
    // one.
    void Pass(float h, const std::string& scene = "Defs") { pass.Run(Data(), h, scene); }
    // Lists the slots in the map's own order without sorting, so a comparison checks the place of
    // an entry as well as its presence.
    std::vector<int> Slots(const OrderedMap<int, InventoryItemRef>& map) {
        std::vector<int> out;
        for (auto& [slot, entry] : map) out.push_back(slot);
        return out;
    }

    DurabilityPass pass;
};

TEST_F(DurabilityTest, each_kind_of_record_loses_time_only_for_its_durability_types) {
    struct Case {
        const char* where;
        const char* id;
        float lost;  // in one pass of one game hour
    };
    // Spoilage wears everywhere. UsageTime wears equipped items and constructions but not items
    // lying in a bag, a box or on the ground. UsageCount never wears with time.
    const Case cases[] = {
        {"inventory", "food", 1}, {"inventory", "torch", 0},   {"inventory", "sword", 0},
        {"inventory", "tiny", 1}, {"inventory", "stone", 0},   {"equipment", "food", 1},
        {"equipment", "torch", 1}, {"equipment", "sword", 0},  {"dropped", "food", 1},
        {"dropped", "torch", 0},  {"box", "food", 1},          {"box", "torch", 0},
        {"construction", "hut", 1}, {"construction", "tent", 1}, {"construction", "wall", 0},
    };
    // Far above the one hour lost, so no record runs out and gets replaced before it is read. It
    // also overrides the definitions' own values, such as the 0.05 of tiny.
    const float start = 50.f;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.where) + " " + c.id);
        // Each row gets a fresh record, so entries from earlier rows can't affect it.
        PlayerData::player_data = std::make_shared<PlayerData>("player");
        Data().FixData();
        const std::string w = c.where;
        // Reads the durability again after the pass. The slot cases look the entry up anew, while
        // the dropped and construction cases copy rec into the lambda, because it goes out of
        // scope at the end of its branch.
        std::function<float()> now;
        if (w == "inventory") {
            Data().AddItemAt(c.id, 3, 1, start);
            now = [&] { return Data().GetItemSlot(3)->durability; };
        } else if (w == "equipment") {
            Data().EquipItem(0, c.id, start);
            now = [&] { return Data().GetEquippedItemSlot(0)->durability; };
        } else if (w == "dropped") {
            // The pass runs with scene "Defs", so this row also shows that records in other scenes
            // lose time.
            auto rec = Data().AddDroppedItem(c.id, "Elsewhere", {0, 0, 0}, 1, start);
            now = [rec] { return rec->durability; };
        } else if (w == "box") {
            Data().AddStoredItemAt("box1", c.id, 2, 1, start);
            now = [&] { return PlayerData::GetStoredItemSlot(Data().GetStoredData("box1"), 2)->durability; };
        } else {
            auto rec = Data().AddConstruction(c.id, "Elsewhere", {0, 0, 0}, Math::kIdentity, start);
            now = [rec] { return rec->durability; };
        }
        Pass(1.f);
        EXPECT_FLOAT_EQ(now(), start - c.lost);
    }
}

TEST_F(DurabilityTest, used_up_stacks_become_their_container_in_the_same_slot_and_map_place) {
    Data().AddItemAt("stone", 2, 1, 0.f);
    // 0.5 hours minus the pass of 1 hour drops below 0, so the stack of 3 food becomes 3 bowls,
    // each stack starting at the bowl's own durability of 9.
    Data().AddItemAt("food", 4, 3, 0.5f);
    Data().AddItemAt("stone", 6, 1, 0.f);
    Data().AddItemAt("torch", 8, 1, 0.f);  // worn out by time while held, now in the bag
    Data().AddStoredItemAt("box1", "stone", 0, 1, 0.f);
    Data().AddStoredItemAt("box1", "food", 1, 3, 0.5f);
    Data().AddStoredItemAt("box1", "stone", 2, 1, 0.f);
    Data().EquipItem(0, "sword", 0.f);  // worn to 0 by its attacks
    Data().EquipItem(1, "torch", 0.5f);
    Data().AddItemAt("ghost_item", 9, 1, -5.f);  // no definition: skipped

    Pass(1.f);
    // Slot 8 is gone because torch has no container. Slot 4 still stands between 2 and 6, and the
    // undefined item in slot 9 stays with its durability untouched.
    EXPECT_EQ(Slots(*Data().inventory), (std::vector<int>{2, 4, 6, 9}));
    auto bowl = Data().GetItemSlot(4);
    ASSERT_NE(bowl, nullptr);
    EXPECT_EQ(bowl->item_id, "bowl");
    EXPECT_EQ(bowl->quantity, 3);
    EXPECT_FLOAT_EQ(bowl->durability, 9.f);
    EXPECT_FLOAT_EQ(Data().GetItemSlot(9)->durability, -5.f);

    auto box = Data().GetStoredData("box1");
    EXPECT_EQ(Slots(box->items), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(PlayerData::GetStoredItemSlot(box, 1)->item_id, "bowl");
    EXPECT_EQ(PlayerData::GetStoredItemSlot(box, 1)->quantity, 3);

    auto hand = Data().GetEquippedItemSlot(0);
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(hand->item_id, "hilt");
    // The hilt starts with its own 3 uses and does not inherit the sword's 0.
    EXPECT_FLOAT_EQ(hand->durability, 3.f);
    EXPECT_EQ(Data().GetEquippedItemSlot(1), nullptr);  // no container: just unequipped
}

TEST_F(DurabilityTest, timed_bonuses_run_out_and_are_removed) {
    Data().AddTimedBonus(BonusType::AttackBoost, 5.f, 1.f);
    Data().AddTimedBonus(BonusType::ArmorBoost, 5.f, 3.f);
    // One hour uses up the first bonus exactly, while the second has 2 of its 3 hours left and
    // keeps its full value of 5.
    Pass(1.f);
    EXPECT_EQ(Data().GetTotalTimedBonus(BonusType::AttackBoost), 0.f);
    EXPECT_EQ(Data().timed_bonus_effects->Count(), 1);
    EXPECT_EQ(Data().GetTotalTimedBonus(BonusType::ArmorBoost), 5.f);
}

TEST_F(DurabilityTest, records_of_another_scene_count_on_and_are_dealt_with_on_its_first_frame) {
    auto food = Data().AddDroppedItem("food", "Lake", {1, 0, 1}, 2, 1.f);
    auto hut = Data().AddConstruction("hut", "Lake", {3, 0, 3}, Math::kIdentity, 0.5f);
    ASSERT_TRUE(world->GetEngine().LoadScene("Camp"));
    // Two seconds are about two game hours here: food goes from 1 to -1 and the hut from 0.5 to
    // -1.5. The limits below leave 0.1 hour for frame rounding.
    world->Seconds(2.f);
    EXPECT_LT(food->durability, -0.9f);  // below 0, still waiting
    EXPECT_LT(hut->durability, -1.4f);
    EXPECT_EQ(Data().dropped_items->Count(), 1);

    ASSERT_TRUE(world->GetEngine().LoadScene("Lake"));
    world->Frames(1);
    // The food record is removed and its bowl is a new record, so the old uid finds nothing. The
    // hut has no container and simply disappears.
    EXPECT_EQ(Data().GetDroppedItem(food->uid), nullptr);
    EXPECT_EQ(Data().GetConstructed(hut->uid), nullptr);
    ASSERT_EQ(Data().dropped_items->Count(), 1);
    // The count was asserted to be 1 just above, so begin() is valid and is the bowl.
    auto bowl = Data().dropped_items->begin()->second;
    EXPECT_EQ(bowl->item_id, "bowl");
    EXPECT_EQ(bowl->quantity, 2);
    EXPECT_EQ(bowl->scene, "Lake");
}

TEST_F(DurabilityTest, the_game_loop_wears_things_only_while_unpaused_and_faster_at_higher_speed) {
    ASSERT_TRUE(world->GetEngine().LoadScene("Camp"));
    world->Frames(1);
    Data().AddItemAt("food", 0, 1, 2.f);
    world->Seconds(1.f);
    // One second takes one hour off the 2. The tolerance of 0.03 hours equals 0.03 real seconds at
    // this rate, enough for a frame or so of error.
    EXPECT_NEAR(Data().GetItemSlot(0)->durability, 1.f, 0.03f);
    TheGame::Get()->Pause();
    world->Seconds(1.f);
    EXPECT_NEAR(Data().GetItemSlot(0)->durability, 1.f, 0.03f);
    TheGame::Get()->Unpause();
    TheGame::Get()->SetGameSpeedMultiplier(2.f);
    // At double speed 0.45 s takes off 0.9 hours and leaves about 0.1.
    world->Seconds(0.45f);
    EXPECT_NEAR(Data().GetItemSlot(0)->durability, 0.1f, 0.05f);
    // Another 0.1 s takes off 0.2 hours, which carries the food past 0 and turns it into a bowl in
    // the same slot.
    world->Seconds(0.1f);
    EXPECT_EQ(Data().GetItemSlot(0)->item_id, "bowl");
}

}  // namespace
}  // namespace Tarnwick
