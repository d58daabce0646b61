/*
 * Exercises the game's definition data: items, constructions, plants, groups, actions and bonuses.
 * Most tests write a small folder of JSON files, load it with a scene through Start and then query
 * the static registries, so extra files must be written before Start is called. Those registries
 * are shared by the whole program, and destroying the world empties them, which keeps one test's
 * definitions out of the next. Tests that expect content errors tell Start so and check the
 * messages themselves. The last group needs no content: it fills definitions in memory and checks
 * their calculations.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "actions/MAction.h"
#include "data/BonusEffectData.h"
#include "data/ConstructionData.h"
#include "data/GameData.h"
#include "data/ItemData.h"
#include "data/PlantData.h"
#include "data/TheData.h"
#include "engine/content/Fields.h"
#include "engine/core/Scene.h"
#include "support/TestWorld.h"

namespace Tarnwick {
namespace {

// A scene component created before TheData in file order, reading a definition at creation.
class DefinitionReader : public Component {
public:
    // The scene file has nothing to set here; saw_wood is filled by OnCreate.
    static void Describe(Fields<DefinitionReader>&) {}
    bool saw_wood = false;

protected:
    // Creation happens inside LoadScene, before a test can look, so the result of the lookup is
    // kept for later. It is true only if the item registry was already filled at that moment.
    void OnCreate() override { saw_wood = ItemData::Get("wood") != nullptr; }
};

// Runs during static initialisation, so the type name is known before any test loads the scene
// that uses it. The lambda returns a value only so that the call can initialise a variable.
const bool registered = [] {
    TypeRegistry::Get().AddComponent<DefinitionReader>("TestDefinitionReader");
    return true;
}();

// A small content folder: groups, items, a construction, a plant and a scene with TheData.
class DefinitionsTest : public ::testing::Test {
protected:
    // Only writes files. Nothing is read until Start, which lets a test add or replace definitions
    // first.
    void SetUp() override {
        W("Groups/food.json", R"({"$type": "GroupData", "title": "Food"})");
        // Same title as food on purpose: it shows that groups are not compared by title.
        W("Groups/food_too.json", R"({"$type": "GroupData", "title": "Food"})");
        W("Groups/fire.json", R"({"$type": "GroupData", "title": "Fire"})");
        W("Groups/tools.json", R"({"$type": "GroupData", "title": "Tools"})");
        W("Templates/seed.json", R"({"$type": "Template"})");
        W("Templates/sprout.json", R"({"$type": "Template"})");
        W("Templates/bush.json", R"({"$type": "Template"})");
        W("Actions/cook.json", R"({"$type": "MAction", "title": "Cook", "merge_target": "Groups/fire"})");
        W("Actions/feed.json", R"({"$type": "MAction", "title": "Feed", "merge_target": "Groups/food"})");
        W("Actions/roast.json", R"({"$type": "MAction", "title": "Roast", "merge_target": "Groups/fire"})");
        W("Actions/look.json", R"({"$type": "SAction", "title": "Look"})");
        W("Items/wood.json", R"({"$type": "ItemData", "id": "wood", "title": "Wood"})");
        W("Items/stone.json",
          R"({"$type": "ItemData", "id": "stone", "title": "Stone", "inventory_max": 10})");
        // The order of the actions matters to the merge tests: look is not a merge action, cook
        // and roast share the target fire, and feed targets the group that meat itself carries.
        W("Items/meat.json", R"({"$type": "ItemData", "id": "meat", "groups": ["Groups/food"],
            "actions": ["Actions/look", "Actions/cook", "Actions/roast", "Actions/feed"]})");
        // Wood is listed twice because a recipe states an amount by repeating the item; the cost
        // test expects 2 wood and 1 stone.
        W("Items/axe.json", R"({"$type": "ItemData", "id": "axe", "type": "Equipment", "equip_slot": "Hand",
            "groups": ["Groups/tools"], "craftable": true, "craft_items": ["Items/wood", "Items/wood", "Items/stone"],
            "durability_type": "UsageCount", "durability": 100})");
        // Marked craftable but yielding 0 units, so it belongs to the tools group yet must be
        // missing from the craftable list.
        W("Items/hammer.json", R"({"$type": "ItemData", "id": "hammer", "groups": ["Groups/tools"],
            "craftable": true, "craft_quantity": 0})");
        W("Constructions/campfire.json", R"({"$type": "ConstructionData", "id": "campfire",
            "groups": ["Groups/fire", "Groups/tools"], "craftable": true, "craft_near": "Groups/fire",
            "durability_type": "UsageTime", "durability": 48})");
        // Two growth stages plus the grown plant, so stage indexes 0 and 1 are the valid ones.
        W("Plants/bush.json",
          R"({"$type": "PlantData", "id": "bush", "groups": ["Groups/tools"], "craftable": true,
            "plant_prefab": "Templates/bush", "growth_stage_prefabs": ["Templates/seed", "Templates/sprout"]})");
        W("Settings/Game.json", R"({"$type": "GameData", "game_time_mult": 48})");
        W("Scenes/Test.json", R"({"$type": "Scene", "objects": [
            {"name": "Reader", "components": [{"$type": "TestDefinitionReader"}]},
            {"name": "Game", "components": [{"$type": "TheData", "data": "Settings/Game"}]}]})");
    }
    // Paths are relative to the content folder. Other definitions refer to a file by the same path
    // without its extension, as Groups/food for Groups/food.json.
    void W(const std::string& file, const std::string& text) { content.Write(file, text); }

    // Loads the folder and the scene; every content error fails the test unless expected.
    void Start(bool expect_clean = true) {
        // The world is built over the folder as it stands now, so all files of a test must be in
        // place by this point.
        world = std::make_unique<TestWorld>(content.Path());
        bool ok = world->LoadContent();
        // Passing false only drops this check. It does not demand an error, so such tests count
        // the errors themselves.
        if (expect_clean) {
            EXPECT_TRUE(ok);
            for (auto& e : Errors()) ADD_FAILURE() << e;
        }
        // Loaded even after content errors, because the registries are filled through the TheData
        // component in this scene.
        ASSERT_TRUE(world->GetEngine().LoadScene("Test"));
    }
    // Refers to the list held by the world's content store, so it must not be used after the world
    // is reset.
    const std::vector<std::string>& Errors() { return world->GetEngine().Content().Errors(); }
    // Returns the stored asset itself, so its address can be compared with the group pointers
    // inside definitions.
    const GroupData* Group(const std::string& id) {
        return world->GetEngine().Content().Get<GroupData>("Groups/" + id);
    }
    // Keeps the order of the list, so comparing the result checks the sorting as well as the
    // members.
    static std::vector<std::string> Ids(const std::vector<const CraftData*>& list) {
        std::vector<std::string> out;
        for (auto* d : list) out.push_back(d->id);
        return out;
    }

    // Declared before world and therefore destroyed after it: the folder still exists while the
    // world shuts down.
    TempDir content;
    std::unique_ptr<TestWorld> world;
};

TEST_F(DefinitionsTest, TheDataFillsEveryRegistryBeforeOtherComponentsAreCreated) {
    Start();
    auto* reader = world->GetScene().FindComponent<DefinitionReader>();
    ASSERT_TRUE(reader);
    // Reader stands before Game in the scene file, so this holds only if TheData is created ahead
    // of its place in the file.
    EXPECT_TRUE(reader->saw_wood);
    ASSERT_TRUE(TheData::Get());
    ASSERT_TRUE(GameData::Get());
    // The value comes from Settings/Game, the asset named by the data field of TheData.
    EXPECT_FLOAT_EQ(GameData::Get()->game_time_mult, 48.f);
    EXPECT_EQ(ItemData::GetAll().size(), 5u);
    EXPECT_EQ(ConstructionData::GetAll().size(), 1u);
    EXPECT_EQ(PlantData::GetAll().size(), 1u);
    // Items first, then constructions, then plants; each in path order.
    EXPECT_EQ(Ids(CraftData::GetAll()),
              (std::vector<std::string>{"axe", "hammer", "meat", "stone", "wood", "campfire", "bush"}));
}

TEST_F(DefinitionsTest, LookupsOfUnknownOrMissingIdsFindNothing) {
    Start();
    EXPECT_EQ(ItemData::Get(""), nullptr);
    EXPECT_EQ(ItemData::Get("never_loaded"), nullptr);
    // Each kind has its own registry: wood exists, but only as an item. CraftData::Get searches
    // across the kinds.
    EXPECT_EQ(ConstructionData::Get("wood"), nullptr);
    EXPECT_EQ(PlantData::Get(""), nullptr);
    EXPECT_EQ(CraftData::Get("nothing"), nullptr);
    ASSERT_TRUE(CraftData::Get("campfire"));
    // The typed getters answer with the definition itself when the kind matches and with null
    // otherwise, so callers can use them as a type test.
    EXPECT_EQ(CraftData::Get("campfire")->GetConstruction(), ConstructionData::Get("campfire"));
    EXPECT_EQ(CraftData::Get("campfire")->GetItem(), nullptr);
    EXPECT_EQ(CraftData::Get("bush")->GetPlant(), PlantData::Get("bush"));
    EXPECT_EQ(ItemData::Get("wood")->GetItem(), ItemData::Get("wood"));
}

TEST_F(DefinitionsTest, RegistriesAreEmptiedWhenTheirContentGoes) {
    Start();
    EXPECT_FALSE(ItemData::GetAll().empty());
    // Destroying the world releases the loaded definitions. The registries hand out plain pointers
    // to them, so an entry left behind would point at freed memory.
    world.reset();
    EXPECT_TRUE(ItemData::GetAll().empty());
    EXPECT_EQ(ItemData::Get("wood"), nullptr);
    EXPECT_TRUE(ConstructionData::GetAll().empty());
    EXPECT_TRUE(PlantData::GetAll().empty());
    EXPECT_TRUE(CraftData::GetAll().empty());
}

TEST_F(DefinitionsTest, CraftCostCountsEachIngredientInRecipeOrder) {
    Start();
    CraftCostData cost = ItemData::Get("axe")->GetCraftCost();
    std::vector<std::pair<std::string, int>> counts;
    // Each entry pairs an item with its amount. The recipe wood, wood, stone folds into wood 2 and
    // stone 1, in order of first appearance.
    for (auto& [item, n] : cost.craft_items) counts.emplace_back(item->id, n);
    EXPECT_EQ(counts, (std::vector<std::pair<std::string, int>>{{"wood", 2}, {"stone", 1}}));
    EXPECT_EQ(cost.craft_near, nullptr);

    // An item without a recipe has an empty cost rather than a null or an error.
    CraftCostData none = ItemData::Get("wood")->GetCraftCost();
    EXPECT_TRUE(none.craft_items.Empty());
    EXPECT_EQ(none.craft_near, nullptr);
    EXPECT_EQ(ConstructionData::Get("campfire")->GetCraftCost().craft_near, Group("fire"));
}

TEST_F(DefinitionsTest, GroupsAreTheSameOnlyWhenTheyAreTheSameAsset) {
    Start();
    const ItemData* meat = ItemData::Get("meat");
    EXPECT_TRUE(meat->HasGroup(Group("food")));
    EXPECT_FALSE(meat->HasGroup(Group("food_too")));  // same title, another asset
    // A null group matches nothing, so a group reference that was never set cannot count as
    // shared.
    EXPECT_FALSE(meat->HasGroup(nullptr));
    // The list form asks for any match: meat lacks fire but has food. In the next check neither
    // entry is carried.
    EXPECT_TRUE(meat->HasGroup(std::vector<const GroupData*>{Group("fire"), Group("food")}));
    EXPECT_FALSE(meat->HasGroup(std::vector<const GroupData*>{Group("fire"), Group("food_too")}));
}

TEST_F(DefinitionsTest, CraftableListsKeepOnlyWhatMakesAtLeastOneUnit) {
    Start();
    // Group membership alone decides this list, so hammer is in it although crafting it yields
    // nothing.
    EXPECT_EQ(Ids(CraftData::GetAllInGroup(Group("tools"))),
              (std::vector<std::string>{"axe", "hammer", "campfire", "bush"}));
    // Hammer drops out because its craft quantity is 0. Axe, campfire and bush set no quantity and
    // stay, so the default must be at least 1.
    EXPECT_EQ(Ids(CraftData::GetAllCraftableInGroup(Group("tools"))),
              (std::vector<std::string>{"axe", "campfire", "bush"}));
    // No group means an empty list, not every definition.
    EXPECT_TRUE(CraftData::GetAllInGroup(nullptr).empty());
}

TEST_F(DefinitionsTest, MergeActionIsTheFirstInListOrderWhoseTargetTheOtherSideCarries) {
    Start();
    const ItemData* meat = ItemData::Get("meat");
    // The cast picks the overload for items; a bare nullptr would fit more than one pointer type.
    EXPECT_EQ(meat->FindMergeAction(static_cast<const ItemData*>(nullptr)), nullptr);
    // Against something of the fire group: cook comes before roast.
    const MAction* found = meat->FindMergeActionWith([&](const GroupData* g) { return g == Group("fire"); });
    // The search passes over look, finds that cook's target is fire and stops there, so roast is
    // never the answer while cook precedes it.
    ASSERT_TRUE(found);
    EXPECT_EQ(found->title, "Cook");
    // Against another item: meat carries food, so feed matches; wood carries nothing.
    ASSERT_TRUE(meat->FindMergeAction(meat));
    // Cook and roast come first in the list but need fire, which meat does not carry, so the
    // search goes on to feed.
    EXPECT_EQ(meat->FindMergeAction(meat)->title, "Feed");
    EXPECT_EQ(meat->FindMergeAction(ItemData::Get("wood")), nullptr);

    // Any other side that answers HasGroup, as world objects do.
    struct Campfire {
        const GroupData* group;
        // This one function is all the search needs from the other side; the struct shares no base
        // class with the game's own types.
        bool HasGroup(const GroupData* g) const { return g == group; }
    };
    Campfire fire{Group("fire")};
    ASSERT_TRUE(meat->FindMergeAction(&fire));
    EXPECT_EQ(meat->FindMergeAction(&fire)->title, "Cook");
    // A null other side gives no action, so callers may pass on a target that was not found.
    EXPECT_EQ(meat->FindMergeAction(static_cast<const Campfire*>(nullptr)), nullptr);
}

TEST_F(DefinitionsTest, StagePrefabsFallBackToTheGrownPlantOutsideTheStages) {
    Start();
    const PlantData* bush = PlantData::Get("bush");
    auto* store = &world->GetEngine().Content();
    EXPECT_EQ(bush->GetStagePrefab(0), store->Get<Template>("Templates/seed"));
    EXPECT_EQ(bush->GetStagePrefab(1), store->Get<Template>("Templates/sprout"));
    // Index 2 is one past the two stages and -1 lies before them; both give the grown plant
    // instead of reading outside the list.
    EXPECT_EQ(bush->GetStagePrefab(2), store->Get<Template>("Templates/bush"));
    EXPECT_EQ(bush->GetStagePrefab(-1), store->Get<Template>("Templates/bush"));
}

TEST_F(DefinitionsTest, AStageWithoutItsOwnTemplateShowsTheGrownPlant) {
    // Here an entry that names no template is allowed: Start reports no error for it. The entry
    // must also keep its place, since dropping it would shift the indexes of later stages.
    W("Plants/reed.json", R"({"$type": "PlantData", "id": "reed", "plant_prefab": "Templates/bush",
        "growth_stage_prefabs": ["Templates/seed", null, ""]})");
    Start();
    const PlantData* reed = PlantData::Get("reed");
    ASSERT_TRUE(reed);
    auto* store = &world->GetEngine().Content();
    EXPECT_EQ(reed->GetStagePrefab(0), store->Get<Template>("Templates/seed"));
    // Stages 1 and 2 lie inside the list but have no template of their own, so they fall back just
    // as an index outside it does.
    EXPECT_EQ(reed->GetStagePrefab(1), store->Get<Template>("Templates/bush"));
    EXPECT_EQ(reed->GetStagePrefab(2), store->Get<Template>("Templates/bush"));
}

TEST_F(DefinitionsTest, ASecondItemWithATakenIdKeepsTheFirstAndTheRestStillLoad) {
    // The text is split so that the id stands on the second line, which is the line the error must
    // name.
    W("Items/wood_old.json", R"({"$type": "ItemData",
        "id": "wood", "title": "Old wood"})");
    Start(false);
    ASSERT_EQ(Errors().size(), 1u);
    const std::string& e = Errors()[0];
    EXPECT_NE(e.find("Items/wood_old.json:2: item id 'wood' is already used by"), std::string::npos) << e;
    EXPECT_NE(e.find("Items/wood.json"), std::string::npos) << e;
    ASSERT_TRUE(ItemData::Get("wood"));
    // The title shows which of the two won: wood.json comes before wood_old.json in path order.
    EXPECT_EQ(ItemData::Get("wood")->title, "Wood");
    // The duplicate is still listed, giving 5 items from SetUp plus this one. Only the lookup by
    // id is settled in favour of the first. Over all kinds that makes 6 + 1 + 1 = 8.
    EXPECT_EQ(ItemData::GetAll().size(), 6u);
    EXPECT_TRUE(ItemData::Get("stone"));
    EXPECT_TRUE(ConstructionData::Get("campfire"));
    EXPECT_TRUE(PlantData::Get("bush"));
    EXPECT_EQ(CraftData::GetAll().size(), 8u);
}

TEST_F(DefinitionsTest, ADefinitionWithoutAnIdIsAContentError) {
    W("Items/nameless.json", R"({"$type": "ItemData", "title": "Nameless"})");
    Start(false);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("nameless.json:1"), std::string::npos) << Errors()[0];
    // Unlike a duplicate, a definition without an id is not listed at all, so the count stays at
    // the 5 items from SetUp.
    EXPECT_EQ(ItemData::GetAll().size(), 5u);
}

TEST_F(DefinitionsTest, ListEntriesThatNameNothingAreReportedAndLeftOut) {
    W("Bonus/fast.json", R"({"$type": "BonusEffectData", "type": "SpeedBoost", "value": 2})");
    W("Items/pie.json", R"({"$type": "ItemData", "id": "pie",
        "groups": ["Groups/food", null],
        "craft_items": ["", "Items/wood"],
        "equip_bonus": [null],
        "eat_bonus": ["Bonus/fast", ""],
        "actions": [null, "Actions/cook"]})");
    W("Constructions/oven.json", R"({"$type": "ConstructionData", "id": "oven", "groups": [""]})");
    Start(false);
    const ItemData* pie = ItemData::Get("pie");
    ASSERT_TRUE(pie) << "the rest of the definition loads";
    // The bad entry is removed rather than kept as null, so code that walks these lists meets no
    // null pointers.
    EXPECT_EQ(pie->groups, (std::vector<const GroupData*>{Group("food")}));
    EXPECT_EQ(pie->craft_items, (std::vector<const ItemData*>{ItemData::Get("wood")}));
    EXPECT_TRUE(pie->equip_bonus.empty());
    ASSERT_EQ(pie->eat_bonus.size(), 1u);
    EXPECT_EQ(pie->eat_bonus[0]->type, BonusType::SpeedBoost);
    ASSERT_EQ(pie->actions.size(), 1u);
    EXPECT_EQ(pie->actions[0]->title, "Cook");
    ASSERT_TRUE(ConstructionData::Get("oven"));
    EXPECT_TRUE(ConstructionData::Get("oven")->groups.empty());

    struct Expected {
        const char* where;
        const char* field;
    };
    // Entry numbers count from 0 and refer to the position in the file, before anything is left
    // out: the null in groups is the second entry, hence entry 1.
    const std::vector<Expected> expected = {
        {"pie.json:2:", "'groups': entry 1"},      {"pie.json:3:", "'craft_items': entry 0"},
        {"pie.json:4:", "'equip_bonus': entry 0"}, {"pie.json:5:", "'eat_bonus': entry 1"},
        {"pie.json:6:", "'actions': entry 0"},     {"oven.json:1:", "'groups': entry 0"}};
    // Together with the search below this pairs errors and expectations one to one, as no two rows
    // describe the same field of the same file. The order of the errors does not matter.
    ASSERT_EQ(Errors().size(), expected.size());
    for (auto& x : expected) {
        bool found = false;
        for (auto& e : Errors())
            found |= e.find(x.where) != std::string::npos && e.find(x.field) != std::string::npos;
        EXPECT_TRUE(found) << x.where << " " << x.field;
    }
}

TEST_F(DefinitionsTest, AListEntryNamingAnUnknownAssetIsReportedOnce) {
    W("Items/pie.json", R"({"$type": "ItemData", "id": "pie", "groups": ["Groups/nowhere"]})");
    Start(false);
    // The unresolved name also leaves the entry without a group, but that must not add a second
    // error for the same mistake.
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("unknown asset 'Groups/nowhere'"), std::string::npos) << Errors()[0];
}

// ---- Definition operations without content ----

TEST(ItemDefinition, HasDurabilityFromAThresholdOfOneTenth) {
    struct Case {
        DurabilityType type;
        float durability;
        bool expected;
    };
    // The threshold itself counts: 0.1 is durable and 0.05 is not. With type None even a value of
    // 50 gives no durability.
    for (Case c : {Case{DurabilityType::UsageTime, 0.05f, false}, Case{DurabilityType::UsageTime, 0.1f, true},
                   Case{DurabilityType::None, 50.f, false}, Case{DurabilityType::Spoilage, 24.f, true}}) {
        ItemData item;
        item.durability_type = c.type;
        item.durability = c.durability;
        EXPECT_EQ(item.HasDurability(), c.expected) << EnumName(c.type) << " " << c.durability;
        // Constructions follow the same rule as items, so each case is run against both.
        ConstructionData construction;
        construction.durability_type = c.type;
        construction.durability = c.durability;
        EXPECT_EQ(construction.HasDurability(), c.expected);
    }
}

TEST(ItemDefinition, DurabilityPercentIsClampedAndRoundedHalfToEven) {
    struct Case {
        float current, full;
        int expected;
    };
    // Ties go to the even neighbour, so 12.5 gives 12 but 13.5 gives 14, and a third gives 33.
    // Results outside 0 to 100 are clamped: 150 gives 100 and -3 gives 0. A full value of 0 has no
    // usable ratio; there 5 left counts as 100 and 0 left as 0.
    for (Case c : {Case{12.5f, 100.f, 12}, Case{13.5f, 100.f, 14}, Case{150.f, 100.f, 100},
                   Case{-3.f, 100.f, 0}, Case{1.f, 3.f, 33}, Case{5.f, 0.f, 100}, Case{0.f, 0.f, 0}}) {
        ItemData item;
        item.durability = c.full;
        EXPECT_EQ(item.GetDurabilityPercent(c.current), c.expected) << c.current << " / " << c.full;
    }
}

TEST(ItemDefinition, EquipIndexesMapTheFourBodySlots) {
    struct Case {
        EquipSlot slot;
        int index;
    };
    for (Case c : {Case{EquipSlot::Hand, 0}, Case{EquipSlot::Head, 1}, Case{EquipSlot::Body, 2},
                   Case{EquipSlot::Feet, 3}, Case{EquipSlot::None, -1}, Case{EquipSlot::Slot5, -1},
                   Case{EquipSlot::Slot9, -1}}) {
        EXPECT_EQ(ItemData::GetEquipIndex(c.slot), c.index) << EnumName(c.slot);
        // Only the body slots convert back. None, Slot5 and Slot9 share the index -1, so the way
        // back from -1 cannot tell them apart and gives None.
        if (c.index >= 0) {
            EXPECT_EQ(ItemData::GetEquipType(c.index), c.slot);
        }
    }
    // Valid indexes run from 0 to 3; this is the first one past the end.
    EXPECT_EQ(ItemData::GetEquipType(4), EquipSlot::None);
    EXPECT_EQ(ItemData::GetEquipType(-1), EquipSlot::None);
}

TEST(BonusDefinition, EachSurvivalAttributeHasItsRaisingBonus) {
    struct Case {
        AttributeType attribute;
        BonusType bonus;
    };
    // XP is an attribute without a raising bonus, so like None it maps to BonusType::None.
    for (Case c :
         {Case{AttributeType::Health, BonusType::HealthUp}, Case{AttributeType::Hunger, BonusType::HungerUp},
          Case{AttributeType::Thirst, BonusType::ThirstUp},
          Case{AttributeType::Happiness, BonusType::HappyUp}, Case{AttributeType::XP, BonusType::None},
          Case{AttributeType::None, BonusType::None}}) {
        EXPECT_EQ(BonusEffectData::GetAttributeBonusType(c.attribute), c.bonus) << EnumName(c.attribute);
    }
}

}  // namespace
}  // namespace Tarnwick
