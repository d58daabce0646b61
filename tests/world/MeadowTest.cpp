/*
 * Runs the Meadow scene of the default content pack and checks that what a player takes or
 * destroys there stays gone. Each test starts from a cleared save and an empty player record, acts
 * on objects found by name, then runs frames so that the effects settle. PlayerData outlives a
 * scene, so loading Meadow a second time rebuilds the scene against the same record. That is how
 * the tests tell a lasting removal from one that only touched the live object. The last test goes
 * through the touch input instead of calling the item directly.
 */
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "player/PlayerCharacter.h"
#include "player/PlayerControlsMouse.h"
#include "state/PlayerData.h"
#include "state/SaveSystem.h"
#include "support/TestWorld.h"
#include "world/Destructible.h"
#include "world/Item.h"
#include "world/Selectable.h"

namespace Tarnwick {
namespace {

// The default content pack's first scene, run as a player would see it.
class MeadowTest : public ::testing::Test {
protected:
    // The save system and player record are shared static state, so they are cleared before the
    // world exists; otherwise a removal recorded by an earlier test would hide objects here.
    void SetUp() override {
        SaveSystem::Reset();
        PlayerData::Unload();
        world = std::make_unique<TestWorld>(TestWorld::DefaultContent());
        ASSERT_TRUE(world->LoadContent());
        ASSERT_TRUE(world->GetEngine().LoadScene("Meadow"));
        world->Frames(2);
    }
    // The world goes before the player record, so the record is still loaded while the scene is
    // torn down.
    void TearDown() override {
        Input::Reset();
        world.reset();
        PlayerData::Unload();
        SaveSystem::Reset();
    }
    // Counts only records whose scene is Meadow, each comparison adding 0 or 1. It needs a loaded
    // PlayerData, since the pointer is used unchecked.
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
    // Looked up by name again because the pointer taken before the damage may no longer be used
    // once frames have run.
    EXPECT_EQ(world->GetScene().FindObject("Tree1"), nullptr);
    int dropped = DroppedInScene();
    EXPECT_GE(dropped, 3);  // three logs always, one more by chance
    EXPECT_TRUE(PlayerData::Get()->IsObjectRemoved("meadow_Tree1"));

    // Unloading between the save and the load discards the copy in memory, so the count below
    // rests on what was written.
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
    // Each dropped record must give exactly one child: three logs on the ground give three
    // children, neither lost nor doubled by the reload.
    EXPECT_EQ(static_cast<int>(spawns->GetTransform().Children().size()), dropped);
    for (Transform* child : spawns->GetTransform().Children())
        EXPECT_NE(child->GetSceneObject().GetComponent<Item>(), nullptr);
}

TEST_F(MeadowTest, a_felled_tree_and_a_destroyed_rock_free_their_holes_in_the_navigation_mesh) {
    NavMesh* nav = world->GetScene().FindSystem<NavMesh>();
    ASSERT_TRUE(nav && nav->IsBuilt());
    for (const char* name : {"Tree1", "Rock1"}) {
        SceneObject* o = world->GetScene().FindObject(name);
        ASSERT_NE(o, nullptr) << name;
        // The position is copied now because the object is gone by the second sample.
        Vec3 at = o->GetTransform().Position();
        Vec3 snapped;
        ASSERT_TRUE(nav->SamplePosition(at, 1, snapped)) << name;
        // While the object stands, the nearest point of the mesh lies over 0.3 away. After its
        // removal the same query must land within 0.05 of the spot.
        EXPECT_GT(glm::length(Math::Flat(snapped - at)), 0.3f) << name << " stands in a hole";
        o->GetComponent<Destructible>()->TakeDamage(100000);
        world->Seconds(3.f);
        ASSERT_EQ(world->GetScene().FindObject(name), nullptr) << name;
        ASSERT_TRUE(nav->SamplePosition(at, 1, snapped)) << name;
        EXPECT_LT(glm::length(Math::Flat(snapped - at)), 0.05f) << name << "'s place is walkable";
    }
}

TEST_F(MeadowTest, a_scene_placed_item_taken_stays_taken_after_the_scene_starts_again) {
    SceneObject* wood = world->GetScene().FindObject("LooseWood1");
    ASSERT_NE(wood, nullptr);
    wood->GetComponent<Item>()->TakeItem();
    EXPECT_EQ(PlayerData::Get()->CountItemType("wood"), 1);
    ASSERT_TRUE(world->GetEngine().LoadScene("Meadow"));
    world->Frames(2);
    EXPECT_EQ(world->GetScene().FindObject("LooseWood1"), nullptr);
    // The second piece of wood shows that the removal is kept per object and not for the whole
    // kind.
    EXPECT_NE(world->GetScene().FindObject("LooseWood2"), nullptr);
}

TEST_F(MeadowTest, a_tap_on_an_item_with_only_a_trigger_collider_reaches_the_item) {
    SceneObject* wood = world->GetScene().FindObject("LooseWood1");
    ASSERT_NE(wood, nullptr);
    std::vector<Collider*> colliders;
    wood->GetComponentsInChildren<Collider>(colliders, true);
    ASSERT_FALSE(colliders.empty());
    // With a solid collider the tap could hit that instead, and the test would pass without
    // touching the trigger case.
    for (Collider* c : colliders) ASSERT_TRUE(c->is_trigger) << "the case needs an item with trigger colliders only";
    Camera* cam = Camera::Main();
    PlayerControlsMouse* mouse = PlayerControlsMouse::Get();
    ASSERT_TRUE(cam && mouse && PlayerCharacter::Get());
    std::vector<Selectable*> clicked;
    mouse->onClickObject.Add([&](Selectable* s, Vec3) { clicked.push_back(s); });
    // The touch below uses pixels projected by the camera, so the input must work with the same
    // screen size.
    Input::SetScreenSize(cam->PixelWidth(), cam->PixelHeight());
    world->Seconds(1.5f);  // the black panel of the scene start has faded out
    Vec3 at = cam->WorldToScreenPoint(wood->GetTransform().Position() + Vec3(0, 0.2f, 0));
    ASSERT_GT(at.z, 0.f);
    // Press and release are given a frame each, so that both states are seen by the controls.
    Input::TouchDown(1, {at.x, at.y});
    world->Frames(1);
    Input::TouchUp(1);
    world->Frames(1);
    EXPECT_TRUE(mouse->IsInRaycast(wood));
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(clicked[0], wood->GetComponent<Selectable>());
    PlayerCharacter* pc = PlayerCharacter::Get();
    // The click must also reach the character, which sets off towards the item itself and not a
    // point on the ground behind it.
    EXPECT_TRUE(pc->auto_move);
    EXPECT_LT(glm::distance(pc->auto_move_target, wood->GetTransform().Position()), 1e-3f);
}

}  // namespace
}  // namespace Tarnwick
