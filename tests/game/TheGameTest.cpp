/*
 * Runs the game object inside small scenes and checks its whole round: loading the player state,
 * making the HUD, audio and selector that a scene lacks, advancing clock, wear and music, ending
 * the game on death, and saving or changing scenes. SetUp writes these scenes as JSON, with silent
 * sound files, into a temporary folder. Open creates the engine on its first call and loads a
 * scene, so a test can prepare the player state before it. Frame and Run then advance time in
 * steps that the test chooses. PlayerData and SaveSystem are global, so both are reset around each
 * test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "data/GameData.h"
#include "data/TheData.h"
#include "engine/audio/AudioClip.h"
#include "engine/content/Fields.h"
#include "engine/core/Scene.h"
#include "game/SceneNav.h"
#include "game/TheAudio.h"
#include "game/TheCamera.h"
#include "game/TheGame.h"
#include "player/PlayerCharacter.h"
#include "state/PlayerData.h"
#include "state/SaveSystem.h"
#include "support/TestWorld.h"
#include "ui/ActionSelector.h"
#include "ui/BlackPanel.h"
#include "ui/TheUI.h"
#include "ui/UIPanel.h"
#include "world/Construction.h"
#include "world/Item.h"
#include "world/Plant.h"

namespace Tarnwick {
namespace {

// A scene object placed before the game object, reading the player state at its creation.
class StateReader : public Component {
public:
    // Nothing is read from the scene file, as the component's one field is a result.
    static void Describe(Fields<StateReader>&) {}
    bool saw_state = false;

protected:
    // The state is sampled at creation. Looking after the load would prove nothing, because by
    // then the state exists in any case.
    void OnCreate() override { saw_state = PlayerData::Get() != nullptr; }
};

// This initialiser runs before the tests do, so a scene file can already name the type when it is
// loaded.
const bool registered = [] {
    TypeRegistry::Get().AddComponent<StateReader>("TestStateReader");
    return true;
}();

// A valid sound file of silent samples, seconds long.
std::string SilentWav(float seconds) {
    // WAV numbers are little-endian, so the low byte comes first: 8000 is 0x1F40 and becomes 40 1F
    // 00 00.
    auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    const uint32_t rate = 8000, samples = static_cast<uint32_t>(seconds * rate);
    // Each sample is two bytes, so one second gives 8000 samples and 16000 zero bytes.
    std::string data(samples * 2, '\0');
    // The RIFF size counts what follows its own 8 bytes: 4 for "WAVE", 24 for the format chunk and
    // 8 for the data header make 36, plus the samples. The format is uncompressed PCM with one
    // channel, two bytes per sample and 16 bits.
    return "RIFF" + u32(36 + data.size()) + "WAVE" + "fmt " + u32(16) + u16(1) + u16(1) + u32(rate) +
           u32(rate * 2) + u16(2) + u16(16) + "data" + u32(data.size()) + data;
}

// Scenes with TheData and TheGame, a character, a camera and a black panel ("Bare" has no
// character, "Own" has its own HUD), templates for the roots the game makes, a construction, a
// plant and a spoiling item, and a test double of the game-over panel.
class TheGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlayerData::player_data.reset();
        SaveSystem::Reset();  // no record cached by an earlier test
        // These are fragments, not whole documents. This one has no brackets, and the pieces
        // appended to it begin with a comma, so they join into one objects array.
        const std::string game = R"(
            {"name": "Game", "components": [
              {"$type": "TheData", "data": "Settings/Game"},
              {"$type": "TheGame", "ui_canvas_mobile": "Templates/hud", "audio_manager": "Templates/audio",
               "action_selector": "Templates/selector"}]},
            {"name": "Black", "components": [{"$type": "BlackPanel"}]},
            {"name": "Cam", "components": [{"$type": "TheCamera", "follow_offset": [0, 8, 8]}]})";
        const std::string character = R"(,
            {"name": "Player", "components": [{"$type": "PlayerCharacter"}]})";
        const std::string scene = R"({"$type": "Scene", "objects": [)" + game + character + "]}";
        content.Write("Scenes/Test.json", scene);
        content.Write("Scenes/Other.json", scene);
        content.Write("Scenes/Bare.json", R"({"$type": "Scene", "objects": [)" + game + "]}");
        content.Write("Scenes/Own.json", R"({"$type": "Scene", "objects": [)" + game + R"(,
            {"name": "OwnHud", "components": [{"$type": "TheUI"}]}]})");
        // The reader stands before the game object, so plain file order would create it first,
        // before a player state exists. TheGame also comes before TheData here, the reverse of the
        // other scenes.
        content.Write("Scenes/Order.json", R"({"$type": "Scene", "objects": [
            {"name": "Reader", "components": [{"$type": "TestStateReader"}]},
            {"name": "Game", "components": [{"$type": "TheGame"}, {"$type": "TheData"}]}]})");
        // Two clips are needed to tell a new pick from a repeated one, and at one second each they
        // end quickly.
        content.Write("Settings/Game.json",
                      R"({"$type": "GameData", "music_playlist": ["Sounds/tune", "Sounds/other"]})");
        content.Write("Sounds/tune.wav", SilentWav(1.f));
        content.Write("Sounds/other.wav", SilentWav(1.f));
        for (const char* id : {"wood", "stone"}) {
            content.Write(std::string("Items/") + id + ".json",
                          std::string(R"({"$type": "ItemData", "id": ")") + id +
                              R"(", "item_prefab": "Templates/)" + id + R"("})");
            content.Write(std::string("Templates/") + id + ".json",
                          std::string(R"({"$type": "Template", "components": [{"$type": "UniqueID"},
                              {"$type": "Selectable"}, {"$type": "Item", "data": "Items/)") + id + R"("}]})");
        }
        // The item spoils and starts at 100, which lets tests read the wear of game time from its
        // slot.
        content.Write("Items/food.json", R"({"$type": "ItemData", "id": "food", "inventory_max": 5,
            "durability_type": "Spoilage", "durability": 100})");
        content.Write("Constructions/campfire.json",
                      R"({"$type": "ConstructionData", "id": "campfire", "construction_prefab": "Templates/campfire"})");
        content.Write("Templates/campfire.json", R"({"$type": "Template", "components": [{"$type": "UniqueID"},
            {"$type": "Selectable"}, {"$type": "Buildable"}, {"$type": "Construction", "data": "Constructions/campfire"}]})");
        content.Write("Plants/bush.json", R"({"$type": "PlantData", "id": "bush", "plant_prefab": "Templates/bush"})");
        content.Write("Templates/bush.json", R"({"$type": "Template", "components": [{"$type": "UniqueID"},
            {"$type": "Selectable"}, {"$type": "Buildable"}, {"$type": "Plant", "data": "Plants/bush"}]})");
        // The panel is a child of the HUD template and is named in game_over_panel, so Open can
        // count how often it is shown.
        content.Write("Templates/hud.json",
                      R"({"$type": "Template", "name": "Hud", "components": [{"$type": "TheUI", "game_over_panel": "GameOver"}],
                          "children": [{"name": "GameOver", "components": [{"$type": "CanvasGroup"}, {"$type": "UIPanel"}]}]})");
        content.Write("Templates/audio.json",
                      R"({"$type": "Template", "name": "Audio", "components": [{"$type": "TheAudio"}]})");
        content.Write("Templates/selector.json",
                      R"({"$type": "Template", "name": "Selector", "components": [{"$type": "ActionSelector"}]})");

    }
    void TearDown() override {
        // The world goes first, so its components are taken down while the player state still
        // exists.
        world.reset();
        PlayerData::player_data.reset();
        SaveSystem::Reset();
    }

    // Loads a scene and runs its first frame, so that every start step has run.
    void Open(const std::string& scene) {
        // A second Open reuses the engine and its content, so it acts as a change of scene within
        // one running game.
        if (!world) {
            world = std::make_unique<TestWorld>(content.Path());
            bool ok = world->LoadContent();
            // Each content error is reported by itself, which names the faulty asset before the
            // test stops below.
            for (auto& e : world->GetEngine().Content().Errors()) ADD_FAILURE() << e;
            ASSERT_TRUE(ok);
        }
        ASSERT_TRUE(world->GetEngine().LoadScene(scene));
        // Each showing of the HUD's game-over panel counts.
        if (TheUI* ui = TheUI::Get(); ui && ui->game_over_panel)
            ui->game_over_panel->onShow += [this] { ++game_overs; };
        // The frame has no length, so the clock, the wear and the music have not moved when the
        // test takes over.
        Frame(0.f);
    }
    void Frame(float dt) { world->GetEngine().Frame(dt); }
    void Run(float seconds, float dt = 0.5f) {
        // The margin keeps float rounding in t from adding a frame: Run(2.f) makes exactly four
        // frames of 0.5 s.
        for (float t = 0.f; t < seconds - 1e-4f; t += dt) Frame(dt);
    }
    // The wear of a spoiling item kept in slot 0 (100 game hours when new).
    float Food() {
        // The first call puts in a fresh item, so a test calls this before the time it wants to
        // measure.
        if (!Player().GetItemSlot(0)) Player().AddItemAt("food", 0, 1, 100.f);
        return Player().GetItemSlot(0)->durability;
    }
    // This dereferences the global pointer, so it needs a state made by Open or by
    // PlayerData::NewGame.
    PlayerData& Player() { return *PlayerData::Get(); }
    TheGame& Game() { return *TheGame::Get(); }
    PlayerCharacter& Character() { return *PlayerCharacter::Get(); }
    // Null when there is no audio manager, so tests assert on it before reading the source.
    AudioSource* Music() { return TheAudio::Get() ? TheAudio::Get()->GetMusicChannel("music") : nullptr; }
    template <typename T>
    size_t Count() {
        return world->GetScene().FindComponents<T>(true).size();
    }

    TempDir content;
    std::unique_ptr<TestWorld> world;
    int game_overs = 0;
};

TEST_F(TheGameTest, CreationLoadsThePlayerStateAndMakesWhatTheSceneLacks) {
    Open("Test");
    ASSERT_TRUE(PlayerData::Get());
    EXPECT_EQ(Player().filename, "player");
    EXPECT_EQ(Player().current_scene, "Test");
    EXPECT_EQ(Count<TheUI>(), 1u);
    EXPECT_EQ(Count<TheAudio>(), 1u);
    EXPECT_EQ(Count<ActionSelector>(), 1u);
    EXPECT_TRUE(world->GetScene().FindObject("Hud"));
    // The black panel covers the start at once and is fading out.
    ASSERT_TRUE(BlackPanel::Get());
    // Alpha is what is on screen and IsVisible is what the panel is heading for, so a panel that
    // is fading out is opaque and yet not visible.
    EXPECT_FLOAT_EQ(BlackPanel::Get()->GetAlpha(), 1.f);
    EXPECT_FALSE(BlackPanel::Get()->IsVisible());
    Run(1.f);
    EXPECT_LT(BlackPanel::Get()->GetAlpha(), 0.01f);
    EXPECT_TRUE(TheGame::IsMobile());
}

TEST_F(TheGameTest, ARootTheSceneHasOfItsOwnIsNotMadeAgain) {
    Open("Own");
    EXPECT_EQ(Count<TheUI>(), 1u);
    // The scene's HUD is called "OwnHud", so an object named "Hud" could only have come from the
    // template. The check is made per root: the audio manager, which this scene lacks, is still
    // made.
    EXPECT_FALSE(world->GetScene().FindObject("Hud"));
    EXPECT_EQ(Count<TheAudio>(), 1u);
}

TEST_F(TheGameTest, ThePlayerStateIsLoadedBeforeAnyOtherComponentIsCreated) {
    Open("Order");
    auto* reader = world->GetScene().FindComponent<StateReader>();
    ASSERT_TRUE(reader);
    EXPECT_TRUE(reader->saw_state);
}

TEST_F(TheGameTest, ARecordInMemoryIsKeptAcrossScenes) {
    Open("Test");
    // The day is changed in memory and not saved, so a reload from disk on entering the next scene
    // would lose it.
    Player().day = 7;
    Open("Other");
    EXPECT_EQ(Player().day, 7);
    EXPECT_EQ(Player().current_scene, "Other");
}

TEST_F(TheGameTest, WithoutAGameOverPanelDeathStillEndsTheGame) {
    Open("Test");
    // The reference is emptied after loading, so the end of the game finds no panel to show and
    // must still switch the game off.
    TheUI::Get()->game_over_panel = {};
    Character().is_dead = true;
    Game().Save();
    Run(3.f);
    EXPECT_GT(Player().day_time, 6.f);
    EXPECT_FALSE(Game().Enabled());
}

struct ClockCase {
    const char* name;
    float speed_multiplier;
    float start_time;
    int start_day;
    float seconds;
    float frame;
    float expected_time;
    int expected_day;
    // GoogleTest uses this to print a failed parameter; without it the struct would appear as raw
    // bytes.
    friend void PrintTo(const ClockCase& c, std::ostream* os) { *os << c.name; }
};

class DayClock : public TheGameTest, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(DayClock, AdvancesInGameHoursAndDropsThePartPastMidnight) {
    const ClockCase& c = GetParam();
    Open("Test");
    Game().SetGameSpeedMultiplier(c.speed_multiplier);
    Player().day_time = c.start_time;
    Player().day = c.start_day;
    // The frame length matters, because time past midnight is lost once per crossing and not per
    // second.
    Run(c.seconds, c.frame);
    EXPECT_NEAR(Player().day_time, c.expected_time, 1e-3f);
    EXPECT_EQ(Player().day, c.expected_day);
}

// At 24 game seconds per second an hour takes 3600 / 24 = 150 s, or 50 s at multiplier 3. One
// frame of 150 s takes 23.5 to 24.5, yet the new day starts at 0 and not at 0.5. From 23.999 one
// second adds about 0.0067 and also crosses midnight.
INSTANTIATE_TEST_SUITE_P(
    Cases, DayClock,
    ::testing::Values(ClockCase{"one_hour_in_150_seconds", 1.f, 6.f, 1, 150.f, 0.5f, 7.f, 1},
                      ClockCase{"speed_multiplier_scales", 3.f, 6.f, 1, 50.f, 0.5f, 7.f, 1},
                      ClockCase{"midnight_is_exactly_zero", 1.f, 23.999f, 4, 1.f, 1.f, 0.f, 5},
                      ClockCase{"remainder_is_dropped", 1.f, 23.5f, 2, 150.f, 150.f, 0.f, 3},
                      ClockCase{"stopped_at_zero_speed", 0.f, 9.f, 1, 60.f, 0.5f, 9.f, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TheGameTest, GameTimeSpeedIsTheMultiplierTimesTheGameTimeMult) {
    Open("Test");
    EXPECT_FLOAT_EQ(Game().GetGameTimeSpeed(), 24.f);
    Game().SetGameSpeedMultiplier(3.f);
    EXPECT_FLOAT_EQ(Game().GetGameTimeSpeed(), 72.f);
    // This value is in game hours per real second: 72 / 3600 = 0.02.
    EXPECT_FLOAT_EQ(Game().GetGameTimeSpeedPerSec(), 0.02f);
    TheData::Get()->data = nullptr;  // no settings: the default of 24 game seconds per second
    EXPECT_FLOAT_EQ(Game().GetGameTimeSpeed(), 72.f);
}

TEST_F(TheGameTest, NightRunsFromEighteenUntilSix) {
    Open("Test");
    struct Case {
        float time;
        bool night;
    };
    // Night wraps over midnight, so it is a time from 18 up or below 6, not one between two
    // bounds. 18 itself belongs to the night and 6 to the day, hence the values just beside them.
    for (Case c : {Case{18.f, true}, Case{5.999f, true}, Case{0.f, true}, Case{23.9f, true}, Case{6.f, false},
                   Case{17.999f, false}, Case{12.f, false}}) {
        Player().day_time = c.time;
        EXPECT_EQ(Game().IsNight(), c.night) << c.time;
    }
}

TEST_F(TheGameTest, PauseFreezesTheClockMusicAndWearAndTellsItsListeners) {
    Open("Test");
    std::vector<bool> heard;
    Game().onPause.Add([&](bool p) { heard.push_back(p); });
    float before = Player().day_time;
    // The item has to be in its slot before the pause, or the later reading would be of a fresh
    // one.
    const float food = Food();
    Game().Pause();
    EXPECT_TRUE(Game().IsPaused());
    // 30 s is far longer than the 1 s clip. The sound that was playing runs out, and the paused
    // game does not pick the next one.
    Run(30.f);
    EXPECT_FLOAT_EQ(Player().day_time, before);
    EXPECT_FLOAT_EQ(Food(), food);
    ASSERT_TRUE(Music());
    EXPECT_FALSE(Music()->IsPlaying()) << "the clip ended and no other was started";
    Game().Unpause();
    EXPECT_FALSE(Game().IsPaused());
    // Listeners hear one call per change, with the new state as the argument.
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
    Run(1.f);
    EXPECT_GT(Player().day_time, before);
}

TEST_F(TheGameTest, ADeadCharacterEndsTheGameAfterTwoSecondsOnce) {
    Open("Test");
    Character().is_dead = true;
    // Four frames of 0.5 s add up to exactly 2.0. The limit has to be exceeded, so the fifth frame
    // is the one that ends the game.
    Run(2.f);  // exactly 2 s: not yet
    EXPECT_EQ(game_overs, 0);
    EXPECT_TRUE(Game().Enabled());
    float during = Player().day_time;
    EXPECT_GT(during, 6.f);  // dying: the clock still runs
    const float food = Food();
    Frame(0.5f);
    EXPECT_EQ(game_overs, 1);
    // The component switches itself off, which stops the clock and keeps the panel from being
    // shown again in the 10 s below.
    EXPECT_FALSE(Game().Enabled());
    // The game-over frame still runs the rest of its step.
    EXPECT_GT(Player().day_time, during);
    // The speed is 24 / 3600 game hours per second, so half a second wears off about 0.0033.
    EXPECT_NEAR(Food(), food - Game().GetGameTimeSpeedPerSec() * 0.5f, 1e-5f) << "the wear of one frame";
    float at_end = Player().day_time;
    Run(10.f);
    EXPECT_EQ(game_overs, 1);
    EXPECT_FLOAT_EQ(Player().day_time, at_end);
}

TEST_F(TheGameTest, WithoutACharacterNobodyDies) {
    Open("Bare");
    Run(5.f);
    EXPECT_EQ(game_overs, 0);
    EXPECT_TRUE(Game().Enabled());
}

TEST_F(TheGameTest, PausedFramesDoNotCountTowardsDeath) {
    Open("Test");
    Character().is_dead = true;
    Run(1.5f);
    Game().Pause();
    Run(5.f);
    EXPECT_EQ(game_overs, 0);
    Game().Unpause();
    // 1.5 s before the pause and 1 s after it make 2.5 s, past the limit of 2. Counting the paused
    // time would have ended the game early, and starting over after the pause would leave 1 s, too
    // little.
    Run(1.f);
    EXPECT_EQ(game_overs, 1);
}

TEST_F(TheGameTest, MusicPicksEveryClipOfThePlaylistButOnlyWhenNoneIsPlaying) {
    Open("Test");
    ASSERT_TRUE(Music());
    ASSERT_TRUE(Music()->clip);
    EXPECT_FLOAT_EQ(Music()->volume, 0.4f);
    EXPECT_FALSE(Music()->loop);
    std::set<std::string> heard;
    float last_time = 0.f;
    int starts = 0;
    // 160 frames of 0.25 s are 40 s, enough for dozens of one-second clips.
    for (int i = 0; i < 160; ++i) {
        Frame(0.25f);
        // This holds after every frame, so the next clip has to start in the same frame in which
        // the old one is found to have ended.
        ASSERT_TRUE(Music()->IsPlaying());
        float t = Music()->PlaybackTime();
        // A playback time that falls means a new clip began. In steps of 0.25 s a clip that played
        // out was last seen at 0.75 or later.
        if (t < last_time) {
            ++starts;
            EXPECT_GE(last_time, 0.75f) << "a clip was cut off while it played";
        }
        last_time = t;
        heard.insert(Music()->clip->AssetId());
    }
    // The lower bound is well under the 40 clips that would fit, which leaves room for the frame
    // in which each change happens.
    EXPECT_GE(starts, 25);
    EXPECT_EQ(heard, (std::set<std::string>{"Sounds/other", "Sounds/tune"}));
}

struct PlaceCase {
    const char* name;
    std::string scene;
    std::string saved_scene;
    int entry_index;
    bool moved;
    friend void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }
};

class StartPlacement : public TheGameTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(StartPlacement, TheCharacterGoesToTheSavedPointOnlyForASaveOfThisScene) {
    const PlaceCase& c = GetParam();
    // The state is made before Open, and the game keeps a record it finds in memory, so the values
    // set here decide the placement.
    PlayerData::NewGame();
    Player().current_scene = c.saved_scene;
    Player().current_entry_index = c.entry_index;
    const Vec3 saved(4.f, 0.5f, -2.f);
    Player().current_pos = saved;
    Open(c.scene);
    if (PlayerCharacter* pc = PlayerCharacter::Get()) {
        // One comparison serves both outcomes: the character must be at the saved point exactly
        // when the case says so.
        EXPECT_EQ(pc->GetTransform().Position() == saved, c.moved);
        if (c.moved) {
            EXPECT_EQ(pc->prev_pos, saved) << "a placement is not a step of movement";
        }
    }
    ASSERT_TRUE(TheCamera::Get());
    // The camera is placed together with the character, so the view does not glide in from its old
    // place.
    EXPECT_EQ(glm::distance(TheCamera::Get()->GetTargetPos(), saved) < 0.01f, c.moved);
    EXPECT_EQ(Player().current_scene, c.scene);
}

// The saved point is used when the saved scene is the loaded one, the entry index is -1 and there
// is a character. Index 0 already names an entry point, so just -1 stands for the saved position.
// Without a character the camera stays as well, though scene and index match.
INSTANTIATE_TEST_SUITE_P(Cases, StartPlacement,
                         ::testing::Values(PlaceCase{"save_of_this_scene", "Test", "Test", -1, true},
                                           PlaceCase{"save_of_another_scene", "Test", "Other", -1, false},
                                           PlaceCase{"entry_point_zero", "Test", "Test", 0, false},
                                           PlaceCase{"entry_point_two", "Test", "Test", 2, false},
                                           PlaceCase{"no_saved_scene", "Test", "", -1, false},
                                           PlaceCase{"no_character", "Bare", "Bare", -1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TheGameTest, OnlyTheObjectsRecordedForThisSceneAreMadeAgain) {
    PlayerData::NewGame();
    // The a records belong to the scene that is opened and the b records to another one, mixed so
    // that kind or position in the record cannot stand in for the scene check.
    auto a1 = Player().AddDroppedItem("wood", "Test", Vec3(0), 1, 0.f);
    auto b1 = Player().AddDroppedItem("wood", "Other", Vec3(0), 1, 0.f);
    auto a2 = Player().AddConstruction("campfire", "Test", Vec3(0), Quat(1, 0, 0, 0), 1.f);
    auto b2 = Player().AddPlant("bush", "Other", Vec3(0), Quat(1, 0, 0, 0), 0);
    auto a3 = Player().AddPlant("bush", "Test", Vec3(0), Quat(1, 0, 0, 0), 0);
    auto a4 = Player().AddDroppedItem("stone", "Test", Vec3(0), 1, 0.f);
    Open("Test");
    SceneObject* spawns = world->GetScene().FindObject("SaveFileSpawns");
    ASSERT_TRUE(spawns);
    auto constructions = world->GetScene().FindComponents<Construction>(true);
    ASSERT_EQ(constructions.size(), 1u);
    // The new object takes over the uid of its record, which is what ties it to its saved data.
    EXPECT_EQ(constructions[0]->GetUID(), a2->uid);
    EXPECT_EQ(constructions[0]->GetSceneObject().Parent(), spawns);
    auto plants = world->GetScene().FindComponents<Plant>(true);
    ASSERT_EQ(plants.size(), 1u);
    EXPECT_EQ(plants[0]->GetUID(), a3->uid);
    EXPECT_EQ(plants[0]->GetSceneObject().Parent(), spawns);
    std::vector<std::string> items;
    for (Item* item : world->GetScene().FindComponents<Item>(true)) {
        EXPECT_EQ(item->GetSceneObject().Parent(), spawns);
        items.push_back(item->GetUID());
    }
    // The vectors are compared in order, so the items must be made in the order in which they were
    // recorded.
    EXPECT_EQ(items, (std::vector<std::string>{a1->uid, a4->uid}));
    // The other scene's records are skipped but not deleted, since they are needed when that scene
    // is entered.
    EXPECT_TRUE(Player().GetDroppedItem(b1->uid));
    EXPECT_TRUE(Player().GetSowedPlant(b2->uid));
}

TEST_F(TheGameTest, SavingStoresTheSceneAndTheCharactersPosition) {
    Open("Test");
    Character().GetTransform().SetPosition(Vec3(1.f, 2.f, 3.f));
    Game().Save();
    EXPECT_EQ(Player().current_scene, "Test");
    EXPECT_EQ(Player().current_pos, Vector3Data(1.f, 2.f, 3.f));
    // With -1 the next load of this scene puts the character back at current_pos instead of at an
    // entry point.
    EXPECT_EQ(Player().current_entry_index, -1);
    EXPECT_NE(Player().last_save.ticks, 0);
    EXPECT_EQ(Player().version, "1.06");
}

TEST_F(TheGameTest, SavingWithoutACharacterKeepsTheOldPosition) {
    Open("Bare");
    Player().current_pos = Vec3(7.f, 0.f, 7.f);
    // A valid entry index is set on purpose. Writing -1 while no position can be read would send
    // the next load to an outdated point, so both values have to stay as they were.
    Player().current_entry_index = 0;
    Game().Save();
    EXPECT_EQ(Player().current_pos, Vector3Data(7.f, 0.f, 7.f));
    EXPECT_EQ(Player().current_entry_index, 0);
    EXPECT_NE(Player().last_save.ticks, 0);
}

TEST_F(TheGameTest, GoToLevelSavesTheEntryPointThenLoadsTheScene) {
    Open("Test");
    SceneNav::GoToLevel("Other", 2);
    // The destination is written to the record at once, so the save already names the new scene
    // while the old one is still loaded.
    EXPECT_EQ(Player().current_scene, "Other");
    EXPECT_EQ(Player().current_entry_index, 2);
    EXPECT_NE(Player().last_save.ticks, 0);
    // The frame gives the engine the chance to carry out the requested change before the current
    // scene is asked for.
    Frame(0.f);
    EXPECT_EQ(SceneNav::GetCurrentScene(), "Other");
}

TEST_F(TheGameTest, GoToLevelWithAnEmptyOrUnknownNameOrNoStateDoesNothing) {
    Open("Test");
    for (std::string name : {"", "Nowhere"}) {
        SceneNav::GoToLevel(name, 2);
        EXPECT_EQ(Player().current_scene, "Test") << name;
        EXPECT_EQ(Player().current_entry_index, 0) << name;
        // The save time is still zero, so a refused name is turned away before anything is saved,
        // not after.
        EXPECT_EQ(Player().last_save.ticks, 0) << name;
    }
    // With the state gone there is no record to hold the entry point, so even a valid scene name
    // is refused.
    PlayerData::Unload();
    SceneNav::GoToLevel("Other", 2);
    Frame(0.f);
    EXPECT_EQ(SceneNav::GetCurrentScene(), "Test");
}

TEST_F(TheGameTest, GoToAndRestartReplaceTheScene) {
    Open("Test");
    // The pointer identifies this load of the scene: after the two refused names the same game
    // object must still be there.
    TheGame* first = TheGame::Get();
    SceneNav::GoTo("");
    SceneNav::GoTo("Nowhere");
    Frame(0.f);
    EXPECT_EQ(TheGame::Get(), first);
    SceneNav::RestartLevel();
    Frame(0.f);
    EXPECT_EQ(SceneNav::GetCurrentScene(), "Test");
    // A restart replaces the game object, so pointers taken before it, such as first, must not be
    // used from here on.
    ASSERT_TRUE(TheGame::Get());
    SceneNav::GoTo("Other");
    Frame(0.f);
    EXPECT_EQ(SceneNav::GetCurrentScene(), "Other");
}

}  // namespace
}  // namespace Tarnwick
