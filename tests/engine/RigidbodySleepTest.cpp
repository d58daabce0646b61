/*
 * Runs the real engine to check when a resting physics body falls asleep, what leaves it asleep
 * and what wakes it. The fixture builds a floor, a ledge and a ball touching the ledge, and the
 * tests let the ball settle before they disturb it. The ball and ledge pointers refer to objects
 * of the current scene, so a new scene has to renew them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/Engine.h"
#include "support/PhysicsScene.h"
#include "support/TestWorld.h"

namespace Tarnwick {
namespace {

// A ball that may sleep, resting on a ledge above the floor.
struct Sleeper : ::testing::Test {
    TestWorld world;
    BoxCollider* ledge = nullptr;
    Rigidbody* ball = nullptr;

    Scene& scene() { return world.GetScene(); }
    void Steps(int n) {
        // The frame time is exactly one fixed step, so n frames advance the simulation by n steps'
        // worth of time.
        for (int i = 0; i < n; ++i) world.GetEngine().Frame(world.GetEngine().Config().fixed_step);
    }
    // A fresh scene each time.
    void SetUp() override {
        world.GetEngine().NewEmptyScene("Sleep");
        AddFloor(scene(), 40.f);
        ledge = AddBox(scene(), "Ledge", {0, 1.5f, 0}, {2, 1, 2});
        SceneObject* o = scene().CreateObject("Ball");
        // The ledge is centred at 1.5 with its top at 2.0, so a ball of radius 0.5 starts in
        // contact at 2.5.
        o->GetTransform().SetPosition({0, 2.5f, 0});
        auto* s = o->AddComponent<SphereCollider>();
        s->radius = 0.5f;
        s->Refresh();
        ball = o->AddComponent<Rigidbody>();
        ball->can_sleep = true;
        ball->Refresh();
    }
    Vec3 Pos() const { return ball->GetTransform().Position(); }
    // Long enough at rest to fall asleep.
    void Settle() { Steps(200); }
};

TEST_F(Sleeper, a_body_at_rest_sleeps_and_leaves_its_transform_unchanged) {
    Settle();
    const Vec3 at = Pos();
    EXPECT_NEAR(at.y, 2.5f, 0.05f) << "on the ledge";
    EXPECT_TRUE(ball->IsSleeping());
    // The stamp also catches a change of rotation, which comparing positions would miss.
    const uint64_t stamp = ball->GetTransform().ChangeStamp();
    ball->SetVelocity(Vec3(0.f, 0.f, Rigidbody::kRestSpeed * 0.5f));  // slower than rest speed
    Steps(50);
    EXPECT_EQ(ball->GetTransform().ChangeStamp(), stamp);
    EXPECT_EQ(Pos(), at);
    EXPECT_TRUE(ball->IsSleeping()) << "rest speed lets it sleep on";
    ball->SetKinematic(true);
    EXPECT_FALSE(ball->IsSleeping()) << "a kinematic body follows its transform, asleep or not";
}

TEST_F(Sleeper, what_would_move_a_sleeping_body_wakes_it) {
    struct Case {
        const char* name;
        std::function<void()> push;
    };
    const Case cases[] = {
        {"a velocity above rest speed", [&] { ball->SetVelocity({0, 0, 3}); }},
        {"an impulse", [&] { ball->AddImpulse({0, 0, 3}); }},
        {"its ledge taken away", [&] { scene().DestroyNow(&ledge->GetSceneObject()); }},
        {"its ledge moved away", [&] { ledge->GetTransform().SetPosition({10, 1.5f, 0}); }},
        {"another body running into it",
         [&] {
             SceneObject* o = scene().CreateObject("Runner");
             // Centres 4 apart and radii of 0.5 leave a gap of 3, which takes 0.3 seconds at speed
             // 10. Without gravity the runner stays level with the ball.
             o->GetTransform().SetPosition({-4.f, 2.5f, 0});
             auto* s = o->AddComponent<SphereCollider>();
             s->radius = 0.5f;
             s->Refresh();
             auto* rb = o->AddComponent<Rigidbody>();
             rb->use_gravity = false;
             rb->mass = 5.f;
             rb->SetVelocity({10, 0, 0});
             rb->Refresh();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Calling this again for each case drops what the last one did. The lambdas read ball and
        // ledge when called, so they act on the new objects.
        SetUp();
        Settle();
        const Vec3 at = Pos();
        ASSERT_TRUE(ball->IsSleeping());
        c.push();
        // The runner needs a few steps to arrive, so waking is checked over the whole run.
        bool woke = false;
        for (int i = 0; i < 60; ++i) {
            Steps(1);
            woke = woke || !ball->IsSleeping();
        }
        EXPECT_TRUE(woke);
        EXPECT_GT(glm::length(Pos() - at), 0.2f);
    }
}

TEST_F(Sleeper, turning_a_sleeping_body_turns_it) {
    Settle();
    const Quat turn = Math::AngleAxis(40.f, Math::kUp);
    ball->MoveRotation(turn);
    Steps(2);
    EXPECT_LT(Math::Angle(ball->GetTransform().Rotation(), turn), 1.f);
}

}  // namespace
}  // namespace Tarnwick
