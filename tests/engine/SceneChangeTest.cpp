/*
 * Checks when the engine swaps one scene for another, and which scene counts as current while the
 * old one is removed. A test component, created from JSON scenes in a temporary folder, can
 * request a scene as it is created and adds a line to a shared list as it is removed. The tests
 * compare that list after frames, scene changes and engine teardown.
 */
#include <gtest/gtest.h>

#include "engine/content/Fields.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "support/TestWorld.h"

namespace Tarnwick {
namespace {

// Kept outside the components and the world, so it can still be read after both are destroyed.
std::vector<std::string> g_seen;

// Asks for another scene from its creation step and notes which scene is current at its removal.
class SceneHopper : public Component {
public:
    std::string go_to;
    static void Describe(Fields<SceneHopper>& f) { f.Field("go_to", &SceneHopper::go_to); }

protected:
    void OnCreate() override {
        if (!go_to.empty()) Engine::Current()->LoadScene(go_to);
    }
    void OnRemove() override { g_seen.push_back("removed in " + Engine::Current()->CurrentScene().Name()); }
};

// Runs during static initialisation, so the type name is registered before a test loads JSON that
// uses it.
const bool registered = [] {
    TypeRegistry::Get().AddComponent<SceneHopper>("TestSceneHopper");
    return true;
}();

class SceneChangeTest : public ::testing::Test {
protected:
    void SetUp() override { g_seen.clear(); }
    std::unique_ptr<TestWorld> Load() {
        content.Write("Scenes/Boot.json", R"({"$type": "Scene", "objects": [
          {"name": "Hop", "components": [{"$type": "TestSceneHopper", "go_to": "Menu"}]}]})");
        content.Write("Scenes/Menu.json", R"({"$type": "Scene", "objects": [
          {"name": "Stay", "components": [{"$type": "TestSceneHopper"}]}]})");
        auto world = std::make_unique<TestWorld>(content.Path());
        // ASSERT_TRUE returns without a value, so it cannot be used in a function that returns the
        // world.
        EXPECT_TRUE(world->LoadContent());
        return world;
    }
    TempDir content;
};

TEST_F(SceneChangeTest, a_scene_asked_for_while_one_is_built_follows_after_the_next_frame) {
    auto world = Load();
    ASSERT_TRUE(world->GetEngine().LoadScene("Boot"));
    // The scene being built stays whole: its creation steps finish and it runs a frame.
    Scene& boot = world->GetScene();
    EXPECT_EQ(boot.Name(), "Boot");
    EXPECT_NE(boot.FindObject("Hop"), nullptr);
    world->Frames(1);
    EXPECT_EQ(world->GetScene().Name(), "Menu");
    EXPECT_NE(world->GetScene().FindObject("Stay"), nullptr);
    // Menu's own component has no go_to and is still alive, so Boot's removal is the single entry.
    EXPECT_EQ(g_seen, (std::vector<std::string>{"removed in Boot"}));
}

TEST_F(SceneChangeTest, removal_steps_of_a_scene_going_away_still_find_it_current) {
    {
        // The inner scope destroys the world before the last check. The second Menu is still
        // loaded then, and its removal adds the second entry.
        auto world = Load();
        ASSERT_TRUE(world->GetEngine().LoadScene("Menu"));
        world->Frames(1);
        world->GetEngine().NewEmptyScene("Empty");
        EXPECT_EQ(g_seen, (std::vector<std::string>{"removed in Menu"}));
        ASSERT_TRUE(world->GetEngine().LoadScene("Menu"));
    }
    // The engine's own teardown too.
    EXPECT_EQ(g_seen, (std::vector<std::string>{"removed in Menu", "removed in Menu"}));
}

}  // namespace
}  // namespace Tarnwick
