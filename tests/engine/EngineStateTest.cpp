#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/AudioListener.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Preferences.h"
#include "engine/platform/Screen.h"
#include "support/TestWorld.h"

namespace Tarnwick {
namespace {

std::vector<uint64_t> Draws(int n) {
    std::vector<uint64_t> out;
    for (int i = 0; i < n; ++i) out.push_back(Random::NextU64());
    return out;
}

// Everything a run changes belongs to its engine: the next engine starts as the first one did,
// whatever ran before it.
TEST(EngineState, a_new_engine_starts_with_none_of_the_previous_runs_state) {
    std::vector<uint64_t> first_draws;
    {
        TestWorld first(/*content_dir=*/{}, /*seed=*/77);
        first_draws = Draws(4);
        Input::SetKey(Key::W, true);
        Input::SetPointer({5, 7});
        Input::TouchDown(3, {10, 20});
        Screen::SetSize(1080, 2400);
        Screen::SetSafeAreaInsets(Vec4(0, 40, 0, 80));
        AudioListener::SetVolume(0.25f);
        Preferences::SetString("last_save", "first");
        Time::SetInFixedStep(true);
        first.Frames(3);
        ASSERT_TRUE(Input::GetKey(Key::W));
        ASSERT_EQ(Time::FrameCount(), 3u);
    }
    TestWorld next(/*content_dir=*/{}, /*seed=*/77);
    EXPECT_EQ(Time::FrameCount(), 0u);
    EXPECT_FALSE(Time::InFixedStep());
    EXPECT_EQ(Time::Now(), 0.0);
    EXPECT_EQ(Screen::Size(), Vec2(1280.f, 720.f));
    EXPECT_EQ(Screen::SafeAreaInsets(), Vec4(0.f));
    EXPECT_FLOAT_EQ(AudioListener::Volume(), 1.f);
    EXPECT_FALSE(Preferences::HasKey("last_save"));
    EXPECT_EQ(Platform::DataDir(), next.Data().Path());
    next.Frames(1);
    EXPECT_FALSE(Input::GetKey(Key::W));
    EXPECT_EQ(Input::TouchCount(), 0);
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_NE(Input::MousePosition(), Vec2(5.f, 7.f));
    EXPECT_EQ(Draws(4), first_draws);
}

// Two engines side by side keep apart; the static calls answer for the one being run.
TEST(EngineState, each_engine_reads_its_own_clock_screen_and_input) {
    TestWorld a;
    Screen::SetSize(640, 360);
    Input::SetKey(Key::A, true);
    a.Frames(2);
    TestWorld b;  // the current engine from here on
    b.Frames(1);
    EXPECT_EQ(Time::FrameCount(), 1u);
    EXPECT_EQ(Screen::Width(), 1280);
    EXPECT_FALSE(Input::GetKey(Key::A));
    a.Frames(1);  // a frame makes its engine the current one
    EXPECT_EQ(Time::FrameCount(), 3u);
    EXPECT_EQ(Screen::Width(), 640);
    EXPECT_TRUE(Input::GetKey(Key::A));
}

}  // namespace
}  // namespace Tarnwick
