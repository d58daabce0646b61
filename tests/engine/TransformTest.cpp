/*
 * Checks that world placements, change stamps and the queue of moved objects stay right as a small
 * tree of transforms is changed, read and reparented. Each world matrix is compared with one
 * recomputed from local values up the parent chain. The case tables run in order on one tree
 * without resetting it, so a case starts from what the earlier ones left behind.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Scene.h"
#include "support/TestWorld.h"

namespace Tarnwick {
namespace {

// Root / Arm / Hand / Finger, and Root / Leg: a small model an animator poses.
struct TransformTree : ::testing::Test {
    TestWorld world;
    SceneObject* root = nullptr;
    SceneObject* arm = nullptr;
    SceneObject* hand = nullptr;
    SceneObject* finger = nullptr;
    SceneObject* leg = nullptr;

    void SetUp() override {
        Scene& scene = world.GetEngine().NewEmptyScene("Test");
        root = scene.CreateObject("Root");
        arm = scene.CreateObject("Arm", root);
        hand = scene.CreateObject("Hand", arm);
        finger = scene.CreateObject("Finger", hand);
        leg = scene.CreateObject("Leg", root);
        // One unit up per level puts Root, Arm, Hand and Finger at world heights 1, 2, 3 and 4, so
        // a level left out of the chain shows up as a wrong height.
        for (SceneObject* o : All()) o->GetTransform().SetLocalPosition({0.f, 1.f, 0.f});
    }
    std::vector<SceneObject*> All() const { return {root, arm, hand, finger, leg}; }

    // The world matrix from the local placements alone, without any cache.
    static Mat4 Expected(const Transform& t) {
        // Matrices apply from right to left: scale first, then rotation, then translation. The
        // recursion below puts the parent's matrix on the left and ends at a transform without a
        // parent.
        Mat4 local = glm::translate(Mat4(1.f), t.LocalPosition()) * glm::mat4_cast(t.LocalRotation()) *
                     glm::scale(Mat4(1.f), t.LocalScale());
        return t.Parent() ? Expected(*t.Parent()) * local : local;
    }
    // Checking also reads all five world matrices, so the next change meets transforms that have
    // just been read. A failed ASSERT_NEAR leaves only this helper, and the calling test carries
    // on.
    void ExpectWorldRight(const std::string& when) {
        for (SceneObject* o : All()) {
            const Mat4 got = o->GetTransform().LocalToWorld();
            const Mat4 want = Expected(o->GetTransform());
            for (int c = 0; c < 4; ++c)
                for (int r = 0; r < 4; ++r)
                    ASSERT_NEAR(got[c][r], want[c][r], 1e-5f) << o->Name() << " " << when;
        }
    }
};

TEST_F(TransformTree, changes_in_any_order_leave_every_world_placement_right) {
    const Quat turn = Math::AngleAxis(30.f, Math::kUp);
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    // The cases differ in what is read between changes, since a cached world matrix can go stale
    // when a change follows a read or when two changes come without one.
    const Case cases[] = {
        {"parent then child",
         [&] {
             arm->GetTransform().SetLocalRotation(turn);
             hand->GetTransform().SetLocalPosition({1, 0, 0});
         }},
        {"child then parent",
         [&] {
             finger->GetTransform().SetLocalPosition({0, 0, 2});
             arm->GetTransform().SetLocalPosition({3, 0, 0});
         }},
        {"a child read between two changes",
         [&] {
             hand->GetTransform().SetLocalPosition({0, 2, 0});
             (void)finger->GetTransform().Position();  // cleans the finger and everything above it
             root->GetTransform().SetLocalRotation(turn);
         }},
        {"the same part twice with a read between",
         [&] {
             arm->GetTransform().SetLocalPosition({0, 0, 1});
             (void)hand->GetTransform().Position();
             // The leg is not below the arm, so the read after this line does not touch the arm.
             // The scale change then reaches an arm that has not been read since its rotation
             // changed.
             arm->GetTransform().SetLocalRotation(turn * turn);
             (void)leg->GetTransform().Position();
             arm->GetTransform().SetLocalScale({2, 2, 2});
         }},
        {"a part moved under another",
         [&] {
             leg->GetTransform().SetLocalPosition({1, 1, 1});
             // From here on the hand and finger follow the leg, so the leg's rotation on the next
             // line has to reach them.
             hand->GetTransform().SetParent(&leg->GetTransform(), false);
             leg->GetTransform().SetLocalRotation(turn);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectWorldRight("before");
        c.change();
        ExpectWorldRight("after the change");
        // Added to the current position, so the root really moves in each case: x goes from 0 to
        // 2.5 over the five cases.
        root->GetTransform().SetLocalPosition(root->GetTransform().LocalPosition() + Vec3(0.5f, 0, 0));
        ExpectWorldRight("after the root moved");
        hand->GetTransform().SetLocalRotation(turn);
        ExpectWorldRight("after one more change");
    }
}

TEST_F(TransformTree, every_transform_under_a_change_gets_a_new_stamp_and_each_change_costs_one) {
    std::vector<uint64_t> before;
    for (SceneObject* o : All()) before.push_back(o->GetTransform().ChangeStamp());
    // This counter is shared by all transforms, so nothing but the three changes below may alter a
    // transform before it is read again.
    const uint64_t global = Transform::GlobalChangeStamp();
    hand->GetTransform().SetLocalPosition({2, 0, 0});
    hand->GetTransform().SetLocalRotation(Math::AngleAxis(10.f, Math::kUp));
    arm->GetTransform().SetLocalPosition({0, 0, 2});
    const std::vector<SceneObject*> all = All();
    for (size_t i = 0; i < all.size(); ++i) {
        // The finger is never changed directly; its new stamp comes from the hand and arm above
        // it. The root and leg must keep their old stamps.
        const bool under_arm = all[i] == arm || all[i] == hand || all[i] == finger;
        EXPECT_EQ(all[i]->GetTransform().ChangeStamp() != before[i], under_arm) << all[i]->Name();
    }
    EXPECT_GT(Transform::GlobalChangeStamp(), global);
    // One stamp per change: the transforms below a change read it, none is stamped for it.
    EXPECT_EQ(Transform::GlobalChangeStamp() - global, 3u);
}

// A watched transform (a collider's) is queued once when it or anything above it changes, and
// never for a change beside it or below a tree it has left.
TEST_F(TransformTree, a_watched_transform_is_queued_when_it_or_one_above_it_changes) {
    Scene& scene = root->GetScene();
    finger->GetTransform().Watch();
    (void)scene.TakeMoved();
    // Taking the list empties it, so each count covers only what happened since the last take.
    // Counting the finger's entries, rather than just finding one, shows when it is queued twice.
    auto queued = [&] {
        int n = 0;
        for (const Ref<SceneObject>& r : scene.TakeMoved()) n += r.Get() == finger;
        return n;
    };
    struct Case {
        const char* name;
        std::function<void()> change;
        int queued;
    };
    const Quat turn = Math::AngleAxis(30.f, Math::kUp);
    // The order matters: the leg is above the finger only once the hand has moved under it, and
    // from then on the arm no longer is.
    const std::vector<Case> cases = {
        {"the finger itself", [&] { finger->GetTransform().SetLocalPosition({1, 0, 0}); }, 1},
        {"the root, three above", [&] { root->GetTransform().SetLocalRotation(turn); }, 1},
        {"the arm twice", [&] {
             arm->GetTransform().SetLocalPosition({0, 2, 0});
             arm->GetTransform().SetLocalScale({2, 2, 2});
         }, 1},
        {"the leg, beside it", [&] { leg->GetTransform().SetLocalPosition({0, 3, 0}); }, 0},
        {"the hand moved under the leg", [&] { hand->GetTransform().SetParent(&leg->GetTransform()); }, 1},
        {"the leg, now above it", [&] { leg->GetTransform().SetLocalPosition({0, 4, 0}); }, 1},
        {"the arm, no longer above it", [&] { arm->GetTransform().SetLocalPosition({0, 5, 0}); }, 0},
        {"the finger taken out, then the leg", [&] {
             // Reparenting can queue the finger by itself, so the list is emptied before the leg
             // moves and only that move is counted.
             finger->GetTransform().SetParent(nullptr);
             (void)scene.TakeMoved();
             leg->GetTransform().SetLocalPosition({0, 6, 0});
         }, 0},
        {"the finger put back under the arm, then the root", [&] {
             // Emptied again after the reparenting, so the expected 1 comes from the root's move
             // alone.
             finger->GetTransform().SetParent(&arm->GetTransform(), false);
             (void)scene.TakeMoved();
             root->GetTransform().SetLocalPosition({1, 1, 1});
         }, 1},
        {"the root after the finger is no longer watched", [&] {
             // Has to be the last case, because the finger is not watched again afterwards.
             finger->GetTransform().Unwatch();
             root->GetTransform().SetLocalPosition({2, 1, 1});
         }, 0},
    };
    for (const Case& c : cases) {
        c.change();
        EXPECT_EQ(queued(), c.queued) << c.name;
        ExpectWorldRight(c.name);
    }
}

}  // namespace
}  // namespace Tarnwick
