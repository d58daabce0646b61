/*
 * Checks how panels show, hide and fade, first on a bare panel and then on the read and black
 * panels of the default content. A panel has three states that change at different moments:
 * IsVisible flips with the call to Show or Hide, the alpha follows over the next frames, and the
 * object is deactivated only once a fade-out has ended. The tests step the world by counted frames
 * of 1/60 s and compare all three. The black and read panels are also reached through static
 * instance slots, which must follow the panels' creation and destruction.
 */
#include <gtest/gtest.h>

#include "engine/content/Template.h"
#include "engine/core/Time.h"
#include "support/TestWorld.h"
#include "support/UITestKit.h"
#include "ui/BlackPanel.h"
#include "ui/ReadPanel.h"
#include "ui/UIPanel.h"

namespace Tarnwick {
namespace {

class PanelTest : public ::testing::Test {
protected:
    // Builds an inactive panel if asked: the object is switched off before its components are
    // added, so the panel's creation step meets an object that is already inactive. The callbacks
    // count into the fixture's `shows` and `hides`, which add up over all panels made in one test.
    UIPanel* MakePanel(const std::string& name = "panel", bool active = true) {
        SceneObject* o = world.GetScene().CreateObject(name, ui.Root());
        o->SetActive(active);
        o->AddComponent<RectTransform>();
        o->AddComponent<Image>();
        auto* group = o->AddComponent<CanvasGroup>();
        group->alpha = 1.f;  // as authored; the panel's creation step hides it
        UIPanel* p = o->AddComponent<UIPanel>();
        p->onShow += [this] { ++shows; };
        p->onHide += [this] { ++hides; };
        return p;
    }
    TestWorld world;
    // Needs the scene of `world`, so it must stay declared after it.
    UITestKit ui{world.GetScene()};
    int shows = 0, hides = 0;
};

// The alpha rises by 2 a second, or 1/30 a frame: 15 frames give 0.5, 29 still fall short of 1 and
// 30 reach it. The ten frames after that show that it stops at exactly 1.
TEST_F(PanelTest, a_panel_shown_with_a_fade_reaches_full_alpha_in_half_a_second) {
    UIPanel* p = MakePanel();
    EXPECT_EQ(p->GetAlpha(), 0.f);
    EXPECT_FALSE(p->IsVisible());
    p->Show(false);
    EXPECT_TRUE(p->IsVisible());
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(p->GetAlpha(), 0.f);
    world.Frames(15);  // 0.25 s
    EXPECT_NEAR(p->GetAlpha(), 0.5f, 1e-4f);
    world.Frames(14);
    EXPECT_LT(p->GetAlpha(), 1.f);
    world.Frames(1);  // 0.5 s
    EXPECT_NEAR(p->GetAlpha(), 1.f, 1e-5f);
    world.Frames(10);
    EXPECT_EQ(p->GetAlpha(), 1.f);
    EXPECT_TRUE(p->GetSceneObject().ActiveSelf());
}

// Hiding starts from the current alpha instead of jumping to 1. 12 frames up give 0.4, 6 down
// leave 0.2, and 6 more reach zero, where the object is switched off.
TEST_F(PanelTest, a_panel_hidden_during_its_fade_in_fades_out_from_where_it_was_then_deactivates) {
    UIPanel* p = MakePanel();
    p->Show(false);
    world.Frames(12);  // alpha 0.4
    p->Hide(false);
    EXPECT_EQ(hides, 1);
    EXPECT_NEAR(p->GetAlpha(), 0.4f, 1e-4f);
    world.Frames(6);
    EXPECT_NEAR(p->GetAlpha(), 0.2f, 1e-4f);
    EXPECT_TRUE(p->GetSceneObject().ActiveSelf());  // still active while fading out
    world.Frames(6);
    EXPECT_FALSE(p->GetSceneObject().ActiveSelf());
    EXPECT_LT(p->GetAlpha(), 0.01f);
}

// Speed zero means no fade at all, not a fade that never ends. The alpha changes within the call,
// even though a fade was asked for, but the object is switched off only by the next frame.
TEST_F(PanelTest, a_panel_with_display_speed_zero_shows_and_hides_at_once) {
    UIPanel* p = MakePanel();
    p->display_speed = 0.f;
    p->Show(false);
    EXPECT_EQ(p->GetAlpha(), 1.f);
    world.Frames(1);
    EXPECT_EQ(p->GetAlpha(), 1.f);
    p->Hide(false);
    EXPECT_EQ(p->GetAlpha(), 0.f);
    world.Frames(1);
    EXPECT_FALSE(p->GetSceneObject().ActiveSelf());
}

TEST_F(PanelTest, a_panel_that_nothing_shows_deactivates_in_its_first_frame) {
    UIPanel* p = MakePanel();
    EXPECT_TRUE(p->GetSceneObject().ActiveSelf());
    world.Frames(1);
    EXPECT_FALSE(p->GetSceneObject().ActiveSelf());
    EXPECT_EQ(hides, 0);  // hiding itself is no Hide call
    // Show reactivates it.
    p->Show(true);
    EXPECT_TRUE(p->GetSceneObject().ActiveInHierarchy());
    EXPECT_EQ(p->GetAlpha(), 1.f);
}

TEST_F(PanelTest, set_visible_only_acts_on_a_change_and_toggle_flips_with_or_without_fade) {
    UIPanel* p = MakePanel();
    p->SetVisible(true);
    EXPECT_EQ(shows, 1);
    p->SetVisible(true);  // already visible: nothing
    EXPECT_EQ(shows, 1);
    // Lets the fade-in finish, so the instant hide below starts from full alpha.
    world.Frames(30);
    p->Toggle(true);  // visible: hides at once
    EXPECT_FALSE(p->IsVisible());
    EXPECT_EQ(p->GetAlpha(), 0.f);
    EXPECT_EQ(hides, 1);
    p->SetVisible(false);  // already hidden: nothing
    EXPECT_EQ(hides, 1);
    p->Toggle(false);
    EXPECT_TRUE(p->IsVisible());
    // Toggle with a fade makes the panel visible at once, yet its alpha is still 0 because no
    // frame has run.
    EXPECT_EQ(p->GetAlpha(), 0.f);
    EXPECT_EQ(shows, 2);
}

TEST_F(PanelTest, a_panel_on_an_inactive_object_is_hidden_at_creation_and_can_be_shown) {
    UIPanel* p = MakePanel("inactive", false);
    EXPECT_EQ(p->GetAlpha(), 0.f);  // its creation step ran although the object is inactive
    p->Show(false);
    EXPECT_TRUE(p->GetSceneObject().ActiveSelf());
    world.Frames(30);
    EXPECT_NEAR(p->GetAlpha(), 1.f, 1e-5f);
    EXPECT_TRUE(p->IsVisible());
}

// Shows a panel from its own creation step, as scene-start code may.
class ShowOnCreate : public Component {
public:
    // Makes both fields readable from content files under these names, which the template in the
    // test below uses.
    static void Describe(Fields<ShowOnCreate>& f) {
        f.Field("panel", &ShowOnCreate::panel).Field("early", &ShowOnCreate::early);
    }
    Ref<UIPanel> panel;
    bool early = false;
    // Components with a lower number are created first, so `early` puts this one ahead of those
    // that keep a higher order.
    int CreationOrder() const override { return early ? -1000 : 0; }

protected:
    void OnCreate() override {
        if (UIPanel* p = panel.Get()) p->Show(true);
    }
};

TEST(PanelCreation, a_show_from_the_same_template_is_never_undone_by_the_panels_creation_step) {
    // The type name must be known before LoadContent meets it in the template.
    TypeRegistry::Get().AddComponent<ShowOnCreate>("TestShowOnCreate");
    TempDir content;
    // The component that shows comes first in the file, and in one case asks to be created first.
    for (const char* early : {"false", "true"}) {
        // Overwrites the same file for each case. The panel it refers to sits on an inactive child
        // that is listed after the component showing it, so the panel's own creation step, which
        // hides a panel, must not undo the Show.
        content.Write("Templates/Hud.json", std::string(R"({
          "$type": "Template",
          "components": [ { "$type": "Canvas" }, { "$type": "TestShowOnCreate", "panel": "Black", "early": )") +
                                                early + R"( } ],
          "children": [ { "name": "Black", "active": false,
                          "components": [ { "$type": "Image" }, { "$type": "BlackPanel" } ] } ]
        })");
        TestWorld world(content.Path());
        ASSERT_TRUE(world.LoadContent());
        auto* hud = world.GetEngine().Content().Get<Template>("Templates/Hud");
        ASSERT_TRUE(hud);
        hud->Instantiate(world.GetScene());
        BlackPanel* black = BlackPanel::Get();
        ASSERT_TRUE(black) << early;
        EXPECT_TRUE(black->IsVisible()) << early;
        EXPECT_EQ(black->GetAlpha(), 1.f) << early;
        EXPECT_TRUE(black->GetSceneObject().ActiveSelf()) << early;
        // A panel that nothing has shown switches itself off in its first frame. This one was
        // shown, so it must outlast that frame.
        world.Frames(1);
        EXPECT_EQ(black->GetAlpha(), 1.f) << early;
    }
}

TEST(ReadPanelContent, shows_a_title_and_a_text_and_closes_with_a_click_on_ok) {
    TestWorld world(TestWorld::DefaultContent());
    ASSERT_TRUE(world.LoadContent()) << world.GetEngine().Content().Errors().front();
    UITestKit ui(world.GetScene(), 1080, 2400);
    auto* tmpl = world.GetEngine().Content().Get<Template>("UI/ReadPanel");
    ASSERT_TRUE(tmpl);
    SceneObject* o = tmpl->Instantiate(world.GetScene(), ui.Root());
    ReadPanel* panel = ReadPanel::Get();
    // The static slot must hold the panel just created from the template.
    ASSERT_EQ(panel, o->GetComponent<ReadPanel>());
    ASSERT_TRUE(panel->title && panel->desc);
    panel->ShowPanel("Old note", "Dig under the big oak.");
    EXPECT_EQ(panel->title->GetText(), "Old note");
    EXPECT_EQ(panel->desc->GetText(), "Dig under the big oak.");
    world.Seconds(0.6f);
    EXPECT_EQ(panel->GetAlpha(), 1.f);

    Button* ok = o->Find("Box/OK")->GetComponent<Button>();
    ASSERT_TRUE(ok);
    Vec2 ok_pixel(ok->GetComponent<RectTransform>()->WorldCenter());
    // The ray must reach the button itself and not the box around it, or the tap would not close
    // the panel.
    ASSERT_TRUE(ui.Events().Raycast(ok_pixel));
    EXPECT_EQ(ui.Events().Raycast(ok_pixel)->Name(), "OK");
    ui.Tap(ok_pixel);
    EXPECT_FALSE(panel->IsVisible());
    world.Seconds(0.6f);
    EXPECT_FALSE(o->ActiveSelf());
    // Once switched off, the panel no longer catches the pointer.
    EXPECT_FALSE(ui.Events().IsPointerOverUI(ok_pixel));
}

TEST(BlackPanelContent, the_game_canvas_covers_the_screen_with_black_until_it_fades) {
    TestWorld world(TestWorld::DefaultContent());
    ASSERT_TRUE(world.LoadContent());
    UITestKit ui(world.GetScene());
    auto* tmpl = world.GetEngine().Content().Get<Template>("UI/GameCanvas");
    ASSERT_TRUE(tmpl);
    tmpl->Instantiate(world.GetScene());
    BlackPanel* black = BlackPanel::Get();
    ASSERT_TRUE(black);
    ASSERT_TRUE(ReadPanel::Get());
    // Starts at full black and then fades. IsVisible is false from here on, but the panel keeps
    // catching the pointer until its object is switched off.
    black->Show(true);
    black->Hide(false);
    EXPECT_TRUE(ui.Events().IsPointerOverUI(Vec2(5.f, 5.f)));
    world.Seconds(0.25f);
    EXPECT_NEAR(black->GetAlpha(), 0.5f, 0.05f);
    world.Seconds(0.3f);
    EXPECT_FALSE(black->GetSceneObject().ActiveSelf());
    EXPECT_FALSE(ui.Events().IsPointerOverUI(Vec2(5.f, 5.f)));
}

}  // namespace
}  // namespace Tarnwick

namespace Tarnwick {
namespace {

TEST(SceneStart, the_first_scene_opens_with_a_fade_from_black) {
    TestWorld world(TestWorld::DefaultContent());
    ASSERT_TRUE(world.LoadContent());
    // Drops the screen size that an earlier test may have left behind.
    UIScreen::Reset();
    ASSERT_TRUE(world.GetEngine().LoadScene("Meadow"));
    world.Frames(1);
    BlackPanel* black = BlackPanel::Get();
    ASSERT_TRUE(black);
    EXPECT_FALSE(black->IsVisible());
    // One frame of the fade has passed: 2 a second times 1/60 s.
    EXPECT_NEAR(black->GetAlpha(), 1.f - 2.f / 60.f, 1e-4f);
    EXPECT_TRUE(UIEventSystem::Of(world.GetScene()).IsPointerOverUI(Vec2(640.f, 360.f)));
    world.Seconds(0.5f);
    EXPECT_FALSE(black->GetSceneObject().ActiveSelf());
}

}  // namespace
}  // namespace Tarnwick

namespace Tarnwick {
namespace {

TEST(PanelInstances, the_instance_slots_read_as_none_once_their_panels_are_gone) {
    TestWorld world;
    UITestKit ui(world.GetScene());
    SceneObject* black = world.GetScene().CreateObject("Black", ui.Root());
    black->AddComponent<BlackPanel>();
    SceneObject* read = world.GetScene().CreateObject("Read", ui.Root());
    read->AddComponent<ReadPanel>()->ShowPanel("no labels", "nothing to set");  // missing labels are skipped
    ASSERT_TRUE(BlackPanel::Get());
    ASSERT_TRUE(ReadPanel::Get());
    EXPECT_TRUE(ReadPanel::Get()->IsVisible());
    // The two panels go by different ways, one at once and one through the deferred Destroy, which
    // the following frame completes. After either, the slot must read null and not point to a
    // panel that is gone.
    world.GetScene().DestroyNow(black);
    world.GetScene().Destroy(read);
    world.Frames(1);
    EXPECT_EQ(BlackPanel::Get(), nullptr);
    EXPECT_EQ(ReadPanel::Get(), nullptr);
}

}  // namespace
}  // namespace Tarnwick
