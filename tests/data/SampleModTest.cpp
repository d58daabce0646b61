/*
 * Plays the default content with and without the sample mod mounted and follows the mod's spear
 * from recipe to inventory to the ground. Each test calls Play first, since that builds the world,
 * loads the content and opens the scene the lookups depend on. Player data and the save system are
 * global, so they are reset before and after each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "data/CraftData.h"
#include "data/GroupData.h"
#include "data/ItemData.h"
#include "engine/content/ContentStore.h"
#include "engine/core/Scene.h"
#include "player/PlayerCharacter.h"
#include "state/PlayerData.h"
#include "state/SaveSystem.h"
#include "support/TestWorld.h"
#include "world/Item.h"

namespace Tarnwick {
namespace {

// The sample mod of the README (mods/sample.zip, made by tools/pack_content.py from mods/sample),
// mounted over the default pack as a player would mount it.
class SampleModTest : public ::testing::Test {
protected:
    void SetUp() override {
        SaveSystem::Reset();
        PlayerData::Unload();
    }
    void TearDown() override {
        // The world goes first, so its objects are gone before the player data they work with is
        // unloaded.
        world.reset();
        PlayerData::Unload();
        SaveSystem::Reset();
    }
    void Play(bool with_mod) {
        std::vector<std::filesystem::path> mods;
        // Built from the source directory, so the test does not depend on where it is run.
        if (with_mod) mods.push_back(std::filesystem::path(TARNWICK_SOURCE_DIR) / "mods" / "sample.zip");
        world = std::make_unique<TestWorld>(TestWorld::DefaultContent(), mods);
        ASSERT_TRUE(world->LoadContent());
        ASSERT_TRUE(world->GetEngine().LoadScene("Meadow"));
        world->Frames(2);
    }
    std::unique_ptr<TestWorld> world;
};

TEST_F(SampleModTest, the_mod_adds_a_flint_spear_whose_recipe_crafts_it_from_wood_and_shore_flint) {
    Play(true);
    const ItemData* spear = ItemData::Get("flint_spear");
    ASSERT_NE(spear, nullptr);
    // The base pack is all still there.
    EXPECT_NE(ItemData::Get("spear"), nullptr);
    EXPECT_NE(ItemData::Get("flint"), nullptr);
    const auto* basic = world->GetEngine().Content().Get<GroupData>("Groups/crafting_basic");
    ASSERT_NE(basic, nullptr);
    auto recipes = CraftData::GetAllCraftableInGroup(basic);
    EXPECT_NE(std::find(recipes.begin(), recipes.end(), spear), recipes.end());

    PlayerCharacter* pc = PlayerCharacter::Get();
    ASSERT_NE(pc, nullptr);
    // Refused before the ingredients are added, which ties the later success to them.
    EXPECT_FALSE(pc->CanCraft(spear, false));
    PlayerData::Get()->AddItem("wood", 2, 0.f);
    PlayerData::Get()->AddItem("flint", 1, 0.f);
    ASSERT_TRUE(pc->CanCraft(spear, false));
    pc->CraftCraftable(spear);
    world->Frames(2);
    EXPECT_EQ(PlayerData::Get()->CountItemType("flint_spear"), 1);
    // Both counts at 0 show that the recipe used up exactly the 2 wood and 1 flint added above.
    EXPECT_EQ(PlayerData::Get()->CountItemType("flint"), 0);
    EXPECT_EQ(PlayerData::Get()->CountItemType("wood"), 0);

    // Dropped, it lies in the world as a flint spear, not as the base pack's spear.
    Item* dropped = Item::Create(spear, pc->GetTransform().Position(), 1, spear->durability);
    ASSERT_NE(dropped, nullptr);
    // Compares addresses, so a different definition with similar values would fail.
    EXPECT_EQ(dropped->data, spear);
}

TEST_F(SampleModTest, without_the_mod_there_is_no_flint_spear) {
    // The counterpart to the test above: the spear must come from the mod, while flint belongs to
    // the base pack.
    Play(false);
    EXPECT_EQ(ItemData::Get("flint_spear"), nullptr);
    EXPECT_NE(ItemData::Get("flint"), nullptr);
}

}  // namespace
}  // namespace Tarnwick
