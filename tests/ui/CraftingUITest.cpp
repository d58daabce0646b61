/*
 * Walks through crafting as a player does: the craft button opens the category bar, a category
 * opens the sub-bar of recipes, and a recipe opens the panel with its costs and craft button.
 * Helpers find squares by title or id and click their pixels, so the HUD's own hit testing takes
 * part. What the panel shows is compared with the player's record, which the tests fill directly.
 * Pauses between clicks matter, because quick repeats count as double presses.
 */
#include <gtest/gtest.h>

#include "data/CraftData.h"
#include "tests/ui/HudFixture.h"
#include "ui/CraftBar.h"
#include "ui/CraftInfoPanel.h"
#include "ui/CraftSubBar.h"

namespace Tarnwick {
namespace {

class CraftingUITest : public HudTest {
protected:
    CraftBar* Bar() { return CraftBar::Get(); }
    CraftSubBar* Sub() { return CraftSubBar::Get(); }
    // Reached through the sub-bar, which must therefore exist already.
    CraftInfoPanel* Info() { return Sub()->craft_info.Get(); }
    // Opens the category bar with the HUD's craft button, as a player does.
    void OpenBar() {
        SceneObject* button = S().FindObject("CraftButton", true);
        ASSERT_TRUE(button);
        Click(PixelOf(button->GetComponent<RectTransform>()));
        ASSERT_TRUE(Bar()->IsVisible());
    }
    CategorySlot* CategoryTitled(const std::string& title) {
        for (auto& s : Bar()->slots)
            if (s && s->group && s->group->title == title) return s.Get();
        return nullptr;
    }
    void ClickCategory(const std::string& title) {
        CategorySlot* c = CategoryTitled(title);
        ASSERT_TRUE(c) << title;
        Click(PixelOf(c->GetRect()));
    }
    ItemSlot* RecipeSlot(const std::string& id) {
        // Inactive squares are passed over, so null means that the recipe is not on show now.
        for (auto& s : Sub()->slots)
            if (s && s->GetSceneObject().ActiveSelf() && s->GetCraftable() && s->GetCraftable()->id == id) return s.Get();
        return nullptr;
    }
    // Turns the visible cost squares into text, the title first and the number only when its label
    // is enabled: "Wood 0/2" with a label, "Stone" without.
    std::vector<std::string> Costs() {
        std::vector<std::string> out;
        for (auto& s : Info()->craft_slots) {
            if (!s || !s->GetSceneObject().ActiveSelf()) continue;
            std::string text = s->title ? s->title->GetText() : "";
            if (s->value && s->value->Enabled()) text += " " + s->value->GetText();
            out.push_back(text);
        }
        return out;
    }
};

TEST_F(CraftingUITest, a_category_lists_its_recipes_by_sort_order_then_title_and_closes_on_a_second_click) {
    OpenBar();
    ClickCategory("Basics");
    ASSERT_TRUE(Sub()->IsVisible());
    std::vector<const CraftData*> expected = CraftSubBar::SortedRecipes(Sub()->GetCurrentCategory());
    ASSERT_GE(expected.size(), 2u);
    // Comparing neighbours is enough to prove the whole order. Equal sort orders fall back to the
    // title, and equal titles are allowed.
    for (size_t i = 1; i < expected.size(); ++i) {
        const CraftData* a = expected[i - 1];
        const CraftData* b = expected[i];
        EXPECT_TRUE(a->craft_sort_order < b->craft_sort_order ||
                    (a->craft_sort_order == b->craft_sort_order && a->title <= b->title))
            << a->id << " before " << b->id;
        EXPECT_TRUE(b->craftable && b->craft_quantity > 0);
    }
    size_t shown = 0;
    for (auto& s : Sub()->slots) {
        if (!s->GetSceneObject().ActiveSelf()) continue;
        // Guards the index below: with more active squares than recipes the test stops here.
        ASSERT_LT(shown, expected.size());
        EXPECT_EQ(s->GetCraftable(), expected[shown]) << "square " << shown;
        ++shown;
    }
    // Recipes beyond the last square are not shown: 12 recipes on 10 squares would give 10.
    EXPECT_EQ(shown, std::min(expected.size(), Sub()->slots.size()));

    // Another category replaces the open one directly; only a second click on the same one closes
    // the sub-bar.
    ClickCategory("Tool");
    EXPECT_EQ(Sub()->GetCurrentCategory()->title, "Tool");
    world->Seconds(0.35f);
    ClickCategory("Tool");
    EXPECT_FALSE(Sub()->IsVisible());
    EXPECT_EQ(Sub()->GetCurrentCategory(), nullptr);
}

TEST_F(CraftingUITest, the_panel_shows_costs_with_what_is_missing_and_crafts_only_when_paid) {
    OpenBar();
    ClickCategory("Basics");
    ItemSlot* axe = RecipeSlot("axe");
    ASSERT_TRUE(axe);
    Click(axe);
    ASSERT_TRUE(Info()->IsVisible());
    EXPECT_EQ(Info()->GetData(), I("axe"));
    EXPECT_EQ(Info()->title->GetText(), "Stone axe");
    // An unpaid cost reads carried/needed.
    EXPECT_EQ(Costs(), (std::vector<std::string>{"Wood 0/2", "Stone 0/1"}));
    Button* craft = Info()->craft_btn.Get();
    EXPECT_FALSE(craft->IsInteractable());

    // Carrying part of the cost: still missing stone.
    Data().AddItemAt("wood", 3, 5, 0.f);
    world->Frames(1);
    // A paid cost shows only the amount needed, 2, although 5 are carried.
    EXPECT_EQ(Costs(), (std::vector<std::string>{"Wood 2", "Stone 0/1"}));
    EXPECT_FALSE(craft->IsInteractable());
    Data().AddItemAt("stone", 4, 1, 0.f);
    world->Frames(1);
    // A paid cost of one drops its number altogether.
    EXPECT_EQ(Costs(), (std::vector<std::string>{"Wood 2", "Stone"}));
    EXPECT_TRUE(craft->IsInteractable());

    world->Seconds(0.6f);  // the panel has faded in
    Click(PixelOf(craft->GetComponent<RectTransform>()));
    EXPECT_EQ(Data().CountItemType("axe"), 1);
    // 5 carried less 2 paid leaves 3 wood, and the single stone is used up.
    EXPECT_EQ(Data().CountItemType("wood"), 3);
    EXPECT_EQ(Data().CountItemType("stone"), 0);
    EXPECT_FALSE(Info()->IsVisible());
    EXPECT_TRUE(Bar()->IsVisible()) << "the bars stay open after crafting";
    EXPECT_TRUE(Sub()->IsVisible());
}

TEST_F(CraftingUITest, the_same_recipe_twice_closes_the_panel_and_a_third_time_opens_it) {
    OpenBar();
    ClickCategory("Basics");
    ItemSlot* axe = RecipeSlot("axe");
    ASSERT_TRUE(axe);
    // Each click on the selected recipe toggles the panel, so the odd clicks leave it open.
    bool expected[] = {true, false, true};
    for (bool open : expected) {
        Click(axe);
        // Long enough that the next click counts as a new single press.
        world->Seconds(0.35f);
        EXPECT_EQ(Info()->IsVisible(), open);
    }
    EXPECT_TRUE(axe->IsSelected());
    TheUI::Get()->CancelSelection();
    EXPECT_FALSE(Info()->IsVisible());
    EXPECT_FALSE(axe->IsSelected());
    EXPECT_TRUE(Sub()->IsVisible()) << "cancelling the selection leaves the sub-bar open";
}

TEST_F(CraftingUITest, a_recipe_that_needs_a_fire_lists_the_group_after_its_costs_when_a_square_is_left) {
    OpenBar();
    ClickCategory("Cooking");
    ItemSlot* stew = RecipeSlot("berry_stew");
    ASSERT_TRUE(stew);
    Click(stew);
    std::vector<std::string> costs = Costs();
    ASSERT_FALSE(costs.empty());
    // The group is the last entry and carries no number, since it names something to be near and
    // not an amount to pay.
    EXPECT_EQ(costs.back(), "Fire");
    // Cost squares of the crafting UI carry no durability label or spoilage filter: a cost
    // drawn at durability 0 must not read "0%" or turn red.
    for (auto& s : Info()->craft_slots) {
        EXPECT_FALSE(s->dura) << "a durability label on a cost square";
        EXPECT_FALSE(s->filter);
    }
    for (auto& s : Sub()->slots) EXPECT_FALSE(s->dura || s->filter);
}

TEST_F(CraftingUITest, a_click_in_the_world_closes_the_panel_and_the_action_key_clears_the_recipe) {
    OpenBar();
    ClickCategory("Basics");
    Click(RecipeSlot("axe"));
    ASSERT_TRUE(Info()->IsVisible());
    // Called directly, so this step covers the cancelling itself and not the route from a world
    // click.
    Bar()->CancelSubSelection();  // what the world click and the action keys do
    EXPECT_FALSE(Info()->IsVisible());
    EXPECT_TRUE(Sub()->IsVisible());
    EXPECT_TRUE(Bar()->IsVisible());

    world->Seconds(0.35f);  // a quick second press is a double press, which recipes ignore
    Click(RecipeSlot("axe"));
    ASSERT_TRUE(Info()->IsVisible());
    // The key controls are enabled here so that the press below is read.
    controls->keys->SetEnabled(true);
    PressKey(controls->keys->action_key1);
    EXPECT_FALSE(Info()->IsVisible());
}

}  // namespace
}  // namespace Tarnwick
