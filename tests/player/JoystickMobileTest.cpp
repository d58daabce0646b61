/*
 * Runs the on-screen stick of the default pack's game canvas with touches sent through Input.
 * PlayerControlsMouse decides whether the stick is awake and which way it points; JoystickMobile
 * shows that state by fading its canvas, placing its ring and moving its knob. Content has to be
 * loaded before the canvas can be instantiated, and a frame has to run after each touch before the
 * picture can follow.
 */
#include <gtest/gtest.h>

#include "engine/content/Template.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/UIEventSystem.h"
#include "engine/ui/UIScreen.h"
#include "player/JoystickMobile.h"
#include "player/PlayerControlsMouse.h"
#include "support/TestWorld.h"

namespace Tarnwick {
namespace {

// A portrait phone: the game canvas from the default pack over a camera and the controls.
class JoystickMobileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(world.LoadContent());
        Input::SetScreenSize(1080, 2400);
        Input::Reset();
        Scene& s = world.GetScene();
        SceneObject* cam = s.CreateObject("Camera");
        cam->GetTransform().SetPosition({0, 10, 0});
        cam->GetTransform().SetRotation(Math::LookRotation({0, -1, 0}, {0, 0, -1}));
        cam->AddComponent<Camera>();
        mouse = s.CreateObject("Controls")->AddComponent<PlayerControlsMouse>();
        auto* canvas = world.GetEngine().Content().Get<Template>("UI/GameCanvas");
        ASSERT_TRUE(canvas);
        SceneObject* ui = canvas->Instantiate(s);
        SceneObject* stick_object = ui->Find("Joystick");
        ASSERT_TRUE(stick_object);
        stick = stick_object->GetComponent<JoystickMobile>();
        // A failed assertion in SetUp keeps the test body from running, so the tests can use stick
        // and its parts without checking them again.
        ASSERT_TRUE(stick && stick->canvas && stick->rect && stick->pin);
        world.Frames(1);
    }
    void TearDown() override {
        Input::Reset();
        // The screen state is static like Input, so it is put back for the tests that follow.
        UIScreen::Reset();
    }
    float Alpha() const { return stick->canvas->alpha; }

    TestWorld world{TestWorld::DefaultContent()};
    PlayerControlsMouse* mouse = nullptr;
    JoystickMobile* stick = nullptr;
};

TEST_F(JoystickMobileTest, the_stick_appears_under_the_finger_and_its_knob_follows_the_drag) {
    EXPECT_EQ(Alpha(), 0.f);
    Input::TouchDown(1, {300, 500});
    world.Frames(1);
    Input::TouchMove(1, {300, 500 + 0.05f * 2400});  // 0.05 screen heights up
    world.Frames(1);
    ASSERT_TRUE(mouse->IsJoystickActive());
    // The picture fades at 4 per second: one frame adds 0.067 and fifteen reach 1.
    EXPECT_NEAR(Alpha(), 4.f / 60.f, 1e-5f);
    world.Frames(14);  // a quarter second in all
    EXPECT_NEAR(Alpha(), 1.f, 1e-5f);

    // The ring stands where the finger went down, the knob is pushed the same way.
    Vec3 centre = stick->rect->WorldCenter();  // screen canvas: world units are pixels
    EXPECT_NEAR(centre.x, 300.f, 0.01f);
    EXPECT_NEAR(centre.y, 500.f, 0.01f);
    EXPECT_NEAR(stick->pin->anchored_position.x, 0.f, 1e-4f);
    // The drag is 0.05 of the 0.08 screen heights of a full deflection, so the knob stands at
    // 0.625 of its travel.
    EXPECT_NEAR(stick->pin->anchored_position.y, 0.05f / 0.08f * JoystickMobile::kPinTravel, 1e-3f);
    EXPECT_GT(stick->pin->WorldCenter().y, 500.f);

    // The picture never counts as interface under the finger, so dragging keeps steering.
    EXPECT_FALSE(mouse->IsMouseOverUI());
    EXPECT_FALSE(UIEventSystem::Of(world.GetScene()).IsPointerOverUI(Vec2(300.f, 500.f)));

    Input::TouchUp(1);
    world.Frames(8);
    EXPECT_NEAR(Alpha(), 1.f - 8.f * 4.f / 60.f, 1e-4f);
    // Sixteen frames in all would take off 1.067, so the fade has to stop at 0 and the comparison
    // can be exact.
    world.Frames(8);
    EXPECT_EQ(Alpha(), 0.f);
}

TEST_F(JoystickMobileTest, a_touch_that_stays_near_its_start_never_shows_the_stick) {
    Input::TouchDown(1, {500, 900});
    world.Frames(1);
    // The finger is about 22 px from its start, while the threshold is 0.02 x 2400 = 48 px. The 20
    // frames that follow exceed the fifteen of a full fade, so even a slow appearance would be
    // noticed.
    Input::TouchMove(1, {510, 920});  // under 0.02 screen heights
    world.Frames(20);
    EXPECT_FALSE(mouse->IsJoystickActive());
    EXPECT_EQ(Alpha(), 0.f);
}

TEST(JoystickMobileAlone, without_pointer_controls_the_stick_stays_hidden) {
    TestWorld world;
    SceneObject* o = world.GetScene().CreateObject("Joystick");
    o->AddComponent<RectTransform>();
    // Nothing here adds a canvas, so the component must provide its own as soon as it is added.
    auto* stick = o->AddComponent<JoystickMobile>();
    ASSERT_TRUE(stick->canvas);
    EXPECT_FALSE(stick->canvas->blocks_raycasts);
    world.Frames(10);
    EXPECT_EQ(stick->canvas->alpha, 0.f);
}

}  // namespace
}  // namespace Tarnwick
