/*
 * Gives the character walk, use and action orders and checks their results after simulated time.
 * An order first shows in the character's pending state (auto_move and its target fields, or the
 * is_action lock); the walk, pick-up, drop or callback follows as Seconds and Steps run frames.
 * The tests therefore read that state straight after the order, and the inventory or the lock once
 * time has passed.
 */
#include <gtest/gtest.h>

#include "player/CharacterPack.h"

namespace Tarnwick {
namespace {

using ClickFlow = CharacterPackTest;

Vec3 Flat(const Vec3& v) { return Math::Flat(v); }

TEST_F(ClickFlow, a_second_trigger_action_is_ignored_and_its_callback_never_runs) {
    int first = 0, second = 0;
    std::vector<std::pair<std::string, float>> anims;
    pc->onTriggerAnim.Add([&](std::string a, float d) { anims.emplace_back(a, d); });
    pc->TriggerAction("Take", {0, 0, 5}, 0.5f, [&] { ++first; });
    EXPECT_TRUE(pc->is_action) << "the lock is set inside the call";
    EXPECT_NEAR(pc->GetFacing().z, 1.f, 1e-4f);
    // This order asks for just 0.1 s, so had it been accepted, its callback would have run long
    // before the last check at 0.52 s.
    pc->TriggerAction("Dig", {5, 0, 0}, 0.1f, [&] { ++second; });
    ASSERT_EQ(anims.size(), 1u);
    EXPECT_EQ(anims[0].first, "Take");
    EXPECT_FLOAT_EQ(anims[0].second, 0.5f);
    // 0.48 s is just short of the 0.5 s lock and the next 0.04 s makes 0.52, so release and
    // callback must fall between the two groups of checks.
    Seconds(0.48f);
    EXPECT_EQ(first, 0);
    EXPECT_TRUE(pc->is_action);
    Seconds(0.04f);
    EXPECT_EQ(first, 1);
    EXPECT_FALSE(pc->is_action);
    EXPECT_EQ(second, 0);
}

TEST_F(ClickFlow, the_lock_counts_engine_time_through_a_pause) {
    int done = 0;
    pc->TriggerAction("Take", {0, 0, 5}, 0.5f, [&] { ++done; });
    Game().Pause();
    // The game stays paused for all of this time, so a lock that stopped with the pause would
    // leave done at 0.
    Seconds(0.55f);
    EXPECT_EQ(done, 1);
    Game().Unpause();
}

TEST_F(ClickFlow, a_floor_click_walks_there_and_drops_the_selected_stack_on_arrival) {
    int slot = Data().AddItem("wood", 4, 0);
    pc->OnClickFloor({3, 0, 0});
    pc->auto_move_drop = slot;  // what the inventory bar reports for its selection
    Seconds(3.f);
    EXPECT_FALSE(pc->auto_move);
    EXPECT_NEAR(glm::length(Flat(pc->GetTransform().Position() - Vec3(3, 0, 0))), 0.f, 0.4f);
    EXPECT_EQ(Data().CountItemType("wood"), 0);
    int dropped = 0;
    // Adds up quantities instead of counting objects, so one pile of 4 and four piles of 1 both
    // pass.
    for (Item* item : Item::GetAll())
        if (!item->IsTaken() && item->data == I("wood")) dropped += item->quantity;
    EXPECT_EQ(dropped, 4);
}

TEST_F(ClickFlow, a_click_on_an_item_walks_to_it_and_takes_it) {
    Item* axe = Item::Create(I("axe"), {3, 0, 0}, 1, 10);
    pc->OnClickObject(axe->GetSelectable(), {3, 0, 0});
    EXPECT_EQ(pc->auto_move_select.Get(), axe->GetSelectable());
    Seconds(3.f);
    EXPECT_EQ(Data().CountItemType("axe"), 1);
    EXPECT_EQ(pc->auto_move_select.Get(), nullptr);
}

TEST_F(ClickFlow, a_default_target_is_attacked_unless_it_cannot_be_then_it_is_used) {
    Destructible* tree = Target({3, 0, 0});
    pc->OnClickObject(tree->GetSelectable(), {3, 0, 0});
    EXPECT_EQ(pc->auto_move_attack.Get(), tree);
    EXPECT_EQ(pc->auto_move_select.Get(), nullptr);
    // The character does not meet this requirement, so the same click now falls back to using the
    // tree and must also clear the attack target left by the first click.
    tree->required_item = world->GetEngine().Content().Get<GroupData>("Groups/tool");
    pc->OnClickObject(tree->GetSelectable(), {3, 0, 0});
    EXPECT_EQ(pc->auto_move_attack.Get(), nullptr);
    EXPECT_EQ(pc->auto_move_select.Get(), tree->GetSelectable());
}

TEST_F(ClickFlow, an_object_with_a_use_range_below_the_drop_distance_is_never_used) {
    Item* stone = Item::Create(I("stone"), {3, 0, 0}, 1, 0);
    stone->GetSelectable()->use_range = 0.2f;
    pc->InteractWith(stone->GetSelectable());
    // The floor click above covers the same 3 units within 3 s, so after 4 s the stone is not just
    // waiting for an unfinished walk.
    Seconds(4.f);
    EXPECT_FALSE(pc->auto_move);
    EXPECT_EQ(Data().CountItemType("stone"), 0);
}

TEST_F(ClickFlow, clicks_do_nothing_while_controls_are_disabled) {
    pc->DisableControls();
    pc->OnClickFloor({3, 0, 0});
    EXPECT_FALSE(pc->auto_move);
    Destructible* tree = Target({3, 0, 0});
    pc->OnClickObject(tree->GetSelectable(), {3, 0, 0});
    EXPECT_EQ(pc->auto_move_attack.Get(), nullptr);
}

TEST_F(ClickFlow, the_action_key_uses_the_nearest_usable_object_within_four_units) {
    Item* near = Item::Create(I("stone"), {3.5f, 0, 0}, 1, 0);
    Item::Create(I("wood"), {4.5f, 0, 0}, 1, 0);
    input->keys->press_action = true;
    Steps(1);
    // The key has to go up again: from the stone's place the wood is about 1 unit away, and a key
    // still down could choose it next.
    input->keys->press_action = false;
    EXPECT_EQ(pc->auto_move_select.Get(), near->GetSelectable());
    Seconds(3.f);
    EXPECT_EQ(Data().CountItemType("stone"), 1);
    EXPECT_EQ(Data().CountItemType("wood"), 0);
}

TEST_F(ClickFlow, a_busy_character_skips_arrival_and_keys) {
    Item::Create(I("stone"), {1.f, 0, 0}, 1, 0);
    // The stone lies well inside the key's four units, so it is the running 1 s action that keeps
    // the target null.
    pc->TriggerAction("Dig", {0, 0, 1}, 1.f, nullptr);
    input->keys->press_action = true;
    Steps(1);
    input->keys->press_action = false;
    EXPECT_EQ(pc->auto_move_select.Get(), nullptr);
}

}  // namespace
}  // namespace Tarnwick
