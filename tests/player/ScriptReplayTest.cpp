/*
 * Plays short timed input scripts against the loaded meadow and checks how the character, the
 * camera and the click events respond. SetUp clears the saved and input state, loads the scene and
 * notes where the character starts. Play then feeds a script to the engine frame by frame, and the
 * tests compare the outcome with that start or with the camera's directions. Input and the player
 * record are static and outlive a test, so they are reset on both sides of it.
 */
#include <gtest/gtest.h>

#include "GameTypes.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/render/Camera.h"
#include "game/TheCamera.h"
#include "player/PlayerCharacter.h"
#include "player/PlayerControlsMouse.h"
#include "state/PlayerData.h"
#include "state/SaveSystem.h"
#include "support/TestWorld.h"
#include "ui/BlackPanel.h"

namespace Tarnwick {
namespace {

// The meadow driven by an input script, as `tarnwick --script` does it.
class ScriptReplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Done before loading, since content and scene files name their component types.
        RegisterGameTypes();
        // A record left in memory by an earlier test's save would be loaded as this game's.
        SaveSystem::Reset();
        PlayerData::player_data.reset();
        // Fixes the meaning of the script's pixel positions: the centre is (640, 360), so x = 900
        // lies 260 pixels to its right.
        Input::SetScreenSize(1280, 720);
        Input::Reset();
        ASSERT_TRUE(world.LoadContent());
        ASSERT_TRUE(world.GetEngine().LoadScene("Meadow"));
        world.Frames(2);
        ASSERT_NE(PlayerCharacter::Get(), nullptr);
        start = PlayerCharacter::Get()->GetTransform().Position();
    }
    void TearDown() override {
        Input::Reset();
        PlayerData::player_data.reset();
    }
    void Play(const std::string& text, float seconds) {
        InputScript script;
        std::vector<std::string> errors;
        ASSERT_TRUE(script.Parse(text, "test.txt", errors));
        const double t0 = world.GetEngine().Now();
        const float dt = world.GetEngine().Config().frame_time;
        while (world.GetEngine().Now() - t0 < seconds) {
            // Script times count from the start of this call, so a second Play in the same test
            // begins at zero again. Adding one frame time applies an event before the frame in
            // whose span it falls.
            script.Apply(world.GetEngine().Now() - t0 + dt);
            world.Frames(1);
        }
    }
    Vec3 Position() { return PlayerCharacter::Get()->GetTransform().Position(); }

    TestWorld world{TestWorld::DefaultContent()};
    Vec3 start{0.f};
};

TEST_F(ScriptReplayTest, holding_w_walks_the_character_away_from_the_camera) {
    Play("0.1 key W 1.5\n", 2.f);
    Vec3 moved = Math::Flat(Position() - start);
    EXPECT_GT(glm::length(moved), 2.f);
    Vec3 away = Math::Normalized(Math::Flat(TheCamera::GetCamera()->GetTransform().Forward()));
    // A dot product of 0.9 between unit vectors allows about 26 degrees of deviation.
    EXPECT_GT(glm::dot(Math::Normalized(moved), away), 0.9f);
}

TEST_F(ScriptReplayTest, a_tap_on_the_ground_walks_the_character_to_that_point) {
    // Right of the screen centre: a point on the ground to the character's right.
    Play("1.0 touch_down 1 900 360\n1.05 touch_up 1\n", 5.f);
    Vec3 moved = Math::Flat(Position() - start);
    Vec3 right = Math::Normalized(Math::Flat(TheCamera::GetCamera()->GetTransform().Right()));
    // Only right is normalized, so the product is the distance walked to the camera's right, in
    // world units.
    EXPECT_GT(glm::dot(moved, right), 2.f);
}

TEST_F(ScriptReplayTest, a_mouse_click_on_the_ground_walks_the_character_like_a_tap) {
    // Both events carry the same time. The move is listed first, so the pointer is in place for
    // the click.
    Play("1.0 move 900 360\n1.0 click 0\n", 5.f);
    Vec3 moved = Math::Flat(Position() - start);
    Vec3 right = Math::Normalized(Math::Flat(TheCamera::GetCamera()->GetTransform().Right()));
    EXPECT_GT(glm::dot(moved, right), 2.f);
}

TEST_F(ScriptReplayTest, q_turns_the_camera_around_the_character_and_the_wheel_zooms_it) {
    Play("0.6 key Q 1.0\n", 2.f);
    TheCamera* rig = TheCamera::Get();
    ASSERT_NE(rig, nullptr);
    Vec3 fwd = Math::Flat(TheCamera::GetCamera()->GetTransform().Forward());
    EXPECT_GT(Math::Angle(fwd, Vec3(0, 0, -1)), 20.f);
    // Read after the first script has played, so turning the camera cannot affect the comparison.
    const float zoom = rig->current_zoom;
    Play("0.1 scroll 1\n0.2 scroll 1\n", 1.f);
    EXPECT_GT(rig->current_zoom, zoom);
}

TEST_F(ScriptReplayTest, a_tap_on_a_panel_of_the_interface_raises_no_scene_click_or_hold) {
    int clicks = 0;
    PlayerControlsMouse::Get()->onClick.Add([&](Vec3) { ++clicks; });
    ASSERT_NE(BlackPanel::Get(), nullptr);
    BlackPanel::Get()->Show(true);  // a panel that takes the pointer covers the screen
    PlayerControlsMouse::Get()->onHold.Add([&](Vec3) { ++clicks; });
    PlayerControlsMouse::Get()->onLongClick.Add([&](Vec3) { ++clicks; });
    PlayerControlsMouse::Get()->onRightClick.Add([&](Vec3) { ++clicks; });
    // The touch lasts nearly 1.5 s, to give a hold or a long click time to show, and a right click
    // follows. The handlers share one counter, so zero rules out all four events.
    Play("0.05 touch_down 1 900 360\n1.5 touch_up 1\n1.6 click 1\n", 3.f);
    EXPECT_EQ(clicks, 0);
    EXPECT_LT(glm::length(Math::Flat(Position() - start)), 0.1f);
}

}  // namespace
}  // namespace Tarnwick
