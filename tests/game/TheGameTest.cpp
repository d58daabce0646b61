#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/GameData.h"
#include "data/TheData.h"
#include "engine/audio/AudioClip.h"
#include "engine/content/Fields.h"
#include "engine/core/Scene.h"
#include "game/GameLinks.h"
#include "game/SceneNav.h"
#include "game/TheGame.h"
#include "state/PlayerData.h"
#include "state/SaveSystem.h"
#include "support/TestWorld.h"

namespace Tarnwick {
namespace {

// A scene object placed before the game object, reading the player state at its creation.
class StateReader : public Component {
public:
    static void Describe(Fields<StateReader>&) {}
    bool saw_state = false;

protected:
    void OnCreate() override { saw_state = PlayerData::Get() != nullptr; }
};

const bool registered = [] {
    TypeRegistry::Get().AddComponent<StateReader>("TestStateReader");
    return true;
}();

// A valid sound file of a few silent samples.
std::string TinyWav() {
    auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    const uint32_t samples = 800, rate = 8000;
    std::string data(samples * 2, '\0');
    return "RIFF" + u32(36 + data.size()) + "WAVE" + "fmt " + u32(16) + u16(1) + u16(1) + u32(rate) +
           u32(rate * 2) + u16(2) + u16(16) + "data" + u32(data.size()) + data;
}

// Two scenes with TheData and TheGame, and stand-ins for the subsystems the loop links to:
// a character (present unless told otherwise), a HUD, an audio manager and the spawners.
class TheGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlayerData::player_data.reset();
        SaveSystem::Reset();  // no record cached by an earlier test
        GameLinks::Reset();
        const char* scene = R"({"$type": "Scene", "objects": [
            {"name": "Game", "components": [
              {"$type": "TheData", "data": "Settings/Game"},
              {"$type": "TheGame", "ui_canvas_mobile": "Templates/hud", "audio_manager": "Templates/audio",
               "action_selector": "Templates/selector"}]}]})";
        content.Write("Scenes/Test.json", scene);
        content.Write("Scenes/Other.json", scene);
        content.Write("Scenes/Order.json", R"({"$type": "Scene", "objects": [
            {"name": "Reader", "components": [{"$type": "TestStateReader"}]},
            {"name": "Game", "components": [{"$type": "TheGame"}, {"$type": "TheData"}]}]})");
        content.Write("Settings/Game.json", R"({"$type": "GameData", "music_playlist": ["Sounds/tune"]})");
        content.Write("Sounds/tune.wav", TinyWav());
        content.Write("Templates/hud.json", R"({"$type": "Template", "name": "Hud"})");
        content.Write("Templates/audio.json", R"({"$type": "Template", "name": "Audio"})");
        content.Write("Templates/selector.json", R"({"$type": "Template", "name": "Selector"})");

        GameLinks::character_position = [this]() -> std::optional<Vec3> {
            if (!has_character) return std::nullopt;
            return character_pos;
        };
        GameLinks::move_character = [this](const Vec3& p) {
            character_pos = p;
            ++moves;
        };
        GameLinks::camera_move_to = [this](const Vec3& p) { camera_target = p; };
        GameLinks::character_dead = [this] { return dead; };
        GameLinks::show_game_over = [this] { ++game_overs; };
        GameLinks::scene_has_hud = [](Scene& s) { return s.FindObject("Hud") != nullptr; };
        GameLinks::scene_has_audio = [](Scene& s) { return s.FindObject("Audio") != nullptr; };
        GameLinks::is_music_playing = [this](const std::string& channel) { return music_playing; };
        GameLinks::play_music = [this](const AudioClip* clip, const std::string& channel, float volume,
                                       bool loop) {
            played.push_back({clip ? clip->AssetId() : "", channel, volume, loop});
        };
        GameLinks::spawn_item = [this](const std::string& uid, SceneObject* parent) {
            Spawned("item", uid, parent);
        };
        GameLinks::spawn_construction = [this](const std::string& uid, SceneObject* parent) {
            Spawned("construction", uid, parent);
        };
        GameLinks::spawn_plant = [this](const std::string& uid, SceneObject* parent) {
            Spawned("plant", uid, parent);
        };
        GameLinks::fade_from_black = [this] { ++fades; };
        GameLinks::durability_pass = [this] { ++durability_passes; };
    }
    void TearDown() override {
        world.reset();
        GameLinks::Restore(links_before);
        PlayerData::player_data.reset();
        SaveSystem::Reset();
    }

    // Loads a scene and runs its first frame, so that every start step has run.
    void Open(const std::string& scene) {
        if (!world) {
            world = std::make_unique<TestWorld>(content.Path());
            bool ok = world->LoadContent();
            for (auto& e : world->GetEngine().Content().Errors()) ADD_FAILURE() << e;
            ASSERT_TRUE(ok);
        }
        ASSERT_TRUE(world->GetEngine().LoadScene(scene));
        Frame(0.f);
    }
    void Frame(float dt) { world->GetEngine().Frame(dt); }
    void Run(float seconds, float dt = 0.5f) {
        for (float t = 0.f; t < seconds - 1e-4f; t += dt) Frame(dt);
    }
    void Spawned(const std::string& kind, const std::string& uid, SceneObject* parent) {
        spawned.push_back(kind + ":" + uid);
        spawn_parent = parent ? parent->Name() : "";
    }
    PlayerData& Player() { return *PlayerData::Get(); }
    TheGame& Game() { return *TheGame::Get(); }

    struct Played {
        std::string clip, channel;
        float volume;
        bool loop;
    };

    GameLinksSnapshot links_before = GameLinks::Take();  // what the game types linked
    TempDir content;
    std::unique_ptr<TestWorld> world;
    bool has_character = true;
    bool dead = false;
    bool music_playing = false;
    Vec3 character_pos{0.f};
    Vec3 camera_target{-1.f};
    int moves = 0, game_overs = 0, fades = 0, durability_passes = 0;
    std::vector<Played> played;
    std::vector<std::string> spawned;
    std::string spawn_parent;
};

TEST_F(TheGameTest, CreationLoadsThePlayerStateAndMakesWhatTheSceneLacks) {
    Open("Test");
    ASSERT_TRUE(PlayerData::Get());
    EXPECT_EQ(Player().filename, "player");
    EXPECT_EQ(Player().current_scene, "Test");
    EXPECT_TRUE(world->GetScene().FindObject("Hud"));
    EXPECT_TRUE(world->GetScene().FindObject("Audio"));
    // No subsystem answers for the action selector yet: nothing is made for it.
    EXPECT_FALSE(world->GetScene().FindObject("Selector"));
    EXPECT_EQ(fades, 1);
    EXPECT_TRUE(TheGame::IsMobile());
}

TEST_F(TheGameTest, ThePlayerStateIsLoadedBeforeAnyOtherComponentIsCreated) {
    Open("Order");
    auto* reader = world->GetScene().FindComponent<StateReader>();
    ASSERT_TRUE(reader);
    EXPECT_TRUE(reader->saw_state);
}

TEST_F(TheGameTest, ARecordInMemoryIsKeptAcrossScenes) {
    Open("Test");
    Player().day = 7;
    Open("Other");
    EXPECT_EQ(Player().day, 7);
    EXPECT_EQ(Player().current_scene, "Other");
}

TEST_F(TheGameTest, WithNothingLinkedEveryStepIsSkipped) {
    GameLinks::Reset();
    Open("Test");
    EXPECT_FALSE(world->GetScene().FindObject("Hud"));
    Player().current_scene = "Test";
    Player().current_entry_index = -1;
    Game().Save();
    Run(3.f);
    EXPECT_GT(Player().day_time, 6.f);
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
    friend void PrintTo(const ClockCase& c, std::ostream* os) { *os << c.name; }
};

class DayClock : public TheGameTest, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(DayClock, AdvancesInGameHoursAndDropsThePartPastMidnight) {
    const ClockCase& c = GetParam();
    Open("Test");
    Game().SetGameSpeedMultiplier(c.speed_multiplier);
    Player().day_time = c.start_time;
    Player().day = c.start_day;
    Run(c.seconds, c.frame);
    EXPECT_NEAR(Player().day_time, c.expected_time, 1e-3f);
    EXPECT_EQ(Player().day, c.expected_day);
}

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
    int passes = durability_passes;
    played.clear();
    Game().Pause();
    EXPECT_TRUE(Game().IsPaused());
    Run(30.f);
    EXPECT_FLOAT_EQ(Player().day_time, before);
    EXPECT_EQ(durability_passes, passes);
    EXPECT_TRUE(played.empty());
    Game().Unpause();
    EXPECT_FALSE(Game().IsPaused());
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
    Run(1.f);
    EXPECT_GT(Player().day_time, before);
}

TEST_F(TheGameTest, ADeadCharacterEndsTheGameAfterTwoSecondsOnce) {
    Open("Test");
    dead = true;
    Run(1.5f);
    EXPECT_EQ(game_overs, 0);
    EXPECT_TRUE(Game().Enabled());
    float during = Player().day_time;
    EXPECT_GT(during, 6.f);  // dying: the clock still runs
    Run(1.f);
    EXPECT_EQ(game_overs, 1);
    EXPECT_FALSE(Game().Enabled());
    float at_end = Player().day_time;
    Run(10.f);
    EXPECT_EQ(game_overs, 1);
    EXPECT_FLOAT_EQ(Player().day_time, at_end);
}

TEST_F(TheGameTest, WithoutACharacterNobodyDies) {
    Open("Test");
    has_character = false;
    dead = true;
    Run(5.f);
    EXPECT_EQ(game_overs, 0);
    EXPECT_TRUE(Game().Enabled());
}

TEST_F(TheGameTest, PausedFramesDoNotCountTowardsDeath) {
    Open("Test");
    dead = true;
    Run(1.5f);
    Game().Pause();
    Run(5.f);
    EXPECT_EQ(game_overs, 0);
    Game().Unpause();
    Run(1.f);
    EXPECT_EQ(game_overs, 1);
}

TEST_F(TheGameTest, MusicPicksAClipFromThePlaylistWheneverNoneIsPlaying) {
    Open("Test");
    ASSERT_FALSE(played.empty());
    EXPECT_EQ(played[0].clip, "Sounds/tune");
    EXPECT_EQ(played[0].channel, "music");
    EXPECT_FLOAT_EQ(played[0].volume, 0.4f);
    EXPECT_FALSE(played[0].loop);
    music_playing = true;
    played.clear();
    Run(2.f);
    EXPECT_TRUE(played.empty());
    music_playing = false;  // the clip ended
    Frame(0.1f);
    EXPECT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].clip, "Sounds/tune");
}

struct PlaceCase {
    const char* name;
    std::string saved_scene;
    int entry_index;
    bool character;
    bool moved;
    friend void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }
};

class StartPlacement : public TheGameTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(StartPlacement, TheCharacterGoesToTheSavedPointOnlyForASaveOfThisScene) {
    const PlaceCase& c = GetParam();
    has_character = c.character;
    PlayerData::NewGame();
    Player().current_scene = c.saved_scene;
    Player().current_entry_index = c.entry_index;
    Player().current_pos = Vec3(4.f, 0.5f, -2.f);
    Open("Test");
    EXPECT_EQ(moves, c.moved ? 1 : 0);
    if (c.moved) {
        EXPECT_EQ(character_pos, Vec3(4.f, 0.5f, -2.f));
        EXPECT_EQ(camera_target, Vec3(4.f, 0.5f, -2.f));
    }
    EXPECT_EQ(Player().current_scene, "Test");
}

INSTANTIATE_TEST_SUITE_P(Cases, StartPlacement,
                         ::testing::Values(PlaceCase{"save_of_this_scene", "Test", -1, true, true},
                                           PlaceCase{"save_of_another_scene", "Other", -1, true, false},
                                           PlaceCase{"entry_point_zero", "Test", 0, true, false},
                                           PlaceCase{"entry_point_two", "Test", 2, true, false},
                                           PlaceCase{"no_saved_scene", "", -1, true, false},
                                           PlaceCase{"no_character", "Test", -1, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TheGameTest, OnlyTheObjectsRecordedForThisSceneAreMadeAgain) {
    PlayerData::NewGame();
    auto a1 = Player().AddDroppedItem("wood", "Test", Vec3(0), 1, 0.f);
    auto b1 = Player().AddDroppedItem("wood", "Other", Vec3(0), 1, 0.f);
    auto a2 = Player().AddConstruction("campfire", "Test", Vec3(0), Quat(1, 0, 0, 0), 1.f);
    auto b2 = Player().AddPlant("bush", "Other", Vec3(0), Quat(1, 0, 0, 0), 0);
    auto a3 = Player().AddPlant("bush", "Test", Vec3(0), Quat(1, 0, 0, 0), 0);
    auto a4 = Player().AddDroppedItem("stone", "Test", Vec3(0), 1, 0.f);
    Open("Test");
    EXPECT_EQ(spawned, (std::vector<std::string>{"item:" + a1->uid, "item:" + a4->uid,
                                                 "construction:" + a2->uid, "plant:" + a3->uid}));
    EXPECT_EQ(spawn_parent, "SaveFileSpawns");
    EXPECT_TRUE(world->GetScene().FindObject("SaveFileSpawns"));
    EXPECT_TRUE(Player().GetDroppedItem(b1->uid));
    EXPECT_TRUE(Player().GetSowedPlant(b2->uid));
}

TEST_F(TheGameTest, SavingStoresTheSceneAndTheCharactersPosition) {
    Open("Test");
    character_pos = Vec3(1.f, 2.f, 3.f);
    Game().Save();
    EXPECT_EQ(Player().current_scene, "Test");
    EXPECT_EQ(Player().current_pos, Vector3Data(1.f, 2.f, 3.f));
    EXPECT_EQ(Player().current_entry_index, -1);
    EXPECT_NE(Player().last_save.ticks, 0);
    EXPECT_EQ(Player().version, "1.06");
}

TEST_F(TheGameTest, SavingWithoutACharacterKeepsTheOldPosition) {
    Open("Test");
    has_character = false;
    Player().current_pos = Vec3(7.f, 0.f, 7.f);
    Player().current_entry_index = 0;
    Game().Save();
    EXPECT_EQ(Player().current_pos, Vector3Data(7.f, 0.f, 7.f));
    EXPECT_EQ(Player().current_entry_index, 0);
    EXPECT_NE(Player().last_save.ticks, 0);
}

TEST_F(TheGameTest, GoToLevelSavesTheEntryPointThenLoadsTheScene) {
    Open("Test");
    SceneNav::GoToLevel("Other", 2);
    EXPECT_EQ(Player().current_scene, "Other");
    EXPECT_EQ(Player().current_entry_index, 2);
    EXPECT_NE(Player().last_save.ticks, 0);
    Frame(0.f);
    EXPECT_EQ(SceneNav::GetCurrentScene(), "Other");
}

TEST_F(TheGameTest, GoToLevelWithAnEmptyOrUnknownNameOrNoStateDoesNothing) {
    Open("Test");
    for (std::string name : {"", "Nowhere"}) {
        SceneNav::GoToLevel(name, 2);
        EXPECT_EQ(Player().current_scene, "Test") << name;
        EXPECT_EQ(Player().current_entry_index, 0) << name;
        EXPECT_EQ(Player().last_save.ticks, 0) << name;
    }
    PlayerData::Unload();
    SceneNav::GoToLevel("Other", 2);
    Frame(0.f);
    EXPECT_EQ(SceneNav::GetCurrentScene(), "Test");
}

TEST_F(TheGameTest, GoToAndRestartReplaceTheScene) {
    Open("Test");
    TheGame* first = TheGame::Get();
    SceneNav::GoTo("");
    SceneNav::GoTo("Nowhere");
    Frame(0.f);
    EXPECT_EQ(TheGame::Get(), first);
    SceneNav::RestartLevel();
    Frame(0.f);
    EXPECT_EQ(SceneNav::GetCurrentScene(), "Test");
    ASSERT_TRUE(TheGame::Get());
    SceneNav::GoTo("Other");
    Frame(0.f);
    EXPECT_EQ(SceneNav::GetCurrentScene(), "Other");
}

}  // namespace
}  // namespace Tarnwick
