/*
 * Checks what can be seen of a character: the equipped models on the attachment points of its
 * body, and the animator that follows its state and events. Tests write to the player record with
 * Equip and Unequip, or call the character and its events directly. In the frames after that the
 * equipment component makes or removes models and the animation component updates the animator, so
 * a change to the record has to be followed by at least one frame before its effect is checked.
 * The default content supplies the ordinary items, and a small overlay adds those with unusual
 * models or none.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "actions/ActionSleep.h"
#include "data/ItemData.h"
#include "engine/anim/Animator.h"
#include "engine/content/Template.h"
#include "engine/core/Scene.h"
#include "game/TheGame.h"
#include "player/PlayerCharacter.h"
#include "player/PlayerCharacterAnim.h"
#include "player/PlayerCharacterEquip.h"
#include "state/PlayerData.h"
#include "state/SaveSystem.h"
#include "support/TestWorld.h"
#include "world/EquipAttach.h"
#include "world/EquipItem.h"

namespace Tarnwick {
namespace {

// Mounted over the default pack: a scene with the definitions and the game loop, the player as
// the Meadow has it (the generated body, its equipment and animation drivers), and items whose
// models break the rules.
const char* const kOverlay[][2] = {
    {"Scenes/Visuals.json", R"({"$type": "Scene", "objects": [
        {"name": "Game", "components": [{"$type": "TheData", "data": "Settings/GameData"}, {"$type": "TheGame"}]}]})"},
    {"Templates/TestPlayer.json", R"({"$type": "Template", "name": "Player",
        "children": [{"template": "Templates/Character/Body", "name": "Body"}],
        "components": [{"$type": "CapsuleCollider", "center": [0, 0.95, 0], "radius": 0.35, "height": 1.9},
                       {"$type": "Rigidbody", "lock_rotation_x": true, "lock_rotation_y": true, "lock_rotation_z": true},
                       {"$type": "PlayerCharacter"}, {"$type": "PlayerCharacterEquip"}, {"$type": "PlayerCharacterAnim"}]})"},
    // A model without an EquipItem, and one for a slot the body has no attachment point for.
    {"Templates/Equipped/Bare.json", R"({"$type": "Template", "name": "BareModel",
        "components": [{"$type": "MeshFilter", "primitive": "Box"}, {"$type": "MeshRenderer"}]})"},
    {"Templates/Equipped/Charm.json", R"({"$type": "Template", "name": "CharmModel",
        "components": [{"$type": "EquipItem", "data": "Items/charm"}]})"},
    {"Items/bare_tool.json",
     R"({"$type": "ItemData", "id": "bare_tool", "type": "Equipment", "inventory_max": 1,
        "equip_slot": "Hand", "equipped_prefab": "Templates/Equipped/Bare"})"},
    {"Items/charm.json", R"({"$type": "ItemData", "id": "charm", "type": "Equipment", "inventory_max": 1,
        "equip_slot": "Slot7", "equipped_prefab": "Templates/Equipped/Charm"})"},
    {"Actions/test_sleep.json", R"({"$type": "ActionSleep"})"},
    {"Items/plain_ring.json",
     R"({"$type": "ItemData", "id": "plain_ring", "type": "Equipment", "inventory_max": 1,
        "equip_slot": "Head"})"},
};

class CharacterVisualsTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (auto& f : kOverlay) overlay.Write(f[0], f[1]);
        world = std::make_unique<TestWorld>(TestWorld::DefaultContent(),
                                            std::vector<std::filesystem::path>{overlay.Path()});
        // The errors are all reported before the assertion stops the test, so a broken file shows
        // up with its message and not just as a failed load.
        bool ok = world->LoadContent();
        for (auto& e : world->GetEngine().Content().Errors()) ADD_FAILURE() << e;
        ASSERT_TRUE(ok);
        // The record is in place before the scene loads, so the game loop and the character find
        // it from their first frame on.
        PlayerData::player_data = std::make_shared<PlayerData>("player");
        PlayerData::player_data->FixData();
        ASSERT_TRUE(world->GetEngine().LoadScene("Visuals"));
        // Away from the origin, so a model left at world zero would not pass for one that is
        // attached. The scene has no floor, so the character may fall while time passes; checks
        // compare parts with the body or with each other rather than with fixed places.
        player = world->GetEngine()
                     .Content()
                     .Get<Template>("Templates/TestPlayer")
                     ->Instantiate(world->GetScene(), {2.f, 0.f, 1.f}, Math::kIdentity);
        pc = player->GetComponent<PlayerCharacter>();
        equip = player->GetComponent<PlayerCharacterEquip>();
        anim = player->GetComponent<PlayerCharacterAnim>();
        // The animator is looked for here because almost all tests go through it or the components
        // without checking again.
        ASSERT_TRUE(pc && equip && anim && anim->animator);
        world->Frames(2);
    }
    void TearDown() override {
        world.reset();
        PlayerData::Unload();
        SaveSystem::Reset();
    }
    PlayerData& Data() { return *PlayerData::Get(); }
    // Changes only the record; the model follows when PlayerCharacterEquip next updates.
    // Durability is a plain 10 for any item, since wear plays no part in these tests.
    void Equip(const std::string& id) {
        const ItemData* d = ItemData::Get(id);
        ASSERT_TRUE(d) << id;
        Data().EquipItem(ItemData::GetEquipIndex(d->equip_slot), id, 10.f);
    }
    // Empties the slot the item belongs to, whatever is in it. The id must exist, because the data
    // is used without a check.
    void Unequip(const std::string& id) {
        Data().UnequipItem(ItemData::GetEquipIndex(ItemData::Get(id)->equip_slot));
    }
    // Destroyed objects can stay in the scene's list for a while, so those already on their way
    // out are not counted. Each match adds 1 through the bool.
    int Named(const std::string& name) {
        int n = 0;
        for (auto& o : world->GetScene().Objects()) n += o->Name() == name && !o->IsDestroying();
        return n;
    }
    static float Apart(const Transform& a, const Transform& b) {
        return glm::distance(a.Position(), b.Position());
    }
    // Both rotations are unit quaternions, and q and -q are the same rotation, so the sign of the
    // dot product is dropped. The result is 0 for equal rotations and otherwise 1 minus the cosine
    // of half the angle between them: the limit of 1e-4 used below allows about 1.6 degrees.
    static float Turned(const Transform& a, const Transform& b) {
        return std::fabs(std::fabs(glm::dot(a.Rotation(), b.Rotation())) - 1.f);
    }

    TempDir overlay;
    std::unique_ptr<TestWorld> world;
    SceneObject* player = nullptr;
    PlayerCharacter* pc = nullptr;
    PlayerCharacterEquip* equip = nullptr;
    PlayerCharacterAnim* anim = nullptr;
};

// The Default side of the hand resolves to the right one, and the body's single point is found
// even when a side is asked for. Slot6 has no point, and the answer must then be null and not some
// other slot's point.
TEST_F(CharacterVisualsTest, the_body_has_every_attachment_point_the_items_need) {
    struct Case {
        EquipSlot slot;
        EquipSide side;
        const char* name;
    };
    for (const Case& c : {Case{EquipSlot::Hand, EquipSide::Right, "AttachHandR"},
                          Case{EquipSlot::Hand, EquipSide::Left, "AttachHandL"},
                          Case{EquipSlot::Hand, EquipSide::Default, "AttachHandR"},
                          Case{EquipSlot::Head, EquipSide::Default, "AttachHead"},
                          Case{EquipSlot::Body, EquipSide::Right, "AttachBody"},
                          Case{EquipSlot::Feet, EquipSide::Right, "AttachFootR"},
                          Case{EquipSlot::Feet, EquipSide::Left, "AttachFootL"},
                          Case{EquipSlot::Slot5, EquipSide::Default, "AttachBack"}}) {
        SCOPED_TRACE(c.name);
        EquipAttach* a = pc->GetEquipAttach(c.slot, c.side);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->GetSceneObject().Name(), c.name);
        EXPECT_EQ(a->GetCharacter(), pc);
    }
    EXPECT_EQ(pc->GetEquipAttach(EquipSlot::Slot6, EquipSide::Default), nullptr);
}

// The character faces its -z, so its right is its +x: each right-hand part lies on that side of
// the body, whichever way the character is turned, and a held item with it.
TEST_F(CharacterVisualsTest, the_right_side_parts_and_the_held_item_are_on_the_characters_right) {
    pc->FaceTorward(player->GetTransform().Position() + Vec3(-3.f, 0.f, 2.f));  // turned well away from -z
    Equip("axe");
    // Time for the turn to finish and for the axe to be made and placed.
    world->Seconds(1.f);
    const Transform& body = player->GetTransform();
    // Projects the offset from the body onto the body's own right direction, so the sign tells the
    // side however the character is turned: above 0 is right, below 0 is left. A name that is not
    // found gives 0, which fails both the 0.05 and the -0.05 limit.
    auto side_of = [&](const char* name) {
        SceneObject* o = world->GetScene().FindObject(name);
        EXPECT_NE(o, nullptr) << name;
        return o ? glm::dot(o->GetTransform().Position() - body.Position(), body.Right()) : 0.f;
    };
    for (const char* right : {"AttachHandR", "AttachFootR", "FistR", "ShoeR", "EyeR"}) EXPECT_GT(side_of(right), 0.05f) << right;
    for (const char* left : {"AttachHandL", "AttachFootL", "FistL", "ShoeL", "EyeL"}) EXPECT_LT(side_of(left), -0.05f) << left;
    EquipItem* axe = equip->GetEquippedItem(EquipSlot::Hand);
    ASSERT_NE(axe, nullptr);
    EXPECT_GT(glm::dot(axe->GetTransform().Position() - body.Position(), body.Right()), 0.05f);
}

TEST_F(CharacterVisualsTest, an_equipped_axe_stays_in_the_hand_through_the_swing_and_goes_when_unequipped) {
    Equip("axe");
    world->Frames(2);
    EquipItem* axe = equip->GetEquippedItem(EquipSlot::Hand);
    ASSERT_NE(axe, nullptr);
    // Goes null when the model is destroyed, so the end of the test can check for that without
    // touching the raw pointer.
    Ref<EquipItem> held(axe);
    EquipAttach* hand = pc->GetEquipAttach(EquipSlot::Hand, EquipSide::Right);
    ASSERT_EQ(axe->target.Get(), hand);
    EXPECT_EQ(axe->GetCharacter(), pc);
    anim->OnAttack(nullptr, false);
    // Measures how far the hand gets from where it began. Without it the comparison in the loop
    // would also pass if the swing never played and both hand and axe stood still.
    float farthest_hand_travel = 0.f;
    const Vec3 start = hand->GetTransform().Position();
    for (int frame = 0; frame < 84; ++frame) {  // the whole 1.4 s swing
        world->Frames(1);
        SCOPED_TRACE(frame);
        // Checked in every frame, because an axe that trails the hand by one frame would match
        // again as soon as the hand rests.
        ASSERT_LT(Apart(axe->GetTransform(), hand->GetTransform()), 1e-4f);
        ASSERT_LT(Turned(axe->GetTransform(), hand->GetTransform()), 1e-4f);
        farthest_hand_travel =
            std::max(farthest_hand_travel, glm::distance(start, hand->GetTransform().Position()));
    }
    EXPECT_GT(farthest_hand_travel, 0.5f);  // the swing did move the hand
    Unequip("axe");
    world->Frames(1);
    EXPECT_FALSE(held);
    EXPECT_EQ(equip->GetEquippedItem(EquipSlot::Hand), nullptr);
    EXPECT_FALSE(equip->HasEntry("axe"));
    EXPECT_EQ(Named("Axe"), 0);
}

TEST_F(CharacterVisualsTest, a_pair_sends_each_half_to_its_own_foot) {
    Equip("sandals");
    world->Frames(2);
    EquipItem* sandals = equip->GetEquippedItem(EquipSlot::Feet);
    ASSERT_NE(sandals, nullptr);
    // Starts the walk, which moves the feet, so that each half has to follow its own foot rather
    // than rest in a fitting place.
    anim->animator->SetBool("Move", true);
    world->Seconds(0.3f);
    ASSERT_TRUE(sandals->child_left && sandals->child_right);
    EXPECT_LT(Apart(sandals->child_left->GetTransform(),
                    pc->GetEquipAttach(EquipSlot::Feet, EquipSide::Left)->GetTransform()),
              1e-4f);
    EXPECT_LT(Apart(sandals->child_right->GetTransform(),
                    pc->GetEquipAttach(EquipSlot::Feet, EquipSide::Right)->GetTransform()),
              1e-4f);
}

TEST_F(CharacterVisualsTest, a_model_without_an_equip_item_is_destroyed_at_once_and_never_piles_up) {
    // Repeated because a model left behind in one round would still be counted in the next.
    for (int round = 0; round < 3; ++round) {
        Equip("bare_tool");
        world->Frames(1);
        EXPECT_EQ(Named("BareModel"), 0);
        // The item keeps an entry although it has no usable model. The entry goes only when the
        // item is unequipped.
        EXPECT_TRUE(equip->HasEntry("bare_tool"));
        EXPECT_EQ(equip->GetEquippedItem(EquipSlot::Hand), nullptr);
        Unequip("bare_tool");
        world->Frames(1);
        EXPECT_FALSE(equip->HasEntry("bare_tool"));
    }
}

TEST_F(CharacterVisualsTest, an_item_without_a_model_shows_nothing_and_its_empty_entry_goes_with_it) {
    Equip("plain_ring");
    world->Frames(2);
    // Without an equipped_prefab there is no model to make, yet the item is entered all the same,
    // so the removal below has to cope with an entry that holds nothing.
    EXPECT_TRUE(equip->HasEntry("plain_ring"));
    EXPECT_EQ(equip->GetEquippedItem(EquipSlot::Head), nullptr);
    Unequip("plain_ring");
    world->Frames(1);
    EXPECT_TRUE(equip->equipped_items.empty());
}

TEST_F(CharacterVisualsTest, attacks_name_the_held_items_animation_and_timings) {
    struct Case {
        const char* item;  // "" for bare hands
        bool ranged;
        const char* trigger;
        float windup;
    };
    for (const Case& c :
         {Case{"", false, "trigger Attack", 0.7f}, Case{"axe", false, "trigger Attack", 0.7f},
          Case{"spear", false, "trigger Attack", 0.6f}, Case{"bow", true, "trigger Shoot", 0.7f},
          Case{"bow", false, "trigger Attack", 0.7f}}) {
        SCOPED_TRACE(std::string(c.item) + (c.ranged ? " ranged" : ""));
        // Bare hands for each case, so the item of the case before cannot lend its animation or
        // timing to this one.
        Data().UnequipItem(ItemData::GetEquipIndex(EquipSlot::Hand));
        if (*c.item) Equip(c.item);
        world->Frames(2);
        // What was logged while equipping is dropped, so the first entry belongs to the attack.
        anim->animator->ClearLog();
        anim->OnAttack(nullptr, c.ranged);
        ASSERT_FALSE(anim->animator->Log().empty());
        EXPECT_EQ(anim->animator->Log().front(), c.trigger);
        EXPECT_FLOAT_EQ(pc->GetAttackWindup(), c.windup);
        // Longer than the 1.4 s swing, so the next case starts with the attack over.
        world->Seconds(1.5f);
    }
}

TEST_F(CharacterVisualsTest, a_model_with_an_empty_ranged_animation_falls_back_to_the_characters) {
    Equip("bow");
    world->Frames(2);
    // Changes the equipped model only, not its template. The bow would otherwise trigger Shoot;
    // with an empty name the character's own Attack has to be used instead of triggering nothing.
    equip->GetEquippedItem(EquipSlot::Hand)->attack_ranged_anim.clear();
    anim->animator->ClearLog();
    anim->OnAttack(nullptr, true);
    ASSERT_FALSE(anim->animator->Log().empty());
    EXPECT_EQ(anim->animator->Log().front(), "trigger Attack");
}

TEST_F(CharacterVisualsTest, the_character_state_and_events_set_the_animator) {
    Animator& a = *anim->animator;
    pc->Sleep(world->GetEngine().Content().Get<ActionSleep>("Actions/test_sleep"));
    world->Seconds(0.5f);
    EXPECT_EQ(a.CurrentStateName(), "Sleep");
    pc->StopSleep();
    // Set directly, so no provider and no cast are needed. The half seconds around it give the
    // animator time to blend from one state to the next.
    pc->is_fishing = true;
    world->Seconds(0.5f);
    EXPECT_EQ(a.CurrentStateName(), "Fish");
    pc->is_fishing = false;
    world->Seconds(0.5f);
    struct Case {
        std::function<void()> raise;
        const char* state;
    };
    // Each entry raises the event alone, without the damage, item or building that would normally
    // lead to it. Death has to be last: its state is not left again, so a case after it could not
    // reach its own.
    const Case cases[] = {
        {[&] { pc->onDamaged(); }, "Damaged"},
        {[&] { pc->onTakeItem(nullptr); }, "Take"},
        {[&] { pc->onBuild(nullptr); }, "Build"},
        {[&] { pc->onTriggerAnim(anim->dig_anim, 1.f); }, "Dig"},
        {[&] { pc->onTriggerAnim(anim->water_anim, 1.f); }, "Water"},
        {[&] { pc->onDeath(); }, "Death"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        c.raise();
        world->Frames(1);
        EXPECT_EQ(a.CurrentStateName(), c.state);
        // Long enough for the one-shot state to end before the next event is raised.
        world->Seconds(1.5f);
    }
    EXPECT_EQ(a.CurrentStateName(), "Death");  // and there it stays
}

TEST_F(CharacterVisualsTest, while_the_game_is_paused_the_animator_stands_still) {
    pc->is_fishing = true;
    // Gets the fishing animation going, so that a hand which stays put below is due to the pause.
    world->Seconds(0.4f);
    TheGame::Get()->Pause();
    // The pause reaches the animator in a frame, so the reference time and pose are taken after
    // one has run.
    world->Frames(1);
    const float t = anim->animator->NormalizedTime();
    // Relative to the body: physics goes on while paused, and nothing holds the body up here.
    auto hand = [&] {
        return player->GetTransform().InverseTransformPoint(
            pc->GetEquipAttach(EquipSlot::Hand, EquipSide::Right)->GetTransform().Position());
    };
    const Vec3 before = hand();
    world->Seconds(0.5f);
    EXPECT_FALSE(anim->animator->Enabled());
    EXPECT_FLOAT_EQ(anim->animator->NormalizedTime(), t);
    EXPECT_LT(glm::distance(hand(), before), 1e-4f);
    TheGame::Get()->Unpause();
    world->Frames(1);
    EXPECT_TRUE(anim->animator->Enabled());
}

}  // namespace
}  // namespace Tarnwick
