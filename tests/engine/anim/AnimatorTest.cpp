/*
 * Runs animators in a test world and checks the states they pass through, the poses and UI values
 * they write, the clip events they send and the errors bad content gives. In fixture tests, SetUp
 * loads the JSON below, puts an animator on Body with the child Arm and runs one frame of 1/60 s,
 * which later timings have to count in. A test then sets parameters, runs frames and reads the
 * state name, the arm's transform or the event counters. Tests without the fixture build their own
 * world, or make a clip in code and prepare it before sampling.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimationEventReceiver.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/AnimatorSystem.h"
#include "engine/content/ContentStore.h"
#include "engine/core/Scene.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "support/TestWorld.h"

namespace Tarnwick {
namespace {

// Counts the clip events it receives, by method.
class EventSink : public Component {
public:
    // The names given here match the "method" strings in kIdle and kSwing. If one side is renamed
    // without the other, the event no longer finds its method and the counters stay at 0.
    static void Describe(Fields<EventSink>& f) {
        f.Method("Step", &EventSink::Step).Method("SwingStart", &EventSink::SwingStart);
    }
    int steps = 0;
    int swing_starts = 0;
    void Step() { ++steps; }
    void SwingStart() { ++swing_starts; }
};

// Takes the events it is given, arguments and all, before any method of that name sees them.
class Receiver : public Component, public AnimationEventReceiver {
public:
    std::vector<std::string> got;
    // Returning true reports the event as handled, which keeps it from going on to EventSink's
    // method of the same name on the same object.
    bool OnAnimationEvent(const AnimationEvent& event) override {
        got.push_back(event.method);
        return true;
    }
};

// Sets a trigger in its frame step and notes, in its late step, what the animator shows.
class FrameProbe : public Component {
public:
    Ref<Animator> animator;
    bool fire = false;
    std::string late_state;
    float late_arm_x = 0.f;

protected:
    void Update() override {
        // Since fire is cleared right after, one request sets the trigger once, however many
        // frames follow.
        if (fire && animator) animator->SetTrigger("Attack");
        fire = false;
    }
    void LateUpdate() override {
        if (!animator) return;
        // Copied into a string of its own, so the value noted in this frame can still be compared
        // after the frame has ended.
        late_state = std::string(animator->CurrentStateName());
        // Needs an object named Arm below the animator's object, as the fixture's Body has.
        late_arm_x = animator->GetSceneObject().Find("Arm")->GetTransform().LocalPosition().x;
    }
};

// The bool exists to run the lambda during static initialisation, before the tests start, so
// EventSink is registered by the time a fixture adds it.
const bool registered = [] {
    TypeRegistry::Get().AddComponent<EventSink>("TestAnimEventSink");
    return true;
}();

// Idle moves the arm up 1 over a looping second (event "Step" at 0.5); Walk holds it at z 4 and
// is cross-faded in over 0.5 s; Attack (once, 0.5 s) holds it at x 2 and returns by exit time;
// Hit is only tested from Walk; Dead is terminal.
const char* kIdle = R"({ "$type": "AnimationClip", "length": 1, "loop": true,
  "tracks": [ { "path": "Arm", "property": "LocalPosition", "keys": [ { "time": 0, "value": [0, 0, 0] },
                                                                     { "time": 1, "value": [0, 1, 0] } ] } ],
  "events": [ { "time": 0.5, "method": "Step" } ] })";
// One key gives a constant pose, so once the fade is over the arm does not change from frame to
// frame. The change stamp test depends on that.
const char* kWalk = R"({ "$type": "AnimationClip",
  "tracks": [ { "path": "Arm", "property": "LocalPosition", "keys": [ { "time": 0, "value": [0, 0, 4] } ] } ] })";
// The position is constant but the rotation goes from 0 to 90 degrees about y in 0.5 s, so the
// angle shows how far into the clip a pose was taken: half way gives 45 degrees.
const char* kSwing = R"({ "$type": "AnimationClip", "length": 0.5, "loop": false,
  "tracks": [ { "path": "Arm", "property": "LocalPosition", "keys": [ { "time": 0, "value": [2, 0, 0] } ] },
              { "path": "Arm", "property": "LocalRotation", "keys": [ { "time": 0, "value": [0, 0, 0] },
                                                                      { "time": 0.5, "value": [0, 90, 0] } ] } ],
  "events": [ { "time": 0, "method": "SwingStart" } ] })";
// The y of -1 lies outside Idle's range of 0 to 1, so a pose from this clip can't be mistaken for
// one from Idle.
const char* kDead = R"({ "$type": "AnimationClip", "loop": false,
  "tracks": [ { "path": "Arm", "property": "LocalPosition", "keys": [ { "time": 0, "value": [0, -1, 0] } ] } ] })";
// No "entry" is given, and the tests expect Idle, the first state listed, to be the starting one.
// Attack can be reached in two ways: by Hit from Walk, or by the Attack trigger through the
// any-state list. No transition tests Speed; it is there for the float default, the setter and the
// log. Only Idle to Walk has a duration, so it is the one change that cross-fades by its own
// setting.
const char* kBody = R"({ "$type": "AnimatorController",
  "parameters": [ { "name": "Move", "type": "Bool" }, { "name": "Attack", "type": "Trigger" },
                  { "name": "Hit", "type": "Trigger" }, { "name": "Die", "type": "Trigger" },
                  { "name": "Speed", "type": "Float", "default": 1.5 } ],
  "states": [ { "name": "Idle", "clip": "Anim/Idle" }, { "name": "Walk", "clip": "Anim/Walk" },
              { "name": "Attack", "clip": "Anim/Swing" }, { "name": "Dead", "clip": "Anim/Dead", "terminal": true } ],
  "transitions": [
    { "from": "Idle", "to": "Walk", "conditions": [ { "parameter": "Move", "mode": "If" } ], "duration": 0.5 },
    { "from": "Walk", "to": "Idle", "conditions": [ { "parameter": "Move", "mode": "IfNot" } ] },
    { "from": "Walk", "to": "Attack", "conditions": [ { "parameter": "Hit", "mode": "If" } ] },
    { "from": "Attack", "to": "Idle", "has_exit_time": true, "exit_time": 1 } ],
  "any_state_transitions": [
    { "to": "Dead", "conditions": [ { "parameter": "Die", "mode": "If" } ] },
    { "to": "Attack", "conditions": [ { "parameter": "Attack", "mode": "If" } ] } ] })";

class AnimatorTest : public ::testing::Test {
protected:
    // The files are written before the world is made and loaded, because loading reads them from
    // that folder. A failed ASSERT here makes gtest skip the test body, so the tests can use the
    // pointers without checking them.
    void SetUp() override {
        content.Write("Anim/Idle.json", kIdle);
        content.Write("Anim/Walk.json", kWalk);
        content.Write("Anim/Swing.json", kSwing);
        content.Write("Anim/Dead.json", kDead);
        content.Write("Anim/Body.json", kBody);
        world = std::make_unique<TestWorld>(content.Path());
        ASSERT_TRUE(world->LoadContent()) << Errors();
        Scene& scene = world->GetEngine().NewEmptyScene("Test");
        body = scene.CreateObject("Body");
        arm = scene.CreateObject("Arm", body);
        sink = body->AddComponent<EventSink>();
        animator = body->AddComponent<Animator>();
        // Content is looked up by its path without the ".json" ending.
        animator->controller = world->GetEngine().Content().Get<AnimatorController>("Anim/Body");
        ASSERT_NE(animator->controller, nullptr);
        // Starts the animator. Each fixture test therefore begins with Idle already 1/60 s in,
        // unless it calls Reset or Play first.
        world->Frames(1);
    }
    // Joins the load errors one to a line, so that a failed load in SetUp prints its cause.
    std::string Errors() {
        std::string all;
        for (auto& e : world->GetEngine().Content().Errors()) all += e + "\n";
        return all;
    }
    Vec3 ArmPosition() const { return arm->GetTransform().LocalPosition(); }
    // Jumps to the start of a state without any transition. The ASSERT returns from this helper,
    // not from the test that called it, though the test is still marked as failed.
    void Go(const std::string& state) { ASSERT_TRUE(animator->Play(state, 0.f)); }

    // Declared before world, so it is destroyed after it: members go in reverse order, and the
    // folder outlasts the world that was loaded from it.
    TempDir content;
    std::unique_ptr<TestWorld> world;
    // These four point into the scene of the world above. They are not deleted here and are of no
    // use once the object is destroyed.
    SceneObject* body = nullptr;
    SceneObject* arm = nullptr;
    EventSink* sink = nullptr;
    Animator* animator = nullptr;
};

TEST_F(AnimatorTest, starts_in_the_entry_state_and_loops_its_clip) {
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    world->Seconds(0.25f);
    // Idle raises the arm by 1 per second, so its height equals the clip time: 15 frames here plus
    // the one in SetUp give 0.25 + 0.0167 = 0.2667.
    EXPECT_NEAR(ArmPosition().y, 0.25f + 1.f / 60.f, 1e-3f);
    world->Seconds(1.f);  // one play-through later the pose repeats
    EXPECT_NEAR(ArmPosition().y, 0.25f + 1.f / 60.f, 2e-3f);
    // The normalised time counts whole loops instead of wrapping; here it is about 1.267 while the
    // pose is back at 0.267.
    EXPECT_GT(animator->NormalizedTime(), 1.f);
}

TEST_F(AnimatorTest, a_trigger_stays_set_until_a_transition_that_tests_it_is_taken) {
    animator->SetTrigger("Hit");  // only Walk tests Hit
    // Half a second passes with no transition out of Idle that tests Hit, so the trigger has to
    // wait rather than expire.
    world->Frames(30);
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    EXPECT_TRUE(animator->IsTriggerSet("Hit"));
    animator->SetBool("Move", true);
    // One frame takes one transition: Idle goes to Walk on Move, and Hit, though already set, is
    // used in the following frame. The state name changes at once, and the half-second fade into
    // Walk does not hold up the next transition.
    world->Frames(1);
    EXPECT_EQ(animator->CurrentStateName(), "Walk");
    EXPECT_TRUE(animator->IsTriggerSet("Hit"));
    world->Frames(1);
    EXPECT_EQ(animator->CurrentStateName(), "Attack");
    EXPECT_FALSE(animator->IsTriggerSet("Hit"));
    // Reset of a trigger takes it back before anything sees it.
    Go("Walk");
    // Move is still true from above. Were it false, Walk would leave for Idle and the last check
    // would fail whatever became of Hit.
    animator->SetTrigger("Hit");
    animator->ResetTrigger("Hit");
    world->Frames(2);
    EXPECT_EQ(animator->CurrentStateName(), "Walk");
}

TEST_F(AnimatorTest, a_one_shot_returns_by_exit_time_after_one_play_through) {
    animator->SetTrigger("Attack");
    world->Frames(1);
    ASSERT_EQ(animator->CurrentStateName(), "Attack");
    EXPECT_FLOAT_EQ(ArmPosition().x, 2.f);
    // Exit time 1 means one full play of the 0.5 s clip. After 0.45 s it has not been reached; the
    // further 0.1 s passes it.
    world->Seconds(0.45f);
    EXPECT_EQ(animator->CurrentStateName(), "Attack");
    world->Seconds(0.1f);
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    // Idle starts again from its beginning on entry: only the part of the 0.1 s left after the
    // exit has gone by, well under 0.1 of its one-second clip.
    EXPECT_LT(animator->NormalizedTime(), 0.1f);
}

TEST_F(AnimatorTest, the_any_state_entry_reaches_its_state_from_every_other) {
    struct Case {
        const char* from;
        const char* trigger;
        const char* to;
    };
    for (const Case& c : {Case{"Idle", "Attack", "Attack"}, Case{"Walk", "Attack", "Attack"},
                          Case{"Idle", "Die", "Dead"}, Case{"Attack", "Die", "Dead"}}) {
        SCOPED_TRACE(std::string(c.from) + " + " + c.trigger);
        // Clears what the case before left behind. This matters most after a case that ended in
        // Dead, a terminal state, and after one that set Move.
        animator->Reset();
        // Walk goes to Idle while Move is false, so Move is set to leave the trigger as the one
        // reason to change state.
        if (std::string(c.from) == "Walk") animator->SetBool("Move", true);
        Go(c.from);
        animator->SetTrigger(c.trigger);
        world->Frames(1);
        EXPECT_EQ(animator->CurrentStateName(), c.to);
        EXPECT_FALSE(animator->IsTriggerSet(c.trigger));
    }
}

TEST_F(AnimatorTest, an_any_state_entry_does_not_restart_its_own_state_unless_allowed) {
    animator->SetTrigger("Attack");
    world->Seconds(0.2f);
    // About 0.4 of the 0.5 s clip. Starting the clip again would put the time near 0 in the next
    // frame, below this value.
    const float t = animator->NormalizedTime();
    animator->SetTrigger("Attack");
    world->Frames(1);
    EXPECT_EQ(animator->CurrentStateName(), "Attack");
    EXPECT_GT(animator->NormalizedTime(), t);  // not restarted
}

TEST_F(AnimatorTest, a_terminal_state_is_never_left_and_reset_brings_back_the_entry_state) {
    // Moved away from its default so that the check after Reset can tell a restored 1.5 from a
    // value left alone.
    animator->SetFloat("Speed", 3.f);
    animator->SetTrigger("Die");
    world->Frames(1);
    ASSERT_EQ(animator->CurrentStateName(), "Dead");
    // Each of these would move Idle on: Attack through the any-state list, Move through Idle's own
    // transition. In Dead they are stored but change nothing for a whole second.
    animator->SetTrigger("Attack");
    animator->SetBool("Move", true);
    world->Seconds(1.f);
    EXPECT_EQ(animator->CurrentStateName(), "Dead");
    EXPECT_FLOAT_EQ(ArmPosition().y, -1.f);

    animator->Reset();
    // No frame runs between Reset and these checks, so state, time, parameters and pose must all
    // be back when the call returns.
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    EXPECT_FLOAT_EQ(animator->NormalizedTime(), 0.f);
    EXPECT_FALSE(animator->GetBool("Move"));
    EXPECT_FALSE(animator->IsTriggerSet("Attack"));
    EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), 1.5f);
    EXPECT_NEAR(ArmPosition().y, 0.f, 1e-6f);  // posed at once
}

TEST_F(AnimatorTest, a_disabled_animator_is_frozen_and_keeps_what_was_set_meanwhile) {
    // Puts the arm part way up, at about 0.317, so that a frozen pose differs from both the
    // starting pose and one that moved on for another second.
    world->Seconds(0.3f);
    const Vec3 pose = ArmPosition();
    const float t = animator->NormalizedTime();
    animator->SetEnabled(false);
    // Parameters can be set while the animator is disabled. The trigger is kept through the second
    // without updates and taken in the first frame after enabling.
    animator->SetTrigger("Attack");
    world->Seconds(1.f);
    EXPECT_EQ(ArmPosition(), pose);
    EXPECT_FLOAT_EQ(animator->NormalizedTime(), t);
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    animator->SetEnabled(true);
    world->Frames(1);
    EXPECT_EQ(animator->CurrentStateName(), "Attack");
}

TEST_F(AnimatorTest, clip_events_call_the_named_method_once_per_pass_of_their_time) {
    // With the frame from SetUp this makes exactly two seconds, which holds the events at 0.5 and
    // 1.5.
    world->Seconds(2.f - 1.f / 60.f);  // two seconds in Idle: 0.5 and 1.5
    EXPECT_EQ(sink->steps, 2);
    // Goes from 2 s to 5 s in one step and passes 2.5, 3.5 and 4.5, so the count rises from 2 to
    // 5. An event check that looked at one loop per frame would miss some of them.
    world->GetEngine().Frame(3.f);  // one long frame spans three more passes
    EXPECT_EQ(sink->steps, 5);
    // An event at time 0 of a one-shot runs once on each entry, not again while it holds.
    for (int entry = 1; entry <= 2; ++entry) {
        animator->SetTrigger("Attack");
        world->Seconds(0.3f);
        EXPECT_EQ(sink->swing_starts, entry);
        // Together with the 0.3 s above this outlasts the 0.5 s clip, so the animator is back in
        // Idle before the next trigger. Without that, the second trigger would find Attack still
        // playing and would not enter it anew.
        world->Seconds(0.4f);
    }
    // Unknown methods are ignored.
    EXPECT_EQ(sink->swing_starts, 2);
}

TEST_F(AnimatorTest, an_event_nothing_on_the_animators_object_handles_goes_to_its_parents) {
    SceneObject* holder = world->GetScene().CreateObject("Holder");
    auto* outer = holder->AddComponent<EventSink>();
    SceneObject* rig = world->GetScene().CreateObject("Rig", holder);
    // The clip's track path is looked up from the animator's object, so this rig needs an Arm of
    // its own.
    world->GetScene().CreateObject("Arm", rig);
    // Rig has no component that handles Step, so the event has to climb to the EventSink on
    // Holder.
    auto* inner = rig->AddComponent<Animator>();
    inner->controller = animator->controller;
    world->Seconds(1.f);
    EXPECT_EQ(outer->steps, 1);
    // Still 1, so the rig's event did not reach Body, which is not among its parents.
    EXPECT_EQ(sink->steps, 1);  // the fixture's own animator, handled on its own object
}

TEST_F(AnimatorTest, a_receiver_takes_events_before_methods_of_their_name) {
    // Sits on the same object as the fixture's EventSink, so both could handle Step. The sink's
    // count of 0 shows that the receiver's true ended the search.
    auto* receiver = body->AddComponent<Receiver>();
    world->Seconds(1.f);
    EXPECT_EQ(receiver->got, std::vector<std::string>{"Step"});
    EXPECT_EQ(sink->steps, 0);
}

TEST_F(AnimatorTest, a_cross_fade_blends_the_two_poses_over_its_duration) {
    // Puts Idle back to time 0, so the fade and the clip start together and the frame from SetUp
    // does not count.
    animator->Reset();
    animator->SetBool("Move", true);
    world->Frames(1);
    ASSERT_EQ(animator->CurrentStateName(), "Walk");
    EXPECT_TRUE(animator->IsInTransition());
    // With the frame above, 0.25 s of the 0.5 s fade have passed. Each pose then weighs one half,
    // and z is half of Walk's 4.
    world->Seconds(0.25f - 1.f / 60.f);  // half way
    EXPECT_NEAR(ArmPosition().z, 2.f, 0.05f);
    // Idle keeps playing while it fades out: at about 0.25 s and half weight it gives y near
    // 0.125. Stopped at the start of the fade, it would give less than 0.01 and fail here.
    EXPECT_GT(ArmPosition().y, 0.05f);  // Idle still shows
    world->Seconds(0.3f);
    EXPECT_FALSE(animator->IsInTransition());
    EXPECT_FLOAT_EQ(ArmPosition().z, 4.f);
}

TEST_F(AnimatorTest, a_held_pose_leaves_the_model_unchanged_and_a_moving_one_marks_it_each_frame) {
    SceneObject* tip = body->GetScene().CreateObject("Tip", arm);
    const Transform& at = arm->GetTransform();
    const Transform& tt = tip->GetTransform();
    // Walk holds the arm still once its fade is over.
    animator->SetBool("Move", true);
    // Longer than the 0.5 s fade, during which the arm still moves and its stamp would change.
    world->Seconds(0.6f);
    ASSERT_FALSE(animator->IsInTransition());
    // The tip is watched as well as the arm, because moving a parent changes the world placement
    // of what hangs below it.
    const uint64_t held = at.ChangeStamp(), tip_held = tt.ChangeStamp();
    world->Frames(5);
    EXPECT_EQ(at.ChangeStamp(), held);
    EXPECT_EQ(tt.ChangeStamp(), tip_held);
    // The tip and Body are left where they were created, so the tip's world z is the arm's local
    // z.
    EXPECT_FLOAT_EQ(tt.Position().z, 4.f) << "the tip follows the arm";
    // Idle moves it: every frame the arm and what hangs below it are marked, and world
    // placements read right.
    animator->SetBool("Move", false);
    for (int i = 0; i < 3; ++i) {
        // Read again before each frame, so every one of the three frames has to mark both objects
        // by itself. One mark at the start of the loop would not be enough.
        const uint64_t arm_before = at.ChangeStamp(), tip_before = tt.ChangeStamp();
        world->Frames(1);
        EXPECT_NE(at.ChangeStamp(), arm_before);
        EXPECT_NE(tt.ChangeStamp(), tip_before);
        EXPECT_FLOAT_EQ(tt.Position().y, at.LocalPosition().y);
    }
}

TEST_F(AnimatorTest, play_jumps_to_a_state_and_time_and_poses_at_once) {
    ASSERT_TRUE(animator->Play("Idle", 0.25f));
    // No frame has run since Play, so the pose must be written by the call itself.
    EXPECT_NEAR(ArmPosition().y, 0.25f, 1e-5f);
    EXPECT_NEAR(animator->NormalizedTime(), 0.25f, 1e-5f);
    // The second argument is a share of the clip, not seconds: 0.5 of this 0.5 s clip is 0.25 s,
    // where the turn has reached 45 degrees. Half a second would give 90.
    ASSERT_TRUE(animator->Play("Attack", 0.5f));
    const Quat q = arm->GetTransform().LocalRotation();
    EXPECT_NEAR(Math::EulerAngles(q).y, 45.f, 0.1f);
    // An unknown state makes Play return false and leaves the current state as it was.
    EXPECT_FALSE(animator->Play("Nowhere", 0.f));
    EXPECT_EQ(animator->CurrentStateName(), "Attack");
}

TEST_F(AnimatorTest, unknown_or_mistyped_parameter_names_change_nothing) {
    // Drops what was logged earlier, so that an empty log at the end speaks for the calls below.
    animator->ClearLog();
    animator->SetBool("Nope", true);
    animator->SetFloat("Nope", 2.f);
    animator->SetTrigger("Nope");
    animator->ResetTrigger("Nope");
    animator->SetBool("Attack", true);  // a trigger, not a bool
    animator->SetTrigger("Move");       // a bool, not a trigger
    animator->SetFloat("Move", 1.f);
    // Gives a value wrongly stored under Attack or Move the chance to show itself as a change of
    // state.
    world->Frames(3);
    EXPECT_TRUE(animator->Log().empty());
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    EXPECT_FALSE(animator->GetBool("Move"));
    // Reading a name the controller does not have gives false or 0 instead of failing.
    EXPECT_FALSE(animator->GetBool("Nope"));
    EXPECT_FLOAT_EQ(animator->GetFloat("Nope"), 0.f);
}

TEST_F(AnimatorTest, the_log_reads_what_was_asked_and_what_happened) {
    animator->ClearLog();
    animator->SetBool("Move", true);
    animator->SetBool("Move", true);  // unchanged: not repeated
    animator->SetFloat("Speed", 2.f);
    world->Frames(1);
    // Set one frame into the half-second fade to Walk. The any-state entry is taken in the next
    // frame without waiting for the fade to end.
    animator->SetTrigger("Attack");
    world->Frames(1);
    // Parameters are logged when they are set and state changes when a frame takes them, so "float
    // Speed 2" comes before the change that Move caused.
    const std::vector<std::string> want{"bool Move true", "float Speed 2", "state Idle -> Walk",
                                        "trigger Attack", "state Walk -> Attack"};
    EXPECT_EQ(animator->Log(), want);
}

TEST_F(AnimatorTest, runs_after_the_frame_step_and_before_the_late_step) {
    auto* probe = body->AddComponent<FrameProbe>();
    probe->animator = Ref<Animator>(animator);
    world->Frames(1);
    // The probe sets the trigger in its Update in the coming frame and reads the result in its
    // LateUpdate of the same frame. If animators ran before Update, it would still read Idle; if
    // they ran after LateUpdate, likewise.
    probe->fire = true;
    world->Frames(1);
    EXPECT_EQ(probe->late_state, "Attack");
    EXPECT_FLOAT_EQ(probe->late_arm_x, 2.f);
}

TEST_F(AnimatorTest, only_enabled_animators_are_on_the_scene_list) {
    auto& system = world->GetScene().GetSystem<AnimatorSystem>();
    EXPECT_EQ(system.Count(), 1u);
    // The list changes in the call itself: the count is checked with no frame in between.
    animator->SetEnabled(false);
    EXPECT_EQ(system.Count(), 0u);
    // The animator is already off the list when its object is destroyed, and the count must stay
    // at 0. The fixture's pointers into Body are not used after this.
    world->GetScene().DestroyNow(body);
    world->Frames(1);
    EXPECT_EQ(system.Count(), 0u);
}

// Paths start from the animator's object, here Root, and "Bar/Icon" reaches two levels down. Each
// property goes to a different component, so Bar needs a RectTransform and a CanvasGroup, and Icon
// an Image.
TEST(AnimatorUI, ui_tracks_drive_rect_position_group_alpha_and_image_colour) {
    TempDir content;
    content.Write("UI/Fade.json", R"({ "$type": "AnimationClip", "length": 1, "loop": false, "tracks": [
      { "path": "Bar", "property": "RectPosition", "keys": [ { "time": 0, "value": [0, -100] }, { "time": 1, "value": [0, 0] } ] },
      { "path": "Bar", "property": "GroupAlpha", "keys": [ { "time": 0, "value": [0] }, { "time": 1, "value": [1] } ] },
      { "path": "Bar/Icon", "property": "ImageColor", "keys": [ { "time": 0, "value": [1, 0, 0] }, { "time": 1, "value": [0, 0, 1, 0.5] } ] } ] })");
    content.Write("UI/FadeAnimator.json", R"({ "$type": "AnimatorController",
      "states": [ { "name": "Show", "clip": "UI/Fade" } ] })");
    TestWorld world(content.Path());
    ASSERT_TRUE(world.LoadContent());
    Scene& scene = world.GetEngine().NewEmptyScene("UI");
    SceneObject* root = scene.CreateObject("Root");
    SceneObject* bar = scene.CreateObject("Bar", root);
    bar->AddComponent<RectTransform>();
    auto* group = bar->AddComponent<CanvasGroup>();
    SceneObject* icon = scene.CreateObject("Icon", bar);
    auto* image = icon->AddComponent<Image>();
    auto* animator = root->AddComponent<Animator>();
    animator->controller = world.GetEngine().Content().Get<AnimatorController>("UI/FadeAnimator");
    // Called before the world has run a frame, so it must find its targets and write the pose
    // without help from an earlier update.
    ASSERT_TRUE(animator->Play("Show", 0.5f));
    EXPECT_NEAR(bar->GetComponent<RectTransform>()->anchored_position.y, -50.f, 1e-4f);
    EXPECT_NEAR(group->alpha, 0.5f, 1e-5f);
    EXPECT_NEAR(image->color.r, 0.5f, 1e-5f);
    EXPECT_NEAR(image->color.b, 0.5f, 1e-5f);
    // The first colour key has three numbers and so gets alpha 1. Half way to the second key's 0.5
    // that makes 0.75.
    EXPECT_NEAR(image->color.a, 0.75f, 1e-5f);
    world.Seconds(1.f);  // a one-shot holds its last pose
    EXPECT_NEAR(group->alpha, 1.f, 1e-6f);
    EXPECT_NEAR(image->color.a, 0.5f, 1e-6f);
}

TEST(AnimatorContent, the_bar_animator_fades_in_and_out_pulses_on_gain_and_hides_at_once) {
    TestWorld world(TestWorld::DefaultContent());
    world.LoadContent();
    const auto* controller = world.GetEngine().Content().Get<AnimatorController>("UI/BarAnimator");
    ASSERT_NE(controller, nullptr);
    Scene& scene = world.GetEngine().NewEmptyScene("UI");
    SceneObject* bar = scene.CreateObject("Bar");
    bar->AddComponent<RectTransform>();
    auto* group = bar->AddComponent<CanvasGroup>();
    auto* animator = bar->AddComponent<Animator>();
    animator->controller = controller;
    // With Visible not yet set, the bar must stay hidden however long it waits.
    world.Seconds(0.5f);
    EXPECT_NEAR(group->alpha, 0.f, 1e-4f);
    animator->SetBool("Visible", true);
    // The bounds are wide on purpose: they rule out a jump to 0 or 1 without tying the test to the
    // exact course of the fade.
    world.Seconds(0.125f);
    EXPECT_GT(group->alpha, 0.2f);  // fading in
    EXPECT_LT(group->alpha, 0.8f);
    world.Seconds(0.5f);
    EXPECT_NEAR(group->alpha, 1.f, 1e-4f);
    animator->SetTrigger("Gain");
    world.Seconds(0.1f);
    EXPECT_EQ(animator->CurrentStateName(), "Gain");
    EXPECT_GT(bar->GetTransform().LocalScale().x, 1.05f);
    // Gain has to go back to Visible by itself once its pulse is done, with the scale at 1 again.
    world.Seconds(0.5f);
    EXPECT_EQ(animator->CurrentStateName(), "Visible");
    EXPECT_NEAR(bar->GetTransform().LocalScale().x, 1.f, 1e-4f);
    animator->SetBool("Visible", false);
    // Set before the same frame as Visible false, and must win over a fade. The bar was at full
    // alpha, and a single frame has to bring it to 0.
    animator->SetTrigger("Hide");
    world.Frames(1);
    EXPECT_EQ(animator->CurrentStateName(), "Hidden");
    EXPECT_NEAR(group->alpha, 0.f, 1e-4f);  // no fade
}

TEST(AnimatorContent, bad_clips_and_controllers_are_errors_naming_file_and_line) {
    struct Case {
        const char* file;
        const char* json;
        const char* message;
    };
    const char* clip_ok = R"({ "$type": "AnimationClip", "tracks": [] })";
    // Some cases leave settings out and so fix the defaults: a track without "property" is
    // reported as LocalPosition, and a parameter without "type" as Bool.
    const Case cases[] = {
        {"A/c.json",
         "{ \"$type\": \"AnimationClip\",\n \"tracks\": [\n { \"path\": \"\", \"property\": \"LocalScale\", "
         "\"keys\": [ { \"time\": 0, \"value\": [1, 2] } ] } ] }",
         "c.json:3: track 0: key 0: a LocalScale key holds 3 numbers, found 2"},
        {"A/c.json",
         "{ \"$type\": \"AnimationClip\",\n \"tracks\": [\n { \"path\": \"\", \"keys\": [ { \"time\": 1, "
         "\"value\": [1, 2, 3] }, { \"time\": 0.5, \"value\": [1, 2, 3] } ] } ] }",
         "c.json:3: track 0: key 1: keys must be in increasing time"},
        {"A/c.json", "{ \"$type\": \"AnimationClip\",\n \"tracks\": [\n { \"path\": \"\", \"keys\": [] } ] }",
         "c.json:3: track 0: a track needs at least one key"},
        {"A/c.json",
         "{ \"$type\": \"AnimationClip\",\n \"tracks\": [\n { \"path\": \"\", \"keys\": [ { \"time\": 0, "
         "\"value\": [1, 2, 3] },\n { \"time\": 1, \"value\": [1, 2, 3, 4, 5, 6] } ] } ] }",
         "c.json:3: track 0: key 1: a LocalPosition key holds 3 numbers, found 6"},
        {"A/c.json",
         "{ \"$type\": \"AnimationClip\",\n \"tracks\": [\n { \"path\": \"\", \"property\": \"LocalRotation\", "
         "\"keys\": [ { \"time\": 0, \"value\": [0, 0, 0, 0, 0] } ] } ] }",
         "c.json:3: track 0: key 0: a LocalRotation key holds 3 Euler angles or a quaternion of 4 numbers, found 5"},
        {"A/c.json",
         "{ \"$type\": \"AnimationClip\",\n \"tracks\": [\n { \"path\": \"\", \"keys\": [ { \"time\": 0,\n "
         "\"value\": [1, \"two\", 3] } ] } ] }",
         "c.json:4: field 'tracks[0].keys[0].value[1]': expected a number, found a string"},
        {"A/c.json",
         "{ \"$type\": \"AnimationClip\",\n \"tracks\": [\n { \"path\": \"\", \"keys\": [ { \"time\": 0,\n "
         "\"value\": 1e999 } ] } ] }",
         "c.json:4: field 'tracks[0].keys[0].value': expected an array, found a number"},
        {"A/c.json",
         "{ \"$type\": \"AnimationClip\",\n \"tracks\": [\n { \"path\": \"\", \"keys\": [ { \"time\": 0,\n "
         "\"value\": [1, 2, 1e999] } ] } ] }",
         "c.json:4: field 'tracks[0].keys[0].value[2]': number out of range"},
        {"A/c.json",
         "{ \"$type\": \"AnimationClip\",\n \"tracks\": [\n { \"path\": \"\", \"keys\": [ { \"time\": 0,\n "
         "\"value\": [1, 2, 3], \"speed\": 2 } ] } ] }",
         "c.json:4: field 'tracks[0].keys[0]': unknown setting 'speed'"},
        {"A/k.json",
         "{ \"$type\": \"AnimatorController\",\n \"states\": [ { \"name\": \"A\", \"clip\": \"A/ok\" } ],\n "
         "\"transitions\": [\n { \"from\": \"A\", \"to\": \"B\", \"has_exit_time\": true } ] }",
         "k.json:4: no state named 'B'"},
        {"A/k.json",
         "{ \"$type\": \"AnimatorController\",\n \"states\": [ { \"name\": \"A\" } ],\n "
         "\"any_state_transitions\": [\n { \"to\": \"A\", \"conditions\": [ { \"parameter\": \"Go\" } ] } ] "
         "}",
         "k.json:4: no parameter named 'Go'"},
        {"A/k.json",
         "{ \"$type\": \"AnimatorController\",\n \"parameters\": [ { \"name\": \"On\" } ],\n \"states\": [ { "
         "\"name\": \"A\" } ],\n \"any_state_transitions\": [\n { \"to\": \"A\", \"conditions\": [ { "
         "\"parameter\": \"On\", \"mode\": \"Greater\" } ] } ] }",
         "k.json:5: condition Greater does not apply to Bool parameter 'On'"},
        {"A/k.json",
         "{ \"$type\": \"AnimatorController\",\n \"states\": [ { \"name\": \"A\" },\n { \"name\": \"A\" } ] "
         "}",
         "k.json:3: state 'A' is declared twice"},
        {"A/k.json",
         "{ \"$type\": \"AnimatorController\",\n \"states\": [ { \"name\": \"A\", \"terminal\": true }, { "
         "\"name\": \"B\" } ],\n \"transitions\": [\n { \"from\": \"A\", \"to\": \"B\", \"has_exit_time\": "
         "true } ] }",
         "k.json:4: state 'A' is terminal"},
        {"A/k.json", "{ \"$type\": \"AnimatorController\",\n \"states\": [] }",
         "k.json:1: a controller needs at least one state"},
        {"A/k.json",
         "{ \"$type\": \"AnimatorController\",\n \"entry\": \"Z\",\n \"states\": [ { \"name\": \"A\" } ] }",
         "k.json:2: no state named 'Z'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        TempDir content;
        // Lets the controller that names A/ok find its clip, so the missing state is what goes
        // wrong in that case.
        content.Write("A/ok.json", clip_ok);
        content.Write(c.file, c.json);
        TestWorld world(content.Path());
        EXPECT_FALSE(world.LoadContent());
        std::string all;
        for (auto& e : world.GetEngine().Content().Errors()) all += e + "\n";
        // Searches for the message instead of comparing the whole text, so a longer file path in
        // front of it or further errors do not matter.
        EXPECT_NE(all.find(c.message), std::string::npos) << all;
        // The first three characters, "A/c" or "A/k", are the content name. A file with errors
        // must not be left in the store for others to find.
        EXPECT_EQ(world.GetEngine().Content().Find(std::string(c.file).substr(0, 3)), nullptr);
    }
}

// Keys filled in code do not pass through the JSON reader, so Prepare has to do the checking, and
// its messages carry no file or line. Values that are not finite are reported ahead of a wrong
// count: five numbers ending in NaN give the "finite" message, not "found 5".
TEST(AnimationClipKeys, a_clip_made_in_code_checks_each_key_however_many_numbers_it_was_given) {
    struct Case {
        AnimProperty property;
        std::vector<float> numbers;
        const char* problem;  // "" when it prepares
        // Compared only when the clip prepares. Numbers not given are filled with 0, except the
        // fourth of a colour, which becomes 1.
        Vec4 value;
    };
    const float nan = std::nanf("");
    const Case cases[] = {
        {AnimProperty::LocalPosition, {1, 2, 3}, "", Vec4(1, 2, 3, 0)},
        {AnimProperty::ImageColor, {0.5f, 0.25f, 1}, "", Vec4(0.5f, 0.25f, 1, 1)},
        {AnimProperty::GroupAlpha, {0.5f}, "", Vec4(0.5f, 0, 0, 0)},
        {AnimProperty::LocalPosition, {1, 2, 3, 4, 5}, "track 0: key 0: a LocalPosition key holds 3 numbers, found 5",
         Vec4(0)},
        {AnimProperty::LocalPosition, {1, 2, 3, 4, nan}, "track 0: key 0: values must be finite", Vec4(0)},
        {AnimProperty::LocalScale, {1, nan, 3}, "track 0: key 0: values must be finite", Vec4(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(EnumName(c.property)) + " with " + std::to_string(c.numbers.size()) + " numbers");
        AnimationClip clip;
        AnimationTrack track;
        track.property = c.property;
        track.keys.resize(1);
        // More than four numbers can be added, and the key remembers how many, so that Prepare can
        // name the count.
        for (float f : c.numbers) track.keys[0].value.push_back(f);
        clip.tracks.push_back(track);
        std::vector<std::string> problems;
        const bool ok = clip.Prepare(&problems);
        EXPECT_EQ(ok, *c.problem == '\0');
        EXPECT_EQ(problems.empty() ? std::string() : problems.front(), c.problem);
        if (ok) {
            EXPECT_EQ(clip.tracks[0].Sample(0.f), c.value);
        }
    }
}

TEST(AnimationClipKeys, a_clip_read_from_content_samples_its_keys_after_letting_go_of_them) {
    TempDir content;
    content.Write("A/c.json", R"({ "$type": "AnimationClip", "tracks": [
        { "path": "", "property": "LocalPosition", "keys": [ { "time": 0, "value": [0, 0, 0] },
                                                            { "time": 2, "value": [4, -2, 8] } ] },
        { "path": "", "property": "LocalRotation", "interpolation": "Step",
          "keys": [ { "time": 0, "value": [0, 0, 0, 2] }, { "time": 1, "value": [0, 90, 0] } ] } ] })");
    TestWorld world(content.Path());
    ASSERT_TRUE(world.LoadContent());
    const auto* clip = world.GetEngine().Content().Get<AnimationClip>("A/c");
    ASSERT_NE(clip, nullptr);
    // The JSON gives no length, so it comes from the last key: 2 s in the first track, though the
    // second ends at 1 s.
    EXPECT_FLOAT_EQ(clip->length, 2.f);
    ASSERT_EQ(clip->tracks.size(), 2u);
    // Loading has emptied the keys, so Sample must work from what was prepared out of them.
    EXPECT_TRUE(clip->tracks[0].keys.empty());
    // 0.5 s is a quarter of the way to the key at 2 s, and a quarter of (4, -2, 8) is (1, -0.5,
    // 2).
    const Vec4 mid = clip->tracks[0].Sample(0.5f);
    EXPECT_NEAR(glm::distance(mid, Vec4(1, -0.5f, 2, 0)), 0.f, 1e-5f);
    EXPECT_EQ(clip->tracks[1].Sample(0.5f), Vec4(0, 0, 0, 1));  // normalised, held by the step
    const Quat turned = Math::Euler(Vec3(0, 90, 0));
    // Past the last key, at 1 s, its value is held. That key has three numbers and is read as
    // Euler angles in degrees, while the first has four and is read as a quaternion.
    const Vec4 last = clip->tracks[1].Sample(1.5f);
    EXPECT_NEAR(glm::distance(last, Vec4(turned.x, turned.y, turned.z, turned.w)), 0.f, 1e-5f);
}

TEST(AnimatorContent, an_animator_without_a_controller_does_nothing) {
    TestWorld world;
    Scene& scene = world.GetEngine().NewEmptyScene("Empty");
    auto* animator = scene.CreateObject("A")->AddComponent<Animator>();
    // With no controller there are no parameters, states or clips, and each call below has to cope
    // with that: Play returns false, the state name is empty and the time stays at 0.
    animator->SetTrigger("Attack");
    world.Frames(3);
    EXPECT_EQ(animator->CurrentStateName(), "");
    EXPECT_FALSE(animator->Play("Idle", 0.f));
    animator->Reset();
    EXPECT_FLOAT_EQ(animator->NormalizedTime(), 0.f);
}

}  // namespace
}  // namespace Tarnwick

namespace Tarnwick {
namespace {

// A sample found from the last key sampled is the one a search from the first key finds, however
// the time moves between samples: forward by a little or a lot, backward (a loop's wrap), onto
// keys, across keys held at the same time and on constant stretches.
TEST(AnimationTrackSample, a_sample_from_the_last_key_equals_a_search_from_the_start) {
    AnimationClip clip;
    auto key = [](float t, const std::vector<float>& v) {
        AnimationKey k;
        k.time = t;
        for (float f : v) k.value.push_back(f);
        return k;
    };
    AnimationTrack moving;
    moving.property = AnimProperty::LocalPosition;
    // Keys 0.1 s apart: x repeats 0, 1, 2 while z rises by 1 per key, so a sample taken between
    // the wrong two keys gives a different value.
    for (int i = 0; i <= 20; ++i) moving.keys.push_back(key(float(i) / 10.f, {float(i % 3), 0.f, float(i)}));
    // Position 8 is just behind the key at 0.7 s, whose x is 1, so the new key is the later of the
    // two. Equal times are accepted by Prepare; times that go back are not.
    moving.keys.insert(moving.keys.begin() + 8, key(0.7f, {5.f, 5.f, 5.f}));  // two keys at 0.7 s
    AnimationTrack turning;
    turning.property = AnimProperty::LocalRotation;
    // The angles are 0, 0, 90, 135 and 180 degrees, so the first half second is a constant
    // stretch.
    for (float t : {0.f, 0.5f, 1.f, 1.5f, 2.f})
        turning.keys.push_back(key(t, {0.f, t < 1.f ? 0.f : 90.f * t, 0.f}));  // still, then turning
    AnimationTrack stepped = moving;
    stepped.interpolation = AnimInterpolation::Step;
    clip.tracks = {moving, turning, stepped};
    ASSERT_TRUE(clip.Prepare());
    // Starts before the first key, goes past the last, jumps back from 3 s to 0.3 s, repeats a
    // time, and then moves both ways between keys.
    const std::vector<float> times = {-1.f, 0.f,  0.05f, 0.1f, 0.12f, 0.69f, 0.7f,  0.71f, 1.95f, 2.f,
                                      3.f,  0.3f, 0.3f,  1.2f, 0.15f, 0.25f, 0.35f, 0.45f, 0.55f, 1.99f};
    for (const AnimationTrack& track : clip.tracks) {
        // Kept from one sample to the next within a track, so each lookup starts from where the
        // one before ended. A fresh cursor per time would test nothing but the first search.
        uint32_t cursor = 0;
        for (float t : times) {
            const Vec4 from_last = track.Sample(t, cursor);
            const Vec4 searched = track.Sample(t);
            for (int c = 0; c < 4; ++c)
                ASSERT_NEAR(from_last[c], searched[c], 1e-6f) << EnumName(track.property) << " at " << t;
            // The cursor must remain a valid key index, also after the sample at 3 s, beyond the
            // end.
            ASSERT_LT(cursor, track.times.size());
        }
    }
    // The two keys at 0.7 s: from 0.7 s on, the later one.
    uint32_t cursor = 0;
    EXPECT_FLOAT_EQ(clip.tracks[0].Sample(0.7f, cursor).x, 5.f);
    // Passing on the cursor from the first track works because both tracks have the same key
    // times. The step holds the later 0.7 s key, so x is 5; blending towards the key at 0.8 s
    // would give 3.5.
    EXPECT_FLOAT_EQ(clip.tracks[2].Sample(0.75f, cursor).x, 5.f);
}

}  // namespace
}  // namespace Tarnwick
