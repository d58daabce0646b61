/*
 * Checks which element a pointer hits and which events and clicks follow from it. Tests place
 * images and buttons, then either raycast at a pixel or play mouse and touch input through the
 * kit, and look at the names hit, the recorded events or a click counter. The later tests leave
 * the fixture to cover a canvas standing in the world, input arriving through the Input class, and
 * calls that name a method by text.
 */
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/PointerEvents.h"
#include "support/TestWorld.h"
#include "support/UITestKit.h"

namespace Tarnwick {
namespace {

class EventSystemTest : public ::testing::Test {
protected:
    TestWorld world;
    // Built from the world's scene, so it must be declared after world.
    UITestKit ui{world.GetScene()};
    // Screen centre of the default 1920x1080 canvas (scale 1).
    const Vec2 centre{960.f, 540.f};

    // Gives a name even for a miss, so a failed comparison prints what was hit and no null is
    // dereferenced.
    std::string TopName(const Vec2& pixel) {
        SceneObject* o = ui.Events().Raycast(pixel);
        return o ? o->Name() : "none";
    }
};

TEST_F(EventSystemTest, the_topmost_element_is_hit_first) {
    ui.MakeImage("back", nullptr, Vec2(0.f), Vec2(400.f));
    Image* front = ui.MakeImage("front", nullptr, Vec2(100.f, 0.f), Vec2(200.f));
    ui.MakeImage("child_of_front", &front->GetSceneObject(), Vec2(50.f, 0.f), Vec2(50.f));
    // Along this row "back" covers -200 to 200, "front" 0 to 200 and the child 125 to 175, so each
    // probe adds one layer until 500 misses them all.
    EXPECT_EQ(TopName(centre + Vec2(-150.f, 0.f)), "back");
    EXPECT_EQ(TopName(centre + Vec2(60.f, 0.f)), "front");
    EXPECT_EQ(TopName(centre + Vec2(150.f, 0.f)), "child_of_front");
    EXPECT_EQ(TopName(centre + Vec2(500.f, 0.f)), "none");
    // The full list runs from the topmost hit down, with the child ahead of its parent.
    std::vector<UIHit> all = ui.Events().RaycastAll(centre + Vec2(150.f, 0.f));
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[1].object->Name(), "front");
    EXPECT_EQ(all[2].object->Name(), "back");

    // A canvas with a higher sort order lies above, whatever the creation order.
    Canvas* overlay = ui.MakeCanvas("Overlay", 100);
    ui.MakeImage("ad", &overlay->GetSceneObject(), Vec2(0.f), Vec2(100.f));
    Canvas* under = ui.MakeCanvas("Under", -5);
    ui.MakeImage("ground", &under->GetSceneObject(), Vec2(0.f), Vec2(1000.f));
    EXPECT_EQ(TopName(centre), "ad");
    // At -450 the probe is outside "back" but inside the 1000 wide ground, which lies lowest
    // although it was made last.
    EXPECT_EQ(TopName(centre + Vec2(-450.f, 0.f)), "ground");
}

TEST_F(EventSystemTest, hidden_elements_and_groups_that_do_not_block_let_the_ray_through) {
    ui.MakeImage("back", nullptr, Vec2(0.f), Vec2(400.f));
    Image* front = ui.MakeImage("front", nullptr, Vec2(0.f), Vec2(200.f));
    EXPECT_EQ(TopName(centre), "front");

    // Each switch is put back before the next one is tried, so a failure points at a single cause.
    auto* group = front->GetSceneObject().AddComponent<CanvasGroup>();
    group->blocks_raycasts = false;
    EXPECT_EQ(TopName(centre), "back");
    group->blocks_raycasts = true;
    group->alpha = 0.f;  // invisible but still blocking, as a fading panel is
    EXPECT_EQ(TopName(centre), "front");

    front->GetSceneObject().SetActive(false);
    EXPECT_EQ(TopName(centre), "back");
    front->GetSceneObject().SetActive(true);
    // Disabling the component alone has the same effect on the ray as deactivating its object.
    front->SetEnabled(false);
    EXPECT_EQ(TopName(centre), "back");
    front->SetEnabled(true);
    front->raycast_target = false;
    EXPECT_EQ(TopName(centre), "back");

    // A group high up covers its whole subtree.
    Image* panel = ui.MakeImage("panel", nullptr, Vec2(0.f), Vec2(600.f));
    ui.MakeImage("label", &panel->GetSceneObject(), Vec2(0.f), Vec2(100.f));
    panel->GetSceneObject().AddComponent<CanvasGroup>()->blocks_raycasts = false;
    EXPECT_EQ(TopName(centre), "back");
    // 250 is beyond the edge of "back" at 200 and within the panel's at 300: a panel that lets
    // rays through does not count as interface under the pointer.
    EXPECT_FALSE(ui.Events().IsPointerOverUI(centre + Vec2(250.f, 0.f)));
}

// Records the pointer events an object receives.
class EventLog : public Component, public PointerHandler {
public:
    // Kept in order of arrival. Down, up and click carry the button number; enter and exit concern
    // the pointer alone and carry none.
    std::vector<std::string> events;
    void OnPointerDown(const PointerEvent& e) override {
        events.push_back("down" + std::to_string(e.button));
    }
    void OnPointerUp(const PointerEvent& e) override { events.push_back("up" + std::to_string(e.button)); }
    void OnPointerClick(const PointerEvent& e) override {
        events.push_back("click" + std::to_string(e.button));
    }
    void OnPointerEnter(const PointerEvent&) override { events.push_back("enter"); }
    void OnPointerExit(const PointerEvent&) override { events.push_back("exit"); }
};

TEST_F(EventSystemTest, pointer_events_go_to_the_element_under_the_pointer_with_their_button) {
    Image* a = ui.MakeImage("a", nullptr, Vec2(-200.f, 0.f), Vec2(100.f));
    Image* b = ui.MakeImage("b", nullptr, Vec2(200.f, 0.f), Vec2(100.f));
    auto* la = a->GetSceneObject().AddComponent<EventLog>();
    auto* lb = b->GetSceneObject().AddComponent<EventLog>();
    Vec2 pa = centre + Vec2(-200.f, 0.f), pb = centre + Vec2(200.f, 0.f);

    // Moving onto the element gives the single "enter"; the two clicks at the same spot add no
    // more.
    ui.Mouse(pa);
    ui.Click(pa, 0);
    ui.Click(pa, 1);
    EXPECT_EQ(la->events,
              (std::vector<std::string>{"enter", "down0", "up0", "click0", "down1", "up1", "click1"}));

    // Pressed on a, released on b: up goes to a, no click anywhere.
    la->events.clear();
    // The second argument of 1 holds button 0 down and 0 lets it go. The pointer already rests on
    // a, so no new "enter" comes first.
    ui.Mouse(pa, 1);
    ui.Mouse(pb, 1);
    // The press belongs to a until release, so a gets the "up" although the pointer has left it; b
    // sees only the pointer arriving.
    ui.Mouse(pb, 0);
    EXPECT_EQ(la->events, (std::vector<std::string>{"down0", "exit", "up0"}));
    EXPECT_EQ(lb->events, (std::vector<std::string>{"enter"}));
}

TEST_F(EventSystemTest, events_bubble_to_the_nearest_handler_above_the_hit_element) {
    Image* button_back = ui.MakeImage("button", nullptr, Vec2(0.f), Vec2(300.f, 100.f));
    auto* log = button_back->GetSceneObject().AddComponent<EventLog>();
    // The icon covers the centre and takes the hit but has no handler, so the events climb to its
    // parent.
    ui.MakeImage("icon", &button_back->GetSceneObject(), Vec2(0.f), Vec2(50.f));
    ui.Click(centre);
    EXPECT_EQ(log->events, (std::vector<std::string>{"enter", "down0", "up0", "click0"}));
}

TEST_F(EventSystemTest, a_tap_clicks_as_the_left_button_and_leaves_when_the_finger_lifts) {
    Button* button = ui.MakeButton("ok", nullptr, Vec2(0.f), Vec2(200.f, 80.f));
    auto* log = button->GetSceneObject().AddComponent<EventLog>();
    int clicks = 0;
    button->onClick += [&] { ++clicks; };
    // The 3 does not turn up in the log: the tap reports button 0. Unlike a mouse, a lifted finger
    // rests nowhere, hence the closing "exit".
    ui.Tap(centre, 3);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(log->events, (std::vector<std::string>{"enter", "down0", "up0", "click0", "exit"}));
    EXPECT_FALSE(button->IsHovered());

    // The right button does not press a button.
    ui.Click(centre, 1);
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, buttons_under_a_non_interactable_group_still_block_but_do_not_click) {
    ui.MakeImage("back", nullptr, Vec2(0.f), Vec2(600.f));
    Button* button = ui.MakeButton("ok", nullptr, Vec2(0.f), Vec2(200.f, 80.f));
    int clicks = 0;
    button->onClick += [&] { ++clicks; };
    auto* group = button->GetSceneObject().AddComponent<CanvasGroup>();
    // Turning off interaction leaves the raycast alone: the button still takes the hit, so the
    // click does not fall through to "back".
    group->interactable = false;
    ui.Click(centre);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(TopName(centre), "ok");
    EXPECT_FALSE(button->IsInteractable());
    group->interactable = true;
    // The group and the button's own flag are separate switches, and both must be on for a click
    // to count.
    button->SetInteractable(false);
    ui.Click(centre);
    EXPECT_EQ(clicks, 0);
    button->SetInteractable(true);
    ui.Click(centre);
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, a_button_destroyed_by_its_own_click_is_left_alone_afterwards) {
    Button* button = ui.MakeButton("close", nullptr, Vec2(0.f), Vec2(200.f, 80.f));
    Scene& scene = world.GetScene();
    // The object goes at once, in the middle of handling its own click, so the event system may
    // not touch it after the callback returns. The button pointer dangles from then on and is not
    // used again.
    button->onClick += [&] { scene.DestroyNow(&button->GetSceneObject()); };
    ui.Click(centre);
    ui.Mouse(centre + Vec2(500.f, 0.f));  // would send exit to the destroyed object
    EXPECT_EQ(TopName(centre), "none");
}

}  // namespace
}  // namespace Tarnwick

namespace Tarnwick {
namespace {

TEST(WorldCanvasEvents, a_menu_standing_in_the_scene_is_hit_through_the_camera_and_clicked) {
    TestWorld world;
    Scene& scene = world.GetScene();
    UITestKit ui(scene, 1280, 720);
    Camera* cam = scene.CreateObject("Camera")->AddComponent<Camera>();
    Canvas* menu = ui.MakeCanvas("Menu");
    menu->render_mode = CanvasRenderMode::World;
    menu->Rect()->size_delta = Vec2(300.f, 200.f);
    menu->GetTransform().SetPosition(Vec3(1.f, 0.f, -8.f));
    menu->GetTransform().SetLocalScale(Vec3(0.01f));
    Button* take = ui.MakeButton("Take", &menu->GetSceneObject(), Vec2(0.f, 50.f), Vec2(250.f, 80.f));
    int clicks = 0;
    take->onClick += [&] { ++clicks; };
    // The button's centre is projected to find the pixel to click, so the test does not depend on
    // the camera's field of view. Vec2(at) drops the depth.
    Vec3 at = cam->WorldToScreenPoint(take->GetComponent<RectTransform>()->WorldCenter());
    SceneObject* hit = ui.Events().Raycast(Vec2(at));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->Name(), "Take");
    ui.Click(Vec2(at));
    EXPECT_EQ(clicks, 1);
    // Below the button but on the canvas: nothing to hit (the canvas has no graphic).
    Vec3 below = cam->WorldToScreenPoint(menu->GetTransform().TransformPoint(Vec3(0.f, -60.f, 0.f)));
    EXPECT_FALSE(ui.Events().IsPointerOverUI(Vec2(below)));
    // A screen canvas lies above world canvases.
    ui.MakeImage("cover", nullptr, Vec2(0.f), Vec2(5000.f));
    EXPECT_EQ(ui.Events().Raycast(Vec2(at))->Name(), "cover");
}

}  // namespace
}  // namespace Tarnwick

namespace Tarnwick {
namespace {

// The platform's input drives the interface: one tap is one click, although the first finger
// also moves the mouse and holds its left button.
TEST(InputFeed, taps_and_mouse_clicks_from_the_platform_input_click_buttons_once) {
    TestWorld world;
    UITestKit ui(world.GetScene(), 800, 600);
    // From here the event system reads the Input class, so the test works through Input calls and
    // frames in place of the kit's Mouse and Tap.
    UIEventSystem::SetInputFeed(UIEventSystem::DefaultInputFeed());
    Input::SetScreenSize(800, 600);
    // Input is shared by the whole program: cleared here of earlier state, and again at the end so
    // nothing stays pressed for later tests.
    Input::Reset();
    Button* button = ui.MakeButton("ok", nullptr, Vec2(0.f), Vec2(200.f, 100.f));
    int clicks = 0;
    button->onClick += [&] { ++clicks; };

    Input::TouchDown(1, {400, 300});
    // Input is only noticed when frames run, so press and release each need frames of their own.
    world.Frames(2);
    EXPECT_TRUE(ui.Events().IsAnyPointerOverUI());
    Input::TouchUp(1);
    world.Frames(2);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->IsHovered());

    // The scale is about 0.48 at 800x600, which makes the button some 96 by 48 pixels around (400,
    // 300); this point is inside it.
    Input::SetPointer({420, 310});
    Input::SetMouseButton(0, true);
    world.Frames(1);
    Input::SetMouseButton(0, false);
    world.Frames(1);
    EXPECT_EQ(clicks, 2);
    EXPECT_TRUE(button->IsHovered());  // the mouse stays over it

    // The screen size follows the platform's.
    Input::SetScreenSize(1600, 1200);
    // The new size reaches UIScreen with the next frame.
    world.Frames(1);
    EXPECT_EQ(UIScreen::Size(), Vec2(1600.f, 1200.f));
    Input::Reset();
}

}  // namespace
}  // namespace Tarnwick

namespace Tarnwick {
namespace {

TEST(ButtonCalls, a_call_to_a_method_nothing_has_logs_both_names_and_the_other_calls_still_run) {
    TestWorld world;
    UITestKit ui(world.GetScene());
    Button* button = ui.MakeButton("Close", nullptr, Vec2(0.f), Vec2(100.f));
    SceneObject* target = world.GetScene().CreateObject("Panel");
    UICall missing;
    missing.target = Ref<SceneObject>(target);
    missing.method = "Vanish";
    // on_click holds calls given as data, a target and a method name, while onClick takes code.
    // One click runs both, and the failed lookup must not stop the second.
    button->on_click = {missing};
    int clicks = 0;
    button->onClick += [&] { ++clicks; };
    // Capturing has to begin before the click, which is when the method is looked up and the
    // message written.
    LogCapture log;
    ui.Click(Vec2(960.f, 540.f));
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(log.Contains("'Close'"));
    EXPECT_TRUE(log.Contains("'Panel'"));
    EXPECT_TRUE(log.Contains("Vanish"));
}

}  // namespace
}  // namespace Tarnwick
