/*
 * Checks HUD animation from two sides: the lines an animator logs when the UI code drives it, and
 * the alpha, offset and raycast blocking seen after stepping the world's clock by set amounts.
 * Each test makes a change through a click, a player data edit or a direct show or hide call, then
 * looks at once for what must be immediate and again after some time for what is gradual. Animator
 * logs accumulate, so they are cleared wherever an earlier entry could satisfy a later check.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "actions/SAction.h"
#include "data/GroupData.h"
#include "engine/anim/Animator.h"
#include "engine/content/Template.h"
#include "engine/ui/CanvasGroup.h"
#include "tests/ui/HudFixture.h"
#include "ui/ActionSelector.h"
#include "ui/ActionSelectorUI.h"
#include "ui/CraftBar.h"
#include "ui/CraftSubBar.h"

namespace Tarnwick {
namespace {

// Matches a whole log line exactly, at any position, so it tells that something happened since the
// last ClearLog but not when or how often.
bool Logged(const Animator& a, const std::string& line) {
    return std::find(a.Log().begin(), a.Log().end(), line) != a.Log().end();
}

struct Offer : SAction {
    bool CanDoAction(PlayerCharacter*, Selectable*) const override { return true; }
    void DoAction(PlayerCharacter*, Selectable*) const override {}
    bool CanDoAction(PlayerCharacter*, ItemSlot*) const override { return true; }
    void DoAction(PlayerCharacter*, ItemSlot*) const override {}
};

// The bars, squares and menus of the game's HUD animate through their animators: what they ask
// of them (the animator's log) and the poses over fixed frames.
class UIAnimTest : public HudTest {
protected:
    static CraftBar* Bar() { return CraftBar::Get(); }
    static CraftSubBar* Sub() { return CraftSubBar::Get(); }
    static Animator& AnimOf(Component* c) {
        Animator* a = c->GetComponent<Animator>();
        EXPECT_TRUE(a) << "no animator";
        return *a;
    }
    static CanvasGroup& GroupOf(Component* c) { return *c->GetComponent<CanvasGroup>(); }
    // Reads the offset of the "Slide" child, which the animation moves, and not that of the
    // component's own rectangle.
    static Vec2 SlideOf(Component* c) {
        SceneObject* slide = c->GetSceneObject().Find("Slide");
        EXPECT_TRUE(slide);
        return slide->GetComponent<RectTransform>()->anchored_position;
    }
    // Goes through a real click at the button's pixel. A failed ASSERT here leaves only this
    // helper, so the calling test runs on and has to check the bar's state itself.
    void ToggleWithButton() {
        SceneObject* button = S().FindObject("CraftButton", true);
        ASSERT_TRUE(button);
        Click(PixelOf(button->GetComponent<RectTransform>()));
    }
    // Empty squares and squares without a group are skipped; an unknown title records a failure
    // and gives null.
    CategorySlot* Category(const std::string& title) {
        for (auto& s : Bar()->slots)
            if (s && s->group && s->group->title == title) return s.Get();
        ADD_FAILURE() << title;
        return nullptr;
    }
};

TEST_F(UIAnimTest, the_category_bar_slides_in_and_out_and_takes_no_clicks_once_told_to_hide) {
    Animator& anim = AnimOf(Bar());
    CanvasGroup& group = GroupOf(Bar());
    world->Seconds(0.4f);
    EXPECT_FALSE(Bar()->GetSceneObject().ActiveSelf()) << "a hidden bar is off once it has slid out";

    ToggleWithButton();
    ASSERT_TRUE(Bar()->IsVisible());
    EXPECT_TRUE(Bar()->GetSceneObject().ActiveSelf());
    EXPECT_TRUE(Logged(anim, "bool Visible true"));
    world->Seconds(0.1f);
    EXPECT_TRUE(Logged(anim, "state Hidden -> Shown"));
    // The two alpha bounds catch the bar part way: a snap to fully shown would break the upper
    // one, a slide that never started the lower one.
    EXPECT_GT(group.alpha, 0.2f) << "sliding in";
    EXPECT_LT(group.alpha, 0.9f);
    EXPECT_GT(SlideOf(Bar()).x, 5.f);
    world->Seconds(0.3f);
    EXPECT_NEAR(group.alpha, 1.f, 1e-4f);
    EXPECT_NEAR(glm::length(SlideOf(Bar())), 0.f, 1e-3f);
    EXPECT_TRUE(group.blocks_raycasts);

    // Worked out while the bar is at rest, so the click after hiding lands where the square stood
    // when fully shown.
    const Vec2 basics = PixelOf(Category("Basics")->GetRect());
    ToggleWithButton();
    ASSERT_FALSE(Bar()->IsVisible());
    // Checked before any further time is stepped: blocking must end with the hide call itself,
    // while alpha is still above 0.5, and not when the slide is over.
    EXPECT_FALSE(group.blocks_raycasts);
    EXPECT_GT(group.alpha, 0.5f) << "still on screen while it slides out";
    Click(basics);
    EXPECT_EQ(Sub()->GetCurrentCategory(), nullptr) << "a click on a bar sliding out opened a category";
    world->Seconds(0.4f);
    EXPECT_TRUE(Logged(anim, "state Shown -> Hidden"));
    EXPECT_NEAR(group.alpha, 0.f, 1e-4f);
    EXPECT_FALSE(Bar()->GetSceneObject().ActiveSelf());

    // Shown again: it slides in from hidden once more.
    ToggleWithButton();
    world->Seconds(0.05f);
    EXPECT_LT(group.alpha, 0.9f);
    world->Seconds(0.4f);
    EXPECT_NEAR(group.alpha, 1.f, 1e-4f);
    // The same square does open its category once the bar is back, which shows that the earlier
    // click failed because of the hiding and not because of a bad position.
    Click(PixelOf(Category("Basics")->GetRect()));
    EXPECT_EQ(Sub()->GetCurrentCategory(), Category("Basics")->group);
}

TEST_F(UIAnimTest, another_category_restarts_the_sub_bar_slide_from_hidden) {
    ToggleWithButton();
    world->Seconds(0.4f);
    Click(PixelOf(Category("Basics")->GetRect()));
    Animator& anim = AnimOf(Sub());
    CanvasGroup& group = GroupOf(Sub());
    world->Seconds(0.4f);
    ASSERT_NEAR(group.alpha, 1.f, 1e-4f);
    // Drops entries from opening the first category, so a "reset" found below can only come from
    // the switch.
    anim.ClearLog();
    Click(PixelOf(Category("Tool")->GetRect()));
    EXPECT_TRUE(Logged(anim, "reset"));
    EXPECT_LT(group.alpha, 0.5f) << "the list switched without sliding in again";
    EXPECT_TRUE(group.blocks_raycasts);
    world->Seconds(0.4f);
    EXPECT_NEAR(group.alpha, 1.f, 1e-4f);
    EXPECT_TRUE(Sub()->GetSceneObject().ActiveSelf());
}

// The steps share one square and build on each other: the wood added by the first is what the
// third takes one from, leaving 4 of 5.
TEST_F(UIAnimTest, a_square_hops_its_icon_when_what_it_shows_changes_and_only_then) {
    ItemSlot* slot = Inv()->GetSlot(3);
    Animator& anim = AnimOf(slot);
    RectTransform* icon = slot->icon->GetComponent<RectTransform>();
    Redraw();
    anim.ClearLog();

    struct Step {
        const char* what;
        std::function<void(PlayerData&)> change;
        // Whether the "Gain" trigger is expected. It stands for any change in what the square
        // shows, so a falling quantity counts too.
        bool gain;
    };
    const Step steps[] = {
        {"an empty square filled", [](PlayerData& d) { d.AddItemAt("wood", 3, 5, 0.f); }, true},
        {"nothing changed", [](PlayerData&) {}, false},
        {"a quantity fell", [](PlayerData& d) { d.RemoveItemAt(3, 1); }, true},
    };
    for (const Step& step : steps) {
        step.change(Data());
        float highest = 0.f;
        // Sampled frame by frame because the icon comes back to rest; a single look at the end
        // would miss the peak.
        for (int i = 0; i < 40; ++i) {
            world->Frames(1);
            highest = std::max(highest, icon->anchored_position.y);
        }
        EXPECT_EQ(Logged(anim, "trigger Gain"), step.gain) << step.what;
        if (step.gain) {
            EXPECT_GT(highest, 6.f) << step.what;
        } else {
            EXPECT_EQ(highest, 0.f) << step.what;
        }
        // Lets the hop finish, so the next step starts from Idle with an empty log and its peak
        // isn't mixed with this one.
        world->Seconds(0.4f);
        EXPECT_EQ(anim.CurrentStateName(), "Idle") << step.what;
        EXPECT_NEAR(glm::length(icon->anchored_position), 0.f, 1e-3f) << step.what;
        anim.ClearLog();
    }
}

TEST_F(UIAnimTest, the_menus_fade_in_from_their_start_and_fade_out_on_hide_taking_no_taps_while_closing) {
    world->GetEngine().Content().Get<Template>("UI/ActionSelector")->Instantiate(S());
    world->Frames(1);
    Selectable* box = S().FindObject("Box")->GetComponent<Selectable>();
    // Both the box and the axe's data keep a pointer to this local, so it has to outlive the menu
    // calls below.
    Offer offer;
    offer.title = "Look";
    box->actions = {&offer};
    SetActions("axe", {&offer});
    Data().EquipItem(0, "axe", 100.f);
    Redraw();

    // Wraps each menu in callbacks so that one loop can put two unrelated classes through the same
    // sequence.
    struct Menu {
        const char* name;
        std::function<Component*()> get;
        std::function<void()> show, hide;
        std::function<bool()> visible;
    };
    const Menu menus[] = {
        {"world menu", [] { return ActionSelector::Get(); },
         [&] { ActionSelector::Get()->Show(pc, box, {1, 0.5f, 0}); }, [] { ActionSelector::Get()->Hide(); },
         [] { return ActionSelector::Get()->IsVisible(); }},
        {"item menu", [] { return ActionSelectorUI::Get(); },
         [&] { ActionSelectorUI::Get()->Show(pc, Equip()->GetSlot(0)); }, [] { ActionSelectorUI::Get()->Hide(); },
         [] { return ActionSelectorUI::Get()->IsVisible(); }},
    };
    for (const Menu& m : menus) {
        SCOPED_TRACE(m.name);
        Animator& anim = AnimOf(m.get());
        CanvasGroup& group = GroupOf(m.get());
        m.show();
        ASSERT_TRUE(m.visible());
        EXPECT_TRUE(Logged(anim, "reset"));
        EXPECT_TRUE(group.blocks_raycasts);
        world->Frames(2);
        EXPECT_GT(group.alpha, 0.f);
        EXPECT_LT(group.alpha, 0.5f) << "the opening plays from its start";
        world->Seconds(0.2f);
        EXPECT_NEAR(group.alpha, 1.f, 1e-4f);

        anim.ClearLog();
        m.hide();
        EXPECT_TRUE(Logged(anim, "trigger Hide"));
        EXPECT_FALSE(group.blocks_raycasts);
        world->Seconds(0.3f);
        EXPECT_TRUE(Logged(anim, "state Open -> Closed"));
        EXPECT_NEAR(group.alpha, 0.f, 1e-4f);
        // Invisible is not yet inactive: alpha reaches 0 within 0.3 s, but the object stays on
        // until the closing second has passed.
        EXPECT_TRUE(m.get()->GetSceneObject().ActiveSelf()) << "closing lasts a second";

        // Shown again within the second: it opens from its start and stays.
        anim.ClearLog();
        m.show();
        EXPECT_TRUE(Logged(anim, "reset"));
        EXPECT_TRUE(group.blocks_raycasts);
        // With the 0.3 s already spent closing, this reaches 1.3 s after the first hide, so a
        // switch-off left pending from it would have struck by now and failed the checks below.
        world->Seconds(1.0f);
        EXPECT_NEAR(group.alpha, 1.f, 1e-4f);
        EXPECT_TRUE(m.get()->GetSceneObject().ActiveSelf());
        m.hide();
        // Just over the closing second, this time with no new show to interrupt it.
        world->Seconds(1.1f);
        EXPECT_FALSE(m.get()->GetSceneObject().ActiveSelf());
    }
}

}  // namespace
}  // namespace Tarnwick
