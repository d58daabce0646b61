/*
 * Tests reloading content while the Meadow scene runs. The tests write changed JSON into a patch
 * folder, call Reload and then compare items, UI text, inventory and player position with values
 * noted beforehand. A good edit must swap the content but keep the live player data. A faulty one
 * must leave the old content in use and report the file, line and field on a panel until a later
 * reload succeeds.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "data/ItemData.h"
#include "engine/core/Scene.h"
#include "engine/platform/ContentReloader.h"
#include "engine/ui/Text.h"
#include "player/PlayerCharacter.h"
#include "state/PlayerData.h"
#include "state/SaveSystem.h"
#include "support/TestWorld.h"

namespace Tarnwick {
namespace {

// Binary mode keeps the line endings as they are on disk. A file that can't be opened yields an
// empty string, which then fails the search in Replaced.
std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Changes the first match only. If the text is not found the test is marked failed, but the
// unchanged text is still returned, so a change in the default pack shows up here by name.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

bool SceneHasText(Scene& scene, const std::string& wanted) {
    for (Text* t : scene.FindComponents<Text>(true))
        if (t->text == wanted) return true;
    return false;
}

// The Meadow from the default pack, with an empty patch folder mounted over it: edits written
// there reach the game through the file layer, as an author's edits of a pack do.
class ContentReloadTest : public ::testing::Test {
protected:
    // Save and player state are static and outlive a test, so both are cleared before the world
    // starts. TearDown drops the world first and clears them again afterwards.
    void SetUp() override {
        SaveSystem::Reset();
        PlayerData::Unload();
        world = std::make_unique<TestWorld>(TestWorld::DefaultContent(), std::vector{patch.Path()});
        ASSERT_TRUE(world->LoadContent());
        ASSERT_TRUE(world->GetEngine().LoadScene("Meadow"));
        world->Frames(2);
    }
    void TearDown() override {
        world.reset();
        PlayerData::Unload();
        SaveSystem::Reset();
    }
    // Declared before world, which mounts it, so the folder is destroyed after the world.
    TempDir patch;
    std::unique_ptr<TestWorld> world;
};

TEST_F(ContentReloadTest, edited_item_and_layout_arrive_with_the_same_inventory_and_place_and_no_save) {
    PlayerData* pdata = PlayerData::Get();
    ASSERT_NE(pdata, nullptr);
    ASSERT_GE(pdata->AddItem("wood", 5, 1.f), 0);
    const int wood = pdata->CountItemType("wood");
    ASSERT_NE(PlayerCharacter::Get(), nullptr);
    PlayerCharacter::Get()->MoveTo(PlayerCharacter::Get()->GetTransform().Position() + Vec3(2.f, 0.f, 1.f));
    world->Seconds(2.f);
    // Read only after two seconds, so that the walk started by MoveTo doesn't count as a shift
    // caused by the reload.
    const Vec3 place = PlayerCharacter::Get()->GetTransform().Position();
    ASSERT_TRUE(SceneHasText(world->GetScene(), "OK"));
    ASSERT_EQ(ItemData::Get("wood")->title, "Wood");

    const auto content = TestWorld::DefaultContent();
    // The search includes the JSON quotes, so only a whole string value matches and not part of a
    // longer one.
    patch.Write("Items/wood.json", Replaced(ReadText(content / "Items/wood.json"), "\"Wood\"", "\"Oak log\""));
    patch.Write("UI/ReadPanel.json",
                Replaced(ReadText(content / "UI/ReadPanel.json"), "\"text\": \"OK\"", "\"text\": \"Got it\""));
    ContentReloader reloader(world->GetEngine(), false);
    ASSERT_TRUE(reloader.Reload()) << (reloader.LastErrors().empty() ? "" : reloader.LastErrors()[0]);
    world->Frames(2);

    ASSERT_NE(ItemData::Get("wood"), nullptr);
    EXPECT_EQ(ItemData::Get("wood")->title, "Oak log");
    // The item must belong to the content the engine uses now, not to a store the reload has
    // replaced.
    EXPECT_EQ(ItemData::Get("wood")->Store(), &world->GetEngine().Content());
    EXPECT_TRUE(SceneHasText(world->GetScene(), "Got it"));
    EXPECT_FALSE(SceneHasText(world->GetScene(), "OK"));
    EXPECT_EQ(PlayerData::Get(), pdata);  // the live record, not one read back
    EXPECT_EQ(pdata->CountItemType("wood"), wood);
    ASSERT_NE(PlayerCharacter::Get(), nullptr);
    EXPECT_LT(glm::length(PlayerCharacter::Get()->GetTransform().Position() - place), 0.3f);
    // The inventory survives in memory; a player save on disk would mean the reload had gone
    // through the save system.
    EXPECT_FALSE(std::filesystem::exists(SaveSystem::PathOf("player")));
}

TEST_F(ContentReloadTest, a_broken_edit_keeps_the_old_content_and_shows_the_file_and_line) {
    PlayerData::Get()->AddItem("wood", 3, 1.f);
    const Asset* before = ItemData::Get("wood");
    // The title is a number where text is expected, and it stands on the fourth line of the
    // string, hence the ":4:" searched for below.
    patch.Write("Items/wood.json", "{\n  \"$type\": \"ItemData\",\n  \"id\": \"wood\",\n  \"title\": 7\n}\n");
    ContentReloader reloader(world->GetEngine(), false);
    EXPECT_FALSE(reloader.Reload());
    world->Frames(2);

    // generic_string writes forward slashes on every platform, so the expected text does not
    // depend on the system's separator.
    const std::string where = (patch.Path() / "Items/wood.json").generic_string() + ":4: field 'title'";
    bool named = false;
    // All errors are searched, so the test does not depend on how many there are or on their
    // order.
    for (auto& e : reloader.LastErrors()) named |= e.find(where) != std::string::npos;
    EXPECT_TRUE(named) << (reloader.LastErrors().empty() ? "no errors" : reloader.LastErrors()[0]);
    // Compares the pointer too: after a failed reload the very same asset object must still be in
    // use, not an equal copy.
    EXPECT_EQ(ItemData::Get("wood"), before);
    EXPECT_EQ(ItemData::Get("wood")->title, "Wood");
    EXPECT_EQ(PlayerData::Get()->CountItemType("wood"), 3);
    SceneObject* panel = world->GetScene().FindObject(ContentReloader::kPanelName);
    ASSERT_NE(panel, nullptr);
    bool shown = false;
    for (Text* t : world->GetScene().FindComponents<Text>(true)) shown |= t->text.find(where) != std::string::npos;
    EXPECT_TRUE(shown);

    // Mended, the next reload switches and takes the panel away with the old scene.
    patch.Write("Items/wood.json", Replaced(ReadText(TestWorld::DefaultContent() / "Items/wood.json"), "\"Wood\"",
                                            "\"Birch log\""));
    EXPECT_TRUE(reloader.Reload());
    world->Frames(1);
    EXPECT_EQ(world->GetScene().FindObject(ContentReloader::kPanelName), nullptr);
    EXPECT_EQ(ItemData::Get("wood")->title, "Birch log");
}

}  // namespace
}  // namespace Tarnwick
