/*
 * Checks how TheRender sets the sun, its shadow and the ambient light from the hour of the day,
 * and how its active-area pass switches Selectables on and off by their distance from a point in
 * front of the camera. Tests set the clock, add lights, then add the render and let simulated time
 * run. The player data is global state, so it is made anew for each test and dropped afterwards.
 * The second fixture adds a camera rig and places objects at measured distances from the pass's
 * centre.
 */
#include <gtest/gtest.h>

#include "data/GameData.h"
#include "data/TheData.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderWorld.h"
#include "game/TheCamera.h"
#include "game/TheGame.h"
#include "game/TheRender.h"
#include "state/PlayerData.h"
#include "support/TestWorld.h"
#include "world/Selectable.h"

namespace Tarnwick {
namespace {

class TheRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SetTime writes into this object, so it has to exist before a test touches the clock.
        PlayerData::NewGame("render-test");
        Scene& s = world.GetScene();
        SceneObject* data = s.CreateObject("Data");
        auto* the_data = data->AddComponent<TheData>();
        // The component refers to the fixture's own settings, so a test can still change them
        // after SetUp, as long as it does so before the render needs them.
        the_data->data = &settings;
        s.CreateObject("Game")->AddComponent<TheGame>();
    }
    void TearDown() override { PlayerData::player_data.reset(); }
    Light* AddSun() {
        SceneObject* o = world.GetScene().CreateObject("Sun");
        o->GetTransform().SetRotation(authored);
        return o->AddComponent<Light>();
    }
    // Runs one frame so that the render has taken its starting state when this returns. Set the
    // clock and add the sun before calling it, or that first frame sees other conditions.
    TheRender* AddRender() {
        auto* r = world.GetScene().CreateObject("Render")->AddComponent<TheRender>();
        world.Frames(1);
        return r;
    }
    float Ambient() { return world.GetScene().GetSystem<RenderWorld>().ambient_intensity; }
    void SetTime(float hours) { PlayerData::Get()->day_time = hours; }

    TestWorld world;
    GameData settings;
    Quat authored = Math::Euler({-50, -30, 0});
};

// A start at 22 h must jump straight to the night values. Easing from full day would leave the sun
// near 1 after a single frame.
TEST_F(TheRenderTest, starting_at_night_sets_the_night_lights_and_no_shadow_at_once) {
    SetTime(22);
    Light* sun = AddSun();
    AddRender();
    EXPECT_NEAR(Ambient(), 0.5f, 1e-6f);
    EXPECT_NEAR(sun->intensity, 0.2f, 1e-6f);
    EXPECT_NEAR(sun->shadow_strength, 0.f, 1e-6f);
}

TEST_F(TheRenderTest, after_dusk_the_lights_ease_at_0_2_per_second) {
    SetTime(17.9f);
    // Holds the clock still, so the step from 17.9 to 18 comes from SetTime alone.
    settings.game_time_mult = 0;
    Light* sun = AddSun();
    AddRender();
    ASSERT_FLOAT_EQ(sun->intensity, 1.f);
    SetTime(18.f);
    world.Seconds(1.f);
    // One second at 0.2 per second takes each value from 1 to 0.8. The tolerance leaves room for a
    // frame more or less, about 0.003 at 60 frames a second.
    EXPECT_NEAR(Ambient(), 0.8f, 0.01f);
    EXPECT_NEAR(sun->intensity, 0.8f, 0.01f);
    EXPECT_NEAR(sun->shadow_strength, 0.8f, 0.01f);
    // 2.6 s have passed by the end of this step: 1 - 0.52 would be 0.48, so the value must be held
    // at 0.5.
    world.Seconds(1.6f);  // the ambient reaches 0.5 after 2.5 s and stays
    EXPECT_NEAR(Ambient(), 0.5f, 1e-5f);
    world.Seconds(1.5f);  // the sun reaches 0.2 after 4 s
    EXPECT_NEAR(sun->intensity, 0.2f, 1e-5f);
    // After 4.1 s the shadow is near 1 - 0.82 = 0.18, while the sun has already stopped at its own
    // floor of 0.2.
    EXPECT_GT(sun->shadow_strength, 0.1f);
    world.Seconds(1.f);  // the shadow is gone after 5 s
    EXPECT_NEAR(sun->shadow_strength, 0.f, 1e-5f);
}

TEST_F(TheRenderTest, without_a_directional_first_light_only_the_ambient_is_eased) {
    SceneObject* o = world.GetScene().CreateObject("Lamp");
    auto* lamp = o->AddComponent<Light>();
    // A point light stands first, so there is no sun to drive: its intensity of 3 and its rotation
    // must stay as they were set.
    lamp->type = LightType::Point;
    lamp->intensity = 3.f;
    Quat lamp_rot = o->GetTransform().Rotation();
    SetTime(12);
    AddRender();
    SetTime(20);
    world.Seconds(1.f);
    EXPECT_NEAR(Ambient(), 0.8f, 0.01f);
    EXPECT_FLOAT_EQ(lamp->intensity, 3.f);
    EXPECT_EQ(o->GetTransform().Rotation(), lamp_rot);
}

TEST_F(TheRenderTest, the_sun_turns_with_the_clock_back_to_its_authored_rotation_at_noon) {
    Light* sun = AddSun();
    SetTime(12);
    AddRender();
    EXPECT_LT(Math::Angle(sun->GetTransform().Rotation(), authored), 0.01f);
    SetTime(0);
    world.Frames(1);
    // Twelve of 24 hours are half a turn, 180 degrees. The turn is multiplied on the left, so it
    // goes around the world's up axis and not the sun's own.
    Quat midnight = Math::AngleAxis(180.f, Math::kUp) * authored;
    EXPECT_LT(Math::Angle(sun->GetTransform().Rotation(), midnight), 0.01f);
}

TEST_F(TheRenderTest, with_rotate_shadows_off_the_sun_keeps_its_authored_rotation) {
    settings.rotate_shadows = false;
    Light* sun = AddSun();
    // At 3 h the sun would stand 135 degrees away from its noon rotation if it were turning.
    SetTime(3);
    AddRender();
    world.Seconds(1.f);
    EXPECT_LT(Math::Angle(sun->GetTransform().Rotation(), authored), 1e-4f);
}

class ActiveAreaTest : public TheRenderTest {
protected:
    // The base runs first, as it creates the player data, settings and game that the render works
    // with.
    void SetUp() override {
        TheRenderTest::SetUp();
        SceneObject* c = world.GetScene().CreateObject("Camera");
        c->GetTransform().SetPosition({0, 10, 10});
        c->AddComponent<Camera>();
        cam = c->AddComponent<TheCamera>();
    }
    // Places a Selectable the given distance along x from the centre the pass measures from. The
    // frame lets the camera rig update before its target is read, but it also advances the
    // render's timer, so timing tests reset that timer after calling this.
    Selectable* At(float distance) {
        world.Frames(1);
        Vec3 centre = cam->GetTargetPosOffsetFace(render ? render->active_area_facing_offset : 10.f);
        SceneObject* o = world.GetScene().CreateObject("Thing");
        o->GetTransform().SetPosition(centre + Vec3(distance, 0, 0));
        return o->AddComponent<Selectable>();
    }
    TheCamera* cam = nullptr;
    TheRender* render = nullptr;
};

TEST_F(ActiveAreaTest, objects_are_switched_off_at_their_active_range_and_on_below_it) {
    render = AddRender();
    // The default range is 40 and the comparison is strict: 39.9 stays on, 40 goes off. Doubling
    // the multiplier below makes the range 80, which brings back both 40 and 79.9.
    Selectable* near = At(39.9f);
    Selectable* edge = At(40.f);
    Selectable* far = At(79.9f);
    render->RefreshActiveArea();
    EXPECT_TRUE(near->IsActive());
    EXPECT_FALSE(edge->IsActive());
    EXPECT_FALSE(far->IsActive());
    // A reference, so the count after the second pass reads the updated list.
    auto& active = Selectable::GetAllActive();
    EXPECT_EQ(std::count(active.begin(), active.end(), Ref<Selectable>(edge)), 0);

    render->distance_multiplier = 2.f;
    render->RefreshActiveArea();
    EXPECT_TRUE(edge->IsActive());
    EXPECT_TRUE(far->IsActive());
    EXPECT_EQ(std::count(active.begin(), active.end(), Ref<Selectable>(far)), 1);
}

TEST_F(ActiveAreaTest, the_pass_runs_once_more_than_refresh_rate_seconds_have_passed) {
    render = AddRender();
    render->update_timer = 0.f;
    Selectable* far = At(100.f);
    render->update_timer = 0.f;
    world.Frames(29);  // 0.483 s
    EXPECT_TRUE(far->IsActive());
    world.Frames(3);  // past 0.5 s
    EXPECT_FALSE(far->IsActive());
    EXPECT_EQ(Selectable::GetAll().size(), 1u);  // culled objects stay listed
}

TEST_F(ActiveAreaTest, the_pass_waits_past_refresh_rate_exactly_and_its_timer_starts_again_from_zero) {
    render = AddRender();
    Selectable* far = At(100.f);
    render->update_timer = 0.f;
    // Quarters add up without rounding in binary, so two frames make exactly 0.5. Frames of 1/60 s
    // could not test the boundary itself.
    auto quarter = [&] { world.GetEngine().Frame(0.25f); };
    quarter();
    quarter();  // exactly 0.5 s
    EXPECT_TRUE(far->IsActive()) << "at refresh_rate itself the pass does not run";
    quarter();  // 0.75 s: it runs
    EXPECT_FALSE(far->IsActive());
    // Moved to the centre, the object comes back on at the next pass, which shows when that pass
    // ran.
    far->GetTransform().SetPosition(cam->GetTargetPosOffsetFace(render->active_area_facing_offset));
    quarter();
    quarter();  // 0.5 s since the pass: a timer that kept the 0.25 s left over would run it now
    EXPECT_FALSE(far->IsActive());
    quarter();
    EXPECT_TRUE(far->IsActive());
}

TEST_F(ActiveAreaTest, turning_off_objects_deactivates_the_whole_object_and_dont_optimize_is_kept) {
    render = AddRender();
    render->turn_off_objects = true;
    Selectable* far = At(100.f);
    Selectable* keep = At(100.f);
    keep->dont_optimize = true;
    render->RefreshActiveArea();
    EXPECT_FALSE(far->GetSceneObject().ActiveSelf());
    EXPECT_TRUE(keep->GetSceneObject().ActiveSelf());
    EXPECT_TRUE(keep->IsActive());
    // The whole object is inactive by now, yet the pass must still find it through the full list
    // to switch it on again.
    far->GetTransform().SetPosition(cam->GetTargetPosOffsetFace(10.f));
    render->RefreshActiveArea();
    EXPECT_TRUE(far->GetSceneObject().ActiveSelf());
    EXPECT_TRUE(far->IsActive());
}

// Destroys another object when switched off, as a world object's own disable step might.
class DestroyOnDisable : public Component {
public:
    Ref<SceneObject> victim;

protected:
    void OnDisable() override {
        // Get returns null when no victim is set or it is already gone, so a repeated disable does
        // nothing.
        if (SceneObject* v = victim.Get()) GetScene().DestroyNow(v);
    }
};

TEST_F(ActiveAreaTest, a_selectable_destroyed_during_the_pass_is_skipped_safely) {
    render = AddRender();
    Selectable* first = At(100.f);
    Selectable* second = At(120.f);
    Selectable* third = At(130.f);
    // Switching off the first object destroys the second while the pass is still going through the
    // list. The pass must step over the lost entry and still reach the third.
    first->GetSceneObject().AddComponent<DestroyOnDisable>()->victim = &second->GetSceneObject();
    render->turn_off_objects = true;
    render->RefreshActiveArea();
    EXPECT_EQ(Selectable::GetAll().size(), 2u);
    EXPECT_FALSE(first->IsActive());
    EXPECT_FALSE(third->IsActive());
}

TEST_F(ActiveAreaTest, without_the_camera_rig_the_pass_is_skipped) {
    render = AddRender();
    Selectable* far = At(100.f);
    // With the rig gone there is no centre to measure from, so the object at 100 keeps its state.
    world.GetScene().DestroyNow(&cam->GetSceneObject());
    render->RefreshActiveArea();
    EXPECT_TRUE(far->IsActive());
}

TEST_F(ActiveAreaTest, culled_shown_again_and_destroyed_objects_keep_the_active_list_in_its_order) {
    render = AddRender();
    Selectable* a = At(5.f);
    Selectable* b = At(60.f);
    Selectable* c = At(5.f);
    Selectable* d = At(10.f);
    render->RefreshActiveArea();  // b is culled
    EXPECT_EQ(Selectable::GetAllActive(), (std::vector<Selectable*>{a, c, d}));
    b->GetTransform().SetPosition(a->GetPosition());
    render->RefreshActiveArea();  // shown again: to the end
    EXPECT_EQ(Selectable::GetAllActive(), (std::vector<Selectable*>{a, c, d, b}));
    world.GetScene().DestroyNow(&a->GetSceneObject());
    // Removal closes the gap and keeps the order. Filling the hole with the last entry would give
    // b, c, d instead.
    EXPECT_EQ(Selectable::GetAllActive(), (std::vector<Selectable*>{c, d, b}));
    EXPECT_EQ(Selectable::GetAll(), (std::vector<Selectable*>{b, c, d}));
    // b and c stand at the same point: the earlier entry wins.
    EXPECT_EQ(Selectable::GetNearest(c->GetPosition() + Vec3(0, 0, 1)), c);
}

}  // namespace
}  // namespace Tarnwick
