#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "data/GroupData.h"
#include "game/TheGame.h"
#include "world/BuildWorld.h"
#include "world/Buildable.h"
#include "world/Construction.h"
#include "world/Destructible.h"
#include "world/DigSpot.h"
#include "world/Firepit.h"
#include "world/Selectable.h"

namespace Tarnwick {
namespace {

class FirepitTest : public BuildWorldTest {
protected:
    std::vector<std::pair<std::string, std::string>> ExtraFiles() const override {
        return {
            {"Constructions/campfire.json", R"({"$type": "ConstructionData", "id": "campfire",
                "construction_prefab": "Templates/Campfire"})"},
            {"Templates/Campfire.json", R"({"$type": "Template", "components": [
                {"$type": "UniqueID"}, {"$type": "Selectable"}, {"$type": "Buildable"}, {"$type": "Construction"},
                {"$type": "Firepit", "fire_group": "Groups/fire", "fire_fx": "Flames", "fuel_model": "Wood",
                 "start_fuel": 3}],
              "children": [{"name": "Flames"}, {"name": "Wood"}]})"},
            {"Templates/Mound.json", R"({"$type": "Template", "components": [
                {"$type": "Selectable"}, {"$type": "Destructible", "loots": ["Items/wood"]}, {"$type": "DigSpot"}]})"},
            {"Scenes/Camp.json", R"({"$type": "Scene", "objects": [
                {"name": "Data", "components": [{"$type": "TheData", "data": "Settings/GameData"}]},
                {"name": "Game", "components": [{"$type": "TheGame"}]},
                {"template": "Templates/Campfire", "name": "OldFire", "position": [2, 0, 2],
                 "overrides": {"UniqueID": {"unique_id": "old_fire"}, "Construction": {"data": "Constructions/campfire"}}},
                {"template": "Templates/Mound", "name": "MoundA", "position": [0, 0, 4]},
                {"template": "Templates/Mound", "name": "MoundB", "position": [0, 0, -4]}]})"},
        };
    }
    const ConstructionData* Campfire() { return ConstructionData::Get("campfire"); }
    const GroupData* FireGroup() { return world->GetEngine().Content().Get<GroupData>("Groups/fire"); }
    Firepit* Fire(Construction* c) { return c ? c->GetComponent<Firepit>() : nullptr; }
    void LoadCamp() {
        ASSERT_TRUE(world->GetEngine().LoadScene("Camp"));
        world->Frames(1);
    }
};

TEST_F(FirepitTest, stored_fuel_rounds_halves_to_even_and_never_stores_below_zero) {
    struct Case {
        float fuel;
        int stored;
    };
    const Case cases[] = {{3.5f, 4}, {2.5f, 2}, {0.5f, 0}, {1.49f, 1}, {-0.01f, 0}, {-3.f, 0},
                          {std::numeric_limits<float>::quiet_NaN(), 0}, {1e20f, INT_MAX}};
    for (const Case& c : cases) EXPECT_EQ(Firepit::StoredFuel(c.fuel), c.stored) << c.fuel;
}

TEST_F(FirepitTest, every_way_of_making_a_fire_starts_it_with_start_fuel_except_the_ghost) {
    // Made at once (loot, direct crafting, a dropped construction item).
    Firepit* made = Fire(Construction::Create(Campfire(), {0, 0, 0}));
    ASSERT_NE(made, nullptr);
    world->Frames(1);
    EXPECT_NEAR(made->fuel, 3.f, 0.01f);
    EXPECT_TRUE(made->IsOn());

    // Placed as a ghost: no fuel until the build finishes.
    Construction* ghost = Construction::CreateBuildMode(Campfire(), {3, 0, 0});
    ghost->GetBuildable()->StartBuild();
    world->Frames(2);
    EXPECT_EQ(Fire(ghost)->fuel, 0.f);
    EXPECT_FALSE(Fire(ghost)->IsOn());
    ghost->GetBuildable()->FinishBuild();
    EXPECT_EQ(Fire(ghost)->fuel, 3.f);

    // Placed by the scene, then brought back from the stored integer.
    LoadCamp();
    Firepit* old = Fire(Construction::GetByUID("old_fire"));
    ASSERT_NE(old, nullptr);
    EXPECT_NEAR(old->fuel, 3.f, 0.05f);
    Data().SetUniqueID("old_fire_fire", 7);
    LoadCamp();
    EXPECT_NEAR(Fire(Construction::GetByUID("old_fire"))->fuel, 7.f, 0.05f);
}

TEST_F(FirepitTest, a_fire_carries_its_group_while_it_burns_and_goes_out_storing_zero) {
    LoadCamp();
    Construction* c = Construction::GetByUID("old_fire");
    Firepit* fire = Fire(c);
    Selectable* s = c->GetSelectable();
    EXPECT_TRUE(s->HasGroup(FireGroup()));
    EXPECT_TRUE(fire->fire_fx->ActiveSelf());
    EXPECT_TRUE(fire->fuel_model->ActiveSelf());
    EXPECT_EQ(Selectable::GetNearestGroup(FireGroup(), {2, 0, 2}, 1.f), s);
    world->Seconds(1.f);  // one game hour burns one unit
    EXPECT_NEAR(fire->fuel, 2.f, 0.05f);
    EXPECT_EQ(Data().GetUniqueID("old_fire_fire"), 2);

    world->Seconds(2.5f);
    EXPECT_FALSE(fire->IsOn());
    EXPECT_FALSE(s->HasGroup(FireGroup()));
    EXPECT_FALSE(fire->fire_fx->ActiveSelf());
    EXPECT_FALSE(fire->fuel_model->ActiveSelf());
    EXPECT_EQ(Data().GetUniqueID("old_fire_fire"), 0);

    fire->AddFuel(fire->wood_add_fuel);
    EXPECT_TRUE(fire->IsOn());
    EXPECT_EQ(Data().GetUniqueID("old_fire_fire"), Firepit::StoredFuel(fire->fuel));
    world->Frames(1);
    EXPECT_TRUE(s->HasGroup(FireGroup()));
}

TEST_F(FirepitTest, a_paused_fire_does_not_burn) {
    LoadCamp();
    Firepit* fire = Fire(Construction::GetByUID("old_fire"));
    float before = fire->fuel;
    TheGame::Get()->Pause();
    world->Seconds(1.f);
    EXPECT_EQ(fire->fuel, before);
}

TEST_F(FirepitTest, the_nearest_dig_spot_is_strictly_in_range_and_the_first_registered_on_a_tie) {
    LoadCamp();
    ASSERT_EQ(DigSpot::GetAll().size(), 2u);
    DigSpot* a = DigSpot::GetAll()[0];
    EXPECT_EQ(a->GetSceneObject().Name(), "MoundA");
    EXPECT_EQ(DigSpot::GetNearest({0, 0, 0}, 4.f), nullptr);
    EXPECT_EQ(DigSpot::GetNearest({0, 0, 0}, 4.5f), a);
    a->Dig();
    EXPECT_TRUE(a->GetDestructible()->IsDead());
    EXPECT_EQ(Count(Data().dropped_items), 1);
    world->Frames(1);
    EXPECT_EQ(DigSpot::GetAll().size(), 1u);
}

}  // namespace
}  // namespace Tarnwick
