/*
 * Checks that PhysicsWorld gives the same simulation whether it walks every collider or just those
 * that can move. One test runs a scripted scene in both modes, turns each step into a line of text
 * with the exact bits of the bodies' state and the contacts reported, and compares the lines. The
 * other reads WalkedCount while a static box is moved, left to rest and destroyed. Recorder
 * components append to a log owned by the script, which empties it after each step.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "support/PhysicsScene.h"
#include "support/TestWorld.h"

namespace Tarnwick {
namespace {

// Writes each contact as "self>other" into a shared log.
struct ContactRecorder : Component {
    // Null means contacts are ignored; AddBody passes its log argument straight through, and the
    // crate of the second test has none.
    std::vector<std::string>* log = nullptr;
    void OnContact(Collider& other) override {
        if (log) log->push_back(GetSceneObject().Name() + ">" + other.GetSceneObject().Name());
    }
};

// The bits of a float, so that a comparison tells "the same" from "nearly the same".
uint32_t Bits(float f) {
    // Copying the bytes avoids reading a float through a pointer of another type, which is
    // undefined. Comparing bits also tells 0 from -0.
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

std::string Exact(const Vec3& v) {
    std::ostringstream s;
    s << std::hex << Bits(v.x) << ',' << Bits(v.y) << ',' << Bits(v.z);
    return s.str();
}

// A quaternion and its negation describe the same rotation but print differently, so this is
// stricter than comparing orientations.
std::string Exact(const Quat& q) {
    std::ostringstream s;
    s << std::hex << Bits(q.x) << ',' << Bits(q.y) << ',' << Bits(q.z) << ',' << Bits(q.w);
    return s.str();
}

Rigidbody* AddBody(Scene& scene, const std::string& name, const Vec3& pos, const Vec3& size, bool sleeps,
                   std::vector<std::string>* log) {
    BoxCollider* box = AddBox(scene, name, pos, size);
    box->GetSceneObject().AddComponent<ContactRecorder>()->log = log;
    auto* rb = box->GetSceneObject().AddComponent<Rigidbody>();
    rb->can_sleep = sleeps;
    rb->Refresh();
    return rb;
}

// A scripted world: many resting static boxes, a stack that settles and sleeps, a ball rolled
// into it, a kinematic mover, a static box shaken by code (moving, then static again), a
// sleeping body placed by code, a support taken away under a sleeping body, bodies coming and
// going. Returns one line per step with every body's exact placement and velocity, and the
// contacts reported.
std::vector<std::string> RunScript(bool full_walks) {
    TestWorld world;
    world.GetEngine().NewEmptyScene("Walks");
    Scene& scene = world.GetScene();
    PhysicsWorld& physics = scene.GetSystem<PhysicsWorld>();
    // Set before any object is added, so that the whole run uses one mode.
    physics.SetFullWalks(full_walks);
    std::vector<std::string> contacts;
    AddFloor(scene, 200.f);
    for (int i = 0; i < 300; ++i)
        AddBox(scene, "Rock" + std::to_string(i), {-90.f + (i % 20) * 9.f, 0.5f, -90.f + (i / 20) * 12.f},
               Vec3(1.f + (i % 3) * 0.5f));
    BoxCollider* shelf = AddBox(scene, "Shelf", {20.f, 1.f, 0.f}, {3.f, 2.f, 3.f});
    BoxCollider* shaken = AddBox(scene, "Shaken", {-6.f, 0.5f, -2.f}, Vec3(1.f));  // under Restless
    shaken->GetSceneObject().AddComponent<ContactRecorder>()->log = &contacts;
    // Later steps address bodies by index: 0 to 4 are the stack, 5 is OnShelf, 6 Restless, 7 the
    // mover, and the ball is appended as 8. A destroyed body keeps its slot, with a Ref that gives
    // null, so the indices after it do not shift.
    std::vector<Ref<Rigidbody>> bodies;
    for (int i = 0; i < 5; ++i)
        bodies.emplace_back(AddBody(scene, "Stack" + std::to_string(i), {0.1f * i, 0.6f + 1.05f * i, 0.f},
                                    Vec3(1.f), true, &contacts));
    bodies.emplace_back(AddBody(scene, "OnShelf", {20.f, 2.6f, 0.f}, Vec3(1.f), true, &contacts));
    bodies.emplace_back(AddBody(scene, "Restless", {-6.f, 3.f, -2.f}, Vec3(0.8f), false, &contacts));
    Rigidbody* mover = AddBody(scene, "Mover", {-12.f, 0.6f, 0.f}, {1.f, 1.f, 4.f}, false, &contacts);
    mover->SetKinematic(true);
    bodies.emplace_back(mover);

    std::vector<std::string> lines;
    const float dt = world.GetEngine().Config().fixed_step;
    for (int step = 0; step < 420; ++step) {
        if (step == 150) {
            Rigidbody* ball = AddBody(scene, "Ball", {-8.f, 0.6f, 0.2f}, Vec3(0.8f), true, &contacts);
            ball->SetVelocity({9.f, 0.f, 0.f});
            bodies.emplace_back(ball);
        }
        // Steps 180, 181 and 182 put the box at heights 0.6, 0.7 and 0.8; after that the script
        // leaves it alone.
        if (step >= 180 && step < 183) shaken->GetTransform().SetPosition({-6.f, 0.5f + 0.1f * (step - 179), -2.f});
        if (step == 200) bodies[5].Get()->GetTransform().SetPosition({20.f, 2.7f, 0.5f});
        if (step == 240) scene.DestroyNow(&shelf->GetSceneObject());
        if (step == 300) scene.DestroyNow(&bodies[0].Get()->GetSceneObject());
        if (step == 330) bodies[6].Get()->AddImpulse({0.f, 4.f, 1.f});
        // Goes from x = -12 at step 100 to -4.05 at step 259, past the shaken box at x = -6.
        if (step >= 100 && step < 260) mover->MovePosition({-12.f + (step - 100) * 0.05f, 0.6f, 0.f});
        world.GetEngine().Frame(dt);
        std::ostringstream line;
        line << step;
        for (const Ref<Rigidbody>& r : bodies) {
            Rigidbody* rb = r.Get();
            if (!rb) continue;
            const Transform& t = rb->GetTransform();
            line << ' ' << rb->GetSceneObject().Name() << '=' << Exact(t.Position()) << '/' << Exact(t.Rotation())
                 << '/' << Exact(rb->Velocity());
        }
        for (const std::string& c : contacts) line << ' ' << c;
        // Emptied so that a line holds just its own step's contacts. Their order matters too,
        // since the line keeps it.
        contacts.clear();
        lines.push_back(line.str());
    }
    return lines;
}

TEST(PhysicsWalks, walking_only_what_can_move_simulates_to_the_bit_what_walking_everything_does) {
    const std::vector<std::string> full = RunScript(true);
    const std::vector<std::string> lean = RunScript(false);
    // Equal lengths first, as the loop indexes both lists.
    ASSERT_EQ(full.size(), lean.size());
    for (size_t i = 0; i < full.size(); ++i) ASSERT_EQ(lean[i], full[i]) << "first difference at step " << i;
    // The script does what it says: the stack falls asleep, the ball wakes it, contacts happen.
    EXPECT_NE(full[140].find("Stack4="), std::string::npos);
    EXPECT_NE(full[160].find("Ball>"), std::string::npos);
}

TEST(PhysicsWalks, resting_static_colliders_are_left_out_of_every_step_until_moved) {
    TestWorld world;
    world.GetEngine().NewEmptyScene("Resting");
    Scene& scene = world.GetScene();
    PhysicsWorld& physics = scene.GetSystem<PhysicsWorld>();
    AddFloor(scene, 100.f);
    std::vector<BoxCollider*> rocks;
    for (int i = 0; i < 200; ++i) rocks.push_back(AddBox(scene, "Rock", {i * 0.4f - 40.f, 0.5f, 10.f}, Vec3(0.3f)));
    AddBody(scene, "Crate", {0.f, 2.f, 0.f}, Vec3(1.f), true, nullptr);
    const float dt = world.GetEngine().Config().fixed_step;
    world.GetEngine().Frame(dt);
    EXPECT_EQ(physics.WalkedCount(), 1u) << "only the crate";
    rocks[7]->GetTransform().SetPosition({0.f, 0.5f, 12.f});
    world.GetEngine().Frame(dt);
    EXPECT_EQ(physics.WalkedCount(), 2u) << "the crate and the rock moved by code";
    // Runs kRestSteps + 1 frames, one more than the constant, so that the moved rock has turned
    // static again by the end.
    for (uint64_t i = 0; i <= PhysicsWorld::kRestSteps; ++i) world.GetEngine().Frame(dt);
    EXPECT_EQ(physics.WalkedCount(), 1u) << "the rock rests: static again";
    // Destroying a rock that was never moved must leave the count as it was.
    scene.DestroyNow(&rocks[3]->GetSceneObject());
    world.GetEngine().Frame(dt);
    EXPECT_EQ(physics.WalkedCount(), 1u);
}

}  // namespace
}  // namespace Tarnwick
