/*
 * Tests the things in the world that run on the game clock or on a character's action: fires that
 * burn fuel, providers that regrow items, and dig spots. A scene "Camp" is added to the shared
 * pack, and LoadCamp serves both as the start of a test and as the reload that shows what was
 * stored. Scene objects are new after a load while the player data stays, so fuel and item counts
 * come back from keys made of the object's uid and a suffix. Expected values follow from one game
 * hour per second, 3 units of starting fuel and one unit burnt per hour.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "data/GroupData.h"
#include "engine/render/ParticleEmitter.h"
#include "game/TheGame.h"
#include "world/BuildWorld.h"
#include "world/Buildable.h"
#include "world/Construction.h"
#include "world/Destructible.h"
#include "world/DigSpot.h"
#include "world/Firepit.h"
#include "world/ItemProvider.h"
#include "world/Selectable.h"
#include "support/CharacterScene.h"

namespace Tarnwick {
namespace {

class FirepitTest : public BuildWorldTest {
protected:
    // The order of the objects in the scene matters: MoundA comes before MoundB, both 4 away from
    // the origin, and the dig spot test relies on that for its tie. The fixed uids "old_fire" and
    // "shrub1" let tests name the stored keys directly.
    std::vector<std::pair<std::string, std::string>> ExtraFiles() const override {
        return {
            {"Constructions/campfire.json", R"({"$type": "ConstructionData", "id": "campfire",
                "construction_prefab": "Templates/Campfire"})"},
            {"Templates/Campfire.json", R"({"$type": "Template", "components": [
                {"$type": "UniqueID"}, {"$type": "Selectable"}, {"$type": "Buildable"}, {"$type": "Construction"},
                {"$type": "Firepit", "fire_group": "Groups/fire", "fire_fx": "Flames", "fuel_model": "Wood",
                 "smoke": "Smoke", "start_fuel": 3}],
              "children": [{"name": "Flames"}, {"name": "Wood"},
                {"name": "Smoke", "components": [{"$type": "ParticleEmitter", "rate": 10, "lifetime": 2}]}]})"},
            {"Templates/Shrub.json", R"({"$type": "Template", "components": [
                {"$type": "UniqueID"}, {"$type": "Selectable"},
                {"$type": "ItemProvider", "item": "Items/berry", "take_by_default": true,
                 "item_models": ["B0", "B1", "B2"]}],
              "children": [{"name": "B0"}, {"name": "B1"}, {"name": "B2"}]})"},
            {"Templates/Mound.json", R"({"$type": "Template", "components": [
                {"$type": "Selectable"}, {"$type": "Destructible", "loots": ["Items/wood"]}, {"$type": "DigSpot"}]})"},
            {"Scenes/Camp.json", R"({"$type": "Scene", "objects": [
                {"name": "Data", "components": [{"$type": "TheData", "data": "Settings/GameData"}]},
                {"name": "Game", "components": [{"$type": "TheGame"}]},
                {"template": "Templates/Campfire", "name": "OldFire", "position": [2, 0, 2],
                 "overrides": {"UniqueID": {"unique_id": "old_fire"}, "Construction": {"data": "Constructions/campfire"}}},
                {"template": "Templates/Mound", "name": "MoundA", "position": [0, 0, 4]},
                {"template": "Templates/Shrub", "name": "Shrub", "position": [-3, 0, 0],
                 "overrides": {"UniqueID": {"unique_id": "shrub1"}}},
                {"template": "Templates/Mound", "name": "MoundB", "position": [0, 0, -4]}]})"},
        };
    }
    const ConstructionData* Campfire() { return ConstructionData::Get("campfire"); }
    const GroupData* FireGroup() { return world->GetEngine().Content().Get<GroupData>("Groups/fire"); }
    // Passes null on, so a failed lookup or creation ends in the caller's check and not in a crash
    // here.
    Firepit* Fire(Construction* c) { return c ? c->GetComponent<Firepit>() : nullptr; }
    // Searched for anew with each call, because a pointer from before a LoadCamp belongs to a
    // scene that is gone.
    ItemProvider* Shrub() {
        SceneObject* o = GetScene().FindObject("Shrub");
        return o ? o->GetComponent<ItemProvider>() : nullptr;
    }
    // Also used in the middle of a test: the player data survives the load, so the objects restart
    // from their stored values.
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
    // Exact halves go to the even neighbour: 3.5 to 4, but 2.5 to 2 and 0.5 to 0. Negative fuel
    // and NaN store 0, and 1e20 is held at INT_MAX, since converting a float beyond the range of
    // int is undefined in C++.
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
    // Compared exactly, because no frame has run since FinishBuild and nothing can have burnt.
    EXPECT_EQ(Fire(ghost)->fuel, 3.f);

    // Placed by the scene, then brought back from the stored integer.
    LoadCamp();
    Firepit* old = Fire(Construction::GetByUID("old_fire"));
    ASSERT_NE(old, nullptr);
    EXPECT_NEAR(old->fuel, 3.f, 0.05f);
    // The key is the uid "old_fire" plus the suffix "_fire". A stored value takes precedence over
    // start_fuel, so the reloaded fire has 7 and not 3.
    Data().SetUniqueID("old_fire_fire", 7);
    LoadCamp();
    EXPECT_NEAR(Fire(Construction::GetByUID("old_fire"))->fuel, 7.f, 0.05f);
}

// Fuel, group, flames, wood model and stored number change together. The group is how others find
// a burning fire, so it has to go when the fire does.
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

    // 3.5 hours in total against 3 units of fuel, so the fire has been out for about half an hour.
    world->Seconds(2.5f);
    EXPECT_FALSE(fire->IsOn());
    EXPECT_FALSE(s->HasGroup(FireGroup()));
    EXPECT_FALSE(fire->fire_fx->ActiveSelf());
    EXPECT_FALSE(fire->fuel_model->ActiveSelf());
    EXPECT_EQ(Data().GetUniqueID("old_fire_fire"), 0);

    fire->AddFuel(fire->wood_add_fuel);
    EXPECT_TRUE(fire->IsOn());
    // Adding fuel stores the rounded amount at once. The group comes back only with the next
    // update, hence the frame below.
    EXPECT_EQ(Data().GetUniqueID("old_fire_fire"), Firepit::StoredFuel(fire->fuel));
    world->Frames(1);
    EXPECT_TRUE(s->HasGroup(FireGroup()));
}

TEST_F(FirepitTest, a_burning_fire_smokes_and_its_last_smoke_drifts_off_after_it_goes_out) {
    LoadCamp();
    Firepit* fire = Fire(Construction::GetByUID("old_fire"));
    ParticleEmitter* smoke = fire->smoke.Get();
    ASSERT_NE(smoke, nullptr);
    // 10 particles a second for one second gives about 10, and none has reached its lifetime of 2
    // s yet.
    world->Seconds(1.f);
    EXPECT_TRUE(smoke->emitting);
    EXPECT_GE(smoke->ParticleCount(), 8u);

    // The fuel ends at about 3 s and the check comes at 3.5 s. The last puffs, emitted just before
    // 3 s, live until about 5 s, so some are still in the air; the further wait to 6 s outlasts
    // them.
    world->Seconds(2.5f);  // out of fuel
    ASSERT_FALSE(fire->IsOn());
    EXPECT_FALSE(smoke->emitting);
    EXPECT_GT(smoke->ParticleCount(), 0u) << "the smoke in the air stays until its lifetime ends";
    world->Seconds(2.5f);
    EXPECT_EQ(smoke->ParticleCount(), 0u);

    fire->AddFuel(fire->wood_add_fuel);
    world->Seconds(0.5f);
    EXPECT_TRUE(smoke->emitting);
    EXPECT_GT(smoke->ParticleCount(), 0u);
}

TEST_F(FirepitTest, a_paused_fire_does_not_burn) {
    LoadCamp();
    Firepit* fire = Fire(Construction::GetByUID("old_fire"));
    float before = fire->fuel;
    TheGame::Get()->Pause();
    world->Seconds(1.f);
    // Exact equality is meant: a paused fire must not lose even a frame's worth of fuel.
    EXPECT_EQ(fire->fuel, before);
}

TEST_F(FirepitTest, the_nearest_dig_spot_is_strictly_in_range_and_the_first_registered_on_a_tie) {
    LoadCamp();
    ASSERT_EQ(DigSpot::GetAll().size(), 2u);
    DigSpot* a = DigSpot::GetAll()[0];
    EXPECT_EQ(a->GetSceneObject().Name(), "MoundA");
    // Both mounds are exactly 4 away, so a range of 4 finds neither. At 4.5 both qualify with
    // equal distance, and the first in the list is kept.
    EXPECT_EQ(DigSpot::GetNearest({0, 0, 0}, 4.f), nullptr);
    EXPECT_EQ(DigSpot::GetNearest({0, 0, 0}, 4.5f), a);
    a->Dig();
    EXPECT_TRUE(a->GetDestructible()->IsDead());
    EXPECT_EQ(Count(Data().dropped_items), 1);
    // Digging kills the mound at once, but its spot is expected to leave the list only after a
    // frame.
    world->Frames(1);
    EXPECT_EQ(DigSpot::GetAll().size(), 1u);
}

// A spawn takes a little under 2.1 hours here. The count goes 1, 2, 3 and then stays, although the
// last wait is long enough for two more. Model i is shown while i is below the count.
TEST_F(FirepitTest, a_provider_regrows_one_unit_per_spawn_time_up_to_its_maximum_and_stores_each_tick) {
    LoadCamp();
    ItemProvider* shrub = Shrub();
    ASSERT_NE(shrub, nullptr);
    EXPECT_EQ(shrub->GetNbItem(), 1);
    EXPECT_EQ(shrub->GetAmountUID(), "shrub1_amount");
    EXPECT_TRUE(shrub->item_models[0]->ActiveSelf());
    EXPECT_FALSE(shrub->item_models[1]->ActiveSelf());
    world->Seconds(2.1f);
    EXPECT_EQ(shrub->GetNbItem(), 2);
    EXPECT_EQ(Data().GetUniqueID("shrub1_amount"), 2);
    EXPECT_TRUE(shrub->item_models[1]->ActiveSelf());
    world->Seconds(2.1f);
    EXPECT_EQ(shrub->GetNbItem(), 3);
    world->Seconds(4.2f);
    EXPECT_EQ(shrub->GetNbItem(), 3);
    EXPECT_EQ(Data().GetUniqueID("shrub1_amount"), 3);

    // Reloaded: the stored count, with the progress starting again.
    shrub->RemoveItem();
    LoadCamp();
    EXPECT_EQ(Shrub()->GetNbItem(), 2);
    EXPECT_FALSE(Shrub()->item_models[2]->ActiveSelf());
}

TEST_F(FirepitTest, taking_from_a_provider_gives_one_unit_after_the_action_and_nothing_once_it_is_empty) {
    LoadCamp();
    AddCharacter(GetScene(), {-2, 0, 0});
    world->Frames(1);
    ItemProvider* shrub = Shrub();
    Selectable* s = shrub->GetComponent<Selectable>();
    s->Use(PlayerCharacter::Get(), s->GetPosition());
    // The shrub holds one unit, so a second take in the same frame must not lead to a second
    // berry. Both waits of this test together last 1.2 s, too short for a unit to regrow.
    s->Use(PlayerCharacter::Get(), s->GetPosition());  // at once again: the unit is already spoken for
    world->Seconds(0.6f);
    EXPECT_EQ(shrub->GetNbItem(), 0);
    EXPECT_EQ(Data().CountItemType("berry"), 1);
    EXPECT_EQ(Data().GetUniqueID("shrub1_amount"), 0);

    shrub->RemoveItem();  // empty: stays 0, and stores it
    EXPECT_EQ(shrub->GetNbItem(), 0);
    s->Use(PlayerCharacter::Get(), s->GetPosition());
    world->Seconds(0.6f);
    EXPECT_EQ(Data().CountItemType("berry"), 1);
}

// The take runs on the character's action lock; its end gives nothing when the unit or the
// provider went meanwhile.
TEST_F(FirepitTest, a_take_locks_the_character_and_gives_nothing_once_the_provider_is_gone_or_empty) {
    // The three cases change what happens between the start of the take and its end. With 3 units
    // in stock, removing 3 leaves nothing for the action to hand over.
    struct Case {
        const char* name;
        bool remove_provider;
        int units_taken_meanwhile;
        int berries;
    };
    for (Case c : {Case{"untouched", false, 0, 1}, Case{"emptied", false, 3, 0}, Case{"removed", true, 0, 0}}) {
        SCOPED_TRACE(c.name);
        LoadCamp();
        AddCharacter(GetScene(), {-2, 0, 0});
        world->Frames(1);
        PlayerCharacter* pc = PlayerCharacter::Get();
        ItemProvider* shrub = Shrub();
        // Set by hand because the count survives in the player data: after the case that empties
        // the shrub, LoadCamp would bring back 0.
        shrub->nb_item = 3;
        shrub->OnUse(pc);
        EXPECT_TRUE(pc->IsBusy());
        for (int i = 0; i < c.units_taken_meanwhile; ++i) shrub->RemoveItem();
        // The end of the action comes after the provider is destroyed, so it must cope with the
        // object being gone and still free the character.
        if (c.remove_provider) GetScene().Destroy(&shrub->GetSceneObject());
        world->Seconds(0.6f);
        EXPECT_FALSE(pc->IsBusy());
        EXPECT_EQ(Data().CountItemType("berry"), c.berries);
        // The inventory belongs to the player data and outlives the reload, so berries would
        // otherwise carry over into the next case.
        Data().inventory->Clear();
    }
}

TEST_F(FirepitTest, a_busy_character_takes_nothing_from_a_provider) {
    LoadCamp();
    AddCharacter(GetScene(), {-2, 0, 0});
    world->Frames(1);
    PlayerCharacter* pc = PlayerCharacter::Get();
    bool other_done = false;
    pc->TriggerAction("", {0, 0, 0}, 1.f, [&] { other_done = true; });
    Shrub()->OnUse(pc);
    // Outlasts the 1 s action, so a take that had been queued instead of refused would have a
    // chance to show. It is still shorter than the regrowth, so the count of 1 means that nothing
    // was taken.
    world->Seconds(1.1f);
    EXPECT_TRUE(other_done);
    EXPECT_EQ(Data().CountItemType("berry"), 0);
    EXPECT_EQ(Shrub()->GetNbItem(), 1);
}

}  // namespace
}  // namespace Tarnwick
