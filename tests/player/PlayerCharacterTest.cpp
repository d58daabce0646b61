/*
 * Drives a player character over a flat floor in fixed physics steps and checks how orders,
 * followed objects, walls, pause and manual input change its motion. The fixture lays the floor
 * and the test input before each test body. The test then creates the character, gives it an order
 * or an input, advances with Steps and reads back position, velocity and the character's public
 * fields. Where a path is wanted, the navigation mesh must be built before MoveTo, because the
 * path is requested and answered inside that call. The closing test leaves the character out and
 * queries NavMeshTool directly.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/nav/NavMesh.h"
#include "game/TheCamera.h"
#include "game/TheGame.h"
#include "player/NavMeshTool.h"
#include "support/CharacterScene.h"
#include "support/TestWorld.h"
#include "world/Destructible.h"
#include "world/Selectable.h"

namespace Tarnwick {
namespace {

struct CharacterFixture : ::testing::Test {
    TestWorld world;
    Scene& scene() { return world.GetScene(); }
    TestInput* input = nullptr;
    // Stays null until the test body creates its character. Pos and FlatSpeed dereference it
    // unchecked, so they can be used only after that.
    PlayerCharacter* pc = nullptr;
    // Declared after world, so it is destroyed first, while the scene it was built on still
    // exists.
    std::unique_ptr<TestInput> input_holder;

    void SetUp() override {
        AddFloor(scene(), 60.f);
        input_holder = std::make_unique<TestInput>(scene());
        input = input_holder.get();
    }
    // One step is 0.02 s of game time, so Steps(50) advances one second.
    void Steps(int n) { PhysicsSteps(world.GetEngine(), n); }
    Vec3 Pos() const { return pc->GetTransform().Position(); }
    // The vertical part is dropped, so falling, or gravity acting within a step, does not count as
    // walking.
    float FlatSpeed() const { return glm::length(Math::Flat(pc->rigid->Velocity())); }
    static bool Finite(const Vec3& v) {
        return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
    }
};

TEST_F(CharacterFixture, AnAutomaticMoveOnFlatGroundRunsAtFullSpeedThenSlowsAndArrives) {
    pc = AddCharacter(scene(), {0, 0, 0});
    pc->MoveTo({8, 0, 0});
    Steps(1);
    EXPECT_NEAR(glm::length(pc->GetMove()), 0.f, 1e-4f) << "a fresh order waits 0.02 s before it steers";
    float top = 0.f;
    // Samples the speed over the first half of the way, well clear of the slowdown at the end. The
    // clock limit inside the loop ends the test if the character never reaches x = 4, which would
    // otherwise loop for good.
    while (Pos().x < 4.f) {
        Steps(1);
        top = std::max(top, FlatSpeed());
        ASSERT_LT(world.GetEngine().Now(), 5.0);
    }
    EXPECT_NEAR(top, 4.f, 0.05f);
    EXPECT_NEAR(FlatSpeed(), 4.f, 0.05f);
    EXPECT_TRUE(pc->IsMoving());
    EXPECT_TRUE(pc->is_grounded);
    // Near the end the desired speed is 10 x the remaining distance.
    Steps(60);
    // The slowdown shows once ten times the remaining distance falls below the full speed of 4,
    // which is at 4 / 10 = 0.4 units. The assertion makes sure that the step measured next lies in
    // that range.
    float remaining = 8.f - Pos().x;
    ASSERT_LT(remaining, 0.4f);
    Steps(1);
    EXPECT_LT(glm::length(Math::Flat(pc->GetMove())), 4.f);
    // Two more seconds, enough for the stuck rule, which needs the move's timer to be past one
    // second.
    Steps(100);
    // The smoothed velocity carries the body a little past the point before the stuck rule
    // ends the move; stopping on arrival is the click-to-act flow's job.
    EXPECT_NEAR(Pos().x, 8.f, 0.25f);
    EXPECT_NEAR(Pos().z, 0.f, 0.01f);
    EXPECT_LT(FlatSpeed(), 0.1f);
    EXPECT_FALSE(pc->auto_move) << "standing at the target, the stuck rule ends the move";
    EXPECT_NEAR(glm::dot(pc->GetFacing(), Vec3(1, 0, 0)), 1.f, 1e-3f);
    EXPECT_NEAR(glm::dot(pc->GetTransform().Forward(), Vec3(1, 0, 0)), 1.f, 1e-3f) << "the body turned";
}

TEST_F(CharacterFixture, AnAutomaticMoveNeverExceedsTenUnitsPerSecond) {
    pc = AddCharacter(scene(), {0, 0, 0});
    pc->move_speed = 25.f;
    // The target is far enough off that slowing near the end cannot hide the limit: 80 steps are
    // 1.6 s, which at 10 units per second covers at most 16 of the 25 units.
    pc->MoveTo({25, 0, 0});
    float top = 0.f;
    for (int i = 0; i < 80; ++i) {
        Steps(1);
        top = std::max(top, glm::length(Math::Flat(pc->GetMove())));
    }
    EXPECT_LE(top, 10.f + 1e-3f);
    // The lower bound shows that the limit was really reached. Without it a character that stood
    // still would pass.
    EXPECT_GT(top, 9.9f);
}

TEST_F(CharacterFixture, AFollowedObjectThatMovesAwayBecomesTheNewTargetWithANewPath) {
    NavMesh& nav = scene().GetSystem<NavMesh>();
    pc = AddCharacter(scene(), {0, 0, 0}, true);
    // Built before MoveTo, since path_found is checked straight after the order.
    ASSERT_TRUE(nav.Build(NavMeshBuildSettings{}));
    SceneObject* deer = scene().CreateObject("Deer");
    deer->GetTransform().SetPosition({5, 0, 0});
    auto* sel = deer->AddComponent<Selectable>();
    pc->MoveTo({5, 0, 0});
    pc->auto_move_select = sel;
    ASSERT_TRUE(pc->path_found);
    Steps(10);
    deer->GetTransform().SetPosition({5, 0, 4});
    // A single step is enough for the character to notice that the followed object has moved and
    // to replace both target and path.
    Steps(1);
    EXPECT_EQ(pc->auto_move_target, Vec3(5, 0, 4));
    ASSERT_FALSE(pc->nav_paths.empty());
    EXPECT_NEAR(glm::distance(pc->nav_paths.back(), Vec3(5, 0, 4)), 0.f, 0.3f) << "a new path was requested";
    // An attack target takes precedence, and a surface object is not followed.
    SceneObject* boar = scene().CreateObject("Boar");
    boar->GetTransform().SetPosition({-5, 0, 0});
    // The deer is still set as the selected object here, so the target going to the boar shows
    // which of the two wins.
    pc->auto_move_attack = boar->AddComponent<Destructible>();
    Steps(1);
    EXPECT_EQ(pc->auto_move_target, Vec3(-5, 0, 0));
    pc->auto_move_attack.Reset();
    sel->surface = true;
    // With the attack target cleared and the deer marked as surface, nothing is followed any more.
    // The target therefore keeps the boar's last position instead of becoming (0, 0, 9).
    deer->GetTransform().SetPosition({0, 0, 9});
    Steps(1);
    EXPECT_EQ(pc->auto_move_target, Vec3(-5, 0, 0));
}

TEST_F(CharacterFixture, AFollowedObjectRemovedOnTheWayReadsAsNoneAndTheMoveGoesOn) {
    pc = AddCharacter(scene(), {0, 0, 0});
    SceneObject* bush = scene().CreateObject("Bush");
    bush->GetTransform().SetPosition({3, 0, 0});
    pc->MoveTo({3, 0, 0});
    pc->auto_move_select = bush->AddComponent<Selectable>();
    Steps(5);
    // Destroys the bush at once, in the middle of the move. The reference must then test as empty,
    // while the position already copied into auto_move_target still leads the character on.
    scene().DestroyNow(bush);
    EXPECT_FALSE(pc->auto_move_select);
    Steps(5);
    EXPECT_TRUE(pc->auto_move);
    EXPECT_EQ(pc->auto_move_target, Vec3(3, 0, 0));
    Steps(150);
    EXPECT_NEAR(Pos().x, 3.f, 0.25f);
}

TEST_F(CharacterFixture, PushingAgainstAWallEndsTheMoveByTheStuckRule) {
    AddBox(scene(), "Wall", {0, 1, -3}, {10, 2, 0.5f});
    pc = AddCharacter(scene(), {0, 0, 0});
    pc->MoveTo({0, 0, -6});
    int steps = 0;
    // The count ends the loop after 500 steps, or 10 s, if the stuck rule never fires. The
    // expectation after the loop then reports it.
    while (pc->auto_move && steps < 500) {
        Steps(1);
        ++steps;
    }
    EXPECT_FALSE(pc->auto_move);
    EXPECT_GT(pc->auto_move_timer, 1.f);
    // The wall is centred on z = -3 and 0.5 thick, so its near face is at -2.75. The character's
    // centre has to stay at least 0.39 in front of that, at z above -2.36.
    EXPECT_GT(Pos().z, -3.f + 0.25f + 0.39f) << "stopped in front of the wall";
    EXPECT_LT(glm::length(pc->move_average), 0.02f);
    EXPECT_TRUE(pc->IsFronted());
    EXPECT_EQ(pc->auto_move_target, Vec3(0, 0, -6)) << "targets stay set";
}

TEST_F(CharacterFixture, WithoutGroundTheCharacterFallsAtTheSmoothingRate) {
    pc = AddCharacter(scene(), {40, 5, 0});  // beyond the floor
    Steps(1);
    EXPECT_FALSE(pc->is_grounded);
    // Each step closes 8 x 0.02 = 0.16 of the gap to the falling speed of -20. From rest the first
    // step gives -3.2.
    EXPECT_NEAR(pc->GetMove().y, -20.f * 8.f * 0.02f, 1e-4f);
    Steps(1);
    // The second step closes 0.16 of the remaining gap of 16.8, which is 2.688, and so gives about
    // -5.888.
    EXPECT_NEAR(pc->GetMove().y, -3.2f + (-20.f + 3.2f) * 0.16f, 1e-3f);
}

TEST_F(CharacterFixture, WalkingOffALedgeDropsToTheLowerGround) {
    AddBox(scene(), "Ledge", {0, 1, 0}, {4, 2, 4});  // top at y = 2
    pc = AddCharacter(scene(), {0, 2, 0});
    Steps(5);
    EXPECT_TRUE(pc->is_grounded);
    pc->MoveTo({5, 2, 0});
    bool fell = false;
    for (int i = 0; i < 200; ++i) {
        Steps(1);
        // Recorded during the steps, because the character has landed again by the end of the loop
        // and is_grounded no longer shows the fall.
        if (!pc->is_grounded) fell = true;
    }
    EXPECT_TRUE(fell);
    EXPECT_NEAR(Pos().y, 0.f, 0.05f);
    // The ledge ends at x = 2, so 2.3 means that the character really left it.
    EXPECT_GT(Pos().x, 2.3f);
}

TEST_F(CharacterFixture, PauseFreezesTheCharacterAndItsTimers) {
    pc = AddCharacter(scene(), {0, 0, 0});
    TheGame* game = scene().CreateObject("Game")->AddComponent<TheGame>();
    pc->MoveTo({10, 0, 0});
    Steps(20);
    ASSERT_GT(FlatSpeed(), 1.f);
    game->Pause();
    // One step runs under the pause before the values are taken, so that the comparison covers
    // only paused steps.
    Steps(1);
    float timer = pc->auto_move_timer;
    Vec3 avg = pc->move_average, facing = pc->GetFacing(), pos = Pos();
    Steps(30);
    EXPECT_LT(FlatSpeed(), 1e-3f) << "zero velocity each step (gravity acts within the step)";
    // Compared exactly: a paused step must leave the timer, the average and the facing untouched,
    // not just nearly so.
    EXPECT_EQ(pc->auto_move_timer, timer);
    EXPECT_EQ(pc->move_average, avg);
    EXPECT_EQ(pc->GetFacing(), facing);
    EXPECT_NEAR(glm::distance(Pos(), pos), 0.f, 1e-3f);
    EXPECT_TRUE(pc->auto_move);
    game->Unpause();
    // No new order is given. Moving on from here shows that the old one survived the pause.
    Steps(20);
    EXPECT_GT(Pos().x, pos.x + 0.5f);
}

TEST_F(CharacterFixture, ManualInputCancelsAnAutomaticMoveAndForgetsItsTargetsButNotTheDrops) {
    pc = AddCharacter(scene(), {0, 0, 0});
    SceneObject* rock = scene().CreateObject("Rock");
    pc->MoveTo({10, 0, 0});
    pc->auto_move_select = rock->AddComponent<Selectable>();
    pc->auto_move_attack = rock->AddComponent<Destructible>();
    pc->auto_move_drop = 3;
    pc->auto_move_drop_equip = 1;
    Steps(5);
    input->keys->move = {0, 0, -1};
    Steps(1);
    EXPECT_FALSE(pc->auto_move);
    EXPECT_FALSE(pc->auto_move_select);
    EXPECT_FALSE(pc->auto_move_attack);
    EXPECT_EQ(pc->auto_move_drop, 3);
    EXPECT_EQ(pc->auto_move_drop_equip, 1);
    Steps(40);
    EXPECT_LT(Pos().z, -1.f) << "the keys steer now (forward is -Z without a camera)";

    // The keys are released before the second order. Otherwise they would cancel it, and the stick
    // would prove nothing.
    input->keys->move = Vec3(0.f);
    pc->MoveTo({10, 0, 0});
    Steps(5);
    input->mouse->joystick_active = true;
    input->mouse->joystick_dir = {1, 0, 0};
    Steps(1);
    EXPECT_FALSE(pc->auto_move) << "the on-screen stick cancels too";
}

TEST_F(CharacterFixture, PathCornersArePassedWithinTwoTenthsAndTheCharacterGoesAroundTheWall) {
    // The wall spans x from -6 to 6 across the straight line to the target, so the path has to
    // bend around one end.
    AddBox(scene(), "Wall", {0, 1, -4}, {12, 2, 0.5f});
    pc = AddCharacter(scene(), {0, 0, 0}, true);
    ASSERT_TRUE(scene().GetSystem<NavMesh>().Build(NavMeshBuildSettings{}));
    pc->MoveTo({0, 0, -8});
    ASSERT_TRUE(pc->path_found);
    ASSERT_GE(pc->nav_paths.size(), 3u);
    int passed = 0;
    for (int i = 0; i < 800 && pc->auto_move; ++i) {
        // Position and index are taken before the step, because the step itself advances the
        // index. The distance is then measured to the corner that was current when the step began.
        Vec3 before = Pos();
        int index = pc->path_index;
        Steps(1);
        if (pc->path_index > index) {
            ++passed;
            EXPECT_LT(Math::FlatDistance(before, pc->nav_paths[index]), 0.2f) << "corner " << index;
        }
    }
    // The last corner is the end point, where arrival ends the move within 0.35.
    EXPECT_GE(passed, static_cast<int>(pc->nav_paths.size()) - 1);
    EXPECT_LT(Math::FlatDistance(Pos(), {0, 0, -8}), 0.35f) << "arrived behind the wall";
}

TEST_F(CharacterFixture, WithoutTheNavigationMeshTheSameMoveStopsAtTheObstacle) {
    AddBox(scene(), "Wall", {0, 1, -4}, {12, 2, 0.5f});
    pc = AddCharacter(scene(), {0, 0, 0}, false);
    // A mesh does exist here. It is the false passed to AddCharacter that keeps the character from
    // asking it for a path.
    scene().GetSystem<NavMesh>().Build(NavMeshBuildSettings{});
    pc->MoveTo({0, 0, -8});
    EXPECT_FALSE(pc->path_found);
    EXPECT_TRUE(pc->nav_paths.empty()) << "no path is requested";
    Steps(400);
    EXPECT_FALSE(pc->auto_move);
    EXPECT_GT(Pos().z, -4.f);
    // The character is pressed against the wall and does not slide along it.
    EXPECT_NEAR(Pos().x, 0.f, 0.05f);
}

TEST_F(CharacterFixture, AFailedSearchLeavesTheCharacterHeadingStraightForTheTarget) {
    pc = AddCharacter(scene(), {0, 0, 0}, true);  // no navigation mesh at all
    pc->MoveTo({4, 0, 0});
    // A failed search is already over when MoveTo returns, so the character does not wait for a
    // path that will not come.
    EXPECT_FALSE(pc->calculating_path);
    EXPECT_FALSE(pc->path_found);
    EXPECT_EQ(pc->auto_move_target_next, Vec3(4, 0, 0));
    Steps(150);
    EXPECT_NEAR(Pos().x, 4.f, 0.25f);
}

TEST_F(CharacterFixture, TargetsAtTheCharacterOrStraightAboveGiveNoNaN) {
    pc = AddCharacter(scene(), {0, 0, 0});
    Steps(3);
    // The way to a target at the character's own position has zero length, and dividing by that
    // length would give NaN.
    pc->UpdateMoveTo(Pos());
    // Puts the timer past the 0.02 s that a fresh order waits, so the wait cannot hide the
    // zero-length case.
    pc->auto_move_timer = 1.f;
    Steps(3);
    EXPECT_TRUE(Finite(pc->GetMove()));
    EXPECT_TRUE(Finite(pc->rigid->Velocity()));
    pc->MoveTo(Pos() + Vec3(0, 5, 0));
    Steps(5);
    EXPECT_TRUE(Finite(pc->GetMove()));
    EXPECT_NEAR(glm::length(Math::Flat(pc->GetMove())), 0.f, 1e-4f);
    Vec3 f = pc->GetFacing();
    // A horizontal offset of 0.005 is too short to give a direction, so it is ignored just as zero
    // would be.
    pc->FaceTorward(Pos() + Vec3(0.005f, 3, 0));
    EXPECT_EQ(pc->GetFacing(), f) << "a point straight above leaves the facing alone";
    // Height plays no part in the facing: the offset (0, -1, 2) turns the character to (0, 0, 1).
    pc->FaceTorward(Pos() + Vec3(0, -1, 2));
    EXPECT_NEAR(glm::dot(pc->GetFacing(), Vec3(0, 0, 1)), 1.f, 1e-5f);
}

TEST_F(CharacterFixture, DisabledControlsOrABusyCharacterDoNotSteer) {
    pc = AddCharacter(scene(), {0, 0, 0});
    // The key stays down for the whole test. Standing still is then due to the blocks alone, and
    // the character runs once both are lifted.
    input->keys->move = {1, 0, 0};
    pc->DisableControls();
    Steps(20);
    EXPECT_LT(FlatSpeed(), 1e-3f);
    pc->EnableControls();
    pc->is_action = true;
    Vec3 f = pc->GetFacing();
    Steps(20);
    EXPECT_LT(FlatSpeed(), 1e-3f);
    EXPECT_EQ(pc->GetFacing(), f);
    pc->is_action = false;
    Steps(50);
    EXPECT_NEAR(FlatSpeed(), 4.f, 0.05f);
}

TEST(NavMeshToolTest, TheCallbackGetsTheFilledRecordBeforeCalculatePathReturns) {
    TestWorld world;
    AddFloor(world.GetScene(), 20.f);
    ASSERT_TRUE(world.GetScene().GetSystem<NavMesh>().Build(NavMeshBuildSettings{}));
    // Set inside the callback, because its expectations would pass silently if it were never
    // called. It is a plain local, which works since the call comes before CalculatePath returns.
    bool called = false;
    NavMeshTool::CalculatePath({0, 0, 0}, {5, 0, 5}, 1, [&](const NavMeshToolPath& p) {
        called = true;
        EXPECT_TRUE(p.completed);
        EXPECT_TRUE(p.success);
        EXPECT_EQ(p.layerMask, 1);
        ASSERT_FALSE(p.path.empty());
        EXPECT_NEAR(glm::distance(p.path.back(), Vec3(5, 0, 5)), 0.f, 0.3f);
    });
    EXPECT_TRUE(called);
    // The end lies off the 20-unit floor. The record still counts as completed, as the search has
    // finished, and only success tells that no path was found.
    NavMeshTool::CalculatePath({0, 0, 0}, {50, 0, 0}, 1, [&](const NavMeshToolPath& p) {
        EXPECT_TRUE(p.completed);
        EXPECT_FALSE(p.success);
    });
    NavMeshTool::CalculateThread();  // an empty queue is harmless
}

}  // namespace
}  // namespace Tarnwick
