/*
 * Checks the two action menus: the one standing in the world beside a clicked object, and the
 * HUD's one for an item square. Stub actions with a switch for "possible now" and a run counter
 * take the place of real ones, so a test can decide what a menu offers and then see what a button
 * click ran. The world menu is opened by direct calls, the item menu by a right click through the
 * input.
 */
#include <gtest/gtest.h>

#include "actions/SAction.h"
#include "engine/content/Template.h"
#include "tests/ui/HudFixture.h"
#include "ui/ActionSelector.h"
#include "ui/ActionSelectorUI.h"

namespace Tarnwick {
namespace {

// One stub serves both menus, since its object and item overloads share the same switch and
// counter. The counter is mutable because DoAction is const.
struct Offer : SAction {
    bool can = true;
    mutable int runs = 0;
    bool CanDoAction(PlayerCharacter*, Selectable*) const override { return can; }
    void DoAction(PlayerCharacter*, Selectable*) const override { ++runs; }
    bool CanDoAction(PlayerCharacter*, ItemSlot*) const override { return can; }
    void DoAction(PlayerCharacter*, ItemSlot*) const override { ++runs; }
};

class ActionMenuTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        // The fixture's scene does not name this menu, so it is created from its template here,
        // before any test asks for it.
        world->GetEngine().Content().Get<Template>("UI/ActionSelector")->Instantiate(S());
        world->Frames(1);
        ASSERT_TRUE(ActionSelector::Get());
        box = S().FindObject("Box")->GetComponent<Selectable>();
        for (int i = 0; i < 6; ++i) offers[i].title = "Act " + std::to_string(i);
    }
    // Goes by each button's own active flag and keeps button order, so the result can be compared
    // with the expected list directly.
    std::vector<const SAction*> Shown(const std::vector<Ref<ActionSelectorButton>>& buttons) {
        std::vector<const SAction*> out;
        for (auto& b : buttons)
            if (b->GetSceneObject().ActiveSelf()) out.push_back(b->GetAction());
        return out;
    }
    Selectable* box = nullptr;
    Offer offers[6];
};

TEST_F(ActionMenuTest, the_world_menu_lists_only_the_actions_that_can_be_done_now_in_their_order) {
    // Only actions 1 and 4 are possible, so they must move up into buttons 0 and 1 without gaps.
    for (int i = 0; i < 5; ++i) offers[i].can = i == 1 || i == 4;
    box->actions = {&offers[0], &offers[1], &offers[2], &offers[3], &offers[4]};
    ActionSelector* menu = ActionSelector::Get();
    menu->Show(pc, box, {1, 0.5f, 0});
    EXPECT_TRUE(menu->IsVisible());
    EXPECT_EQ(Shown(menu->buttons), (std::vector<const SAction*>{&offers[1], &offers[4]}));
    EXPECT_EQ(menu->buttons[0]->title->GetText(), "Act 1");

    // Chosen: the character acts, the menu closes.
    menu->buttons[1]->OnClick();
    EXPECT_EQ(offers[4].runs, 1);
    EXPECT_FALSE(menu->IsVisible());
    // An action that stopped being possible is not run, but the menu still closes.
    menu->Show(pc, box, {1, 0.5f, 0});
    // Switched off after Show, so the button is already up and the check has to happen at the
    // click.
    offers[1].can = false;
    menu->buttons[0]->OnClick();
    EXPECT_EQ(offers[1].runs, 0);
    EXPECT_FALSE(menu->IsVisible());
}

TEST_F(ActionMenuTest, the_world_menu_closes_when_the_character_walks_away_or_the_object_goes) {
    box->actions = {&offers[0]};
    ActionSelector* menu = ActionSelector::Get();
    menu->Show(pc, box, {1, 0, 0});
    world->Frames(2);
    EXPECT_TRUE(menu->IsVisible());
    pc->Teleport({1, 0, 2.3f});  // within 1.2 x 2 of the clicked point
    world->Frames(2);
    EXPECT_TRUE(menu->IsVisible());
    // The distance is now 2.5, past the limit of 1.2 x 2 = 2.4; the 2 is the box's use_range.
    pc->Teleport({1, 0, 2.5f});
    world->Frames(2);
    EXPECT_FALSE(menu->IsVisible());
    // Closing has two stages: the menu stops being visible first, and its object goes inactive
    // about a second later.
    world->Seconds(1.1f);
    EXPECT_FALSE(menu->GetSceneObject().ActiveSelf());

    // Back to a distance of 1, so that only the loss of the box can close the menu this time.
    pc->Teleport({0, 0, 0});
    menu->Show(pc, box, {1, 0, 0});
    S().Destroy(&box->GetSceneObject());
    world->Frames(3);
    EXPECT_FALSE(menu->IsVisible());
}

TEST_F(ActionMenuTest, hiding_and_showing_again_within_a_second_leaves_the_menu_open) {
    box->actions = {&offers[0]};
    ActionSelector* menu = ActionSelector::Get();
    menu->Show(pc, box, {1, 0, 0});
    menu->Hide();
    EXPECT_TRUE(menu->GetSceneObject().ActiveSelf()) << "closing, not yet gone";
    world->Seconds(0.5f);
    menu->Show(pc, box, {1, 0, 0});
    // 1.5 seconds after Hide, beyond the moment when the first closing would have switched the
    // object off.
    world->Seconds(1.0f);
    EXPECT_TRUE(menu->IsVisible());
    EXPECT_TRUE(menu->GetSceneObject().ActiveSelf());
}

TEST_F(ActionMenuTest, the_world_menu_draws_over_the_scene) {
    Canvas* canvas = ActionSelector::Get()->GetComponent<Canvas>();
    ASSERT_TRUE(canvas);
    EXPECT_FALSE(canvas->IsScreenSpace());
    EXPECT_TRUE(canvas->on_top) << "the object it stands on would hide it";
}

TEST_F(ActionMenuTest, the_item_menu_caps_at_its_buttons_and_stays_inside_the_screen) {
    // Six possible actions, enough to fill the menu's buttons, so the count below is set by the
    // buttons.
    SetActions("axe", {&offers[0], &offers[1], &offers[2], &offers[3], &offers[4], &offers[5]});
    Data().EquipItem(0, "axe", 100.f);
    Redraw();
    ActionSelectorUI* menu = ActionSelectorUI::Get();
    // The hand square sits at the left edge: a menu centred over it would leave the screen.
    Click(Equip()->GetSlot(0), 1);
    ASSERT_TRUE(menu->IsVisible());
    EXPECT_EQ(Shown(menu->buttons).size(), menu->buttons.size());
    EXPECT_EQ(Shown(menu->buttons)[0], &offers[0]);
    world->Frames(1);
    RectTransform* rect = menu->GetComponent<RectTransform>();
    RectTransform* area = TheUI::Get()->GetCanvas()->Rect();
    // Both rectangles are in the canvas area's own space, so they compare directly; half a unit
    // allows for rounding.
    UIRect inside = rect->RectIn(*area);
    UIRect bounds = area->Rect();
    EXPECT_GE(inside.min.x, bounds.min.x - 0.5f);
    EXPECT_LE(inside.max.x, bounds.max.x + 0.5f);
    EXPECT_GE(inside.min.y, bounds.min.y - 0.5f);
    EXPECT_LE(inside.max.y, bounds.max.y + 0.5f);
    // Empty squares and items without actions open nothing.
    TheUI::Get()->CancelSelection();
    world->Seconds(0.4f);
    // Nothing was equipped in square 2, so the right click must leave no selection, which reads as
    // -1.
    Click(Equip()->GetSlot(2), 1);
    EXPECT_FALSE(menu->IsVisible());
    EXPECT_EQ(Equip()->selected_right_slot, -1);
}

}  // namespace
}  // namespace Tarnwick
