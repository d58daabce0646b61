/*
 * Tests the life of a construction: placed as a ghost, checked against obstacles and ground,
 * tinted, finished, recorded in the player data, respawned from that record and destroyed. The
 * usual path is CreateBuildMode, StartBuild, one frame for the placement check, then FinishBuild,
 * which is the step that writes the record. Create makes a finished construction with its record
 * in one call, and Spawn rebuilds one from a record without adding another. Live objects belong to
 * the scene while records belong to the player data, so several tests destroy or reload the former
 * and look at the latter.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "state/UniqueID.h"
#include "support/CharacterScene.h"
#include "world/BuildWorld.h"
#include "world/Buildable.h"
#include "world/Construction.h"
#include "world/Destructible.h"
#include "world/Item.h"
#include "world/Selectable.h"

namespace Tarnwick {
namespace {

class ConstructionTest : public BuildWorldTest {
protected:
    const ConstructionData* Fence() { return ConstructionData::Get("fence"); }
    // A fence ghost in build mode at pos, its placement checked after one frame.
    Buildable* Ghost(const Vec3& pos) {
        // CreateBuildMode only makes the object. Build mode begins with StartBuild below, and the
        // refusal state and tint that tests read come from the frame after it.
        Construction* c = Construction::CreateBuildMode(Fence(), pos);
        // A non-fatal check, because the gtest ASSERT macros return without a value and so can't
        // be used in a function that returns a pointer.
        EXPECT_NE(c, nullptr);
        Buildable* b = c->GetBuildable();
        b->StartBuild();
        world->Frames(1);
        return b;
    }
    // Reads the material in use on a renderer, which during and after building is a tinted copy.
    // The renderer's own materials list still holds the content's material. With the fence,
    // renderer 0 is the board with two slots and renderer 1 is the post with one.
    const Material* Slot(Buildable* b, int renderer, int slot) {
        return b->Renders()[renderer]->GetSharedMaterial(slot);
    }
};

// Overlap and flatness are separate answers, and building needs no overlap and flat ground
// together. On the rock the ground still counts as flat, since it lies on its own layer beneath;
// over the cliff nothing blocks, yet the ground fails.
TEST_F(ConstructionTest, placement_is_refused_on_obstacles_and_off_flat_ground_and_says_why) {
    struct Case {
        const char* name;
        Vec3 pos;
        bool overlap, flat;
        const char* why;
    };
    // The rock's box spans x 4.5 to 5.5. A fence at 4.1 covers 3.6 to 4.6 and so cuts 0.1 into it,
    // while one at 3.4 ends at 3.9 and stays clear. The ground ends at x = 20 with its top at y =
    // 0, so 19.8 leaves part of the footprint without support and y = 3 leaves all of it.
    const Case cases[] = {
        {"clear ground", {0, 0, 0}, false, true, ""},
        {"on the rock", {5, 0, 0}, true, true, "blocked by Rock"},
        // The fence board is 1 wide: its box, centred on the object, reaches the rock at 4.
        {"beside the rock, the box reaches it", {4.1f, 0, 0}, true, true, "blocked by Rock"},
        {"clear of the rock", {3.4f, 0, 0}, false, true, ""},
        {"on the scene's fence (own layer)", {-5, 0, 5}, true, true, "blocked by OldFence"},
        {"half over the cliff", {19.8f, 0, 0}, false, false, "ground too steep"},
        {"in the air", {0, 3, 0}, false, false, "ground too steep"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Buildable* b = Ghost(c.pos);
        EXPECT_EQ(b->CheckIfOverlap(), c.overlap);
        EXPECT_EQ(b->CheckIfFlatGround(), c.flat);
        EXPECT_EQ(b->CheckIfCanBuild(), !c.overlap && c.flat);
        EXPECT_EQ(b->GetRefusal(), c.why);
        // Removed at once, not at the end of a frame, so that the next case starts without this
        // ghost in the scene.
        GetScene().DestroyNow(&b->GetSceneObject());
    }
}

TEST_F(ConstructionTest, the_player_character_and_the_ghost_itself_never_block) {
    // At x = 0.2 the character stands inside the board, which reaches from -0.5 to 0.5, so a check
    // that didn't leave characters out would report an overlap.
    AddCharacter(GetScene(), {0.2f, 0, 0});
    Buildable* b = Ghost({0, 0, 0});
    EXPECT_FALSE(b->CheckIfOverlap());
    b->build_obstacle_radius = 0.f;  // the box alone, without the sphere
    EXPECT_FALSE(b->CheckIfOverlap());
}

TEST_F(ConstructionTest, the_ground_probes_follow_world_axes_not_the_ghost_turn) {
    Buildable* b = Ghost({19.5f, 0, 0});
    EXPECT_TRUE(b->CheckIfFlatGround());  // 19.9 is still ground
    b->GetTransform().SetRotation(Math::Euler({0, 45, 0}));
    EXPECT_TRUE(b->CheckIfFlatGround());
    // This radius tells the two readings apart. Along the world axis the probe lands at 19.5 + 0.6
    // = 20.1, past the edge. Turned by 45 degrees with the ghost it would reach only 19.5 + 0.6 *
    // 0.71 = 19.92 and still find ground, so the expected false proves that the turn is ignored.
    b->build_obstacle_radius = 0.6f;
    EXPECT_FALSE(b->CheckIfFlatGround());
}

// The ghost starts on the rock to get the refused colour and then moves to clear ground for the
// allowed one. The wood colour has three different channels, which makes a replaced colour easy to
// tell from a multiplied one.
TEST_F(ConstructionTest, tint_uses_faded_copies_red_replaced_or_white_multiplied_and_opaque_copies_when_built) {
    Buildable* b = Ghost({5, 0, 0});
    ASSERT_EQ(b->Renders().size(), 2u);
    // Two slots on the board and one on the post.
    ASSERT_EQ(b->MaterialSlotCount(), 3);
    const Material* red = Slot(b, 0, 0);
    EXPECT_TRUE(red->IsTransparent());
    EXPECT_EQ(red->color, (Color{0.9f, 0, 0, 0.5f}));  // replaced, not multiplied
    EXPECT_EQ(Slot(b, 1, 0)->color, (Color{0.9f, 0, 0, 0.5f}));

    // Moves the transform directly, which leaves the one-time choice of SetBuildPosition unused.
    // The tint changes only with the next frame, when the placement is checked again.
    b->GetTransform().SetPosition({0, 0, 0});
    world->Frames(1);
    EXPECT_EQ(Slot(b, 0, 0), red);  // the same fading copy, coloured again
    // White at half alpha times the wood colour: 1 * 0.5, 1 * 0.25, 1 * 1, with alpha 1 * 0.5.
    EXPECT_EQ(Slot(b, 0, 0)->color, (Color{0.5f, 0.25f, 1, 0.5f}));
    EXPECT_EQ(Slot(b, 0, 1)->color, (Color{0.2f, 0.8f, 0.2f, 0.5f}));

    // The same colour again leaves the materials alone.
    const_cast<Material*>(Slot(b, 0, 0))->color = Color::Black();
    // This is the tint the ghost already has, so the call is skipped and the black set by hand
    // survives. Had the materials been written again, the slot would be back at 0.5, 0.25, 1.
    b->SetModelColor({1, 1, 1, 0.5f}, false);
    EXPECT_EQ(Slot(b, 0, 0)->color, Color::Black());

    // Finishing doesn't make the fading copy opaque but swaps in a different one, hence the
    // pointer comparison below. The colour returns to that of the content, with alpha 1.
    b->FinishBuild();
    const Material* built = Slot(b, 0, 0);
    EXPECT_NE(built, red);
    EXPECT_FALSE(built->IsTransparent());
    EXPECT_EQ(built->color, (Color{0.5f, 0.25f, 1, 1}));
    // The content's materials are never changed.
    EXPECT_EQ(b->Renders()[0]->materials[0]->color, (Color{0.5f, 0.25f, 1, 1}));
}

TEST_F(ConstructionTest, build_mode_makes_a_hidden_harmless_ghost_and_finishing_makes_it_real) {
    Construction* c = Construction::CreateBuildMode(Fence(), {0, 0, 0});
    Buildable* b = c->GetBuildable();
    EXPECT_FALSE(b->IsBuilding());  // the caller starts it
    b->StartBuild();
    EXPECT_TRUE(b->IsBuilding());
    EXPECT_FALSE(c->GetSelectable()->Enabled());
    EXPECT_FALSE(c->GetDestructible()->Enabled());
    // Only the board has a collider. As a trigger it lets rays and movement through while
    // placement is still open.
    ASSERT_EQ(b->Colliders().size(), 1u);
    EXPECT_TRUE(b->Colliders()[0]->IsTrigger());
    // Neither blocks nor is hit: a ray down through the ghost meets the ground.
    RaycastHit hit;
    PhysicsWorld& physics = GetScene().GetSystem<PhysicsWorld>();
    // The ray falls from y = 3 through the middle of the board, whose top is at y = 1, so a solid
    // ghost would be hit before the ground.
    ASSERT_TRUE(physics.Raycast({0, 3, 0}, {0, -1, 0}, 10.f, hit));
    EXPECT_EQ(hit.collider->GetSceneObject().Name(), "Ground");
    for (auto& r : b->Renders()) EXPECT_FALSE(r->Enabled());  // touch screen: hidden until tapped
    EXPECT_EQ(Count(Data().built_constructions), 0);

    // Culling neither hides nor wakes the ghost's parts.
    c->GetSelectable()->SetActive(false, false);
    EXPECT_TRUE(b->Enabled());
    // Waking the selectable must not enable it during build mode, or a culling pass would make the
    // unfinished ghost selectable.
    c->GetSelectable()->SetActive(true, false);
    EXPECT_FALSE(c->GetSelectable()->Enabled());

    // The first chosen position moves the ghost and shows its renderers in the same call, without
    // a frame in between.
    b->SetBuildPosition({1, 0, 2});
    EXPECT_EQ(c->GetTransform().Position(), Vec3(1, 0, 2));
    for (auto& r : b->Renders()) EXPECT_TRUE(r->Enabled());
    b->SetBuildPosition({7, 0, 7});  // a spot is chosen only once
    EXPECT_EQ(c->GetTransform().Position(), Vec3(1, 0, 2));

    b->FinishBuild();
    EXPECT_FALSE(b->IsBuilding());
    EXPECT_TRUE(c->GetSelectable()->Enabled());
    EXPECT_TRUE(c->GetDestructible()->Enabled());
    EXPECT_TRUE(c->GetDestructible()->was_built);
    EXPECT_FALSE(b->Colliders()[0]->IsTrigger());
    // The board is only 0.2 deep, so the ray has to come down exactly at z = 2. No frame has run
    // since FinishBuild: the collider is solid at once.
    ASSERT_TRUE(physics.Raycast({1, 3, 2}, {0, -1, 0}, 10.f, hit));
    EXPECT_EQ(hit.collider->GetSceneObject().Name(), "Board");
    ASSERT_EQ(Count(Data().built_constructions), 1);
    auto record = Data().GetConstructed(c->GetUID());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->construction_id, "fence");
    EXPECT_EQ(record->scene, "Build");
    EXPECT_EQ(Vec3(record->pos), Vec3(1, 0, 2));
    // The record starts with the full durability from the fence's data.
    EXPECT_FLOAT_EQ(record->durability, 48.f);
}

TEST_F(ConstructionTest, each_way_of_making_a_construction_leaves_exactly_one_record) {
    Construction* ghost = Construction::CreateBuildMode(Fence(), {0, 0, 0});
    ghost->GetBuildable()->StartBuild();
    ghost->GetBuildable()->FinishBuild();
    EXPECT_EQ(Count(Data().built_constructions), 1);

    Construction* made = Construction::Create(Fence(), {2, 0, 0}, Math::Euler({0, 90, 0}));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Count(Data().built_constructions), 2);
    auto record = Data().GetConstructed(made->GetUID());
    ASSERT_NE(record, nullptr);
    // Compares by angle with a tolerance, because a rotation stored and read back may differ
    // slightly and a quaternion and its negative mean the same turn.
    EXPECT_NEAR(Math::Angle(Quat(record->rot), Math::Euler({0, 90, 0})), 0.f, 0.01f);

    // Copied before the object goes, as made dangles after DestroyNow. Destroying the object this
    // way leaves its record alone, which is what allows Spawn to find it.
    const std::string uid = made->GetUID();
    GetScene().DestroyNow(&made->GetSceneObject());
    Construction* spawned = Construction::Spawn(uid, nullptr);
    ASSERT_NE(spawned, nullptr);
    EXPECT_EQ(spawned->GetUID(), uid);
    EXPECT_TRUE(spawned->was_built);
    EXPECT_TRUE(spawned->GetDestructible()->was_built);
    EXPECT_EQ(spawned->GetTransform().Position(), Vec3(2, 0, 0));
    EXPECT_EQ(Count(Data().built_constructions), 2);

    // Both failures give null: a uid without a record, and a record whose construction id is not
    // in the content.
    EXPECT_EQ(Construction::Spawn("nobody", nullptr), nullptr);
    auto unknown = Data().AddConstruction("no_such_thing", "Build", {0, 0, 0}, Math::kIdentity, 1.f);
    EXPECT_EQ(Construction::Spawn(unknown->uid, nullptr), nullptr);
}

TEST_F(ConstructionTest, a_saved_placement_is_untrusted_zero_rotation_is_identity_and_non_finite_is_not_spawned) {
    auto rec = Data().AddConstruction("fence", "Build", {1, 0, 1}, Math::kIdentity, 1.f);
    // A quaternion of four zeros has no length to normalise by, so Spawn falls back to no
    // rotation. The edit goes straight into the stored record, because rec points at it.
    rec->rot = QuaternionData(0, 0, 0, 0);
    Construction* c = Construction::Spawn(rec->uid, nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_NEAR(Math::Angle(c->GetTransform().Rotation(), Math::kIdentity), 0.f, 1e-3f);
    // A position has no such fallback: an infinite coordinate makes Spawn return null.
    rec->pos = Vector3Data(std::numeric_limits<float>::infinity(), 0, 0);
    EXPECT_EQ(Construction::Spawn(rec->uid, nullptr), nullptr);
}

// The outcome depends on was_built. A built construction exists only through its record, so
// deleting that is enough; one placed by the scene file would return with the next load, so its
// uid has to be remembered as removed.
TEST_F(ConstructionTest, death_deletes_a_built_record_and_marks_a_placed_one_removed) {
    // Built, with a destructible: the record goes, its loot drops, nothing is marked removed.
    Construction* built = Construction::Create(Fence(), {0, 0, 0});
    const std::string uid = built->GetUID();
    built->Kill();
    EXPECT_EQ(Data().GetConstructed(uid), nullptr);
    EXPECT_FALSE(Data().IsObjectRemoved(uid));
    EXPECT_EQ(Count(Data().dropped_items), 1);

    // Built, without a destructible: straight to the selectable's destroy.
    Construction* box = Construction::Create(ConstructionData::Get("box"), {3, 0, 3});
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->GetDestructible(), nullptr);
    const std::string box_uid = box->GetUID();
    box->Kill();
    EXPECT_EQ(Data().GetConstructed(box_uid), nullptr);
    // The record is gone right after Kill, but the object is looked for only after a frame has
    // passed.
    world->Frames(1);
    EXPECT_EQ(Construction::GetByUID(box_uid), nullptr);

    // Placed by the scene: marked removed, no record change, and gone at the next start.
    Construction* old = Construction::GetByUID("old_fence");
    ASSERT_NE(old, nullptr);
    EXPECT_FALSE(old->was_built);
    int records = Count(Data().built_constructions);
    old->Kill();
    EXPECT_TRUE(Data().IsObjectRemoved("old_fence"));
    EXPECT_EQ(Count(Data().built_constructions), records);
    // Loading reads the scene file again, where OldFence is still listed. The removed mark in the
    // player data is what keeps it out.
    ASSERT_TRUE(world->GetEngine().LoadScene("Build"));
    world->Frames(1);
    EXPECT_EQ(Construction::GetByUID("old_fence"), nullptr);
}

// Both fences are exactly 2 away from z = 2. A range of 2 finds neither, because the distance must
// be smaller than the range; 2.01 admits both, and the one created first wins the tie. From z = 3
// the distances are 3 and 1, so b wins although it came later.
TEST_F(ConstructionTest, queries_find_the_strictly_nearest_in_creation_order) {
    Construction* a = Construction::Create(Fence(), {10, 0, 0});
    Construction* b = Construction::Create(Fence(), {10, 0, 4});
    EXPECT_EQ(Construction::GetNearest({10, 0, 2}, 2.f), nullptr);
    EXPECT_EQ(Construction::GetNearest({10, 0, 2}, 2.01f), a);
    EXPECT_EQ(Construction::GetNearest({10, 0, 3}, 5.f), b);
    EXPECT_EQ(Construction::GetByUID(b->GetUID()), b);
    EXPECT_EQ(Construction::GetByUID(""), nullptr);
}

}  // namespace
}  // namespace Tarnwick

namespace Tarnwick {
namespace {

TEST_F(ConstructionTest, a_construction_dropped_as_loot_is_built_and_recorded_at_once_and_comes_back_once) {
    SceneObject* crate = GetScene().CreateObject("Crate");
    crate->GetTransform().SetPosition({8, 0, 8});
    auto* d = crate->AddComponent<Destructible>();
    d->loots = {ConstructionData::Get("fence")};
    d->Kill();
    ASSERT_EQ(Count(Data().built_constructions), 1);
    // The map is keyed by uid, and the count of 1 checked just above makes its first entry the
    // fence that was dropped.
    const std::string uid = Data().built_constructions->begin()->first;
    Construction* loot = Construction::GetByUID(uid);
    ASSERT_NE(loot, nullptr);
    EXPECT_FALSE(loot->GetBuildable()->IsBuilding());
    // Loot lands up to about 1 away from the destroyed object, and the extra 0.01 allows for
    // rounding.
    EXPECT_LT(Math::Distance(loot->GetTransform().Position(), Vec3(8, 0, 8)), 1.01f);

    // The next start of the scene makes it again from its record, without a second record.
    ASSERT_TRUE(world->GetEngine().LoadScene("Build"));
    world->Frames(1);
    EXPECT_NE(Construction::GetByUID(uid), nullptr);
    EXPECT_EQ(Count(Data().built_constructions), 1);
}

}  // namespace
}  // namespace Tarnwick
