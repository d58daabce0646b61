/*
 * Runs physics queries and short simulations on small hand-built scenes and compares hits,
 * contacts and resting places with values worked out from the geometry. The fixture gives each
 * test a fresh world. Queries answer from the current transforms at once, while motion and contact
 * reports need world.Frames or world.Seconds to advance the simulation. Small components placed
 * beside the colliders receive the contacts and count them, log them or destroy the objects
 * involved. Boxes are added by full edge length and spheres by radius, so a unit box at z = -5 has
 * its near face at z = -4.5, and many expected distances follow from that.
 */
#include <gtest/gtest.h>

#include "engine/content/Template.h"
#include "support/PhysicsScene.h"
#include "support/TestWorld.h"

namespace Tarnwick {
namespace {

struct PhysicsFixture : ::testing::Test {
    TestWorld world;
    Scene& scene() { return world.GetScene(); }
    PhysicsWorld& physics() { return scene().GetSystem<PhysicsWorld>(); }
};

// Counts contacts and remembers the last other collider's object name.
struct ContactProbe : Component {
    int count = 0;
    std::string last;
    // The name is copied rather than the collider kept, so the record can still be read after the
    // other object is destroyed.
    void OnContact(Collider& other) override {
        ++count;
        last = other.GetSceneObject().Name();
    }
};

// Carries no data; its address alone shows which object a component search reached.
struct Marker : Component {};

// A projectile that removes itself, and what it hit, on its first contact.
struct SelfDestroyer : Component {
    int hits = 0;
    // The order matters. The count comes first, because the second DestroyNow deletes the object
    // that owns this component, and nothing here may touch a member after it. The reference to the
    // other collider is already dead after the first call.
    void OnContact(Collider& other) override {
        ++hits;
        GetScene().DestroyNow(&other.GetSceneObject());
        GetScene().DestroyNow(&GetSceneObject());
    }
};

TEST_F(PhysicsFixture, ARayHitsTheNearestOfTwoBoxesWithPointNormalAndDistance) {
    AddBox(scene(), "Far", {0, 0, -10}, Vec3(1));
    AddBox(scene(), "Near", {0, 0, -5}, Vec3(1));
    RaycastHit hit;
    ASSERT_TRUE(physics().Raycast({0, 0, 0}, {0, 0, -1}, 100.f, hit));
    EXPECT_EQ(hit.collider->GetSceneObject().Name(), "Near");
    // The near face is at z = -5 + 0.5, which gives 4.5. The normal points back towards the ray's
    // origin, so its z is +1.
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.point.z, -4.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, 1.f, 1e-3f);
    EXPECT_FALSE(physics().Raycast({0, 0, 0}, {0, 0, -1}, 4.f, hit)) << "shorter than the nearest box";

    // RaycastAll returns its hits nearest first, and the box in front does not hide the one behind
    // it: the far face is at 10 - 0.5 = 9.5.
    auto all = physics().RaycastAll({0, 0, 0}, {0, 0, -1}, 100.f);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].collider->GetSceneObject().Name(), "Near");
    EXPECT_EQ(all[1].collider->GetSceneObject().Name(), "Far");
    EXPECT_NEAR(all[1].distance, 9.5f, 1e-3f);
}

TEST_F(PhysicsFixture, LayerMasksAndTheTriggerFlagChooseWhatQueriesSee) {
    AddBox(scene(), "OnLayer3", {0, 0, -5}, Vec3(1), 3);
    SphereCollider* trigger = AddSphere(scene(), "Trigger", {0, 0, -3}, 0.5f, true);
    AddBox(scene(), "Back", {0, 0, -10}, Vec3(1));
    // Along the ray the trigger's surface comes first at 2.5, the box on layer 3 at 4.5 and Back
    // at 9.5, so the name found shows what was filtered out. In the third row both the trigger and
    // the layer 3 box drop out and Back remains. In the fourth the trigger is included but is not
    // on layer 3, so the mask still removes it. An empty name stands for no hit.
    struct Case {
        LayerMask mask;
        QueryTriggers triggers;
        const char* expected;
    } cases[] = {
        {kAllLayers, QueryTriggers::Ignore, "OnLayer3"}, {kAllLayers, QueryTriggers::Include, "Trigger"},
        {~LayerBit(3), QueryTriggers::Ignore, "Back"},   {LayerBit(3), QueryTriggers::Include, "OnLayer3"},
        {LayerBit(7), QueryTriggers::Include, ""},
    };
    for (auto& c : cases) {
        RaycastHit hit;
        bool got = physics().Raycast({0, 0, 0}, {0, 0, -1}, 100.f, hit, QueryFilter{c.mask, c.triggers});
        EXPECT_EQ(got ? hit.collider->GetSceneObject().Name() : std::string(), c.expected)
            << "mask " << c.mask << " triggers " << static_cast<int>(c.triggers);
    }
    // The small sphere lies wholly inside the trigger, and the nearest box face is 1.5 away from
    // its centre, so the two results differ only by the trigger setting.
    auto in = physics().OverlapSphere({0, 0, -3}, 0.2f, QueryFilter{kAllLayers, QueryTriggers::Include});
    auto out = physics().OverlapSphere({0, 0, -3}, 0.2f, QueryFilter{kAllLayers, QueryTriggers::Ignore});
    EXPECT_EQ(in.size(), 1u);
    EXPECT_TRUE(out.empty());

    // The flag changes at run time.
    trigger->SetTrigger(false);
    RaycastHit hit;
    ASSERT_TRUE(physics().Raycast({0, 0, 0}, {0, 0, -1}, 100.f, hit));
    EXPECT_EQ(hit.collider->GetSceneObject().Name(), "Trigger");
}

TEST_F(PhysicsFixture, ZeroDirectionsDisabledCollidersAndRaysFromInsideHitNothing) {
    BoxCollider* box = AddBox(scene(), "Box", {0, 0, -5}, Vec3(1));
    RaycastHit hit;
    // A zero vector cannot be normalised, and NaN or infinity would spoil the comparisons of a
    // spatial search. These inputs count as finding nothing rather than as errors, so callers get
    // false or an empty list.
    EXPECT_FALSE(physics().Raycast({0, 0, 0}, Vec3(0.f), 100.f, hit));
    EXPECT_FALSE(physics().Raycast({NAN, 0, 0}, {0, 0, -1}, 100.f, hit));
    EXPECT_FALSE(physics().Raycast({0, 0, 0}, {0, 0, -1}, NAN, hit));
    EXPECT_TRUE(physics().OverlapSphere({0, NAN, -5}, 1.f).empty());
    EXPECT_TRUE(physics().OverlapBox({0, 0, -5}, {INFINITY, 1, 1}).empty());
    EXPECT_TRUE(physics().RaycastAll({0, 0, 0}, Vec3(0.f), 100.f).empty());
    EXPECT_FALSE(physics().Raycast({0, 0, -5}, {0, 0, -1}, 100.f, hit)) << "starts inside the box";

    SphereCollider* self = AddSphere(scene(), "Self", {0, 0, 0}, 2.f);
    // The ray starts inside Self's own sphere, which gives no hit in any case. The child box, with
    // its face at z = -1.25, is what shows that the ignore filter also covers the objects below
    // the ignored one.
    AddBox(scene(), "Child", {0, 0, -1.5f}, Vec3(0.5f), 0, false, &self->GetSceneObject());
    QueryFilter skip_self;
    skip_self.ignore = &self->GetSceneObject();
    ASSERT_TRUE(physics().Raycast({0, 0, 0}, {0, 0, -1}, 100.f, hit, skip_self));
    EXPECT_EQ(hit.collider->GetSceneObject().Name(), "Box")
        << "own colliders, children included, are skipped";

    // No frame runs between the switch and the query, so disabling and enabling must reach the
    // physics world at once.
    box->SetEnabled(false);
    EXPECT_FALSE(physics().Raycast({0, 0, 0}, {0, 0, -1}, 100.f, hit, skip_self));
    box->SetEnabled(true);
    EXPECT_TRUE(physics().Raycast({0, 0, 0}, {0, 0, -1}, 100.f, hit, skip_self));
}

// A batch walks the broadphase once for all its rays: each ray must still get exactly the answer
// of its own Raycast, whatever it meets (boxes, spheres, a body of two parts, a mesh, a trigger,
// the caster's own colliders) and however it is malformed.
TEST_F(PhysicsFixture, ABatchOfRaysAnswersEachRayAsItsOwnRaycastDoes) {
    AddFloor(scene(), 40.f);
    AddBox(scene(), "Crate", {2, 0.5f, 0}, Vec3(1));
    AddSphere(scene(), "Ball", {-2, 0.5f, 0}, 0.5f);
    AddSphere(scene(), "Sensor", {0, 0.5f, 2}, 0.5f, true);
    SphereCollider* animal = AddSphere(scene(), "Animal", {0, 0.5f, 0}, 0.5f);
    // Sphere and child box share the Rigidbody added to the parent below, which makes them two
    // parts of one body. Ignoring the parent object must leave out both.
    AddBox(scene(), "Horn", {0, 1.2f, -0.4f}, Vec3(0.2f), 0, false, &animal->GetSceneObject());
    animal->GetSceneObject().AddComponent<Rigidbody>()->Refresh();
    AddSphere(scene(), "Deer", {0, 0.5f, -3}, 0.5f);
    SceneObject* ramp = scene().CreateObject("Ramp");
    ramp->GetTransform().SetPosition({0, 0.2f, 6});
    auto* mesh = ramp->AddComponent<MeshCollider>();
    // The ramp rises from y = 0 at z = -1 to y = 1 at z = 1 in local space. The index order gives
    // both triangles an upward normal, facing the ray that comes down from above.
    mesh->vertices = {{-1, 0, -1}, {1, 0, -1}, {1, 1, 1}, {-1, 1, 1}};
    mesh->triangles = {0, 2, 1, 0, 3, 2};
    // The mesh data was filled in after the component was added, so Refresh is needed to build the
    // shape from it.
    mesh->Refresh();
    world.Frames(1);

    using Q = PhysicsWorld::RayQuery;
    const Vec3 down{0, -1, 0};
    // The rays of a case share one length, as RaycastMany takes a single length for the whole
    // batch.
    struct Case {
        const char* what;
        std::vector<Q> rays;
        float length;
    } cases[] = {
        {"ground rays under the animal", {{{0, 1, 0}, down}, {{0.4f, 1, 0}, down}, {{-0.4f, 1, 0}, down},
                                          {{0, 1, 0.4f}, down}, {{0, 1, -0.4f}, down}}, 1.2f},
        {"front rays towards the crate, the ball and the trigger",
         {{{0, 0.5f, 0}, {1, 0, 0}}, {{0, 0.5f, 0}, {-1, 0, 0}}, {{0, 0.5f, 0}, {0, 0, 1}}}, 5.f},
        {"rays reaching the other animal and the ramp", {{{0, 0.5f, 0}, {0, 0, -1}}, {{0, 3, 6}, down}}, 10.f},
        {"rays that miss, are too short or start inside the crate",
         {{{0, 5, 0}, {0, 1, 0}}, {{5, 0.5f, 0}, {-1, 0, 0}}, {{2, 0.5f, 0}, {1, 0, 0}}}, 0.5f},
        {"malformed rays beside good ones",
         {{{0, 1, 0}, Vec3(0.f)}, {{NAN, 1, 0}, down}, {{0, 1, 0}, {0, NAN, 0}}, {{2, 3, 0}, down}}, 5.f},
        {"more rays than one batch holds",
         {{{-3, 1, 0}, down}, {{-2, 1, 0}, down}, {{-1, 1, 0}, down}, {{0, 1, 0}, down}, {{1, 1, 0}, down},
          {{2, 2, 0}, down}, {{3, 1, 0}, down}, {{4, 1, 0}, down}, {{5, 1, 0}, down}}, 3.f},
    };
    // The three filters are the default one, one that also sees triggers, and one that skips the
    // animal with its horn. The same rays may therefore have different right answers in each
    // round.
    const QueryFilter filters[] = {
        {}, {kAllLayers, QueryTriggers::Include, nullptr}, {kAllLayers, QueryTriggers::Ignore, &animal->GetSceneObject()}};
    // A miss is turned into "-" without using the collider, so two misses compare equal whatever
    // the hit structure holds. The handle is resolved first, since it may refer to nothing.
    auto name = [](bool found, const RaycastHit& h) {
        Collider* c = h.collider.Get();
        return found && c ? c->GetSceneObject().Name() : std::string("-");
    };
    for (const Case& c : cases) {
        for (size_t f = 0; f < std::size(filters); ++f) {
            std::vector<RaycastHit> hits(c.rays.size());
            // RaycastMany writes through a plain bool pointer. A std::vector<bool> packs its
            // values into bits and cannot supply one, hence the array.
            std::unique_ptr<bool[]> found(new bool[c.rays.size()]);
            physics().RaycastMany(c.rays.data(), c.rays.size(), c.length, hits.data(), found.get(), filters[f]);
            for (size_t i = 0; i < c.rays.size(); ++i) {
                RaycastHit one;
                const bool alone = physics().Raycast(c.rays[i].origin, c.rays[i].direction, c.length, one, filters[f]);
                SCOPED_TRACE(std::string(c.what) + ", ray " + std::to_string(i) + ", filter " + std::to_string(f));
                // Results are matched by index, so a malformed ray or a miss must still take up
                // its own slot. If it were skipped, the answers of the later rays would shift.
                ASSERT_EQ(found[i], alone);
                EXPECT_EQ(name(found[i], hits[i]), name(alone, one));
                // After a miss there is no distance, point or normal to compare.
                if (!alone) continue;
                EXPECT_FLOAT_EQ(hits[i].distance, one.distance);
                EXPECT_EQ(hits[i].point, one.point);
                EXPECT_EQ(hits[i].normal, one.normal);
            }
        }
    }
    // The answers are the expected ones too, not merely equal to each other.
    Q rays[2] = {{{0, 1, 0}, down}, {{0, 0.5f, 0}, {1, 0, 0}}};
    RaycastHit hits[2];
    bool found[2];
    physics().RaycastMany(rays, 2, 5.f, hits, found, filters[2]);
    ASSERT_TRUE(found[0] && found[1]);
    EXPECT_EQ(hits[0].collider->GetSceneObject().Name(), "Floor") << "the animal's own sphere is not its ground";
    EXPECT_EQ(hits[1].collider->GetSceneObject().Name(), "Crate");
    // The crate is centred at x = 2 with half a width of 0.5, so its face is 1.5 from the origin.
    // The ray leaves from inside the animal, which this filter ignores.
    EXPECT_NEAR(hits[1].distance, 1.5f, 1e-3f);
}

TEST_F(PhysicsFixture, OverlapsReturnTheCollidersTheyTouch) {
    AddBox(scene(), "A", {0, 0, 0}, Vec3(1));
    AddBox(scene(), "B", {3, 0, 0}, Vec3(1));
    AddSphere(scene(), "C", {0, 0, 3}, 0.5f);
    // The names are sorted so that the test does not depend on the order in which an overlap query
    // lists its colliders.
    auto names = [](const std::vector<Collider*>& v) {
        std::vector<std::string> n;
        for (auto* c : v) n.push_back(c->GetSceneObject().Name());
        std::sort(n.begin(), n.end());
        return n;
    };
    // OverlapBox takes half extents, unlike AddBox. Here the query spans x from 0.3 to 2.7 and
    // reaches A, which ends at 0.5, and B, which starts at 2.5. With 0.8 it spans 0.7 to 2.3 and
    // fits between them.
    EXPECT_EQ(names(physics().OverlapBox({1.5f, 0, 0}, {1.2f, 0.2f, 0.2f})),
              (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(names(physics().OverlapBox({1.5f, 0, 0}, {0.8f, 0.2f, 0.2f})), (std::vector<std::string>{}));
    // The sphere spans z from 0.4 to 2.8 along the axis, so it just reaches A's face at 0.5 and
    // C's surface at 2.5.
    EXPECT_EQ(names(physics().OverlapSphere({0, 0, 1.6f}, 1.2f)), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(names(physics().OverlapSphere({0, 0, 1.6f}, 1.2f, QueryFilter{~LayerBit(0)})),
              (std::vector<std::string>{}));
}

TEST_F(PhysicsFixture, AHitColliderLeadsToTheComponentsOfItsObjectAndParents) {
    SceneObject* tree = scene().CreateObject("Tree");
    tree->GetTransform().SetPosition({0, 0, -5});
    tree->AddComponent<Marker>();
    SceneObject* trunk = scene().CreateObject("Trunk", tree);
    auto* cap = trunk->AddComponent<CapsuleCollider>();
    cap->radius = 0.3f;
    cap->height = 4.f;
    cap->Refresh();
    RaycastHit hit;
    ASSERT_TRUE(physics().Raycast({0, 1, 0}, {0, 0, -1}, 100.f, hit));
    EXPECT_EQ(hit.collider->GetSceneObject().Name(), "Trunk");
    // At a height of 1 the ray meets the straight side of the capsule, so the distance is 5 minus
    // the radius of 0.3.
    EXPECT_NEAR(hit.distance, 4.7f, 0.01f);
    // The collider sits on Trunk and the Marker on Tree. Game code that gets a hit finds the owner
    // by searching upwards from the collider's object.
    EXPECT_EQ(hit.collider->GetComponentInParent<Marker>(), tree->GetComponent<Marker>());
}

TEST_F(PhysicsFixture, MovingATransformMovesItsColliderAndRemovedCollidersReadAsNone) {
    BoxCollider* box = AddBox(scene(), "Box", {0, 0, -5}, Vec3(1));
    RaycastHit hit;
    ASSERT_TRUE(physics().Raycast({0, 0, 0}, {0, 0, -1}, 100.f, hit));
    // The next ray is cast with no frame in between, so a query has to pick up changed transforms
    // itself instead of waiting for a physics step.
    box->GetTransform().SetPosition({0, 0, -8});
    ASSERT_TRUE(physics().Raycast({0, 0, 0}, {0, 0, -1}, 100.f, hit));
    EXPECT_NEAR(hit.distance, 7.5f, 1e-3f);
    // Scaled by 3, the unit box reaches 1.5 from its centre, so the near face moves from 7.5 to 8
    // - 1.5 = 6.5.
    box->GetTransform().SetLocalScale(Vec3(3.f));
    ASSERT_TRUE(physics().Raycast({0, 0, 0}, {0, 0, -1}, 100.f, hit));
    EXPECT_NEAR(hit.distance, 6.5f, 1e-3f);

    scene().DestroyNow(&box->GetSceneObject());
    EXPECT_FALSE(hit.collider) << "the handle in a kept hit reads as none";
    EXPECT_FALSE(physics().Raycast({0, 0, 0}, {0, 0, -1}, 100.f, hit));
}

TEST_F(PhysicsFixture, APartOfABodyMovedByItsOwnTransformCarriesItsShape) {
    SceneObject* deer = scene().CreateObject("Deer");
    auto* body = deer->AddComponent<Rigidbody>();
    body->SetUseGravity(false);
    AddBox(scene(), "Torso", {0, 0, -5}, Vec3(1), 0, false, deer);
    AddBox(scene(), "Antler", {3, 0, -5}, Vec3(0.5f), 0, false, deer);
    RaycastHit hit;
    ASSERT_TRUE(physics().Raycast({3, 0, 0}, {0, 0, -1}, 100.f, hit));
    EXPECT_EQ(hit.collider->GetSceneObject().Name(), "Antler");
    EXPECT_NEAR(hit.distance, 4.75f, 0.01f);
    // Only the part's local transform changes, not the body's. The shape inside the body must
    // follow: the face goes to 8 - 0.25 = 7.75, and at double scale to 8 - 0.5 = 7.5.
    scene().FindObject("Antler")->GetTransform().SetLocalPosition({3, 0, -8});
    ASSERT_TRUE(physics().Raycast({3, 0, 0}, {0, 0, -1}, 100.f, hit));
    EXPECT_NEAR(hit.distance, 7.75f, 0.01f);
    scene().FindObject("Antler")->GetTransform().SetLocalScale(Vec3(2.f));
    ASSERT_TRUE(physics().Raycast({3, 0, 0}, {0, 0, -1}, 100.f, hit));
    EXPECT_NEAR(hit.distance, 7.5f, 0.01f);
    // Gravity is off, so a shift of the body during these frames could come only from the change
    // to its part.
    world.Frames(3);
    EXPECT_NEAR(deer->GetTransform().Position().z, 0.f, 1e-4f) << "the body itself stayed put";
}

TEST_F(PhysicsFixture, ADynamicBodyFallsLandsAndReportsItsFirstContactOnce) {
    AddFloor(scene(), 20.f);
    SphereCollider* ball = AddSphere(scene(), "Ball", {0, 3, 0}, 0.5f);
    auto* body = ball->GetSceneObject().AddComponent<Rigidbody>();
    auto* probe = ball->GetSceneObject().AddComponent<ContactProbe>();
    auto* floor_probe = scene().FindObject("Floor")->AddComponent<ContactProbe>();
    // The ball has 2.5 to fall before it touches the floor. After 0.3 s it is moving but still in
    // the air, so no contact may be reported yet.
    world.Seconds(0.3f);
    EXPECT_LT(ball->GetTransform().Position().y, 3.f);
    EXPECT_LT(body->Velocity().y, -1.f);
    EXPECT_EQ(probe->count, 0);
    world.Seconds(2.f);
    EXPECT_NEAR(ball->GetTransform().Position().y, 0.5f, 0.05f);
    // By now the ball has been lying on the floor for many steps. The count stays at 1 because a
    // contact is reported when it begins, not on each step it lasts. Both sides receive it, each
    // with the other's collider.
    EXPECT_EQ(probe->count, 1);
    EXPECT_EQ(probe->last, "Floor");
    EXPECT_EQ(floor_probe->count, 1);
    EXPECT_EQ(floor_probe->last, "Ball");
}

TEST_F(PhysicsFixture, AContactHandlerMayDestroyBothObjectsAtOnce) {
    AddBox(scene(), "Target", {0, 0, -5}, Vec3(1));
    // The objects die during the simulation, so raw pointers would dangle. A Ref turns into none
    // instead and can be tested afterwards.
    Ref<ContactProbe> target_probe = scene().FindObject("Target")->AddComponent<ContactProbe>();
    SphereCollider* shot = AddSphere(scene(), "Shot", {0, 0, 0}, 0.1f);
    auto* body = shot->GetSceneObject().AddComponent<Rigidbody>();
    body->SetUseGravity(false);
    body->SetVelocity({0, 0, -20});
    Ref<SelfDestroyer> d = shot->GetSceneObject().AddComponent<SelfDestroyer>();
    // At 20 a second the shot covers the 4.4 to the target well within this time. The contact has
    // two sides to report, and the handler deletes both objects during one of them, so the
    // reporting must go on without touching either.
    world.Seconds(1.f);
    EXPECT_FALSE(d) << "gone";
    EXPECT_EQ(scene().FindObject("Target"), nullptr);
    EXPECT_EQ(scene().FindObject("Shot"), nullptr);
    EXPECT_FALSE(target_probe);
    RaycastHit hit;
    EXPECT_FALSE(physics().Raycast({0, 0, 0}, {0, 0, -1}, 100.f, hit));
}

// Appends its object's name to a shared log on each contact.
struct ContactLog : Component {
    // Points at a vector owned by the test. It has to be set before the first contact, because
    // OnContact uses it without a null check.
    std::vector<std::string>* log = nullptr;
    void OnContact(Collider&) override { log->push_back(GetSceneObject().Name()); }
};

TEST_F(PhysicsFixture, ContactsBegunInOneStepAreReportedInTheOrderTheCollidersCameNotByAddress) {
    AddBox(scene(), "Rock", {0, 0, 0}, Vec3(4));
    std::vector<std::string> log;
    auto make = [&](const std::string& name, float x) {
        SphereCollider* s = AddSphere(scene(), name, {x, 50, 0}, 0.1f);
        // Kinematic bodies do not fall, so the spheres wait at y = 50, well above the rock, until
        // the test moves them.
        s->GetSceneObject().AddComponent<Rigidbody>()->SetKinematic(true);
        s->GetSceneObject().AddComponent<ContactLog>()->log = &log;
        return s;
    };
    std::vector<SphereCollider*> first;
    for (int i = 0; i < 12; ++i) first.push_back(make("old" + std::to_string(i), float(i)));
    world.Frames(2);
    // Freeing every other one lets the next ones take memory below the survivors'.
    std::vector<SphereCollider*> spheres;
    // Filled in step with the list of spheres: the odd-numbered old ones first, then the new ones.
    // That is the order in which the survivors were created, whatever their addresses are.
    std::vector<std::string> expected;
    for (int i = 0; i < 12; ++i) {
        if (i % 2 == 0) {
            scene().DestroyNow(&first[size_t(i)]->GetSceneObject());
        } else {
            spheres.push_back(first[size_t(i)]);
            expected.push_back("old" + std::to_string(i));
        }
    }
    for (int i = 0; i < 6; ++i) {
        spheres.push_back(make("new" + std::to_string(i), 20.f + float(i)));
        expected.push_back("new" + std::to_string(i));
    }
    world.Frames(2);
    // The log must be empty here, or earlier entries would mix with the order being tested.
    ASSERT_TRUE(log.empty());
    // All of them into the rock at once: their contacts begin in the same step.
    for (size_t i = 0; i < spheres.size(); ++i) spheres[i]->GetTransform().SetPosition({-1.5f + 0.25f * float(i), 0, 0});
    // The twelve spheres stand at x from -1.5 to 1.25, all inside the rock, which reaches 2 to
    // each side. Their spacing of 0.25 exceeds their diameter of 0.2, so they do not touch each
    // other and log only the rock.
    world.Frames(3);
    EXPECT_EQ(log, expected);
}

TEST_F(PhysicsFixture, TheCollidersOfOneBodyReportNoContactWithEachOther) {
    AddFloor(scene(), 20.f);
    SphereCollider* body_shape = AddSphere(scene(), "Walker", {0, 0.5f, 0}, 0.5f);
    SceneObject* walker = &body_shape->GetSceneObject();
    walker->AddComponent<Rigidbody>();
    auto* probe = walker->AddComponent<ContactProbe>();
    SceneObject* aura = scene().CreateObject("Aura", walker);
    auto* trigger = aura->AddComponent<SphereCollider>();
    // With a radius of 2 around the walker, the trigger encloses the walker's own sphere and also
    // reaches the floor. If parts of one body reported each other, both counts would be 2.
    trigger->radius = 2.f;
    trigger->SetTrigger(true);
    auto* aura_probe = aura->AddComponent<ContactProbe>();
    world.Seconds(1.f);
    EXPECT_EQ(aura_probe->count, 1) << "the floor only";
    EXPECT_EQ(aura_probe->last, "Floor");
    EXPECT_EQ(probe->count, 1);
    EXPECT_EQ(probe->last, "Floor");
}

TEST_F(PhysicsFixture, GravityOffKinematicSwitchAndSetVelocityControlTheBody) {
    SphereCollider* ball = AddSphere(scene(), "Ball", {0, 10, 0}, 0.5f);
    auto* body = ball->GetSceneObject().AddComponent<Rigidbody>();
    body->SetUseGravity(false);
    world.Seconds(0.5f);
    EXPECT_NEAR(ball->GetTransform().Position().y, 10.f, 1e-4f);
    body->SetVelocity({2, 0, 0});
    world.Seconds(1.f);
    EXPECT_NEAR(ball->GetTransform().Position().x, 2.f, 0.1f);
    body->SetKinematic(true);
    world.Seconds(0.5f);
    // The position is read after the switch to kinematic has had half a second to take effect, and
    // compared again later. The velocity of 2 set before would show up as a drift of about 1.
    float x = ball->GetTransform().Position().x;
    world.Seconds(0.5f);
    EXPECT_FLOAT_EQ(ball->GetTransform().Position().x, x) << "a kinematic body does not drift";
    // The body is placed while kinematic and then released. It must start from the new place
    // without its old velocity, so x stays at 5 while gravity pulls it down.
    ball->GetTransform().SetPosition({5, 10, 0});
    body->SetKinematic(false);
    body->SetUseGravity(true);
    world.Seconds(0.5f);
    EXPECT_NEAR(ball->GetTransform().Position().x, 5.f, 1e-3f);
    EXPECT_LT(ball->GetTransform().Position().y, 9.f);
}

TEST_F(PhysicsFixture, LockedRotationKeepsABodyUprightAndMoveRotationStillTurnsIt) {
    AddFloor(scene(), 20.f);
    SceneObject* o = scene().CreateObject("Walker");
    o->GetTransform().SetPosition({0, 1.2f, 0});
    auto* cap = o->AddComponent<CapsuleCollider>();
    cap->height = 2.f;
    cap->radius = 0.4f;
    auto* body = o->AddComponent<Rigidbody>();
    // The locks are plain fields, so Refresh below is what hands them to the body.
    body->lock_rotation_x = body->lock_rotation_y = body->lock_rotation_z = true;
    body->Refresh();
    // A push at the top would tip an unlocked capsule.
    AddBox(scene(), "Ledge", {0.8f, 1.9f, 0}, {0.6f, 0.2f, 2.f});
    for (int i = 0; i < 100; ++i) {
        // The sideways speed is renewed each frame to keep the push going. The vertical part is
        // passed back unchanged, so gravity and the floor still act on the body.
        body->SetVelocity({1, body->Velocity().y, 0});
        world.Frames(1);
    }
    EXPECT_GT(glm::dot(o->GetTransform().Up(), Vec3(0, 1, 0)), 0.999f);
    // The turn is about y, an axis that is locked as well. The locks hold back rotation caused by
    // contacts, not rotation asked for directly.
    body->MoveRotation(Math::Euler({0, 90, 0}));
    world.Frames(2);
    EXPECT_NEAR(Math::Angle(o->GetTransform().Rotation(), Math::Euler({0, 90, 0})), 0.f, 0.5f);
}

TEST_F(PhysicsFixture, AFastSmallBodyDoesNotPassThroughAThinWall) {
    AddBox(scene(), "Wall", {0, 0, -5}, {4, 4, 0.05f});
    SphereCollider* shot = AddSphere(scene(), "Shot", {0, 0, 0}, 0.05f);
    auto* body = shot->GetSceneObject().AddComponent<Rigidbody>();
    body->mass = 0.05f;
    body->SetUseGravity(false);
    body->SetVelocity({0, 0, -200});  // 4 m per physics step
    world.Seconds(0.5f);
    // Stepping from place to place, the shot would be at z = 0, -4 and -8 and would never overlap
    // the wall at -5, only 0.05 thick. Staying on the near side therefore needs a check along the
    // whole path.
    EXPECT_GT(shot->GetTransform().Position().z, -5.f);
}

TEST_F(PhysicsFixture, ACollidersMovedByItsTransformReportsContactWithAStaticCollider) {
    AddBox(scene(), "Post", {0, 0, -5}, Vec3(1));
    SphereCollider* bird = AddSphere(scene(), "Bird", {0, 0, 0}, 0.3f, true);
    auto* probe = bird->GetSceneObject().AddComponent<ContactProbe>();
    // The bird has no Rigidbody and is moved only through its transform. In 60 frames it travels
    // 6, in through the post's near face and out at the back, so exactly one contact begins.
    for (int i = 0; i < 60; ++i) {
        bird->GetTransform().Translate({0, 0, -0.1f});
        world.Frames(1);
    }
    EXPECT_EQ(probe->count, 1);
    EXPECT_EQ(probe->last, "Post");

    // A kinematic body moved by its transform reports contacts too.
    SphereCollider* arrow = AddSphere(scene(), "Arrow", {3, 0, 0}, 0.1f);
    arrow->GetSceneObject().AddComponent<Rigidbody>()->SetKinematic(true);
    auto* arrow_probe = arrow->GetSceneObject().AddComponent<ContactProbe>();
    for (int i = 0; i < 60; ++i) {
        arrow->GetTransform().Translate({-0.05f, 0, -0.1f});
        world.Frames(1);
    }
    // The arrow's path ends at z = -6, where the bird was left, so it may meet more than the post.
    // The test asks only for at least one contact.
    EXPECT_GE(arrow_probe->count, 1);
}

TEST_F(PhysicsFixture, ContentDeclaresCollidersAndBodies) {
    TempDir content;
    content.Write("Templates/Crate.json", R"({"$type": "Template", "name": "Crate", "layer": 4,
        "components": [{"$type": "BoxCollider", "size": [2, 2, 2], "center": [0, 1, 0]},
                       {"$type": "Rigidbody", "mass": 3, "use_gravity": false, "lock_rotation_y": true}]})");
    content.Write("Templates/Pole.json", R"({"$type": "Template",
        "components": [{"$type": "CapsuleCollider", "radius": 0.25, "height": 3, "direction": "X", "is_trigger": true}]})");
    // Content is read from the temporary folder, so this test needs a world of its own in place of
    // the fixture's.
    TestWorld w(content.Path());
    ASSERT_TRUE(w.LoadContent()) << (w.GetEngine().Content().Errors().empty()
                                         ? ""
                                         : w.GetEngine().Content().Errors()[0]);
    auto* crate = w.GetEngine().Content().Get<Template>("Templates/Crate");
    auto* pole = w.GetEngine().Content().Get<Template>("Templates/Pole");
    ASSERT_TRUE(crate && pole);
    SceneObject* c = crate->Instantiate(w.GetScene(), {0, 0, -5}, Math::kIdentity);
    pole->Instantiate(w.GetScene(), {0, 0, 5}, Math::kIdentity);
    auto* rb = c->GetComponent<Rigidbody>();
    ASSERT_TRUE(rb);
    EXPECT_FLOAT_EQ(rb->mass, 3.f);
    EXPECT_TRUE(rb->lock_rotation_y);
    PhysicsWorld& pw = w.GetScene().GetSystem<PhysicsWorld>();
    RaycastHit hit;
    // The centre offset lifts the crate to y from 0 to 2. A ray at 1.5 hits only if the offset was
    // read, since without it the box would end at y = 1. The near face is at 5 - 1 = 4.
    ASSERT_TRUE(pw.Raycast({0, 1.5f, 0}, {0, 0, -1}, 100.f, hit, QueryFilter{LayerBit(4)}));
    EXPECT_NEAR(hit.distance, 4.f, 1e-3f);
    // The pole is a trigger, and the default filter does not report triggers.
    EXPECT_FALSE(pw.Raycast({0, 0, 0}, {0, 0, 1}, 100.f, hit));
    // At x = 1.4 the ray passes 0.15 beside the centre of the end cap. The surface there is
    // sqrt(0.25² - 0.15²) = 0.2 in front of it, so the distance is 5 - 0.2 = 4.8. A capsule along
    // another axis would be missed.
    ASSERT_TRUE(
        pw.Raycast({1.4f, 0, 0}, {0, 0, 1}, 100.f, hit, QueryFilter{kAllLayers, QueryTriggers::Include}));
    // The end cap of an X capsule 3 long and 0.25 thick is centred at x = 1.25.
    EXPECT_NEAR(hit.distance, 4.8f, 0.01f);
}

TEST_F(PhysicsFixture, AMeshColliderKeepsItsValidTrianglesAndReportsTheBadOnes) {
    LogCapture log;
    SceneObject* o = scene().CreateObject("Ramp");
    auto* mesh = o->AddComponent<MeshCollider>();
    mesh->vertices = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
    // The last triangle uses index 9, but there are only four vertices. It must be left out while
    // the first two still form the square.
    mesh->triangles = {0, 2, 1, 0, 3, 2, 0, 9, 1};
    mesh->Refresh();
    // The creation step already ran on the empty mesh; a scene load checks the filled one.
    SceneObject* o2 = scene().CreateObject("Bad");
    auto owned = std::make_unique<MeshCollider>();
    owned->vertices = mesh->vertices;
    owned->triangles = {0, 1, 7};
    // Passing false holds back the creation step, so FinishCreation runs it on a mesh that already
    // has its data. The raw pointer is kept because ownership moves to the object here.
    Component* raw = o2->AttachComponent(std::move(owned), false);
    scene().FinishCreation({raw});
    EXPECT_TRUE(log.Contains("MeshCollider on 'Bad'"));
    RaycastHit hit;
    // Bad lies at the same place but has no valid triangle, so the ray can meet only Ramp.
    ASSERT_TRUE(physics().Raycast({0.5f, 2, 0.5f}, {0, -1, 0}, 10.f, hit));
    EXPECT_EQ(hit.collider->GetSceneObject().Name(), "Ramp");
    EXPECT_NEAR(hit.distance, 2.f, 1e-3f);
    EXPECT_FALSE(physics().Raycast({5, 2, 5}, {0, -1, 0}, 10.f, hit));
}

TEST_F(PhysicsFixture, AShakenStaticColliderTouchesNoStaticColliderAndIsStaticAgainAtRest) {
    AddFloor(scene(), 20.f);
    // A trunk standing in the ground, as a tree does.
    BoxCollider* trunk = AddBox(scene(), "Trunk", {0, 0.8f, 0}, {0.4f, 2.f, 0.4f});
    auto* trunk_probe = trunk->GetSceneObject().AddComponent<ContactProbe>();
    auto* floor_probe = scene().FindObject("Floor")->AddComponent<ContactProbe>();
    world.Frames(2);
    const Vec3 centre = trunk->GetTransform().Position();
    for (int i = 0; i < 30; ++i) {
        // The sign alternates, so the trunk changes place in every frame and never gets the chance
        // to come to rest.
        trunk->GetTransform().SetPosition(centre + Vec3(0.05f * ((i % 2) ? 1.f : -1.f), 0, 0));
        world.Frames(1);
        EXPECT_TRUE(physics().IsMovedStatic(*trunk));
    }
    trunk->GetTransform().SetPosition(centre);
    EXPECT_EQ(trunk_probe->count, 0);
    EXPECT_EQ(floor_probe->count, 0);

    // The collider has to stay still for kRestSteps physics steps before it counts as static
    // again. The extra 0.2 s is a margin.
    world.Seconds(0.2f + PhysicsWorld::kRestSteps * world.GetEngine().Config().fixed_step);
    EXPECT_FALSE(physics().IsMovedStatic(*trunk));
    // Static again, it still stops what falls on it and is still found by rays.
    SphereCollider* ball = AddSphere(scene(), "Ball", {0, 3, 0}, 0.1f);
    ball->GetSceneObject().AddComponent<Rigidbody>();
    world.Seconds(2.f);
    // The ball rests on the trunk's top at 1.8, so its centre is one radius higher, at 1.9.
    EXPECT_NEAR(ball->GetTransform().Position().y, 1.9f, 0.05f);
    EXPECT_EQ(trunk_probe->count, 1);
    EXPECT_EQ(trunk_probe->last, "Ball");
    RaycastHit hit;
    ASSERT_TRUE(physics().Raycast({0, 1, 5}, {0, 0, -1}, 10.f, hit));
    EXPECT_EQ(hit.collider->GetSceneObject().Name(), "Trunk");
    EXPECT_EQ(floor_probe->count, 0);

    // A trigger moved by its transform (a bird) still reaches static colliders.
    SphereCollider* bird = AddSphere(scene(), "Bird", {3, 1, 0}, 0.3f, true);
    auto* bird_probe = bird->GetSceneObject().AddComponent<ContactProbe>();
    for (int i = 0; i < 60; ++i) {
        bird->GetTransform().Translate({-0.1f, 0, 0});
        world.Frames(1);
    }
    // The bird flies from x = 3 to -3 at a height of 1 and crosses the trunk once. Its radius of
    // 0.3 keeps it clear of both the floor and the ball lying on top.
    EXPECT_EQ(bird_probe->count, 1);
    EXPECT_EQ(bird_probe->last, "Trunk");
}

}  // namespace
}  // namespace Tarnwick
