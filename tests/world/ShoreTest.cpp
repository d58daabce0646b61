/*
 * Plays the Meadow and Shore scenes in a real engine built from the default content, checking
 * exits, saves and walkable ground. The fixture clears the saved and loaded player data around
 * each test, so a scene is entered with nothing recorded unless the test itself put it there. Most
 * tests start a scene, move the character by teleport, let the engine step for some frames, then
 * read the scene name, the character's position and PlayerData. Those steps matter: a touch on an
 * exit and the scene change that follows take effect while the world runs, not at the teleport.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/nav/NavMesh.h"
#include "game/SceneEntrance.h"
#include "game/SceneExit.h"
#include "game/TheGame.h"
#include "player/PlayerCharacter.h"
#include "state/PlayerData.h"
#include "state/SaveSystem.h"
#include "support/TestWorld.h"
#include "world/Item.h"
#include "world/Selectable.h"

namespace Tarnwick {
namespace {

// The two scenes of the default pack and the ways between them, played through the engine.
class ShoreTest : public ::testing::Test {
protected:
    // Save files and player data outlive a single world, so both are cleared before the new world
    // is built. Otherwise a scene could start from what an earlier test recorded.
    void SetUp() override {
        SaveSystem::Reset();
        PlayerData::Unload();
        world = std::make_unique<TestWorld>(TestWorld::DefaultContent());
        ASSERT_TRUE(world->LoadContent());
    }
    // The world is torn down before the player data is unloaded, so whatever the scene does while
    // it ends still finds that data loaded.
    void TearDown() override {
        Input::Reset();
        world.reset();
        PlayerData::Unload();
        SaveSystem::Reset();
    }
    // Calling this again in one test keeps the current PlayerData, which is how the tests below
    // start a scene from a prepared or reloaded record.
    void Start(const std::string& scene) {
        ASSERT_TRUE(world->GetEngine().LoadScene(scene));
        world->Frames(2);
    }
    std::string SceneName() { return world->GetScene().Name(); }
    // Needs a running scene with a character in it; the result of Get() is used without a check.
    Vec3 CharacterAt() { return PlayerCharacter::Get()->GetTransform().Position(); }
    // Where an entrance of the running scene stands.
    Vec3 EntranceAt(int index) {
        // ASSERT macros need a void function, so a missing entrance is reported by EXPECT. The far
        // point returned then makes a distance check against it fail as well, instead of passing
        // by chance.
        SceneEntrance* e = SceneEntrance::Find(world->GetScene(), index);
        EXPECT_NE(e, nullptr) << SceneName() << " has no entrance " << index;
        return e ? e->GetTransform().Position() : Vec3(1e6f);
    }
    // Puts the character on the exit object and lets the physics find the touch.
    void WalkInto(const std::string& exit_name) {
        SceneObject* exit = world->GetScene().FindObject(exit_name);
        ASSERT_NE(exit, nullptr) << exit_name;
        ASSERT_NE(exit->GetComponent<SceneExit>(), nullptr) << exit_name;
        PlayerCharacter::Get()->Teleport(exit->GetTransform().Position());
        // Half a second of steps gives the physics time to report the touch and the engine time to
        // change scenes. Callers check the scene name afterwards, because this helper does not.
        world->Seconds(0.5f);
    }
    static float Flat(const Vec3& a, const Vec3& b) { return glm::length(Math::Flat(a - b)); }

    std::unique_ptr<TestWorld> world;
};

TEST_F(ShoreTest, each_exit_loads_the_other_scene_and_puts_the_character_at_its_entrance_and_the_save_says_so) {
    // The entrance index belongs to the scene in `to`, not to the one being left.
    struct Case {
        const char* from;
        const char* exit;
        const char* to;
        int entrance;
    };
    // The expected indices differ, 0 on the shore and 1 in the meadow, so an exit that ignored its
    // own index would fail one of the two rows.
    const Case cases[] = {{"Meadow", "ToShore", "Shore", 0}, {"Shore", "ToMeadow", "Meadow", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        Start(c.from);
        WalkInto(c.exit);
        ASSERT_EQ(SceneName(), c.to);
        world->Frames(2);
        EXPECT_LT(Flat(CharacterAt(), EntranceAt(c.entrance)), 0.3f);
        // The entrance is clear of the way back, or the character would bounce between scenes.
        world->Seconds(1.f);
        EXPECT_EQ(SceneName(), c.to);

        // The scene change saved the game: a fresh load of the file finds the new scene and entrance.
        PlayerData::Unload();
        PlayerData::Load("player");
        ASSERT_NE(PlayerData::Get(), nullptr);
        EXPECT_EQ(PlayerData::Get()->current_scene, c.to);
        EXPECT_EQ(PlayerData::Get()->current_entry_index, c.entrance);
    }
}

TEST_F(ShoreTest, a_game_saved_on_the_shore_loads_into_the_shore_where_the_character_stood_with_its_pickings_gone) {
    Start("Meadow");
    WalkInto("ToShore");
    ASSERT_EQ(SceneName(), "Shore");
    world->Frames(2);
    SceneObject* flint = world->GetScene().FindObject("Flint1");
    ASSERT_NE(flint, nullptr);
    // Taking the flint must show up in three places after the reload: Flint1 is gone, Flint2 is
    // untouched and the inventory still counts exactly one flint.
    flint->GetComponent<Item>()->TakeItem();
    EXPECT_EQ(PlayerData::Get()->CountItemType("flint"), 1);
    // This spot is about 3.16 units from entrance 0 (the root of 9 + 1), far beyond the 0.3
    // tolerance below. A load that fell back to the entrance would therefore be noticed.
    const Vec3 stood = EntranceAt(0) + Vec3(-3.f, 0.f, 1.f);
    PlayerCharacter::Get()->Teleport(stood);
    world->Frames(1);
    TheGame::Get()->Save();

    PlayerData::Unload();
    PlayerData::Load("player");
    ASSERT_NE(PlayerData::Get(), nullptr);
    // The scene name comes from the reloaded record, so this also shows that the save names the
    // right scene.
    Start(PlayerData::Get()->current_scene);
    ASSERT_EQ(SceneName(), "Shore");
    EXPECT_LT(Flat(CharacterAt(), stood), 0.3f);
    EXPECT_EQ(world->GetScene().FindObject("Flint1"), nullptr);
    EXPECT_NE(world->GetScene().FindObject("Flint2"), nullptr);
    EXPECT_EQ(PlayerData::Get()->CountItemType("flint"), 1);

    // Over to the meadow and back: the shore still remembers, the meadow kept its own things.
    WalkInto("ToMeadow");
    ASSERT_EQ(SceneName(), "Meadow");
    world->Frames(2);
    EXPECT_NE(world->GetScene().FindObject("LooseWood1"), nullptr);
    WalkInto("ToShore");
    ASSERT_EQ(SceneName(), "Shore");
    world->Frames(2);
    EXPECT_EQ(world->GetScene().FindObject("Flint1"), nullptr);
}

TEST_F(ShoreTest, an_entry_number_without_an_entrance_or_of_another_scene_leaves_the_character_at_the_scenes_own_place) {
    Start("Shore");
    const Vec3 own = CharacterAt();
    // Shore has no entrance 7, so the first pair has nowhere to go. The second uses index 0, which
    // Shore does have, but the record names Meadow, so the index must not be applied here.
    for (auto [scene, index] : {std::pair<const char*, int>{"Shore", 7}, {"Meadow", 0}}) {
        SCOPED_TRACE(std::string(scene) + " " + std::to_string(index));
        PlayerData::Get()->current_scene = scene;
        PlayerData::Get()->current_entry_index = index;
        Start("Shore");
        EXPECT_LT(Flat(CharacterAt(), own), 0.3f);
    }
}

TEST_F(ShoreTest, a_dead_character_or_a_missing_scene_takes_no_exit) {
    Start("Meadow");
    // Set before the walk, so the teleport still puts the character on the exit and the half
    // second passes, yet the scene must stay the same.
    PlayerCharacter::Get()->is_dead = true;
    WalkInto("ToShore");
    EXPECT_EQ(SceneName(), "Meadow");

    auto* exit = world->GetScene().FindObject("ToShore")->GetComponent<SceneExit>();
    exit->scene = "Nowhere";
    EXPECT_FALSE(exit->Leave());
    EXPECT_EQ(SceneName(), "Meadow");
    EXPECT_EQ(PlayerData::Get()->current_scene, "Meadow");
}

TEST_F(ShoreTest, the_beach_is_walkable_from_the_entrance_to_the_fishing_spots_and_the_headland_but_not_into_the_sea) {
    Start("Shore");
    NavMesh* nav = world->GetScene().FindSystem<NavMesh>();
    ASSERT_TRUE(nav && nav->IsBuilt());
    const Vec3 from = EntranceAt(0);
    for (const char* name : {"FishingSpot1", "FishingSpot3", "Flint3", "Driftwood2"}) {
        SceneObject* o = world->GetScene().FindObject(name);
        ASSERT_NE(o, nullptr) << name;
        auto* s = o->GetComponent<Selectable>();
        ASSERT_NE(s, nullptr) << name;
        // A point within reach of the object, on the side the character comes from.
        const Vec3 at = o->GetTransform().Position();
        // Flattened, so the standing point keeps the object's own height. The object must not lie
        // exactly at the entrance, or there would be no direction to normalize.
        Vec3 towards = Math::Flat(from - at);
        // Standing at 80 percent of the range leaves slack for the path's last corner: with a
        // range of 2 the target is 1.6 away, and the end may drift by up to 0.4 before the check
        // below fails.
        const Vec3 stand = at + glm::normalize(towards) * (s->use_range * 0.8f);
        NavPath path;
        // A true result alone is not enough; the status must also be Complete, and the last corner
        // must lie within use range of the object itself.
        ASSERT_TRUE(nav->CalculatePath(from, stand, -1, path)) << name;
        EXPECT_EQ(path.status, NavPathStatus::Complete) << name;
        ASSERT_FALSE(path.corners.empty()) << name;
        EXPECT_LT(Flat(path.corners.back(), at), s->use_range) << name;
    }
    // A step into the sea: the nearest walkable point is back on the sand.
    Vec3 snapped;
    // The sample must move from z -11.8 to beyond -11.2, at least 0.6 back towards the land, so a
    // mesh that reached further out into the water would fail.
    ASSERT_TRUE(nav->SamplePosition(Vec3(0.f, 0.f, -11.8f), -1, snapped));
    EXPECT_GT(snapped.z, -11.2f);
}

}  // namespace
}  // namespace Tarnwick
