/*
 * Covers build mode from the moment a ghost appears until it becomes a recorded construction.
 * Crafting or placing a kit creates the ghost; a floor click sends the character walking to the
 * spot, while CompleteBuilding tries to finish it directly. Only a successful completion takes the
 * cost, adds a record to the player data and clears the current buildable, so the tests check
 * those three together. Dropping a kit goes from the inventory to a record in one call.
 */
#include <gtest/gtest.h>

#include "data/ConstructionData.h"
#include "player/CharacterPack.h"
#include "ui/TheUI.h"
#include "world/Buildable.h"
#include "world/Construction.h"

namespace Tarnwick {
namespace {

using BuildMode = CharacterPackTest;

const ConstructionData* Fire() { return ConstructionData::Get("fire"); }

// The map of built constructions may still be null, which counts as no records.
size_t Records() {
    auto& built = PlayerData::Get()->built_constructions;
    return built ? static_cast<size_t>(built->Count()) : 0;
}

TEST_F(BuildMode, placing_walks_there_and_pays_the_cost_only_when_the_build_completes) {
    Data().AddItem("wood", 3, 0);
    pc->CraftCraftable(Fire());
    Buildable* ghost = pc->GetCurrentBuildable();
    ASSERT_TRUE(ghost);
    EXPECT_TRUE(pc->IsBuildMode());
    EXPECT_EQ(Data().CountItemType("wood"), 3) << "nothing is paid to start placing";
    int built = 0;
    // The finished building is the ghost object itself, not a replacement, so pointers to it stay
    // valid across completion.
    pc->onBuild.Add([&](Buildable* b) {
        ++built;
        EXPECT_EQ(b, ghost);
    });
    pc->OnClickFloor({4, 0, 0});
    EXPECT_TRUE(pc->clicked_build);
    EXPECT_TRUE(pc->auto_move);
    // After 0.3 seconds the character is still on its way, so the wood must be untouched.
    // Completion later takes 2 of the 3 pieces.
    Seconds(0.3f);
    EXPECT_EQ(Data().CountItemType("wood"), 3);
    Seconds(3.f);
    EXPECT_EQ(built, 1);
    EXPECT_EQ(Data().CountItemType("wood"), 1);
    EXPECT_EQ(pc->GetCurrentBuildable(), nullptr);
    EXPECT_FALSE(pc->clicked_build);
    EXPECT_FALSE(ghost->IsBuilding());
    EXPECT_EQ(Records(), 1u);
    EXPECT_NEAR(glm::length(ghost->GetTransform().Position() - Vec3(4, 0, 0)), 0.f, 1e-4f);
}

TEST_F(BuildMode, the_build_lock_lasts_one_second) {
    Data().AddItem("wood", 2, 0);
    pc->CraftCraftable(Fire());
    // The start time is taken before completing, so the lock is measured from that call: held at
    // 0.98 seconds, released at 1.0.
    const double t0 = Now();
    pc->CompleteBuilding({2, 0, 0});
    EXPECT_TRUE(pc->is_action);
    RunTo(t0, 0.98);
    EXPECT_TRUE(pc->is_action);
    RunTo(t0, 1.0);
    EXPECT_FALSE(pc->is_action);
}

TEST_F(BuildMode, a_build_stays_pending_while_its_cost_or_its_place_is_not_there) {
    Data().AddItem("wood", 2, 0);
    pc->CraftCraftable(Fire());
    Buildable* ghost = pc->GetCurrentBuildable();
    ASSERT_TRUE(ghost);
    // One piece is left where the fire needs two. The refused attempt must keep the same ghost, so
    // the player can try again once the wood is back.
    Data().RemoveItem("wood", 1);
    pc->CompleteBuilding({3, 0, 0});
    EXPECT_EQ(pc->GetCurrentBuildable(), ghost) << "the cost can no longer be paid";
    EXPECT_EQ(Records(), 0u);
    Data().AddItem("wood", 1, 0);
    SceneObject* rock = world->GetEngine().Content().Get<Template>("Templates/Rock")->Instantiate(
        S(), {3, 0, 0}, Math::kIdentity);
    Steps(1);
    pc->CompleteBuilding({3, 0, 0});
    EXPECT_EQ(pc->GetCurrentBuildable(), ghost) << "the place is blocked";
    EXPECT_EQ(Data().CountItemType("wood"), 2);
    S().DestroyNow(rock);
    Steps(1);
    // With two pieces again and a clear spot, the ghost refused twice above now completes, showing
    // that a refusal leaves it usable.
    pc->CompleteBuilding({-3, 0, 0});
    EXPECT_EQ(pc->GetCurrentBuildable(), nullptr);
    EXPECT_EQ(Records(), 1u);
}

TEST_F(BuildMode, a_floor_click_while_walking_to_build_cancels_and_destroys_the_ghost) {
    Data().AddItem("wood", 2, 0);
    pc->CraftCraftable(Fire());
    // A Ref turns empty when its object is destroyed, so it can be tested afterwards, where a raw
    // pointer would dangle.
    Ref<Buildable> ghost(pc->GetCurrentBuildable());
    pc->OnClickFloor({6, 0, 0});
    ASSERT_TRUE(pc->clicked_build);
    pc->OnClickFloor({-2, 0, 0});
    EXPECT_EQ(pc->GetCurrentBuildable(), nullptr);
    EXPECT_FALSE(pc->clicked_build);
    // The ghost leaves build mode immediately, but its destruction is checked only after a frame
    // has run.
    Steps(1);
    EXPECT_FALSE(ghost);
    // Waits long enough to show that the cancelled walk does not build or charge anything later.
    Seconds(2.f);
    EXPECT_EQ(Records(), 0u);
    EXPECT_EQ(Data().CountItemType("wood"), 2);
}

TEST_F(BuildMode, a_callback_that_starts_the_next_build_keeps_it_and_runs_once) {
    // The interface's cancel ends build mode too: it must not take the finished object along.
    S().CreateObject("UI")->AddComponent<TheUI>();
    Data().AddItem("wood", 4, 0);
    int calls = 0;
    Buildable* second = nullptr;
    // The callback runs inside CompleteBuilding and starts another build before that call returns.
    // Completion must therefore not clear the current buildable afterwards, or it would drop the
    // second ghost. Four pieces of wood cover both fires.
    pc->CraftConstructionBuildMode(Fire(), true, [&](Buildable*) {
        ++calls;
        pc->CraftConstructionBuildMode(Fire(), true, nullptr);
        second = pc->GetCurrentBuildable();
    });
    Buildable* first = pc->GetCurrentBuildable();
    pc->CompleteBuilding({2, 0, 0});
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    // Further frames give any delayed clean-up of the first build the chance to hit the second
    // one.
    Steps(2);
    EXPECT_EQ(pc->GetCurrentBuildable(), second) << "the new build survives the end of the old one";
    EXPECT_TRUE(second->IsBuilding());
    EXPECT_FALSE(first->IsBuilding());
    EXPECT_EQ(Records(), 1u);
    EXPECT_TRUE(Construction::GetByUID(first->GetUID())) << "the finished fire still stands";
}

TEST_F(BuildMode, dropping_a_kit_builds_it_ahead_at_once_with_the_kits_wear) {
    // The last argument is the item's durability; the value 12 must reappear in the construction's
    // record.
    int slot = Data().AddItem("fire_kit", 1, 12);
    pc->DropItem(slot);
    EXPECT_EQ(Data().CountItemType("fire_kit"), 0);
    ASSERT_EQ(Records(), 1u);
    auto record = Data().built_constructions->begin()->second;
    // No frame has run since the drop, so the durability can be compared exactly. The
    // placed-by-hand test below needs a tolerance.
    EXPECT_FLOAT_EQ(record->durability, 12.f);
    EXPECT_LT(glm::length(Vec3(record->pos) - pc->GetTransform().Position()), 0.5f);
}

// How a kit is placed by hand: build mode without a cost, and a callback that finds the new
// construction's record to hand it the kit's wear.
TEST_F(BuildMode, a_kit_placed_in_build_mode_costs_nothing_and_its_callback_finds_the_new_record) {
    const int slot = Data().AddItem("fire_kit", 1, 12);
    int calls = 0;
    pc->CraftConstructionBuildMode(I("fire_kit")->construction_data, false, [&](Buildable* b) {
        ++calls;
        // The kit is not taken by build mode, since this build is free; the callback has to remove
        // it, or the player would keep both kit and fire.
        Data().RemoveItemAt(slot, 1);
        auto record = Data().GetConstructed(b->GetUID());
        // A failed ASSERT inside the lambda leaves only the lambda, which protects the write below
        // from a null record; the test body carries on.
        ASSERT_NE(record, nullptr) << "the record exists when the callback runs";
        record->durability = 12.f;
    });
    pc->OnClickFloor({-3, 0, 1});
    EXPECT_TRUE(pc->clicked_build);
    Seconds(3.f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Data().CountItemType("fire_kit"), 0);
    EXPECT_EQ(Data().CountItemType("wood"), 0);
    ASSERT_EQ(Records(), 1u);
    auto record = Data().built_constructions->begin()->second;
    EXPECT_NEAR(record->durability, 12.f, 0.05f) << "the kit's wear, less the game time since";
    EXPECT_LT(glm::length(Vec3(record->pos) - Vec3(-3, 0, 1)), 1e-3f);
}

}  // namespace
}  // namespace Tarnwick
