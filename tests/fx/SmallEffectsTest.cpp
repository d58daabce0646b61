/*
 * Tests three small components by stepping a TestWorld and looking at the scene afterwards.
 * SpawnFX must remove its object when its lifetime ends, SpriteShadow must switch on shadow
 * receiving, and ChestAnim must swing a lid open and shut. Each component is checked on objects
 * built by hand, and the effects and the chest also on templates from the default content. Nothing
 * moves or disappears until Frames or Seconds advances the world.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "GameTypes.h"
#include "engine/content/Template.h"
#include "engine/core/Scene.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/SpriteRenderer.h"
#include "fx/ChestAnim.h"
#include "fx/SpawnFX.h"
#include "fx/SpriteShadow.h"
#include "support/TestWorld.h"

namespace Tarnwick {
namespace {

TEST(SpawnFXTest, a_one_shot_effect_removes_its_object_after_its_lifetime) {
    struct Case {
        float lifetime;
        // Times in seconds since creation. An alive_at of 0 skips the early check, because a zero
        // or negative lifetime may end on the first step.
        float alive_at, gone_by;
    };
    const Case cases[] = {{0.5f, 0.4f, 0.6f}, {2.f, 1.9f, 2.1f}, {0.f, 0.f, 0.05f}, {-3.f, 0.f, 0.05f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lifetime);
        TestWorld world;
        SceneObject* o = world.GetScene().CreateObject("Puff");
        o->AddComponent<SpawnFX>()->lifetime = c.lifetime;
        // The Ref turns false once the object is destroyed, while the raw pointer o would dangle,
        // so only ref is looked at after time has passed.
        Ref<SceneObject> ref(o);
        if (c.alive_at > 0.f) {
            world.Seconds(c.alive_at);
            EXPECT_TRUE(ref) << "gone too early";
        }
        // Waits only the remainder: for a lifetime of 0.5 the world runs 0.4 s, then 0.2 s more,
        // 0.6 s in total.
        world.Seconds(c.gone_by - c.alive_at);
        EXPECT_FALSE(ref) << "still there";
    }
}

TEST(SpawnFXTest, the_shipped_one_shot_effects_burst_and_remove_themselves) {
    RegisterGameTypes();
    TestWorld world(TestWorld::DefaultContent());
    ASSERT_TRUE(world.LoadContent());
    for (const char* id : {"FX/BuildPuff", "FX/LeafBurst", "FX/HitSparks"}) {
        SCOPED_TRACE(id);
        const auto* t = world.GetEngine().Content().Get<Template>(id);
        ASSERT_NE(t, nullptr);
        SceneObject* o = t->Instantiate(world.GetScene(), {0, 1, 0}, Math::kIdentity);
        Ref<SceneObject> ref(o);
        auto* e = o->GetComponentInChildren<ParticleEmitter>();
        ASSERT_NE(e, nullptr);
        world.Frames(3);
        // The emitter must be read here, before the long wait, as it is destroyed together with
        // the effect.
        EXPECT_GT(e->ParticleCount(), 5u);
        world.Seconds(6.f);
        EXPECT_FALSE(ref);
    }
}

TEST(SpriteShadowTest, a_sprite_with_it_receives_shadows_once_started) {
    TestWorld world;
    SceneObject* o = world.GetScene().CreateObject("Sprite");
    auto* s = o->AddComponent<SpriteRenderer>();
    // Shows that the flag starts off, so the true below can only come from SpriteShadow.
    ASSERT_FALSE(s->receive_shadows);
    o->AddComponent<SpriteShadow>();
    world.Frames(1);
    EXPECT_TRUE(s->receive_shadows);
}

class ChestAnimTest : public ::testing::Test {
protected:
    // Builds a chest whose lid rests at 0.3 rad (about 17 degrees) about Y instead of at identity,
    // so an animation that ignored the rest rotation would miss its target. The Refs are set
    // before the first frame runs, so that they are in place when the component starts.
    ChestAnim* Chest(bool outline) {
        SceneObject* chest = world.GetScene().CreateObject("Chest");
        SceneObject* lid = world.GetScene().CreateObject("Lid", chest);
        lid->GetTransform().SetLocalRotation(glm::angleAxis(0.3f, Vec3(0, 1, 0)));
        auto* anim = chest->AddComponent<ChestAnim>();
        anim->chest_lid = Ref<SceneObject>(lid);
        if (outline) {
            SceneObject* o = world.GetScene().CreateObject("LidOutline", chest);
            o->GetTransform().SetLocalRotation(glm::angleAxis(0.3f, Vec3(0, 1, 0)));
            anim->chest_lid_outline = Ref<SceneObject>(o);
        }
        world.Frames(1);
        return anim;
    }
    // Angle in degrees between two unit quaternions, whose dot product is the cosine of half the
    // angle: a quarter turn gives 0.707, acos 45 degrees, doubled 90. fabs is needed because q and
    // -q are the same rotation, and min keeps rounding above 1 from making acos return NaN.
    static float Angle(const Quat& a, const Quat& b) {
        return glm::degrees(2.f * std::acos(std::min(1.f, std::fabs(glm::dot(a, b)))));
    }
    TestWorld world;
};

TEST_F(ChestAnimTest, the_lid_opens_a_quarter_turn_smoothly_and_closes_again) {
    for (bool outline : {true, false}) {
        SCOPED_TRACE(outline ? "with outline" : "lid alone");
        ChestAnim* a = Chest(outline);
        Transform& lid = a->chest_lid->GetTransform();
        const Quat closed = lid.LocalRotation();
        // Multiplying on the left applies the -90 degree turn about the parent's X axis, on top of
        // the closed rotation.
        const Quat open = glm::angleAxis(-90.f * Math::kDeg2Rad, Vec3(1, 0, 0)) * closed;
        EXPECT_LT(Angle(a->TargetRotation(), closed), 0.01f);

        a->SetOpen(true);
        // Three frames catch the lid in mid-swing: it must have left 0 but still be well short of
        // 90 degrees.
        world.Frames(3);
        const float part = Angle(lid.LocalRotation(), closed);
        EXPECT_GT(part, 5.f) << "moving";
        EXPECT_LT(part, 80.f) << "smoothly, not at once";
        world.Seconds(2.f);
        EXPECT_LT(Angle(lid.LocalRotation(), open), 0.5f);
        if (outline) {
            EXPECT_LT(Angle(a->chest_lid_outline->GetTransform().LocalRotation(), open), 0.5f);
        }

        a->SetOpen(false);
        world.Seconds(2.f);
        EXPECT_LT(Angle(lid.LocalRotation(), closed), 0.5f);
    }
}

TEST_F(ChestAnimTest, opening_one_chest_leaves_another_closed) {
    ChestAnim* a = Chest(false);
    ChestAnim* b = Chest(false);
    // Both lids start with the same rotation, so this one value serves as the closed pose for a as
    // well as b.
    const Quat closed = b->chest_lid->GetTransform().LocalRotation();
    a->SetOpen(true);
    world.Seconds(1.f);
    EXPECT_GT(Angle(a->chest_lid->GetTransform().LocalRotation(), closed), 80.f);
    EXPECT_LT(Angle(b->chest_lid->GetTransform().LocalRotation(), closed), 0.01f);
}

TEST(ChestAnimContentTest, the_shipped_storage_box_swings_its_lid_up_about_the_back_edge) {
    RegisterGameTypes();
    TestWorld content_world(TestWorld::DefaultContent());
    ASSERT_TRUE(content_world.LoadContent());
    const auto* t = content_world.GetEngine().Content().Get<Template>("Templates/Constructions/StorageBox");
    ASSERT_NE(t, nullptr);
    SceneObject* box = t->Instantiate(content_world.GetScene(), {0, 0, 0}, Math::kIdentity);
    auto* anim = box->GetComponent<ChestAnim>();
    ASSERT_NE(anim, nullptr);
    SceneObject* lid = box->Find("LidHinge/Lid");
    ASSERT_NE(lid, nullptr);
    content_world.Frames(1);
    // World positions are compared here because the lid hangs under a hinge object; they show
    // where it really ends up, whichever of the two objects turns.
    const Vec3 closed = lid->GetTransform().Position();
    anim->SetOpen(true);
    content_world.Seconds(2.f);
    const Vec3 open = lid->GetTransform().Position();
    EXPECT_GT(open.y, closed.y + 0.3f) << "the lid stands up";
    EXPECT_LT(open.z, closed.z - 0.3f) << "over the back edge";
    anim->SetOpen(false);
    content_world.Seconds(2.f);
    EXPECT_NEAR(glm::distance(lid->GetTransform().Position(), closed), 0.f, 0.01f);
}

}  // namespace
}  // namespace Tarnwick
