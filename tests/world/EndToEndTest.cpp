/*
 * Plays the default content pack through longer stories on a live world. The first test builds a
 * fire, grows and harvests a carrot, gathers, digs and waits for decay, then leaves the scene,
 * returns, saves and loads. Its steps share one player state and one running clock, so the waits
 * add up and their order can't be changed freely. The second test measures how far a path swings
 * sideways to see which objects block navigation. Both compare live objects with saved records,
 * which only partly share a lifetime.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "data/ConstructionData.h"
#include "data/GroupData.h"
#include "data/ItemData.h"
#include "data/PlantData.h"
#include "engine/nav/NavMesh.h"
#include "engine/ui/Text.h"
#include "game/TheGame.h"
#include "player/PlayerCharacter.h"
#include "state/PlayerData.h"
#include "state/SaveFormat.h"
#include "state/SaveSystem.h"
#include "support/TestWorld.h"
#include "world/Buildable.h"
#include "world/Construction.h"
#include "world/DigSpot.h"
#include "world/Firepit.h"
#include "world/Item.h"
#include "world/ItemProvider.h"
#include "world/Plant.h"
#include "world/Selectable.h"

namespace Tarnwick {
namespace {

namespace fs = std::filesystem;

// The default pack with a second, empty scene to walk away to.
class EndToEndTest : public ::testing::Test {
protected:
    // Player data and save system are static state that outlives a test, so both are cleared
    // before the world starts. The pack is copied to a temporary directory, which lets the extra
    // scene be written without touching the original.
    void SetUp() override {
        PlayerData::player_data.reset();
        SaveSystem::Reset();
        fs::copy(TestWorld::DefaultContent(), content.Path(), fs::copy_options::recursive);
        content.Write("Scenes/Clearing.json", R"({"$type": "Scene", "objects": [
            {"name": "Game", "components": [{"$type": "TheData", "data": "Settings/GameData"}, {"$type": "TheGame"}]}]})");
        world = std::make_unique<TestWorld>(content.Path());
        ASSERT_TRUE(world->LoadContent());
        Go("Meadow");
    }
    // The world goes first, while the player data its objects work with still exists.
    void TearDown() override {
        world.reset();
        PlayerData::Unload();
        SaveSystem::Reset();
    }
    // Loads the scene and runs one frame so that its objects have started. A failed ASSERT leaves
    // only this helper, not the test that called it.
    void Go(const std::string& scene) {
        ASSERT_TRUE(world->GetEngine().LoadScene(scene));
        world->Frames(1);
    }
    // Dereferences without a check, so it needs player data in place, as it is once a scene with
    // the game objects has loaded.
    PlayerData& Data() { return *PlayerData::Get(); }
    // One game hour per real second from here on.
    void FastClock() { TheGame::Get()->SetGameSpeedMultiplier(150.f); }
    // A name that isn't found fails the test but returns the origin, so the test goes on and
    // reports its later failures too.
    Vec3 At(const std::string& object) {
        SceneObject* o = world->GetScene().FindObject(object);
        EXPECT_NE(o, nullptr) << object;
        return o ? o->GetTransform().Position() : Vec3(0.f);
    }
    // The maps hold records of more than one scene, so the scene name is compared. A null map
    // counts as 0 and a null record is skipped.
    int RecordsIn(const auto& map, const std::string& scene) {
        int n = 0;
        if (map)
            for (auto& [uid, r] : *map) n += r && r->scene == scene;
        return n;
    }
    // Counts live objects made during play and leaves out those placed by the scene file. If a
    // reload spawned a record twice or not at all, this number would differ from the number of
    // records.
    int BuiltConstructions() {
        int n = 0;
        for (Construction* c : Construction::GetAll()) n += c->was_built;
        return n;
    }

    // Declared before world and so destroyed after it: the directory outlasts the world that uses
    // it.
    TempDir content;
    std::unique_ptr<TestWorld> world;
};

TEST_F(EndToEndTest, build_cook_sow_harvest_gather_dig_spoil_travel_and_come_back_from_a_save) {
    PlayerCharacter* pc = PlayerCharacter::Get();
    ASSERT_NE(pc, nullptr);
    FastClock();

    // A campfire: refused on a rock, built on clear ground, and lit.
    const ConstructionData* campfire = ConstructionData::Get("campfire");
    ASSERT_NE(campfire, nullptr);
    Construction* fire = Construction::CreateBuildMode(campfire, pc->GetTransform().Position());
    Buildable* ghost = fire->GetBuildable();
    ghost->StartBuild();
    // SetBuildPosition accepts only one position, so the trial on the rock goes through the
    // transform and keeps that choice for the camp below.
    fire->GetTransform().SetPosition(At("Rock17"));
    world->Frames(1);
    EXPECT_FALSE(ghost->CheckIfCanBuild());
    EXPECT_EQ(ghost->GetRefusal(), "blocked by Rock17");
    ASSERT_NE(ghost->GetRefusalLabel(), nullptr);
    EXPECT_EQ(ghost->GetRefusalLabel()->GetText(), "blocked by Rock17");
    const Vec3 camp(-18, 0, -2);
    ghost->SetBuildPosition(camp);
    world->Frames(1);
    EXPECT_TRUE(ghost->CheckIfCanBuild()) << ghost->GetRefusal();
    // The label object stays and is only switched off once there is nothing to refuse.
    EXPECT_FALSE(ghost->GetRefusalLabel()->GetSceneObject().ActiveInHierarchy());
    ghost->FinishBuild();
    const std::string fire_uid = fire->GetUID();
    ASSERT_NE(Data().GetConstructed(fire_uid), nullptr);
    world->Frames(1);
    Firepit* pit = fire->GetComponent<Firepit>();
    EXPECT_TRUE(pit->IsOn());

    // Cooking needs a burning fire near the character: the fire's group is there while it burns.
    const GroupData* fire_group = pit->fire_group;
    EXPECT_EQ(Selectable::GetNearestGroup(fire_group, camp + Vec3(1, 0, 0), 3.f), fire->GetSelectable());

    // Sow, water and harvest a carrot.
    Plant* carrot = Plant::CreateBuildMode(PlantData::Get("carrot"), camp + Vec3(3, 0, 0), 0);
    carrot->GetBuildable()->StartBuild();
    carrot->GetBuildable()->FinishBuild();
    const std::string carrot_uid = carrot->GetUID();
    carrot->AddWater(pc);
    // At one game hour per second this gives 2.2 * 2 = 4.4 hours of growth, just over the 4 of a
    // stage.
    world->Seconds(2.2f);  // 4 hours of growth, watered: twice as fast
    // Looked up by uid again, so the test doesn't depend on the same object surviving the change
    // of stage.
    Plant* grown = Plant::GetByUID(carrot_uid);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(grown->growth_stage, 1);
    world->Seconds(2.2f);
    ASSERT_TRUE(grown->HasFruit());
    grown->Harvest(pc);
    EXPECT_EQ(Data().CountItemType("carrot"), 1);
    EXPECT_EQ(Data().GetSowedPlant(carrot_uid), nullptr);  // a carrot is pulled up whole

    // Take a berry from a shrub, and dig a mound.
    Selectable* shrub = world->GetScene().FindObject("BerryShrub1")->GetComponent<Selectable>();
    shrub->Use(pc, shrub->GetPosition());
    world->Seconds(0.6f);
    EXPECT_EQ(Data().CountItemType("berry"), 1);
    DigSpot* mound = DigSpot::GetNearest(At("DigMound1"), 1.f);
    ASSERT_NE(mound, nullptr);
    // Earlier steps may have dropped items, so the mound's loot is measured against this count.
    const int dropped_before = Data().dropped_items->Count();
    mound->Dig();
    EXPECT_GE(Data().dropped_items->Count(), dropped_before + 2);
    EXPECT_TRUE(Data().IsObjectRemoved("meadow_DigMound1"));

    // Fish spoils, the fire burns out.
    Data().AddItemAt("raw_fish", 10, 2, ItemData::Get("raw_fish")->durability);
    // Long enough for both decays: the fish starts fresh here, and the fire has been burning since
    // it was built, about 5 hours earlier.
    world->Seconds(12.5f);
    ASSERT_NE(Data().GetItemSlot(10), nullptr);
    EXPECT_EQ(Data().GetItemSlot(10)->item_id, "rotten_food");
    EXPECT_EQ(Data().GetItemSlot(10)->quantity, 2);
    EXPECT_FALSE(pit->IsOn());
    // The pit keeps its fuel under its uid plus "_fire". The stored 0 is what keeps it out after
    // the scene is loaded again.
    EXPECT_EQ(Data().GetUniqueID(fire_uid + "_fire"), 0);
    EXPECT_EQ(Selectable::GetNearestGroup(fire_group, camp, 3.f), nullptr);

    // Away and back: everything of the meadow comes back once.
    const int constructions = RecordsIn(Data().built_constructions, "Meadow");
    const int plants = RecordsIn(Data().sowed_plants, "Meadow");
    const int items = RecordsIn(Data().dropped_items, "Meadow");
    Go("Clearing");
    world->Seconds(0.5f);
    Go("Meadow");
    EXPECT_EQ(RecordsIn(Data().built_constructions, "Meadow"), constructions);
    EXPECT_EQ(BuiltConstructions(), constructions);
    EXPECT_EQ(RecordsIn(Data().dropped_items, "Meadow"), items);
    EXPECT_EQ(RecordsIn(Data().sowed_plants, "Meadow"), plants);
    ASSERT_NE(Construction::GetByUID(fire_uid), nullptr);
    EXPECT_FALSE(Construction::GetByUID(fire_uid)->GetComponent<Firepit>()->IsOn());

    // Save, load, save: the same records and the same bytes apart from the save time.
    TheGame::Get()->Save();
    const fs::path file = SaveSystem::PathOf(Data().filename);
    const std::string first = ReadBytes(file);
    ASSERT_FALSE(first.empty());
    // Dropping the state in memory forces the next scene load to take it from the file.
    PlayerData::Unload();
    SaveSystem::Reset();
    // Loaded and started, with a frame of no time: nothing wears between the two saves.
    ASSERT_TRUE(world->GetEngine().LoadScene("Meadow"));
    world->GetEngine().Frame(0.f);
    ASSERT_NE(PlayerData::Get(), nullptr);
    EXPECT_EQ(RecordsIn(Data().built_constructions, "Meadow"), constructions);
    EXPECT_EQ(BuiltConstructions(), constructions);
    EXPECT_NE(Construction::GetByUID(fire_uid), nullptr);
    EXPECT_EQ(Data().CountItemType("carrot"), 1);
    EXPECT_TRUE(Data().IsObjectRemoved("meadow_DigMound1"));
    EXPECT_EQ(world->GetScene().FindObject("DigMound1"), nullptr);
    TheGame::Get()->Save();
    const std::string second = ReadBytes(file);
    std::string error;
    // The save time differs between the two files, so their bytes can't be compared directly. The
    // first is parsed, given the second's time and written again; then one changed, lost or added
    // value shows up as a difference.
    auto reread = SaveFormat::Read(first, error);
    ASSERT_NE(reread, nullptr) << error;
    reread->last_save = Data().last_save;
    EXPECT_EQ(SaveFormat::Write(*reread), second);
}

TEST_F(EndToEndTest, a_placed_fence_carves_the_navigation_mesh_and_its_removal_opens_it_again_while_plants_and_ghosts_never_carve) {
    NavMesh* nav = world->GetScene().FindSystem<NavMesh>();
    ASSERT_NE(nav, nullptr);
    const Vec3 from(-18, 0, -4.5f), to(-18, 0, -9.5f);
    // Returns the largest sideways distance of a path corner from the straight line at x = -18.
    // The points lie 5 apart along z, with the spot for the obstacle at z = -7 halfway, so an open
    // path gives about 0.
    auto widest = [&] {
        NavPath path;
        EXPECT_TRUE(nav->CalculatePath(from, to, -1, path));
        float off = 0.f;
        for (const Vec3& c : path.corners) off = std::max(off, std::fabs(c.x - from.x));
        return off;
    };
    EXPECT_LT(widest(), 0.3f);  // straight across
    Construction* fence = Construction::Create(ConstructionData::Get("fence"), {-18, 0, -7});
    ASSERT_NE(fence, nullptr);
    world->Frames(1);
    // Half of the fence's 3 m is 1.5, the least detour around either end. The limit of 1.4 leaves
    // a little slack.
    EXPECT_GT(widest(), 1.4f);  // around an end of the 3 m fence
    fence->Kill();
    // Killing the fence only starts its removal, so the mesh gets two frames to open again.
    world->Frames(2);
    EXPECT_LT(widest(), 0.3f);
    // A plant never carves, nor does a ghost.
    ASSERT_NE(Plant::Create(PlantData::Get("wild_shrub"), {-18, 0, -7}, 0), nullptr);
    // The ghost stands where the finished fence blocked the path, so the difference comes from
    // build mode alone.
    Construction* ghost = Construction::CreateBuildMode(ConstructionData::Get("fence"), {-18, 0, -7});
    ghost->GetBuildable()->StartBuild();
    world->Frames(2);
    EXPECT_LT(widest(), 0.3f);
}

}  // namespace
}  // namespace Tarnwick
