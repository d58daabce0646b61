/*
 * Checks that a camera's screen-to-world and world-to-screen conversions agree with each other and
 * with its transform. The fixture gives each test a fresh world with one moved and tilted camera
 * and an 800 by 400 screen, so mistakes in position, rotation or aspect show up in the numbers.
 */
#include <gtest/gtest.h>

#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "support/TestWorld.h"

namespace Tarnwick {
namespace {

struct CameraFixture : ::testing::Test {
    Tarnwick::TestWorld world;
    Camera* cam = nullptr;
    void SetUp() override {
        SceneObject* o = world.GetScene().CreateObject("Cam");
        o->GetTransform().SetPositionAndRotation({1, 2, 3}, Math::Euler({-30, 45, 0}));
        cam = o->AddComponent<Camera>();
        Screen::SetSize(800, 400);
    }
};

TEST_F(CameraFixture, RayThroughTheScreenCentreLooksAlongTheCameraForward) {
    Ray r = cam->ScreenPointToRay(Vec2(400, 200));
    Vec3 fwd = cam->GetTransform().Forward();
    EXPECT_NEAR(glm::length(r.direction), 1.f, 1e-5f);
    EXPECT_NEAR(glm::dot(r.direction, fwd), 1.f, 1e-5f);
    // Rays start on the near plane, not at the camera position.
    EXPECT_NEAR(glm::distance(r.origin, Vec3(1, 2, 3) + fwd * cam->near_plane), 0.f, 1e-4f);
}

TEST_F(CameraFixture, AWorldPointProjectsToAScreenPointWhoseRayPassesThroughIt) {
    Vec3 target(4, -1, -6);
    Vec3 sp = cam->WorldToScreenPoint(target);
    Ray r = cam->ScreenPointToRay(sp);
    Vec3 to = target - r.origin;
    EXPECT_NEAR(glm::length(glm::cross(Math::Normalized(to), r.direction)), 0.f, 1e-4f);
    // The projected point has to carry depth as well as x and y, or the way back could not land on
    // the target.
    EXPECT_NEAR(glm::distance(cam->ScreenToWorldPoint(sp), target), 0.f, 1e-3f);
}

TEST_F(CameraFixture, TheTopOfTheScreenIsUpAndTheFieldOfViewIsVertical) {
    Ray top = cam->ScreenPointToRay(Vec2(400, 400));
    Vec3 up = cam->GetTransform().Up();
    EXPECT_GT(glm::dot(top.direction, up), 0.f);
    EXPECT_NEAR(Math::Angle(top.direction, cam->GetTransform().Forward()), cam->field_of_view * 0.5f, 1e-2f);
}

TEST_F(CameraFixture, MainIsTheSceneCamera) {
    EXPECT_EQ(Camera::Main(), cam);
}

}  // namespace
}  // namespace Tarnwick
