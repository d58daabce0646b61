/*
 * Drives a camera rig with simulated mouse and key input and checks its zoom, turning, shake,
 * freelook lock and following. MakeRig places a target and a camera object, and the tests then set
 * input values, run frames and read the rig's fields and the position it leaves on the camera. The
 * rig eases towards its goal, so tests that need a settled position let a few seconds pass first.
 * Two tests add a floor and a character to check steering by the camera's yaw and the choice of a
 * target at start.
 */
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "game/GameLinks.h"
#include "game/TheCamera.h"
#include "support/CharacterScene.h"
#include "support/TestWorld.h"
#include "ui/TheUI.h"

namespace Tarnwick {
namespace {

struct CameraRigFixture : ::testing::Test {
    TestWorld world;
    std::unique_ptr<TestInput> input;
    SceneObject* target = nullptr;
    TheCamera* rig = nullptr;

    Scene& scene() { return world.GetScene(); }

    // A camera at the target plus offset, made the way a scene load makes it.
    TheCamera* MakeRig(CameraMode mode, const Vec3& offset = {0, 10, 10}, bool with_target = true) {
        // The input exists before the rig because the rig subscribes to the mouse's right clicks
        // when it starts, on its first frame.
        input = std::make_unique<TestInput>(scene());
        if (with_target) {
            target = scene().CreateObject("Target");
            target->GetTransform().SetPosition({1, 0, 2});
        }
        SceneObject* o = scene().CreateObject("MainCamera");
        // With the default offset the camera stands at (1, 0, 2) + (0, 10, 10) = (1, 10, 12) and
        // looks back along the offset at the target. Without a target the offset counts from the
        // world origin.
        o->GetTransform().SetPositionAndRotation(
            (target ? target->GetTransform().Position() : Vec3(0.f)) + offset, Math::LookRotation(-offset));
        auto cam = std::make_unique<Camera>();
        auto tc = std::make_unique<TheCamera>();
        tc->mode = mode;
        tc->follow_offset = offset;
        tc->follow_target = target;
        // Both components are attached before FinishCreation creates them as one batch. The rig
        // can then find the Camera beside it, and its mode, offset and target are already set when
        // its creation step runs.
        std::vector<Component*> batch{o->AttachComponent(std::move(cam), false),
                                      o->AttachComponent(std::move(tc), false)};
        scene().FinishCreation(batch);
        // The unique_ptrs were moved from above, so the rig is looked up on its object.
        rig = o->GetComponent<TheCamera>();
        return rig;
    }
    Vec3 CamPos() const { return rig->GetTransform().Position(); }
};

TEST_F(CameraRigFixture, CreationMakesTheGuideObjectAndTakesTheCameraComponent) {
    MakeRig(CameraMode::ThirdPerson);
    EXPECT_EQ(TheCamera::Get(), rig);
    EXPECT_EQ(TheCamera::GetCamera(), rig->GetSceneObject().GetComponent<Camera>());
    SceneObject* guide = scene().FindObject("CameraTarget");
    ASSERT_TRUE(guide);
    EXPECT_EQ(rig->target_transform.Get(), guide);
    // The guide starts where the camera is, not at the followed target, so the first frame has no
    // jump to make.
    EXPECT_EQ(guide->GetTransform().Position(), CamPos());
    EXPECT_EQ(rig->rotated_offset, Vec3(0, 10, 10));
}

TEST_F(CameraRigFixture, ZoomStopsAtItsLimits) {
    MakeRig(CameraMode::ThirdPerson);
    // Scroll counts half and pinch in full: 0.4 * 0.5 + 0.1 = 0.3. The sum is held between -1 and
    // 0.5, so the last row gives 4 * 0.5 - 1 = 1 and ends at 0.5.
    struct Case {
        float scroll, pinch, expected;
    } cases[] = {
        {10.f, 0.f, 0.5f}, {-10.f, 0.f, -1.f}, {0.f, 5.f, 0.5f}, {0.f, -5.f, -1.f}, {0.4f, 0.1f, 0.3f},
        // Clamped once, after both: a clamp between them would give -0.5.
        {4.f, -1.f, 0.5f}};
    for (auto& c : cases) {
        rig->current_zoom = 0.f;
        input->mouse->mouse_scroll = c.scroll;
        input->mouse->zoom_value = c.pinch;
        world.Frames(1);
        EXPECT_NEAR(rig->current_zoom, c.expected, 1e-5f) << c.scroll << " " << c.pinch;
    }
    // With the input cleared the zoom stays where it is put. At the limit of 0.5 the camera keeps
    // half its offset, about 7.07 of the 14.14 that (0, 10, 10) measures.
    input->mouse->mouse_scroll = input->mouse->zoom_value = 0.f;
    rig->current_zoom = 0.5f;
    world.Frames(1);
    EXPECT_NEAR(glm::length(rig->current_offset), glm::length(Vec3(0, 10, 10)) * 0.5f, 1e-3f);
}

TEST_F(CameraRigFixture, TopDownTurnsTheOtherWayThanThirdPerson) {
    float angles[2];
    CameraMode modes[2] = {CameraMode::TopDown, CameraMode::ThirdPerson};
    for (int i = 0; i < 2; ++i) {
        TestWorld w;
        TestInput in(w.GetScene());
        SceneObject* o = w.GetScene().CreateObject("Cam");
        auto tc = std::make_unique<TheCamera>();
        tc->mode = modes[i];
        tc->follow_offset = {0, 5, 5};
        TheCamera* c = static_cast<TheCamera*>(o->AttachComponent(std::move(tc), false));
        w.GetScene().FinishCreation({c});
        in.keys->rotate_cam = 1.f;
        w.Frames(1);
        // Height is dropped from the offset, so this is the pure turn around the vertical axis. At
        // 90 degrees per second one frame of 1/60 s turns it by 1.5 degrees.
        angles[i] = Math::SignedAngle(Vec3(0, 0, 5), Math::Flat(c->rotated_offset), Math::kUp);
        EXPECT_NEAR(std::fabs(angles[i]), 90.f / 60.f, 1e-3f);
    }
    // A negative product means opposite signs, whichever of the two modes turns left.
    EXPECT_LT(angles[0] * angles[1], 0.f);
}

TEST_F(CameraRigFixture, AShakeTremblesForItsDurationInXAndYOnlyThenEasesBack) {
    MakeRig(CameraMode::ThirdPerson);
    // The rig needs time to settle, or its own easing would be mistaken for the shake.
    world.Seconds(3.f);
    Vec3 rest = CamPos();
    rig->Shake(2.f, 0.5f);
    int frames = 0;
    while (rig->shake_timer > 0.f) {
        world.Frames(1);
        ++frames;
        // At intensity 2 the limit of 0.04 means that shake_vector stays within 0.02 on each of
        // the two axes.
        EXPECT_LE(std::fabs(rig->shake_vector.x) * rig->shake_intensity, 0.04f + 1e-6f);
        EXPECT_LE(std::fabs(rig->shake_vector.y) * rig->shake_intensity, 0.04f + 1e-6f);
        EXPECT_EQ(rig->shake_vector.z, 0.f);
        EXPECT_NEAR(CamPos().z, rest.z, 1e-4f);
        // Ends the loop if the timer does not run down; 0.5 s should take about 30 frames.
        ASSERT_LT(frames, 100);
    }
    EXPECT_NEAR(frames, 30, 1);
    // When the timer ends the camera is still displaced, since it eases back instead of snapping.
    EXPECT_GT(glm::distance(CamPos(), rest), 1e-4f);
    // The vector keeps its last value after the shake, so an unchanged vector proves that no new
    // tremble was computed.
    Vec3 last = rig->shake_vector;
    world.Seconds(3.f);
    EXPECT_EQ(rig->shake_vector, last) << "no shake after the end";
    EXPECT_NEAR(glm::distance(CamPos(), rest), 0.f, 1e-3f);
    // A new shake replaces a running one.
    rig->Shake(1.f, 2.f);
    world.Frames(1);
    rig->Shake(3.f, 0.1f);
    // Almost 2 s of the first shake were left, so the timer takes the new duration and not the
    // longer of the two.
    EXPECT_FLOAT_EQ(rig->shake_timer, 0.1f);
    EXPECT_FLOAT_EQ(rig->shake_intensity, 3.f);
}

TEST_F(CameraRigFixture, ThePitchLimitUndoesTheFrameThatCrossesIt) {
    MakeRig(CameraMode::ThirdPersonShooter, {0, 2, 6});
    // A high speed makes the pitch steps large, so a single frame can overshoot the limit.
    rig->freelook_speed_y = 600.f;
    input->mouse->mouse_hold_right = true;
    world.Frames(1);
    ASSERT_TRUE(rig->IsLocked());
    Transform& guide = rig->target_transform->GetTransform();
    bool undone = false;
    for (int i = 0; i < 120; ++i) {
        input->mouse->mouse_delta = {0.f, i < 60 ? -1.f : 1.f};  // down past the limit, then up past it
        Quat before = guide.Rotation();
        Vec3 offset_before = rig->rotated_offset;
        world.Frames(1);
        // An up vector with a vertical part of 0.2 is tilted about 78 degrees from upright; the
        // guide may not tip further.
        EXPECT_GE(guide.Up().y, 0.2f - 1e-4f) << "frame " << i;
        // The guide's rotation and the offset must be put back together, or they would no longer
        // describe the same view. The frame is undone whole, not clamped to the limit.
        if (guide.Rotation() == before && rig->rotated_offset == offset_before) undone = true;
    }
    EXPECT_TRUE(undone);
    input->mouse->mouse_hold_right = false;
    world.Frames(1);
    EXPECT_FALSE(rig->IsLocked()) << "without toggle_freelook the lock follows the right button";
}

TEST_F(CameraRigFixture, WithToggleFreelookRightClicksFlipTheLockAndABlockingPanelFreesIt) {
    MakeRig(CameraMode::ThirdPersonShooter);
    rig->toggle_freelook = true;
    world.Frames(1);  // starts the rig, which subscribes to right clicks
    EXPECT_TRUE(rig->IsLocked()) << "the shooter view starts locked";
    input->mouse->onRightClick(Vec3(0.f));
    EXPECT_FALSE(rig->IsLocked());
    input->mouse->onRightClick(Vec3(0.f));
    EXPECT_TRUE(rig->IsLocked());
    world.Frames(3);
    EXPECT_TRUE(rig->IsLocked()) << "the right button alone does not decide it";

    bool blocking = true;
    // The hook is global and the lambda holds a reference to a local variable, so the old hook is
    // put back before the test returns.
    auto saved_panel = GameLinks::is_blocking_panel_opened;
    GameLinks::is_blocking_panel_opened = [&] { return blocking; };
    world.Frames(1);
    EXPECT_TRUE(rig->IsLocked()) << "without a HUD no panel can block";
    world.GetScene().CreateObject("Hud")->AddComponent<TheUI>();
    blocking = false;
    world.Frames(1);
    EXPECT_TRUE(rig->IsLocked());
    blocking = true;
    world.Frames(1);
    EXPECT_FALSE(rig->IsLocked());
    GameLinks::is_blocking_panel_opened = saved_panel;
}

TEST_F(CameraRigFixture, WithoutATargetZoomTurnAndShakeStillRun) {
    MakeRig(CameraMode::ThirdPerson, {0, 10, 10}, false);
    Vec3 start = CamPos();
    // The scroll value stays set for ten frames: the first already gives 1 * 0.5 = 0.5, and the
    // later ones are held at that limit.
    input->mouse->mouse_scroll = 1.f;
    input->keys->rotate_cam = 1.f;
    rig->Shake(2.f, 0.5f);
    world.Frames(10);
    EXPECT_NEAR(rig->current_zoom, 0.5f, 1e-5f);
    EXPECT_NE(rig->rotated_offset, Vec3(0, 10, 10));
    EXPECT_GT(glm::distance(CamPos(), start), 0.f);
    // The camera trembles but stays near its start, although zoom and turn have changed the
    // offset.
    EXPECT_LT(glm::distance(CamPos(), start), 0.5f);
}

TEST_F(CameraRigFixture, ALookStraightDownStillGivesUnitHorizontalFacings) {
    MakeRig(CameraMode::TopDown, {0, 10, 0.001f});
    // A vertical look direction has no horizontal part, so flattening it leaves a vector of zero
    // length that cannot be normalised. The facing still has to follow the yaw.
    rig->GetTransform().SetRotation(Math::Euler({-90.f, 30.f, 0.f}));
    Vec3 front = rig->GetFacingFront(), right = rig->GetFacingRight();
    EXPECT_NEAR(glm::length(front), 1.f, 1e-4f);
    EXPECT_EQ(front.y, 0.f);
    EXPECT_NEAR(glm::length(right), 1.f, 1e-4f);
    EXPECT_NEAR(glm::dot(front, right), 0.f, 1e-4f);
    EXPECT_NEAR(glm::dot(rig->GetRotation() * Math::kForward, front), 1.f, 1e-4f);
    EXPECT_NEAR(glm::dot(rig->GetFacingRotation() * Math::kForward, front), 1.f, 1e-4f);
    EXPECT_NEAR(glm::distance(rig->GetTargetPosOffsetFace(2.f), rig->GetTargetPos() + front * 2.f), 0.f,
                1e-5f);
}

TEST_F(CameraRigFixture, MoveToTargetPlacesAtOnceAndLaterFramesEaseFromThere) {
    MakeRig(CameraMode::ThirdPerson);
    rig->MoveToTarget({20, 0, 20});
    EXPECT_EQ(CamPos(), Vec3(20, 10, 30));
    EXPECT_NEAR(glm::distance(rig->GetTargetPos(), Vec3(20, 0, 20)), 0.f, 1e-5f);
    // The target itself is still at (1, 0, 2), so the goal is (1, 10, 12), about 26 units from
    // where the camera was placed.
    world.Frames(1);
    Vec3 goal = target->GetTransform().Position() + Vec3(0, 10, 10);
    float d1 = glm::distance(CamPos(), goal);
    EXPECT_GT(d1, 1.f) << "eases, does not jump";
    world.Seconds(4.f);
    EXPECT_NEAR(glm::distance(CamPos(), goal), 0.f, 0.05f);
}

TEST_F(CameraRigFixture, TheCharacterSteersRelativeToTheCameraYaw) {
    AddFloor(scene(), 40.f);
    MakeRig(CameraMode::ThirdPerson, {10, 5, 0});  // looking along -X
    PlayerCharacter* pc = AddCharacter(scene(), {0, 0, 0});
    // The camera stands on the +X side of its target, so the forward key, -Z in input space, has
    // to become -X in the world.
    input->keys->move = {0, 0, -1};  // forward
    PhysicsSteps(world.GetEngine(), 60);
    Vec3 v = Math::Normalized(Math::Flat(pc->GetMove()));
    EXPECT_NEAR(glm::dot(v, rig->GetFacingFront()), 1.f, 1e-3f);
    EXPECT_NEAR(glm::dot(v, Vec3(-1, 0, 0)), 1.f, 1e-3f);
}

TEST_F(CameraRigFixture, AtStartTheRigFollowsTheCharacterWhenGivenNoTarget) {
    AddFloor(scene(), 40.f);
    PlayerCharacter* pc = AddCharacter(scene(), {3, 0, 3});
    MakeRig(CameraMode::TopDown, {0, 10, 10}, false);
    // The rig was created without a target and picks the character in its start step, which runs
    // in this frame.
    world.Frames(1);
    EXPECT_EQ(rig->follow_target.Get(), &pc->GetSceneObject());
}

}  // namespace
}  // namespace Tarnwick
