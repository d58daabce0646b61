/*
 * Runs small scenes frame by frame and checks in which order components get their steps, and that
 * destroyed ones get no more of them. Probe writes each step to one global list, which the tests
 * compare or count, and its callbacks let a test destroy or create things in the middle of a step.
 * Removal comes in two forms: Destroy waits for the end of a frame or for a delay, DestroyNow acts
 * at once. The last test leaves the frames aside and checks how transforms keep their place when
 * they get a new parent.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Hook.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "support/TestWorld.h"

namespace Tarnwick {
namespace {

// Global so that it outlives the worlds: steps logged while a scene is torn down can still be read
// afterwards. SetUp clears it, which also drops what the previous test's world logged on its way
// out.
std::vector<std::string> g_events;

// Records every step it receives as "<name>:<step>".
class Probe : public Component {
public:
    // The name a step is logged under until a test sets another. Creation and first enable run
    // inside AddComponent, so they normally appear as probe:create and probe:enable.
    std::string name = "probe";
    // The callbacks are optional, and each runs after its own step has been logged, so that
    // whatever it causes stands behind that step in the list.
    std::function<void(Probe&)> on_create;
    std::function<void(Probe&)> on_start;
    std::function<void(Probe&)> on_update;
    std::function<void(Probe&)> on_remove;

protected:
    void OnCreate() override {
        Log("create");
        if (on_create) on_create(*this);
    }
    void Start() override {
        Log("start");
        if (on_start) on_start(*this);
    }
    void Update() override {
        Log("update");
        if (on_update) on_update(*this);
    }
    void LateUpdate() override { Log("late"); }
    void FixedUpdate() override { Log("fixed"); }
    void OnEnable() override { Log("enable"); }
    void OnDisable() override { Log("disable"); }
    void OnRemove() override {
        Log("remove");
        if (on_remove) on_remove(*this);
    }

private:
    void Log(const char* step) { g_events.push_back(name + ":" + step); }
};

class EarlyProbe : public Probe {
public:
    // A lower number is created earlier within a batch; this one puts the class ahead of a plain
    // Probe.
    int CreationOrder() const override { return -100; }
};

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { g_events.clear(); }
    // Sets the name only after AddComponent has returned, so counting a:create or the first
    // a:enable for a probe made this way finds nothing.
    static Probe* Add(SceneObject* o, const std::string& name) {
        auto* p = o->AddComponent<Probe>();
        p->name = name;
        return p;
    }
    static size_t Count(const std::string& event) {
        return std::count(g_events.begin(), g_events.end(), event);
    }
    TestWorld world;
};

TEST_F(LifecycleTest, steps_run_in_order_creation_start_physics_frame_late_then_removal) {
    Scene& scene = world.GetScene();
    SceneObject* o = scene.CreateObject("a");
    // The creation step runs inside AddComponent, before the name is set here.
    auto* p = o->AddComponent<Probe>();
    p->name = "a";
    world.Frames(1);  // 1/60 s: no physics step yet (step 0.02 s)
    world.Frames(1);  // accumulated 0.033 s: one physics step
    scene.DestroyNow(o);
    // Besides the order within a frame, this list fixes that enabling follows creation at once,
    // that start waits for the first frame, that the physics step comes before the update of its
    // frame, and that a component is disabled before it is removed.
    std::vector<std::string> expected = {"probe:create", "probe:enable", "a:start", "a:update",  "a:late",
                                         "a:fixed",      "a:update",     "a:late",  "a:disable", "a:remove"};
    EXPECT_EQ(g_events, expected);
}

TEST_F(LifecycleTest, physics_steps_follow_the_fixed_step_from_accumulated_frame_time) {
    Add(world.GetScene().CreateObject("a"), "a");
    world.Frames(60);  // one second of frames
    // 60 frames of 1/60 s make 1 s, and 1 / 0.02 = 50. What is left over from one frame has to be
    // carried into the next, or steps would be lost.
    EXPECT_EQ(Count("a:fixed"), 50u);
    EXPECT_EQ(Count("a:update"), 60u);
}

TEST_F(LifecycleTest, disabled_components_and_inactive_objects_get_no_frame_late_or_physics_steps) {
    Scene& scene = world.GetScene();
    SceneObject* parent = scene.CreateObject("parent");
    SceneObject* child = scene.CreateObject("child", parent);
    Add(child, "child");
    Probe* off = Add(scene.CreateObject("off"), "off");
    // Switched off before any frame has run, so its start is still due. It must be put off and not
    // dropped: the start is expected once the component is enabled again.
    off->SetEnabled(false);
    parent->SetActive(false);
    world.Frames(3);
    EXPECT_EQ(Count("child:update") + Count("child:late") + Count("child:fixed"), 0u);
    EXPECT_EQ(Count("off:update") + Count("off:start"), 0u);
    EXPECT_FALSE(child->ActiveInHierarchy());
    // The child keeps its own flag while its parent is inactive, which is how it comes back by
    // itself when the parent does.
    EXPECT_TRUE(child->ActiveSelf());

    parent->SetActive(true);
    off->SetEnabled(true);
    world.Frames(1);
    EXPECT_EQ(Count("child:start"), 1u);
    EXPECT_EQ(Count("child:update"), 1u);
    EXPECT_EQ(Count("off:start"), 1u);
    EXPECT_EQ(Count("child:disable"), 1u);
    EXPECT_EQ(Count("child:enable"), 1u);  // the first enable came before the name was set
}

TEST_F(LifecycleTest,
       an_object_made_during_a_frame_starts_after_its_maker_returns_and_before_its_first_frame) {
    Scene& scene = world.GetScene();
    Probe* maker = Add(scene.CreateObject("maker"), "maker");
    int made = 0;
    maker->on_update = [&](Probe&) {
        // Only the first update makes an object; without this the second frame would add another,
        // and the counts below would no longer tell one from the other.
        if (made++ > 0) return;
        Add(scene.CreateObject("made"), "made");
        // Marks a moment when the maker is still inside its update. The new object's start has to
        // come later, so that it sees fields the maker sets after adding the component.
        g_events.push_back("maker:set-fields");
    };
    world.Frames(2);
    auto pos = [&](const std::string& e) {
        // A step that was never logged gives the end of the list, which counts as later than all
        // others.
        return std::find(g_events.begin(), g_events.end(), e) - g_events.begin();
    };
    EXPECT_LT(pos("maker:set-fields"), pos("made:start"));
    EXPECT_LT(pos("made:start"), pos("made:update"));
    // Two frames ran and the object was made in the first, so its single update belongs to the
    // second.
    EXPECT_EQ(Count("made:update"), 1u);  // not in the frame it was made
}

TEST_F(LifecycleTest, creation_steps_of_a_batch_run_by_creation_order) {
    Scene& scene = world.GetScene();
    SceneObject* o = scene.CreateObject("o");
    auto normal = std::make_unique<Probe>();
    normal->name = "normal";
    auto early = std::make_unique<EarlyProbe>();
    early->name = "early";
    // With false the creation step is held back until FinishCreation, so several components can be
    // attached and set up before any of them is created. That is also why the names set above
    // already show in the creation events.
    Component* a = o->AttachComponent(std::move(normal), false);
    Component* b = o->AttachComponent(std::move(early), false);
    // The plain probe is handed over first and still created second, because the batch is sorted
    // by creation order and not by its place in the list.
    scene.FinishCreation({a, b});
    ASSERT_GE(g_events.size(), 2u);
    EXPECT_EQ(g_events[0], "early:create");
    EXPECT_EQ(g_events[1], "normal:create");
}

// Components removed while their creation or start is still due get neither, also when the
// scene has released their memory in between (the address-sanitized build checks the reads).
TEST_F(LifecycleTest, components_removed_before_their_creation_or_start_never_get_it) {
    Scene& scene = world.GetScene();
    SceneObject* o = scene.CreateObject("batch");
    auto first = std::make_unique<Probe>();
    first->name = "first";
    auto second = std::make_unique<Probe>();
    second->name = "second";
    Component* a = o->AttachComponent(std::move(first), false);
    Component* b = o->AttachComponent(std::move(second), false);
    // The first creation step destroys the second of its batch.
    static_cast<Probe*>(a)->on_create = [&](Probe&) { scene.DestroyNow(b); };
    // The list still holds b when the creation step of a destroys it, so the batch has to check
    // each component again just before its turn.
    scene.FinishCreation({a, b});
    EXPECT_EQ(Count("second:create"), 0u);

    // Made and destroyed again before any frame: swept at the frame's end, never started.
    Probe* swept = Add(scene.CreateObject("swept"), "swept");
    scene.DestroyNow(&swept->GetSceneObject());
    // Ends a frame without running one, so the object is freed while its start is still waiting.
    // The frames below must then pass over that waiting start without touching the freed
    // component.
    scene.EndFrame(Time::Now());
    // One start destroys a component whose start is due after its own in the same batch.
    Probe* starter = Add(scene.CreateObject("starter"), "starter");
    Probe* victim = Add(scene.CreateObject("victim"), "victim");
    Ref<Probe> victim_ref(victim);
    // Both starts fall due in the same frame, and the starter was made first, so it removes the
    // victim just before the victim's turn.
    starter->on_start = [&](Probe&) { scene.DestroyNow(victim); };
    world.Frames(2);
    // The first probe is expected to start as usual: dropping the removed ones must not take their
    // neighbours along.
    EXPECT_EQ(Count("first:start"), 1u);
    EXPECT_EQ(Count("second:start"), 0u);
    EXPECT_EQ(Count("swept:start"), 0u);
    EXPECT_EQ(Count("starter:start"), 1u);
    EXPECT_EQ(Count("victim:start"), 0u);
    EXPECT_EQ(Count("victim:update"), 0u);
    EXPECT_FALSE(victim_ref);
}

TEST_F(LifecycleTest, destroy_runs_at_end_of_frame_or_after_its_delay_and_handles_then_read_as_none) {
    Scene& scene = world.GetScene();
    SceneObject* now = scene.CreateObject("now");
    Ref<Probe> now_probe = Add(now, "now");
    SceneObject* later = scene.CreateObject("later");
    SceneObject* later_child = scene.CreateObject("later_child", later);
    Ref<SceneObject> later_ref = later;
    // A handle of its own on the child's component, to show that it empties although only the
    // parent is destroyed.
    Ref<Probe> child_probe = Add(later_child, "child");

    scene.Destroy(now);
    scene.Destroy(now);      // twice is harmless
    EXPECT_TRUE(now_probe);  // still there until the end of the frame
    world.Frames(1);
    EXPECT_FALSE(now_probe);
    EXPECT_EQ(Count("now:remove"), 1u);

    // With a delay of 0.5 s the object must still be there after 0.4 s and be gone after 0.6 s,
    // along with its child.
    scene.Destroy(later, 0.5f);
    world.Seconds(0.4f);
    EXPECT_TRUE(later_ref);
    world.Seconds(0.2f);
    EXPECT_FALSE(later_ref);
    EXPECT_FALSE(child_probe);  // children go with their parent
    EXPECT_EQ(Count("child:remove"), 1u);
    EXPECT_EQ(scene.FindObject("later_child", true), nullptr);
}

TEST_F(LifecycleTest, destroy_now_during_a_frame_is_safe_for_the_rest_of_that_frame) {
    Scene& scene = world.GetScene();
    Probe* killer = Add(scene.CreateObject("killer"), "killer");
    Ref<SceneObject> victim = scene.CreateObject("victim");
    Add(victim.Get(), "victim");
    // A handle: the raw pointer would dangle in the second frame, once the victim is freed.
    killer->on_update = [&](Probe&) { scene.DestroyNow(victim.Get()); };
    world.Frames(2);
    EXPECT_EQ(Count("victim:update"), 0u);
    // The killer calls DestroyNow in both frames, but the removal step may run only once. The
    // killer was made first and so updates first, which is why the victim gets no update at all.
    EXPECT_EQ(Count("victim:remove"), 1u);
}

TEST_F(LifecycleTest, hooks_run_in_order_and_skip_handlers_whose_owner_is_gone) {
    Scene& scene = world.GetScene();
    Probe* a = Add(scene.CreateObject("a"), "a");
    SceneObject* b_obj = scene.CreateObject("b");
    Probe* b = Add(b_obj, "b");
    Hook<int> hook;
    std::vector<std::string> calls;
    hook.Add(a, [&](int v) { calls.push_back("a" + std::to_string(v)); });
    hook.Add(b, [&](int v) { calls.push_back("b" + std::to_string(v)); });
    // Added without an owner, so it is not tied to any component's life and keeps being called.
    hook.Add([&](int v) { calls.push_back("free" + std::to_string(v)); });
    hook(1);
    scene.DestroyNow(b_obj);
    // Only the handler of b falls away; the other two keep the order in which they were added.
    hook(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "free1", "a2", "free2"}));
}

TEST_F(LifecycleTest, routines_wait_engine_time_run_side_by_side_and_end_with_their_owner) {
    Scene& scene = world.GetScene();
    Probe* a = Add(scene.CreateObject("a"), "a");
    SceneObject* b_obj = scene.CreateObject("b");
    Probe* b = Add(b_obj, "b");
    std::vector<std::string> calls;
    // Started before the shorter wait but due after it: the calls come in order of time and not in
    // the order of starting.
    a->StartRoutine(0.5f, [&] { calls.push_back("a0.5"); });
    a->StartRoutine(0.25f, [&] { calls.push_back("a0.25"); });
    b->StartRoutine(0.3f, [&] { calls.push_back("b0.3"); });
    world.Seconds(0.2f);
    EXPECT_TRUE(calls.empty());
    // At 0.2 s the routine of b is still waiting for 0.3 s. It has to end with its owner, while
    // those of a run on.
    scene.DestroyNow(b_obj);
    world.Seconds(0.4f);
    EXPECT_EQ(calls, (std::vector<std::string>{"a0.25", "a0.5"}));
    // Routines that ran, and the one whose owner went, must both leave the waiting list and not
    // just stay silent in it.
    EXPECT_EQ(scene.PendingRoutines(), 0u);
}

TEST_F(LifecycleTest, scene_teardown_runs_every_removal_step) {
    {
        // Destroyed at the end of the block, before the counts are read. The object y is a child
        // of x, so it could be reached both through its parent and through the scene, and still
        // must be removed exactly once.
        TestWorld local;
        SceneObject* x = local.GetScene().CreateObject("x");
        Add(x, "x");
        Add(local.GetScene().CreateObject("y", x), "y");
    }
    EXPECT_EQ(Count("x:remove"), 1u);
    EXPECT_EQ(Count("y:remove"), 1u);
}

TEST_F(LifecycleTest, what_a_removal_step_makes_on_its_dying_object_goes_with_it) {
    Scene& scene = world.GetScene();
    SceneObject* dying = scene.CreateObject("dying");
    SceneObject* carried = scene.CreateObject("carried", dying);
    SceneObject* keeper = scene.CreateObject("keeper");
    Probe* p = Add(dying, "dying");
    // Starts as true so that the check below fails both when the move succeeds and when the
    // callback never runs.
    bool escaped = true;
    p->on_remove = [&](Probe& self) {
        SceneObject& o = self.GetSceneObject();
        Add(scene.CreateObject("spark", &o), "spark");  // an effect left behind
        Add(&o, "late");                                // a component added to the dying object
        // Tries to save a child of the dying object by moving it to another parent. SetParent has
        // to refuse, since the child is part of what is being destroyed.
        escaped = carried->GetTransform().SetParent(&keeper->GetTransform());
    };
    scene.DestroyNow(dying);
    world.Frames(1);
    // Every creation step has its removal step, so class-wide lists forget what was made.
    auto ending = [](const std::string& step) {
        return std::count_if(g_events.begin(), g_events.end(), [&](const std::string& e) {
            return e.size() > step.size() && e.compare(e.size() - step.size(), step.size(), step) == 0;
        });
    };
    EXPECT_EQ(ending(":create"), ending(":remove"));
    EXPECT_EQ(scene.FindObject("spark", true), nullptr);
    for (auto& o : scene.Objects()) EXPECT_NE(o->Name(), "spark");
    EXPECT_FALSE(escaped);
    EXPECT_TRUE(keeper->GetTransform().Children().empty());
    EXPECT_EQ(scene.Objects().size(), 1u);  // only the keeper
}

// Freeing leaves places in the scene's lists that are closed up later, in bulk: through every
// stage of that, the lists read as the live objects and components in creation order.
TEST_F(LifecycleTest, objects_and_components_stay_in_creation_order_as_destroyed_ones_are_freed) {
    Scene& scene = world.GetScene();
    std::vector<SceneObject*> made;
    // Both lists run in step with made, and index i belongs to the object named o and i. Once
    // alive is false, the pointer in made may point to freed memory and must not be used.
    std::vector<bool> alive, probed;
    auto make = [&](int n) {
        for (int i = 0; i < n; ++i) {
            const std::string name = "o" + std::to_string(made.size());
            SceneObject* o = scene.CreateObject(name);
            Add(o, name);
            made.push_back(o);
            alive.push_back(true);
            probed.push_back(true);
        }
    };
    // Works out the expected names from the flags alone and compares them with what the scene
    // reports, in order. The size is checked separately, since a list with open places could walk
    // correctly and still count too many.
    auto expect_live = [&](const std::string& stage) {
        std::vector<std::string> objects, probes, got_objects, got_probes;
        for (size_t i = 0; i < made.size(); ++i) {
            if (alive[i]) objects.push_back("o" + std::to_string(i));
            if (alive[i] && probed[i]) probes.push_back("o" + std::to_string(i));
        }
        for (auto& o : scene.Objects()) got_objects.push_back(o->Name());
        for (Probe* p : scene.FindComponents<Probe>(true)) got_probes.push_back(p->name);
        EXPECT_EQ(got_objects, objects) << stage;
        EXPECT_EQ(scene.Objects().size(), objects.size()) << stage;
        EXPECT_EQ(got_probes, probes) << stage;
    };
    // The scene lets go of the object only at the end of a frame, but the flag changes now, so run
    // a frame before calling expect_live again.
    auto destroy = [&](size_t i) {
        scene.Destroy(made[i]);
        alive[i] = false;
    };
    make(40);
    // A few at a time (places left open), then most of them (the list is closed up), then a
    // component alone off an object that stays, and new objects behind the rest.
    destroy(3);
    destroy(17);
    world.Frames(1);
    expect_live("after two");
    for (size_t i = 0; i < made.size(); ++i)
        if (alive[i] && i % 4 != 1) destroy(i);
    world.Frames(1);
    expect_live("after most");
    // Object 5 is one of the nine left, since 5 % 4 is 1. Only its component goes, so from here
    // the object list and the probe list differ by one name.
    scene.Destroy(made[5]->GetComponent<Probe>());
    probed[5] = false;
    world.Frames(1);
    EXPECT_EQ(made[5]->GetComponent<Probe>(), nullptr);
    expect_live("after a component alone");
    // Forty were made before, so these are o40 to o43; indexes in made are not used again after an
    // object is gone.
    make(4);
    expect_live("after new ones");
    // o0 went in the large round, which makes o1 the oldest one left, and the search has to return
    // it in spite of the places freed before it.
    EXPECT_EQ(scene.FindComponent<Probe>(true)->name, "o1");
    destroy(made.size() - 1);
    world.Frames(1);
    expect_live("after the newest");
    // o43 was the newest and has just been freed, so the end of the list must be o42 and not an
    // open place.
    EXPECT_EQ(scene.Objects().back()->Name(), "o42");
    EXPECT_EQ(std::count_if(scene.Objects().begin(), scene.Objects().end(),
                            [](const auto& o) { return o->Name() == "o41"; }),
              1);
    // Destroying everything left, one by one over frames, ends with an empty scene.
    for (size_t i = 0; i < made.size(); ++i) {
        if (!alive[i]) continue;
        destroy(i);
        world.Frames(1);
        expect_live("one by one, up to o" + std::to_string(i));
    }
    EXPECT_TRUE(scene.Objects().empty());
    EXPECT_EQ(scene.FindComponent<Probe>(true), nullptr);
    // Adds one removal from the large round and one of the newest object, each of which must have
    // happened once.
    EXPECT_EQ(Count("o0:remove") + Count("o43:remove"), 2u);
}

TEST(TransformTest, set_parent_keeps_world_placement_or_local_placement_as_asked) {
    TestWorld world;
    Scene& scene = world.GetScene();
    SceneObject* parent = scene.CreateObject("p");
    parent->GetTransform().SetPosition({10, 0, 0});
    parent->GetTransform().SetRotation(Math::Euler({0, 90, 0}));
    SceneObject* child = scene.CreateObject("c");
    child->GetTransform().SetPosition({5, 0, 0});

    // With true the child stays at (5, 0, 0) in the world and its local position is worked out
    // anew: the offset from the parent is (-5, 0, 0), and undoing the parent's turn gives (0, 0,
    // -5).
    child->GetTransform().SetParent(&parent->GetTransform(), true);
    Vec3 world_pos = child->GetTransform().Position();
    EXPECT_NEAR(world_pos.x, 5, 1e-4);
    EXPECT_NEAR(world_pos.z, 0, 1e-4);
    // Yaw 90 turns forward (-Z) to -X: the point 5 to the parent's -X is 5 along its local forward.
    Vec3 local = child->GetTransform().LocalPosition();
    EXPECT_NEAR(local.x, 0, 1e-4);
    EXPECT_NEAR(local.z, -5, 1e-4);
    EXPECT_NEAR(glm::dot(parent->GetTransform().Forward(), Vec3(-1, 0, 0)), 1.f, 1e-5);

    SceneObject* other = scene.CreateObject("o");
    other->GetTransform().SetLocalPosition({1, 2, 3});
    // With false the local numbers stay as they are and the object moves in the world instead,
    // here to (13, 2, -1). Nothing is recalculated, so the check below can compare exactly.
    other->GetTransform().SetParent(&parent->GetTransform(), false);
    EXPECT_EQ(other->GetTransform().LocalPosition(), Vec3(1, 2, 3));
    // The child already hangs below this parent, so the reverse link would close a circle. The
    // call returns false and leaves the tree as it was, which the lookup after it confirms.
    EXPECT_FALSE(parent->GetTransform().SetParent(&child->GetTransform()));  // no cycles
    EXPECT_EQ(parent->Find("c"), child);
}

}  // namespace
}  // namespace Tarnwick
