/*
 * Feeds key, mouse, touch and scroll events into the static Input and checks what its queries
 * answer once the engine has run a frame. Events set between frames become visible through
 * world.Frames, so each test sets, runs a frame, then asks. InputScript turns timed text lines
 * into the same events, and has to be applied before the frame that should see them. Since Input's
 * state is shared by the whole process, the fixture resets it around each test.
 */
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "support/TestWorld.h"

namespace Tarnwick {
namespace {

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        Input::SetScreenSize(800, 600);
        Input::Reset();
    }
    // Input outlives the fixture, so a key left down here would still be held when another test in
    // the same process starts.
    void TearDown() override { Input::Reset(); }
    TestWorld world;
};

TEST_F(InputTest, a_key_pressed_between_frames_is_down_for_exactly_one_frame_and_held_until_released) {
    Input::SetKey(Key::W, true);
    world.Frames(1);
    EXPECT_TRUE(Input::GetKeyDown(Key::W));
    EXPECT_TRUE(Input::GetKey(Key::W));
    world.Frames(1);
    EXPECT_FALSE(Input::GetKeyDown(Key::W));
    EXPECT_TRUE(Input::GetKey(Key::W));
    Input::SetKey(Key::W, false);
    world.Frames(1);
    EXPECT_TRUE(Input::GetKeyUp(Key::W));
    EXPECT_FALSE(Input::GetKey(Key::W));
}

TEST_F(InputTest, a_tap_between_two_frames_still_counts_as_pressed_in_the_next_frame) {
    Input::SetMouseButton(0, true);
    // Press and release both arrive before the frame. The press must still be reported, although
    // the button is already up when the frame asks whether it is held.
    Input::SetMouseButton(0, false);
    world.Frames(1);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
}

TEST_F(InputTest, the_first_touch_acts_as_button_zero_and_moves_the_pointer_without_a_mouse_axis_jump) {
    world.Frames(1);
    Input::TouchDown(3, {100, 200});
    world.Frames(1);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::MousePosition(), Vec2(100, 200));
    // The pointer went to the touch at (100, 200) in this frame, but landing is not a drag, so the
    // axis stays at zero. Otherwise a tap would swing a camera driven by it.
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0.f);
    Input::TouchDown(4, {300, 200});
    Input::TouchMove(3, {110, 200});
    world.Frames(1);
    EXPECT_EQ(Input::TouchCount(), 2);
    // GetTouch takes a position in the list and not a touch id: index 1 is the second finger,
    // whose id is 4.
    EXPECT_EQ(Input::GetTouch(1).position, Vec2(300, 200));
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 1.f);  // 10 pixels, a tenth per pixel
    Input::TouchUp(4);
    // Touch 3 came first and so stands for button zero; lifting it is what gives the button-up
    // below.
    Input::TouchUp(3);
    world.Frames(1);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::TouchCount(), 0);
    EXPECT_EQ(Input::GetTouch(5).id, 0);  // out of range reads as a zero touch
}

TEST_F(InputTest, scroll_adds_up_between_frames_and_is_gone_the_frame_after) {
    Input::AddScroll({0, 1});
    Input::AddScroll({0, 2});
    world.Frames(1);
    EXPECT_FLOAT_EQ(Input::MouseScrollDelta().y, 3.f);
    world.Frames(1);
    EXPECT_FLOAT_EQ(Input::MouseScrollDelta().y, 0.f);
}

TEST_F(InputTest, a_script_feeds_each_event_in_the_frame_that_reaches_its_time) {
    InputScript script;
    std::vector<std::string> errors;
    ASSERT_TRUE(
        script.Parse("# walk forward, then click\n"
                     "0.1 key W 0.2\n"
                     "0.5 move 400 300\n"
                     "0.5 click 0\n"
                     "0.6 scroll -1\n",
                     "walk.txt", errors));
    std::vector<double> w_down, w_up, clicks;
    for (int i = 0; i < 60; ++i) {
        // The time the coming frame will reach. The script is applied up to it before the frame
        // runs, so an event at 0.5 is seen by the frame that reaches 0.5 and not by the one after.
        double next = world.GetEngine().Now() + world.GetEngine().Config().frame_time;
        script.Apply(next);
        world.Frames(1);
        double now = world.GetEngine().Now();
        if (Input::GetKeyDown(Key::W)) w_down.push_back(now);
        if (Input::GetKeyUp(Key::W)) w_up.push_back(now);
        if (Input::GetMouseButtonDown(0)) {
            clicks.push_back(now);
            // The move and the click share the time 0.5 and the move stands first in the script,
            // so the pointer has to be in place when the click is seen.
            EXPECT_EQ(Input::MousePosition(), Vec2(400, 300));
        }
    }
    ASSERT_EQ(w_down.size(), 1u);
    ASSERT_EQ(w_up.size(), 1u);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_NEAR(w_down[0], 0.1, 1.0 / 60 + 1e-6);
    // The key goes down at 0.1 and is held for 0.2, so it comes up at 0.3. The tolerance is one
    // frame, plus a little for rounding.
    EXPECT_NEAR(w_up[0], 0.3, 1.0 / 60 + 1e-6);
    EXPECT_NEAR(clicks[0], 0.5, 1.0 / 60 + 1e-6);
    EXPECT_TRUE(script.Finished());
    EXPECT_FALSE(Input::GetMouseButton(0));
}

TEST_F(InputTest, a_script_path_naming_a_folder_or_nothing_is_refused) {
    TempDir dir;
    dir.Write("sub/keep.txt", "");
    for (auto path : {dir.Path() / "sub", dir.Path() / "missing.txt"}) {
        InputScript script;
        std::vector<std::string> errors;
        EXPECT_FALSE(script.Load(path, errors)) << path;
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], path.string() + ":0: cannot read the input script");
    }
}

TEST_F(InputTest, script_errors_name_file_and_line_and_the_rest_still_loads) {
    struct Case {
        const char* line;
        const char* message;
    };
    const Case cases[] = {
        {"x key_down W", "expected a time"},
        {"-1 key_down W", "expected a time"},
        {"0 key_down Wibble", "unknown key"},
        {"0 jump", "unknown command"},
        {"0 move 1", "needs two numbers"},
        {"0 press 7", "button 0, 1 or 2"},
        {"0 key W", "duration"},
        {"0 key_down W extra", "unexpected 'extra'"},
        {"0 screen 0 10", "width and height"},
        {"0 touch_down -2 1 1", "touch id"},
        {"nan key_down W", "expected a time"},
        // Numbers a float cannot hold would reach the game as infinities.
        {"0 move 1e300 0", "at most"},
        {"0 touch_move 1 0 -1e20", "at most"},
        {"0 scroll 1e39", "at most"},
        // A line in error adds nothing, not even the first half of a key or click.
        {"0 key W 1 extra", "unexpected 'extra'"},
        {"0 click 0 extra", "unexpected 'extra'"},
    };
    for (const Case& c : cases) {
        InputScript script;
        std::vector<std::string> errors;
        EXPECT_FALSE(script.Parse(std::string("0 key_down A\n") + c.line + "\n", "bad.txt", errors))
            << c.line;
        ASSERT_EQ(errors.size(), 1u) << c.line;
        EXPECT_EQ(errors[0].rfind("bad.txt:2: ", 0), 0u) << errors[0];
        EXPECT_NE(errors[0].find(c.message), std::string::npos) << errors[0];
        EXPECT_EQ(script.Events().size(), 1u) << c.line;
    }
}

}  // namespace
}  // namespace Tarnwick
