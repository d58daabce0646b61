/*
 * Checks the life of a plant from sowing through growth, watering, fruit and harvest to death, on
 * small templates defined here. A plant that grows is replaced by a new object, so the tests hold
 * on to its uid and look up the live plant again, or use a Ref to see when the old object goes.
 * Most checks compare two sides that must agree: the live plant and its record in the player data.
 * One second of world time is one game hour here, so the waits are chosen just before or after the
 * times in the templates.
 */
#include <gtest/gtest.h>

#include <climits>

#include "game/TheGame.h"
#include "state/UniqueID.h"
#include "world/BuildWorld.h"
#include "world/Buildable.h"
#include "world/Destructible.h"
#include "world/Item.h"
#include "world/Plant.h"
#include "world/Selectable.h"

namespace Tarnwick {
namespace {

// Builds the template of one bush stage. The raw string is cut inside the last child's name to
// insert the number, so BushStage(1) ends with a child called Stage1. The stages share all their
// timings, and the child called Berries is the one fruit_model refers to.
std::string BushStage(int stage) {
    return R"({"$type": "Template", "components": [
        {"$type": "UniqueID"}, {"$type": "Selectable"}, {"$type": "Buildable"}, {"$type": "Destructible", "hp": 5},
        {"$type": "Plant", "data": "Plants/bush", "grow_time": 8, "water_grow_boost": 1, "water_duration": 2,
         "fruit": "Items/berry", "fruit_grow_time": 30, "fruit_model": "Berries"}],
      "children": [{"name": "Berries"}, {"name": "Stage)" + std::to_string(stage) + R"("}]})";
}

class PlantTest : public BuildWorldTest {
protected:
    // Three kinds of plant cover the cases: the bush has three stages, the carrot has none and
    // dies when harvested, and the shrub regrows on death but lingers for a destroy delay of 2
    // seconds. In the Garden scene only the placed bush has its grow time cut to 1; the stage 1
    // template it turns into keeps 8.
    std::vector<std::pair<std::string, std::string>> ExtraFiles() const override {
        return {
            {"Plants/bush.json", R"({"$type": "PlantData", "id": "bush", "plant_prefab": "Templates/Bush2",
                "growth_stage_prefabs": ["Templates/Bush0", "Templates/Bush1", "Templates/Bush2"]})"},
            {"Templates/Bush0.json", BushStage(0)},
            {"Templates/Bush1.json", BushStage(1)},
            {"Templates/Bush2.json", BushStage(2)},
            {"Plants/carrot.json", R"({"$type": "PlantData", "id": "carrot", "plant_prefab": "Templates/Carrot"})"},
            {"Templates/Carrot.json", R"({"$type": "Template", "components": [
                {"$type": "UniqueID"}, {"$type": "Selectable"}, {"$type": "Buildable"}, {"$type": "Destructible", "hp": 1},
                {"$type": "Plant", "data": "Plants/carrot", "fruit": "Items/berry", "fruit_grow_time": 1,
                 "death_on_harvest": true}]})"},
            {"Plants/shrub.json", R"({"$type": "PlantData", "id": "shrub", "plant_prefab": "Templates/Shrub"})"},
            {"Templates/Shrub.json", R"({"$type": "Template", "components": [
                {"$type": "UniqueID"}, {"$type": "Selectable"}, {"$type": "Buildable"},
                {"$type": "Destructible", "hp": 1, "destroy_delay": 2},
                {"$type": "Plant", "data": "Plants/shrub", "fruit": "Items/berry", "fruit_grow_time": 0.5,
                 "regrow_on_death": true}]})"},
            {"Scenes/Garden.json", R"({"$type": "Scene", "objects": [
                {"name": "Data", "components": [{"$type": "TheData", "data": "Settings/GameData"}]},
                {"name": "Game", "components": [{"$type": "TheGame"}]},
                {"template": "Templates/Bush0", "name": "WildBush", "position": [3, 0, 3],
                 "overrides": {"UniqueID": {"unique_id": "garden_bush"}, "Plant": {"grow_time": 1}}}]})"},
        };
    }
    const PlantData* Bush() { return PlantData::Get("bush"); }
    // The live plant of a uid (the object changes as it grows).
    Plant* Live(const std::string& uid) { return Plant::GetByUID(uid); }
    // Gives -1 when no live plant has the uid, which cannot be mistaken for stage 0.
    int Stage(const std::string& uid) {
        Plant* p = Live(uid);
        return p ? p->growth_stage : -1;
    }
};

TEST_F(PlantTest, stages_change_after_grow_time_of_growth_and_watering_doubles_it_for_its_duration) {
    struct Case {
        const char* name;
        bool watered;
        float before, after;  // game hours (one per second here)
    };
    // Each pair of times brackets the expected change. For the watered case, 1.99 hours at double
    // speed give 3.98 of the 8 needed, and the other 4.02 pass at normal speed: 6.01 hours in all,
    // between 5.9 and 6.2.
    const Case cases[] = {
        {"dry: strictly after 8 hours", false, 7.9f, 8.1f},
        // 2 hours at double speed, then 4 at normal: the boost ends when 0.01 hours remain.
        {"watered at the start of the stage", true, 5.9f, 6.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Plant* p = Plant::Create(Bush(), {0, 0, 0}, 0);
        ASSERT_NE(p, nullptr);
        // Copied because the plant object is replaced when it grows, after which p must not be
        // used.
        const std::string uid = p->GetUID();
        ASSERT_NE(Data().GetSowedPlant(uid), nullptr);
        if (c.watered) {
            p->AddWater(nullptr);
            EXPECT_TRUE(p->HasWater());
        }
        world->Seconds(c.before);
        EXPECT_EQ(Stage(uid), 0);
        // Waits only for the remainder, so the total since sowing is c.after.
        world->Seconds(c.after - c.before);
        EXPECT_EQ(Stage(uid), 1);
        EXPECT_EQ(Data().GetSowedPlant(uid)->growth_stage, 1);  // the same record and uid
        EXPECT_FALSE(Live(uid)->HasWater());  // progress and watering are not carried over
        // Clears the spot, as the next case sows at the same position.
        Live(uid)->GetSelectable()->Destroy(0.f);
        world->Frames(1);
    }
}

TEST_F(PlantTest, watering_again_restarts_the_boost_instead_of_adding_to_it) {
    Plant* p = Plant::Create(Bush(), {0, 0, 0}, 0);
    p->AddWater(nullptr);
    world->Seconds(1.f);
    p->AddWater(nullptr);
    // One of the 2 hours had passed, so adding would give 3 and restarting gives 2. The multiplier
    // likewise stays at 1 + 1 = 2 instead of rising with each watering.
    EXPECT_FLOAT_EQ(p->boost_timer, 2.f);
    EXPECT_FLOAT_EQ(p->boost_mult, 2.f);
}

TEST_F(PlantTest, growing_replaces_the_object_at_the_end_of_the_frame_and_the_last_stage_stays) {
    // Starting at stage 1 puts the plant one step from stage 2, the last of the three.
    Plant* p = Plant::Create(Bush(), {0, 0, 0}, 1);
    const std::string uid = p->GetUID();
    Ref<Plant> old(p);
    p->GrowPlant();
    // The old object stays for the rest of the frame, so that an action can still use it, but
    // it is no longer the plant of its uid.
    ASSERT_TRUE(old);
    EXPECT_NE(old->GetDestructible(), nullptr);
    // The replacement already answers to the uid before any frame has run.
    EXPECT_NE(Live(uid), old.Get());
    EXPECT_EQ(Stage(uid), 2);
    world->Frames(1);
    EXPECT_FALSE(old);
    Plant* grown = Live(uid);
    EXPECT_TRUE(grown->IsFullyGrown());
    // None of these has a valid stage to go to: the next one and 3 lie past the last stage, and -1
    // lies below the first. The object must stay the same, with no second record.
    grown->GrowPlant();
    grown->GrowPlant(3);
    grown->GrowPlant(-1);
    world->Frames(1);
    EXPECT_EQ(Live(uid), grown);
    EXPECT_EQ(Count(Data().sowed_plants), 1);
}

TEST_F(PlantTest, a_plant_without_stage_templates_is_grown_and_bears_fruit_that_is_harvested_once) {
    Plant* carrot = Plant::Create(PlantData::Get("carrot"), {2, 0, 0}, 0);
    const std::string uid = carrot->GetUID();
    // Without stage templates a plant counts as having one stage, so stage 0 is also its last and
    // fruit can start at once.
    EXPECT_EQ(carrot->nb_stages, 1);
    EXPECT_TRUE(carrot->IsFullyGrown());
    EXPECT_FALSE(carrot->HasFruit());
    world->Seconds(1.1f);
    EXPECT_TRUE(carrot->HasFruit());
    // The fruit state is kept apart from the plant's record, under the uid with a suffix: 1 while
    // it bears fruit, 0 after the harvest.
    EXPECT_EQ(Data().GetUniqueID(uid + "_fruit"), 1);
    // With no character passed, the berry still goes to the player's inventory.
    carrot->Harvest(nullptr);
    EXPECT_EQ(Data().CountItemType("berry"), 1);
    EXPECT_EQ(Data().GetUniqueID(uid + "_fruit"), 0);
    // It dies on harvest: its record goes, and the fruit it no longer has is not dropped.
    EXPECT_EQ(Data().GetSowedPlant(uid), nullptr);
    EXPECT_EQ(Count(Data().dropped_items), 0);
}

TEST_F(PlantTest, harvest_with_a_full_inventory_keeps_the_fruit) {
    // Wood in every slot leaves a berry neither a free slot nor a stack to join.
    for (int slot = 0; slot < PlayerData::inventory_size; ++slot) Data().AddItemAt("wood", slot, 10, 0.f);
    Plant* carrot = Plant::Create(PlantData::Get("carrot"), {2, 0, 0}, 0);
    world->Seconds(1.1f);
    carrot->Harvest(nullptr);
    // The failed harvest must not count as one, or death_on_harvest would destroy the carrot along
    // with its fruit.
    EXPECT_TRUE(carrot->HasFruit());
    EXPECT_NE(Data().GetSowedPlant(carrot->GetUID()), nullptr);
}

TEST_F(PlantTest, a_dying_plant_drops_its_fruit_once_regrows_at_stage_zero_and_bears_nothing_more) {
    Plant* shrub = Plant::Create(PlantData::Get("shrub"), {4, 0, 4}, 0);
    const std::string uid = shrub->GetUID();
    world->Seconds(0.6f);
    ASSERT_TRUE(shrub->HasFruit());
    Ref<Plant> dying(shrub);
    // Everything checked next happens inside this call, with no frame run: the record goes, the
    // fruit drops and the successor is sowed. Only the object itself waits for its destroy delay.
    shrub->Kill();
    EXPECT_EQ(Data().GetSowedPlant(uid), nullptr);
    EXPECT_EQ(Count(Data().dropped_items), 1);
    ASSERT_EQ(Count(Data().sowed_plants), 1);  // the stage-0 plant that took its place
    Plant* next = nullptr;
    // The dying shrub is still in the list, so it is left out by pointer and the successor is
    // found by sharing its data.
    for (Plant* p : Plant::GetAll())
        if (p != shrub && p->data == shrub->data) next = p;
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->GetTransform().Position(), Vec3(4, 0, 4));
    EXPECT_EQ(next->growth_stage, 0);
    EXPECT_NE(Data().GetSowedPlant(next->GetUID()), nullptr);

    // During its destroy delay the dying shrub neither fruits again nor can be harvested.
    world->Seconds(1.f);
    // One second is twice the fruit time of 0.5 but only half the destroy delay of 2, so a shrub
    // that still grew fruit would show it here. The further 1.5 seconds pass the delay.
    ASSERT_TRUE(dying);
    EXPECT_FALSE(dying->HasFruit());
    dying->Harvest(nullptr);
    EXPECT_EQ(Data().CountItemType("berry"), 0);
    world->Seconds(1.5f);
    EXPECT_FALSE(dying);
    EXPECT_EQ(Count(Data().sowed_plants), 1);
}

TEST_F(PlantTest, a_ghost_being_sowed_neither_grows_nor_fruits_nor_is_found_and_is_recorded_once_built) {
    Plant* ghost = Plant::CreateBuildMode(PlantData::Get("shrub"), {6, 0, 0}, 0);
    ghost->GetBuildable()->StartBuild();
    // Four times the fruit time, so a ghost whose clock ran would bear fruit by now.
    world->Seconds(2.f);
    EXPECT_FALSE(ghost->HasFruit());
    EXPECT_EQ(Count(Data().sowed_plants), 0);
    EXPECT_EQ(Plant::GetNearest({6, 0, 0}, 5.f), nullptr);
    ghost->GetBuildable()->FinishBuild();
    // Finishing the build turns the same object into a real plant instead of creating another.
    EXPECT_EQ(Plant::GetNearest({6, 0, 0}, 5.f), ghost);
    EXPECT_EQ(Count(Data().sowed_plants), 1);
    world->Seconds(0.6f);
    EXPECT_TRUE(ghost->HasFruit());
}

TEST_F(PlantTest, a_placed_plant_growing_is_marked_removed_and_comes_back_from_its_new_record) {
    ASSERT_TRUE(world->GetEngine().LoadScene("Garden"));
    world->Frames(1);
    ASSERT_NE(Live("garden_bush"), nullptr);
    world->Seconds(1.1f);
    // A plant placed by the scene would be created again on each load, so growing marks its own
    // uid as removed and records the next stage under a new uid.
    EXPECT_TRUE(Data().IsObjectRemoved("garden_bush"));
    EXPECT_EQ(Live("garden_bush"), nullptr);
    ASSERT_EQ(Count(Data().sowed_plants), 1);
    const std::string uid = Data().sowed_plants->begin()->first;
    EXPECT_EQ(Stage(uid), 1);
    EXPECT_EQ(Data().GetSowedPlant(uid)->scene, "Garden");

    ASSERT_TRUE(world->GetEngine().LoadScene("Garden"));
    world->Frames(1);
    EXPECT_EQ(Live("garden_bush"), nullptr);
    EXPECT_EQ(Stage(uid), 1);
    // One plant in total means the load neither brought back the placed bush nor spawned the
    // recorded one twice.
    EXPECT_EQ(Plant::GetAll().size(), 1u);
}

TEST_F(PlantTest, a_saved_stage_is_kept_inside_the_stages_and_the_fruit_state_comes_back) {
    // Records are written directly, with stages no plant could reach: INT_MAX must come back as 2,
    // the last stage, and -7 as 0.
    auto huge = Data().AddPlant("bush", "Build", {1, 0, 1}, Math::kIdentity, INT_MAX);
    auto negative = Data().AddPlant("bush", "Build", {2, 0, 1}, Math::kIdentity, -7);
    // Set before the spawn, so that the plant finds its fruit state when it starts.
    Data().SetUniqueID(negative->uid + "_fruit", 1);
    Plant* a = Plant::Spawn(huge->uid, nullptr);
    Plant* b = Plant::Spawn(negative->uid, nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->growth_stage, 2);
    EXPECT_TRUE(a->IsFullyGrown());
    EXPECT_EQ(b->growth_stage, 0);
    // Two frames are far short of the bush's fruit time of 30, so the fruit can only come from the
    // saved state.
    world->Frames(2);
    EXPECT_TRUE(b->HasFruit());
    EXPECT_TRUE(b->fruit_model->ActiveSelf());
    EXPECT_EQ(Plant::Spawn("nobody", nullptr), nullptr);
}

}  // namespace
}  // namespace Tarnwick

namespace Tarnwick {
namespace {

// Loot that is plant data becomes a living plant with its own record. The checks follow the kill
// without a frame, so the sowing has to happen within it.
TEST_F(PlantTest, a_plant_dropped_as_loot_is_sowed_at_stage_zero_and_recorded) {
    SceneObject* crate = GetScene().CreateObject("Crate");
    auto* d = crate->AddComponent<Destructible>();
    d->loots = {Bush()};
    d->Kill();
    ASSERT_EQ(Count(Data().sowed_plants), 1);
    const std::string uid = Data().sowed_plants->begin()->first;
    EXPECT_EQ(Stage(uid), 0);
    EXPECT_EQ(Data().GetSowedPlant(uid)->growth_stage, 0);
}

}  // namespace
}  // namespace Tarnwick
