#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "state/PlayerData.h"
#include "state/SaveSystem.h"
#include "support/TestWorld.h"
#include "world/Destructible.h"
#include "world/Item.h"

namespace Tarnwick {
namespace {

// The default content pack's first scene, run as a player would see it.
class MeadowTest : public ::testing::Test {
protected:
    void SetUp() override {
        SaveSystem::Reset();
        PlayerData::Unload();
        world = std::make_unique<TestWorld>(TestWorld::DefaultContent());
        ASSERT_TRUE(world->LoadContent());
        ASSERT_TRUE(world->GetEngine().LoadScene("Meadow"));
        world->Frames(2);
    }
    void TearDown() override {
        world.reset();
        PlayerData::Unload();
        SaveSystem::Reset();
    }
    int DroppedInScene() {
        int n = 0;
        for (auto& [uid, record] : *PlayerData::Get()->dropped_items) n += record->scene == "Meadow";
        return n;
    }
    std::unique_ptr<TestWorld> world;
};

TEST_F(MeadowTest, a_struck_down_tree_leaves_its_loot_which_survives_a_save_and_a_load_while_the_tree_stays_gone) {
    SceneObject* tree = world->GetScene().FindObject("Tree1");
    ASSERT_NE(tree, nullptr);
    auto* destructible = tree->GetComponent<Destructible>();
    ASSERT_NE(destructible, nullptr);
    destructible->TakeDamage(1000);
    world->Frames(2);
    EXPECT_EQ(world->GetScene().FindObject("Tree1"), nullptr);
    int dropped = DroppedInScene();
    EXPECT_GE(dropped, 3);  // three logs always, one more by chance
    EXPECT_TRUE(PlayerData::Get()->IsObjectRemoved("meadow_Tree1"));

    PlayerData::Get()->Save();
    PlayerData::Unload();
    PlayerData::Load("player");  // from the file
    ASSERT_NE(PlayerData::Get(), nullptr);
    EXPECT_EQ(DroppedInScene(), dropped);

    ASSERT_TRUE(world->GetEngine().LoadScene("Meadow"));
    world->Frames(2);
    EXPECT_EQ(world->GetScene().FindObject("Tree1"), nullptr);
    SceneObject* spawns = world->GetScene().FindObject("SaveFileSpawns");
    ASSERT_NE(spawns, nullptr);
    EXPECT_EQ(static_cast<int>(spawns->GetTransform().Children().size()), dropped);
    for (Transform* child : spawns->GetTransform().Children())
        EXPECT_NE(child->GetSceneObject().GetComponent<Item>(), nullptr);
}

TEST_F(MeadowTest, a_scene_placed_item_taken_stays_taken_after_the_scene_starts_again) {
    SceneObject* wood = world->GetScene().FindObject("LooseWood1");
    ASSERT_NE(wood, nullptr);
    wood->GetComponent<Item>()->TakeItem();
    EXPECT_EQ(PlayerData::Get()->CountItemType("wood"), 1);
    ASSERT_TRUE(world->GetEngine().LoadScene("Meadow"));
    world->Frames(2);
    EXPECT_EQ(world->GetScene().FindObject("LooseWood1"), nullptr);
    EXPECT_NE(world->GetScene().FindObject("LooseWood2"), nullptr);
}

}  // namespace
}  // namespace Tarnwick
