/*
 * Checks the progress bar and the clock on bare scene objects, then drives the HUD of the default
 * content with simulated mouse clicks. A test changes the record, a component or the pointer, lets
 * frames pass with Frames or Seconds, and then reads the resulting state. Panels fade over about
 * half a second, so the waits are chosen to end either within a fade or well past it. The player
 * record, the save system, the screen size and the input feed are static and outlive a test, so
 * the HUD fixture sets them before it and puts them back after it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIEventSystem.h"
#include "engine/ui/UIScreen.h"
#include "game/TheGame.h"
#include "player/PlayerCharacter.h"
#include "state/PlayerData.h"
#include "state/SaveSystem.h"
#include "support/TestWorld.h"
#include "ui/AttributeBar.h"
#include "ui/BlackPanel.h"
#include "ui/ProgressBar.h"
#include "ui/TheUI.h"
#include "ui/TimeClockUI.h"
#include "ui/UIPanel.h"

namespace Tarnwick {
namespace {

namespace fs = std::filesystem;

// ---- Bars and clock, on bare objects ----

class BarTest : public ::testing::Test {
protected:
    // Puts the bar and its fill image on one object. The scene owns both, so the returned pointer
    // and `fill` are usable only while `world` lives.
    ProgressBar* MakeBar() {
        SceneObject* o = world.GetScene().CreateObject("Bar");
        o->AddComponent<RectTransform>();
        fill = o->AddComponent<Image>();
        ProgressBar* bar = o->AddComponent<ProgressBar>();
        bar->bar_fill = Ref<Image>(fill);
        return bar;
    }
    TestWorld world;
    Image* fill = nullptr;
};

// The roll covers 25 units a second here: 25 after the first second, 50 after the next, and the
// third shows that it does not overshoot. The range is left at its default, where 25 fills a
// quarter of the bar. The frame before the roll lets the bar settle at zero.
TEST_F(BarTest, a_roll_from_a_settled_zero_shows_25_after_one_second_and_50_after_two) {
    ProgressBar* bar = MakeBar();
    world.Frames(1);
    bar->SetValueRoll(50);
    world.Seconds(1.f);
    EXPECT_EQ(bar->current_value, 25);
    EXPECT_NEAR(fill->fill_amount, 0.25f, 0.01f);
    world.Seconds(1.f);
    EXPECT_EQ(bar->current_value, 50);
    world.Seconds(1.f);
    EXPECT_EQ(bar->current_value, 50) << "a roll ends at its target";
    // SetValue does not roll: a single frame later both the number and the fill stand at 80.
    bar->SetValue(80);
    world.Frames(1);
    EXPECT_EQ(bar->current_value, 80);
    EXPECT_FLOAT_EQ(fill->fill_amount, 0.8f);
}

TEST_F(BarTest, a_bar_without_a_range_is_empty_not_undefined) {
    struct Case {
        int min, max, value;
        float fill;
    };
    ProgressBar* bar = MakeBar();
    // The fill is the value's share of the range, (value - min) / (max - min), so 0 in -100..100
    // gives 100 / 200 = 0.5. Where max is not above min the fill is 0. That covers the division by
    // zero of 10..10 and the reversed 50..20, for which the plain formula would give 0.67.
    for (Case c : {Case{0, 100, 40, 0.4f}, Case{0, 0, 0, 0.f}, Case{10, 10, 10, 0.f}, Case{50, 20, 30, 0.f},
                   Case{-100, 100, 0, 0.5f}}) {
        SCOPED_TRACE(::testing::Message() << c.min << ".." << c.max);
        bar->SetMin(c.min);
        bar->SetMax(c.max);
        bar->SetValue(c.value);
        world.Frames(1);
        EXPECT_FLOAT_EQ(fill->fill_amount, c.fill);
        EXPECT_FALSE(std::isnan(bar->Fill()));
    }
}

// 1e20 does not fit in an int, and converting it or a NaN directly is undefined in C++, hence the
// fixed results for both.
TEST(ProgressBarRounding, halves_go_to_the_even_neighbour_and_extremes_are_clamped) {
    EXPECT_EQ(ProgressBar::RoundHalfEven(2.5), 2);
    EXPECT_EQ(ProgressBar::RoundHalfEven(3.5), 4);
    EXPECT_EQ(ProgressBar::RoundHalfEven(-2.5), -2);
    EXPECT_EQ(ProgressBar::RoundHalfEven(2.6), 3);
    EXPECT_EQ(ProgressBar::RoundHalfEven(1e20), INT32_MAX);
    EXPECT_EQ(ProgressBar::RoundHalfEven(NAN), 0);
}

TEST_F(BarTest, the_clock_shows_day_time_and_a_dial_that_turns_back_after_noon) {
    struct Case {
        float day_time;
        const char* text;
        float fill;
        bool clockwise;
    };
    // The clock reads the static player record, which no scene sets up in this test. It is made by
    // hand here and dropped at the end so that it does not reach the next test.
    PlayerData::player_data = std::make_shared<PlayerData>("player");
    SceneObject* o = world.GetScene().CreateObject("Clock");
    auto make_text = [&](const char* name) {
        SceneObject* t = world.GetScene().CreateObject(name, o);
        t->AddComponent<RectTransform>();
        return t->AddComponent<Text>();
    };
    Text* day = make_text("Day");
    Text* time = make_text("Time");
    SceneObject* dial = world.GetScene().CreateObject("Dial", o);
    dial->AddComponent<RectTransform>();
    Image* dial_fill = dial->AddComponent<Image>();
    auto* clock = o->AddComponent<TimeClockUI>();
    clock->day_txt = Ref<Text>(day);
    clock->time_txt = Ref<Text>(time);
    clock->clock_fill = Ref<Image>(dial_fill);
    // Until noon the dial fills clockwise with time / 12. After noon it shrinks as 1 - (time - 12)
    // / 12 in the other direction, so 18:00 gives 1 - 6 / 12 = 0.5. Noon itself still belongs to
    // the first half. Minutes are cut, not rounded: 0.999 h is 59.94 minutes and must read 0:59,
    // not 0:60.
    const Case cases[] = {
        {6.5f, "6:30", 6.5f / 12.f, true},  {12.f, "12:00", 1.f, true}, {18.f, "18:00", 0.5f, false},
        {23.99f, "23:59", 1.f - 11.99f / 12.f, false}, {0.999f, "0:59", 0.999f / 12.f, true},
        {1.f, "1:00", 1.f / 12.f, true},    {0.f, "0:00", 0.f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day_time);
        PlayerData::Get()->day = 3;
        PlayerData::Get()->day_time = c.day_time;
        // A zero step runs the clock's update without letting time pass.
        world.GetEngine().Frame(0.f);
        EXPECT_EQ(day->GetText(), "DAY 3");
        EXPECT_EQ(time->GetText(), c.text);
        EXPECT_NEAR(dial_fill->fill_amount, c.fill, 1e-5f);
        EXPECT_EQ(dial_fill->fill_clockwise, c.clockwise);
    }
    EXPECT_EQ(TimeClockUI::TimeText(NAN), "0:00");
    PlayerData::Unload();
}

// ---- The HUD of the default content, driven through clicks ----

const char* const kHudScene = R"({"$type": "Scene", "objects": [
  {"name": "Game", "components": [{"$type": "TheData", "data": "Settings/GameData"},
                                  {"$type": "TheGame", "audio_manager": "Templates/AudioManager"}]},
  {"name": "Ground", "position": [0, -0.5, 0], "components": [{"$type": "BoxCollider", "size": [40, 1, 40]}]},
  {"name": "Player", "position": [2, 0, 3], "components": [
    {"$type": "CapsuleCollider", "center": [0, 0.95, 0], "radius": 0.35, "height": 1.9, "friction": 0},
    {"$type": "Rigidbody", "mass": 70, "lock_rotation_x": true, "lock_rotation_y": true, "lock_rotation_z": true},
    {"$type": "PlayerCharacter", "attributes": ["Attributes/health", "Attributes/hunger", "Attributes/thirst",
                                                "Attributes/happiness"]}]},
  {"template": "UI/GameCanvas", "name": "UI"}]})";

// Runs the real game canvas in a small scene written for these tests. The canvas instance is named
// UI there because Click looks up its paths from that object.
class HudTest : public ::testing::Test {
protected:
    // The order matters: old static state goes first, the scene file must exist before
    // LoadContent, and the screen size is set before LoadScene creates the canvas. The empty input
    // feed leaves Click as the only source of pointer input.
    void SetUp() override {
        PlayerData::player_data.reset();
        SaveSystem::Reset();
        extra.Write("Scenes/HudTest.json", kHudScene);
        world = std::make_unique<TestWorld>(TestWorld::DefaultContent(), std::vector<fs::path>{extra.Path()});
        ASSERT_TRUE(world->LoadContent());
        UIScreen::SetSize(1920, 1080);
        UIEventSystem::SetInputFeed({});
        ASSERT_TRUE(world->GetEngine().LoadScene("HudTest"));
        world->Seconds(1.f);  // the black panel of the scene start fades out and lets clicks through
        ASSERT_TRUE(TheUI::Get());
    }
    // The world goes first, while the record and the save system are still as the test left them.
    // Only then is the static state put back, including the default input feed that SetUp
    // replaced.
    void TearDown() override {
        world.reset();
        UIEventSystem::SetInputFeed(UIEventSystem::DefaultInputFeed());
        UIScreen::Reset();
        PlayerData::Unload();
        SaveSystem::Reset();
    }
    Scene& S() { return world->GetScene(); }
    TheUI& UI() { return *TheUI::Get(); }
    PlayerData& Data() { return *PlayerData::Get(); }
    // Presses and releases the mouse over the middle of the named element, during a frame as
    // the player's input comes (a scene change a click asks for then waits for the frame's end).
    void Click(const std::string& path) {
        SceneObject* o = S().FindObject("UI")->Find(path);
        ASSERT_TRUE(o) << path;
        auto* r = o->GetComponent<RectTransform>();
        Canvas* canvas = o->GetComponentInParent<Canvas>();
        ASSERT_TRUE(r && canvas);
        // The rectangle is read right after this, so the layout is brought up to date first.
        // Otherwise a change since the last frame could yield an old position.
        canvas->UpdateLayout();
        Vec2 pixel(0.f);
        ASSERT_TRUE(canvas->CanvasToScreen(r->RectIn(*canvas->Rect()).Center(), pixel));
        // The feed runs inside the frame. `pending` makes it send the press and release just once,
        // and tells afterwards whether the frame called it at all.
        bool pending = true;
        UIEventSystem::SetInputFeed([&](UIEventSystem& events) {
            if (!pending) return;
            pending = false;
            events.ProcessPointer(UIEventSystem::kMousePointer, pixel, 1);
            events.ProcessPointer(UIEventSystem::kMousePointer, pixel, 0);
        });
        world->Frames(1);
        // The lambda refers to locals of this method, so it must be gone before Click returns.
        UIEventSystem::SetInputFeed({});
        EXPECT_FALSE(pending) << "no frame fed the click";
    }
    fs::path SaveFile() const { return world->Data().Path() / "player.data"; }

    // Declared before `world` so that the folder outlives the world that loaded content from it.
    TempDir extra;
    std::unique_ptr<TestWorld> world;
};

// `paused` flips with the click itself, while the panel is checked only after its fade time. The
// last two calls come without a frame between them and must still cancel out.
TEST_F(HudTest, pause_twice_leaves_the_game_running_and_the_panel_follows) {
    Click("SafeArea/HudTop/Buttons/Pause");
    EXPECT_TRUE(TheGame::Get()->paused);
    world->Seconds(0.6f);
    EXPECT_TRUE(UI().pause_panel->IsVisible());
    EXPECT_TRUE(UI().IsBlockingPanelOpened());
    Click("PausePanel/Resume");  // the panel covers the HUD; its own button resumes
    EXPECT_FALSE(TheGame::Get()->paused);
    world->Seconds(0.6f);
    EXPECT_FALSE(UI().pause_panel->IsVisible());
    UI().OnClickPause();
    UI().OnClickPause();
    EXPECT_FALSE(TheGame::Get()->paused);
}

TEST_F(HudTest, save_writes_the_record_but_not_while_the_character_is_dead) {
    Click("SafeArea/HudTop/Buttons/Save");
    ASSERT_TRUE(fs::exists(SaveFile()));
    // The first file has to go, or it would still be there for the last check.
    fs::remove(SaveFile());
    PlayerCharacter::Get()->is_dead = true;
    Click("SafeArea/HudTop/Buttons/Save");
    EXPECT_FALSE(fs::exists(SaveFile()));
}

TEST_F(HudTest, the_game_over_panel_blocks_the_hud_and_offers_load_and_new) {
    UI().ShowGameOver();
    world->Seconds(0.6f);
    EXPECT_TRUE(UI().IsBlockingPanelOpened());
    // These clicks land where the buttons are, but the panel lies on top and takes them, so they
    // cause neither a file nor a pause.
    Click("SafeArea/HudTop/Buttons/Save");
    Click("SafeArea/HudTop/Buttons/Pause");
    EXPECT_FALSE(fs::exists(SaveFile())) << "the panel lies over the save button";
    EXPECT_FALSE(TheGame::Get()->paused);
    // Day 9 marks the old record. Finding day 1 later shows that the record was replaced and not
    // merely the scene reloaded. The 1.2 s cover the fade and the scene change.
    Data().day = 9;
    Click("GameOverPanel/New");
    world->Seconds(1.2f);
    EXPECT_EQ(Data().day, 1) << "a new game";
    EXPECT_EQ(world->GetEngine().CurrentScene().Name(), "HudTest");
}

// Day 4 is in the file, day 6 only in memory. The click alone starts the fade and must leave 6 in
// place; the saved 4 arrives once the fade is over.
TEST_F(HudTest, load_fades_to_black_then_brings_back_the_saved_day) {
    Data().day = 4;
    Click("SafeArea/HudTop/Buttons/Save");
    Data().day = 6;
    Click("SafeArea/HudTop/Buttons/Load");
    EXPECT_TRUE(BlackPanel::Get()->IsVisible());
    EXPECT_EQ(Data().day, 6) << "nothing changes during the fade";
    world->Seconds(1.2f);
    EXPECT_EQ(Data().day, 4);
    EXPECT_EQ(world->GetEngine().CurrentScene().Name(), "HudTest");
}

TEST_F(HudTest, a_save_naming_a_missing_scene_loads_into_the_current_one) {
    Data().day = 5;
    Data().current_scene = "GoneScene";
    Data().Save();
    Click("SafeArea/HudTop/Buttons/Load");
    world->Seconds(1.2f);
    EXPECT_EQ(world->GetEngine().CurrentScene().Name(), "HudTest");
    EXPECT_EQ(Data().day, 5);
    world->Seconds(1.f);
    // The load has started the scene anew, so the panel is asked for again instead of being kept
    // from before.
    ASSERT_TRUE(BlackPanel::Get());
    EXPECT_LT(BlackPanel::Get()->GetAlpha(), 0.01f) << "the scene started again and faded in";
}

TEST_F(HudTest, the_music_button_mutes_and_unmutes_and_swaps_the_speaker) {
    struct Case {
        float before, after;
    };
    // Muted does not mean exactly zero: 0.05 already counts as muted and goes to full volume,
    // while 0.5 goes to 0. The former level is not remembered, since unmuting always gives 1 here.
    for (Case c : {Case{0.05f, 1.f}, Case{0.5f, 0.f}, Case{1.f, 0.f}, Case{0.f, 1.f}}) {
        SCOPED_TRACE(c.before);
        Data().master_volume = c.before;
        Click("SafeArea/HudTop/Buttons/Music");
        EXPECT_FLOAT_EQ(Data().master_volume, c.after);
        ASSERT_TRUE(UI().speaker_btn);
        EXPECT_EQ(UI().speaker_btn->sprite, c.after > 0.1f ? UI().speaker_on : UI().speaker_off);
    }
}

// The second hit comes at 0.5 s and the check at 1.1 s, past the end of the first hit's second but
// before 1.5 s, when the second hit's would end. A hit during the flash therefore does not prolong
// it.
TEST_F(HudTest, each_hit_flashes_the_damage_overlay_for_one_second) {
    PlayerCharacter::Get()->onDamaged();
    EXPECT_TRUE(UI().damage_fx->IsVisible());
    world->Seconds(0.5f);
    PlayerCharacter::Get()->onDamaged();
    world->Seconds(0.6f);
    EXPECT_FALSE(UI().damage_fx->IsVisible()) << "the first hit's second hides it";
    UI().DoDamageFX();
    world->Seconds(1.05f);
    EXPECT_FALSE(UI().damage_fx->IsVisible());
}

TEST_F(HudTest, the_attribute_bars_follow_the_character) {
    Data().SetAttributeValue(AttributeType::Health, 37.5f);  // rounds to even: 38
    world->Frames(2);  // the bar's own step may come first and show the value a frame later
    auto* bar = S().FindObject("UI")->Find("SafeArea/HudTop/Bars/Health")->GetComponent<ProgressBar>();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->current_value, 38);
    EXPECT_EQ(bar->max_value, 100);
    ASSERT_TRUE(bar->bar_text);
    EXPECT_EQ(bar->bar_text->GetText(), "38");
}

TEST_F(HudTest, a_bar_for_an_attribute_the_character_lacks_stays_empty) {
    auto* bar_object = S().FindObject("UI")->Find("SafeArea/HudTop/Bars/Happiness");
    // The scene's character has health, hunger, thirst and happiness but no XP, so the bar has no
    // value to follow.
    bar_object->GetComponent<AttributeBar>()->attribute = AttributeType::XP;
    world->Frames(2);
    auto* bar = bar_object->GetComponent<ProgressBar>();
    EXPECT_FLOAT_EQ(bar->bar_fill->fill_amount, 0.f);
}

TEST_F(HudTest, the_guide_button_opens_the_guide_and_back_returns_to_the_same_spot) {
    PlayerCharacter::Get()->Teleport(Vec3(5.f, 0.f, -4.f));
    world->Frames(1);
    // Read after a frame, so that the teleport has gone through a step of the world, and kept as a
    // copy, since the character goes away with its scene.
    const Vec3 at = PlayerCharacter::Get()->GetTransform().Position();
    Click("SafeArea/HudTop/Buttons/Guide");
    world->Frames(1);
    ASSERT_EQ(world->GetEngine().CurrentScene().Name(), "Guide");
    EXPECT_FALSE(fs::exists(SaveFile())) << "opening the guide writes nothing";
    SceneObject* back = S().FindObject("GuideScreen")->Find("SafeArea/Back");
    ASSERT_TRUE(back);
    // Click() looks for its path under the object named UI. This button lives under GuideScreen,
    // so it is pressed directly.
    back->GetComponent<Button>()->Click();
    world->Frames(2);
    ASSERT_EQ(world->GetEngine().CurrentScene().Name(), "HudTest");
    const Vec3 now = PlayerCharacter::Get()->GetTransform().Position();
    // Height is left out: only the spot on the ground has to match.
    EXPECT_NEAR(now.x, at.x, 0.05f);
    EXPECT_NEAR(now.z, at.z, 0.05f);
}

}  // namespace
}  // namespace Tarnwick
