/*
 * Feeds keys, mouse buttons and touches into Input and checks what PlayerControls and
 * PlayerControlsMouse make of them. Input is read when a frame runs, so a test changes it,
 * advances at least one frame and then looks at the controls or at the events the fixture has
 * recorded. The camera hangs 10 units above the origin and looks straight down, which puts the
 * screen centre over the world origin. Input is static and outlives a test, so it is reset before
 * and after each one.
 */
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "player/PlayerControls.h"
#include "player/PlayerControlsMouse.h"
#include "support/TestWorld.h"
#include "ui/EquipBar.h"
#include "ui/InventoryBar.h"
#include "world/Selectable.h"

namespace Tarnwick {
namespace {

// The components belong to the scene inside world, so keys and mouse are valid just as long as
// world is. Event handlers append to the vectors, which lets a test check how often an event came
// as well as its value.
class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The stick and pinch tests measure in screen heights, so this height sets their pixels:
        // 0.02 heights are 12 px and 0.05 are 30 px.
        Input::SetScreenSize(800, 600);
        Input::Reset();
        Scene& s = world.GetScene();
        SceneObject* cam = s.CreateObject("Camera");
        cam->GetTransform().SetPosition({0, 10, 0});
        // World up is parallel to this view and cannot serve as its up vector. With -Z at the top
        // of the screen, up on the screen is also the way W moves.
        cam->GetTransform().SetRotation(Math::LookRotation({0, -1, 0}, {0, 0, -1}));
        cam->AddComponent<Camera>();
        SceneObject* c = s.CreateObject("Controls");
        keys = c->AddComponent<PlayerControls>();
        mouse = c->AddComponent<PlayerControlsMouse>();
        mouse->onClick.Add([this](Vec3 p) { clicks.push_back(p); });
        mouse->onClickFloor.Add([this](Vec3 p) { floor_clicks.push_back(p); });
        mouse->onClickObject.Add([this](Selectable* s, Vec3) { object_clicks.push_back(s); });
        // Long clicks and holds record the engine time instead of the point, because the tests
        // check their delay from the press.
        mouse->onLongClick.Add([this](Vec3) { long_clicks.push_back(world.GetEngine().Now()); });
        mouse->onHold.Add([this](Vec3) { holds.push_back(world.GetEngine().Now()); });
        mouse->onRightClick.Add([this](Vec3) { ++right_clicks; });
        // Lets the new components run one frame before a test sends any input.
        world.Frames(1);
    }
    void TearDown() override { Input::Reset(); }
    // Sets the whole keyboard state, not an addition to it: keys that are not listed are released.
    // Keys({E, Return}) after Keys({Q, E}) therefore lets go of Q. The frame at the end makes the
    // controls read the new state.
    void Keys(std::initializer_list<Key> down) {
        for (int k = 1; k < static_cast<int>(Key::Count); ++k) Input::SetKey(static_cast<Key>(k), false);
        for (Key k : down) Input::SetKey(k, true);
        world.Frames(1);
    }
    SceneObject* Floor() {
        SceneObject* floor = world.GetScene().CreateObject("Floor");
        floor->SetLayer(9);
        // The box is 1 thick, so a centre at -0.5 puts its top face at y = 0, the height the floor
        // clicks are compared with.
        floor->GetTransform().SetPosition({0, -0.5f, 0});
        floor->AddComponent<BoxCollider>()->size = {100, 1, 100};
        return floor;
    }
    // A clickable object needs both parts: the collider for the pointer ray to hit, and the
    // Selectable for the click to report.
    SceneObject* Thing(const char* name, Vec3 pos) {
        SceneObject* o = world.GetScene().CreateObject(name);
        o->GetTransform().SetPosition(pos);
        o->AddComponent<BoxCollider>();
        o->AddComponent<Selectable>();
        return o;
    }

    TestWorld world;
    PlayerControls* keys = nullptr;
    PlayerControlsMouse* mouse = nullptr;
    std::vector<Vec3> clicks, floor_clicks;
    std::vector<Selectable*> object_clicks;
    std::vector<double> long_clicks, holds;
    int right_clicks = 0;
};

TEST_F(ControlsTest, keys_give_a_move_of_at_most_length_one) {
    struct Case {
        std::vector<Key> keys;
        Vec3 move;
    };
    // W and D together add up to (1, 0, -1), of length 1.414; scaled to length 1, each part is
    // 0.707. Two keys for the same side, A and the left arrow, still give 1 and not 2.
    const float d = std::sqrt(0.5f);
    const Case cases[] = {
        {{Key::A, Key::LeftArrow}, {-1, 0, 0}}, {{Key::A, Key::D}, {0, 0, 0}},  {{Key::W}, {0, 0, -1}},
        {{Key::DownArrow}, {0, 0, 1}},          {{Key::W, Key::D}, {d, 0, -d}}, {{}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        // Repeats the loop of Keys(), which takes an initializer_list and cannot be given the
        // vector of a row.
        for (int k = 1; k < static_cast<int>(Key::Count); ++k) Input::SetKey(static_cast<Key>(k), false);
        for (Key k : c.keys) Input::SetKey(k, true);
        world.Frames(1);
        Vec3 m = keys->GetMove();
        EXPECT_NEAR(glm::distance(m, c.move), 0.f, 1e-5f) << "keys " << c.keys.size();
        EXPECT_EQ(keys->IsMoving(), glm::length(c.move) > 0.1f);
    }
}

TEST_F(ControlsTest, q_and_e_turn_the_camera_and_the_action_keys_flag_one_frame) {
    Keys({Key::Q});
    EXPECT_EQ(keys->GetRotateCam(), -1.f);
    Keys({Key::Q, Key::E});
    EXPECT_EQ(keys->GetRotateCam(), 0.f);
    Keys({Key::E, Key::Return});
    EXPECT_EQ(keys->GetRotateCam(), 1.f);
    EXPECT_TRUE(keys->IsPressAction());
    // Return is still down in this frame, so the flag marks the press and not the held key.
    world.Frames(1);
    EXPECT_FALSE(keys->IsPressAction());
    Keys({Key::RightShift});
    EXPECT_TRUE(keys->IsPressAttack());
}

TEST_F(ControlsTest, a_press_kept_still_gives_a_long_click_at_half_a_second_and_holds_from_0_7_on) {
    Input::SetPointer({400, 300});
    Input::SetMouseButton(0, true);
    world.Frames(1);
    const double pressed = world.GetEngine().Now();
    // The click comes with the press itself, without waiting to see whether it becomes a long
    // click.
    EXPECT_EQ(clicks.size(), 1u);
    world.Seconds(1.0f);
    ASSERT_EQ(long_clicks.size(), 1u);
    // Events can fall only on frames, so the time may be off by up to one and a half frames, 0.025
    // s.
    EXPECT_NEAR(long_clicks[0] - pressed, 0.5, 1.5 / 60);
    ASSERT_FALSE(holds.empty());
    EXPECT_NEAR(holds.front() - pressed, 0.7, 1.5 / 60);
    const size_t held = holds.size();
    EXPECT_NEAR(double(held), (1.0 - 0.7) * 60, 2.0);  // every frame while held
    Input::SetMouseButton(0, false);
    world.Seconds(0.5f);
    EXPECT_EQ(holds.size(), held);
    EXPECT_EQ(long_clicks.size(), 1u);
}

TEST_F(ControlsTest, a_press_dragged_past_five_pixels_holds_from_0_2_seconds_and_never_long_clicks) {
    Input::SetPointer({400, 300});
    Input::SetMouseButton(0, true);
    world.Frames(1);
    const double pressed = world.GetEngine().Now();
    Input::SetPointer({410, 300});
    // Runs past the half second at which a still press would give its long click, so an empty list
    // proves that the drag cancelled it.
    world.Seconds(0.6f);
    EXPECT_TRUE(long_clicks.empty());
    ASSERT_FALSE(holds.empty());
    EXPECT_NEAR(holds.front() - pressed, 0.2, 1.5 / 60);
}

TEST_F(ControlsTest, the_stick_wakes_past_the_threshold_and_stays_awake_until_release) {
    Input::TouchDown(1, {400, 300});
    world.Frames(1);
    Input::TouchMove(1, {410, 300});  // 10 px of 600: below 0.02 screen heights
    world.Frames(1);
    EXPECT_FALSE(mouse->IsJoystickActive());
    EXPECT_EQ(mouse->GetJoystickDir(), Vec2(0.f));
    Input::TouchMove(1, {400, 330});  // 0.05 screen heights up
    world.Frames(1);
    EXPECT_TRUE(mouse->IsJoystickActive());
    // Full deflection is 0.08 screen heights, 48 px here, so 30 px give 0.625.
    EXPECT_NEAR(mouse->GetJoystickDir().y, 0.05f / 0.08f, 1e-4f);
    Input::TouchMove(1, {400, 390});  // far past a full deflection
    world.Frames(1);
    EXPECT_NEAR(glm::length(mouse->GetJoystickDir()), 1.f, 1e-5f);
    // About 3 px from the start, or 0.005 screen heights. The threshold of 0.02 decides when the
    // stick wakes but does not put it back to sleep, so a finger can rest near the start without
    // ending the steering.
    Input::TouchMove(1, {403, 301});  // back near the start: active, direction zero
    world.Frames(1);
    EXPECT_TRUE(mouse->IsJoystickActive());
    EXPECT_EQ(mouse->GetJoystickDir(), Vec2(0.f));
    // The position is where the finger went down, not where it is now.
    EXPECT_EQ(mouse->GetJoystickPos(), Vec2(400, 300));
    Input::TouchUp(1);
    world.Frames(1);
    EXPECT_FALSE(mouse->IsJoystickActive());
}

TEST_F(ControlsTest, a_pinch_gives_the_change_of_finger_distance_in_screen_heights_and_sleeps_the_stick) {
    Input::TouchDown(1, {300, 300});
    world.Frames(1);
    Input::TouchMove(1, {300, 360});
    world.Frames(1);
    ASSERT_TRUE(mouse->IsJoystickActive());
    Input::TouchDown(2, {400, 360});  // 100 px apart
    world.Frames(1);
    EXPECT_FALSE(mouse->IsJoystickActive());
    EXPECT_FLOAT_EQ(mouse->GetTouchZoom(), 0.f);  // the first pinch frame only measures
    Input::TouchMove(2, {460, 360});              // 160 px apart
    world.Frames(1);
    EXPECT_NEAR(mouse->GetTouchZoom(), 60.f / 600.f, 1e-5f);
    EXPECT_FALSE(mouse->IsJoystickActive());
    // The fingers rest in this frame. The zoom is the change since the frame before, so it must
    // fall back to 0 instead of staying at 0.1.
    world.Frames(1);
    EXPECT_FLOAT_EQ(mouse->GetTouchZoom(), 0.f);
    Input::TouchUp(2);
    world.Frames(1);
    EXPECT_FALSE(mouse->is_zoom_mode);
}

TEST_F(ControlsTest, a_tap_on_the_floor_raises_click_and_floor_click_at_the_floor_point) {
    Floor();
    world.Frames(1);
    Input::TouchDown(1, {400, 300});  // screen centre: straight below the camera
    world.Frames(1);
    ASSERT_EQ(floor_clicks.size(), 1u);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_NEAR(glm::distance(floor_clicks[0], Vec3(0, 0, 0)), 0.f, 1e-3f);
    EXPECT_TRUE(object_clicks.empty());
    // The finger is lifted and a frame run before the right button goes down, so the two presses
    // do not overlap.
    Input::TouchUp(1);
    world.Frames(1);
    Input::SetMouseButton(1, true);
    world.Frames(1);
    EXPECT_EQ(right_clicks, 1);
}

// The camera casts through the screen the pointer is measured in, whatever size a script or a
// resize gave it last.
TEST_F(ControlsTest, a_scripted_tap_at_the_screen_centre_hits_the_point_under_a_camera_looking_down) {
    Floor();
    // Moved off the origin so that a point left at zero cannot pass for a hit.
    Camera::Main()->GetTransform().SetPosition({3, 10, -2});
    world.Frames(1);
    const Vec2 sizes[] = {{640, 360}, {1080, 2400}, {1280, 720}};
    for (Vec2 size : sizes) {
        const int w = int(size.x), h = int(size.y);
        InputScript script;
        std::vector<std::string> errors;
        // One command per line, each starting with its time in seconds. For 640 x 360 this gives a
        // touch at 320 180 that is lifted after 0.05 s.
        const std::string text = "0 screen " + std::to_string(w) + " " + std::to_string(h) +
                                 "\n0 touch_down 1 " + std::to_string(w / 2) + " " + std::to_string(h / 2) +
                                 "\n0.05 touch_up 1\n";
        ASSERT_TRUE(script.Parse(text, "tap.txt", errors)) << errors.front();
        floor_clicks.clear();
        const double t0 = world.GetEngine().Now();
        for (int frame = 0; frame < 6; ++frame) {
            // Adds one frame time so that the script has reached the time of the frame about to
            // run. Six frames at 60 a second make 0.1 s, so the touch is up again before the next
            // size.
            script.Apply(world.GetEngine().Now() - t0 + world.GetEngine().Config().frame_time);
            world.Frames(1);
        }
        ASSERT_EQ(floor_clicks.size(), 1u) << w << "x" << h;
        EXPECT_NEAR(glm::distance(floor_clicks[0], Vec3(3, 0, -2)), 0.f, 1e-3f) << w << "x" << h;
    }
}

TEST_F(ControlsTest, without_a_floor_the_plane_y_zero_is_used_and_the_sky_keeps_the_last_point) {
    // 200 px right of the centre, so the point must lie to the +X side and not below the camera.
    Input::TouchDown(1, {600, 300});
    world.Frames(1);
    ASSERT_EQ(floor_clicks.size(), 1u);
    EXPECT_NEAR(floor_clicks[0].y, 0.f, 1e-4f);
    EXPECT_GT(floor_clicks[0].x, 1.f);
    Input::TouchUp(1);
    world.Frames(1);
    // Turn the camera to the sky: the floor point stays where it was.
    Camera::Main()->GetTransform().SetRotation(Math::LookRotation({0, 1, 0}, {0, 0, 1}));
    Input::TouchDown(1, {400, 300});
    world.Frames(1);
    ASSERT_EQ(floor_clicks.size(), 2u);
    // The ray to the sky meets no floor, but the tap is still reported. The old point is kept and
    // not computed again, so an exact comparison holds.
    EXPECT_EQ(floor_clicks[1], floor_clicks[0]);
}

TEST_F(ControlsTest, a_tap_on_objects_goes_to_the_one_nearest_the_floor_point_and_skips_destroyed_ones) {
    Floor();
    // Two boxes stacked under the screen centre: the lower one is nearer the floor point.
    SceneObject* high = Thing("High", {0, 3, 0});
    SceneObject* low = Thing("Low", {0, 1, 0});
    world.Frames(1);
    Input::TouchDown(1, {400, 300});
    world.Frames(1);
    ASSERT_EQ(object_clicks.size(), 1u);
    // The ray comes from above and meets the high box first, so taking the first hit would be
    // wrong; height above the floor point, 1 against 3, decides.
    EXPECT_EQ(object_clicks[0], low->GetComponent<Selectable>());
    EXPECT_TRUE(floor_clicks.empty());
    EXPECT_TRUE(mouse->IsInRaycast(high));
    EXPECT_TRUE(mouse->IsInRaycast(low));

    world.GetScene().DestroyNow(low);
    // No frame has run since the tap, so the list still refers to the destroyed box and the search
    // has to pass over it.
    EXPECT_EQ(mouse->GetNearestRaycastList(Vec3(0.f)), high->GetComponent<Selectable>());
    high->GetComponent<Selectable>()->SetActive(false, false);
    EXPECT_EQ(mouse->GetNearestRaycastList(Vec3(0.f)), nullptr);  // culled objects are not clicked
}

TEST_F(ControlsTest, an_object_99_units_or_more_from_the_floor_point_is_ignored) {
    SceneObject* far = world.GetScene().CreateObject("Far");
    far->GetTransform().SetPosition({0, 0, -120});
    far->AddComponent<Selectable>();
    // Filled by hand, so the object needs no collider and no ray.
    mouse->raycast_list = {Ref<SceneObject>(far)};
    // From z = -21.5 the object at -120 is 98.5 away and is found; from -21 it is exactly 99 away
    // and is not.
    EXPECT_EQ(mouse->GetNearestRaycastList({0, 0, -21.5f}), far->GetComponent<Selectable>());
    EXPECT_EQ(mouse->GetNearestRaycastList({0, 0, -21}), nullptr);
    // There is no inventory bar in this scene, and -1 stands for no selected slot.
    EXPECT_EQ(mouse->GetInventorySelectedSlotIndex(), -1);
    EXPECT_FALSE(mouse->IsMouseOverUI());
}

TEST_F(ControlsTest, the_selected_slots_come_from_the_inventory_and_equipment_bars) {
    SceneObject* bars = world.GetScene().CreateObject("Bars");
    auto* inventory = bars->AddComponent<InventoryBar>();
    auto* equip = bars->AddComponent<EquipBar>();
    inventory->selected_slot = 3;
    equip->selected_slot = 1;
    EXPECT_EQ(mouse->GetInventorySelectedSlotIndex(), 3);
    EXPECT_EQ(mouse->GetEquippedSelectedSlotIndex(), 1);
    inventory->CancelSelection();
    EXPECT_EQ(mouse->GetInventorySelectedSlotIndex(), -1);
    // The equipment selection was not cancelled, so the -1 below comes from the bar being gone.
    world.GetScene().DestroyNow(bars);
    EXPECT_EQ(mouse->GetEquippedSelectedSlotIndex(), -1);
}

}  // namespace
}  // namespace Tarnwick
