#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "support/TestWorld.h"

namespace Tarnwick {
namespace {

std::vector<std::string> g_calls;

// Frame step only: records "<name>" and runs an optional action.
class Ticker : public Component {
public:
    std::string name;
    std::function<void()> action;

protected:
    void Update() override {
        g_calls.push_back(name);
        if (action) action();
    }
};
// The same steps, declared public: a pass calls them directly, stretch by stretch of one type.
class OpenTicker : public Ticker {
public:
    void Update() override { Ticker::Update(); }
};
class OtherOpenTicker : public Ticker {
public:
    void Update() override { Ticker::Update(); }
};
// Physics and late steps only.
class LateAndFixed : public Component {
protected:
    void LateUpdate() override { g_calls.push_back("late"); }
    void FixedUpdate() override { g_calls.push_back("fixed"); }
};
// No step at all (a mesh filter, an id).
class Inert : public Component {};
// A subclass inherits its base's steps.
class TickerChild : public Ticker {};

// Which tickers a test makes: all of the type with a hidden step (called virtually), all of
// one type with an open step (one stretch, called directly), or open types taking turns
// (a stretch each), with step-less components in between.
enum class Kinds { Hidden, Open, Alternating };

class StepListTest : public ::testing::TestWithParam<Kinds> {
protected:
    void SetUp() override { g_calls.clear(); }
    Scene& scene() { return world.GetScene(); }
    Ticker* AddTicker(const std::string& name, SceneObject* on = nullptr) {
        SceneObject* o = on ? on : scene().CreateObject(name);
        Ticker* t = nullptr;
        switch (GetParam()) {
        case Kinds::Hidden:
            t = o->AddComponent<Ticker>();
            break;
        case Kinds::Open:
            t = o->AddComponent<OpenTicker>();
            break;
        case Kinds::Alternating:
            if (made_++ % 2) {
                t = o->AddComponent<OtherOpenTicker>();
            } else {
                o->AddComponent<Inert>();
                t = o->AddComponent<OpenTicker>();
            }
            break;
        }
        t->name = name;
        return t;
    }
    int made_ = 0;
    std::vector<std::string> OneFrame() {
        g_calls.clear();
        world.Frames(1);
        return g_calls;
    }
    TestWorld world;
};

TEST_P(StepListTest, each_pass_lists_only_the_components_whose_type_has_that_step) {
    SceneObject* o = scene().CreateObject("o");
    o->AddComponent<Inert>();
    o->AddComponent<Ticker>();
    o->AddComponent<TickerChild>();
    o->AddComponent<LateAndFixed>();
    o->AddComponent<OpenTicker>();
    // A type made in code without the type registry or AddComponent<T> is found out at its
    // first call of each step it lacks.
    scene().FinishCreation({o->AttachComponent(std::make_unique<Inert>(), false)});
    world.Frames(1);
    world.Frames(1);
    EXPECT_EQ(scene().UpdateListSize(), 3u);
    EXPECT_EQ(scene().LateUpdateListSize(), 1u);
    EXPECT_EQ(scene().FixedUpdateListSize(), 1u);
}

TEST_P(StepListTest, disabled_and_inactive_components_leave_the_lists_and_come_back_in_attach_order) {
    Ticker* a = AddTicker("a");
    Ticker* b = AddTicker("b");
    Ticker* c = AddTicker("c");
    EXPECT_EQ(OneFrame(), (std::vector<std::string>{"a", "b", "c"}));

    a->SetEnabled(false);
    b->GetSceneObject().SetActive(false);
    EXPECT_EQ(OneFrame(), (std::vector<std::string>{"c"}));
    EXPECT_EQ(scene().UpdateListSize(), 1u);

    // Switched back on in reverse order: they still run in the order they were attached.
    b->GetSceneObject().SetActive(true);
    a->SetEnabled(true);
    EXPECT_EQ(OneFrame(), (std::vector<std::string>{"a", "b", "c"}));

    scene().DestroyNow(b);
    EXPECT_EQ(OneFrame(), (std::vector<std::string>{"a", "c"}));
    (void)c;
}

TEST_P(StepListTest, changes_during_a_pass_behave_as_a_walk_over_every_component_in_attach_order) {
    Ticker* a = AddTicker("a");
    Ticker* b = AddTicker("b");
    Ticker* c = AddTicker("c");
    Ticker* d = AddTicker("d");
    OneFrame();
    c->SetEnabled(false);
    a->SetEnabled(false);
    OneFrame();
    // b switches off d (not reached yet: skipped), switches on c (behind it: runs this pass)
    // and a (already passed: next pass), and attaches e (attached during the pass: next pass).
    b->action = [&] {
        d->SetEnabled(false);
        c->SetEnabled(true);
        a->SetEnabled(true);
        AddTicker("e");
        b->action = nullptr;
    };
    EXPECT_EQ(OneFrame(), (std::vector<std::string>{"b", "c"}));
    d->SetEnabled(true);
    EXPECT_EQ(OneFrame(), (std::vector<std::string>{"a", "b", "c", "d", "e"}));

    // Switched off and on again by an earlier one in the same pass: it runs once.
    a->action = [&] {
        c->SetEnabled(false);
        c->SetEnabled(true);
        a->action = nullptr;
    };
    EXPECT_EQ(OneFrame(), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
}

TEST_P(StepListTest, steps_destroying_their_neighbours_skip_them_in_the_same_pass) {
    std::vector<Ticker*> t;
    for (const char* name : {"a", "b", "c", "d", "e", "f"}) t.push_back(AddTicker(name));
    OneFrame();
    // b destroys c (its next neighbour) and switches off e; d destroys itself and then makes a
    // new ticker, which waits for the next pass.
    t[1]->action = [&] {
        scene().DestroyNow(t[2]);
        t[4]->SetEnabled(false);
        t[1]->action = nullptr;
    };
    t[3]->action = [&] {
        scene().DestroyNow(t[3]);
        AddTicker("g");
    };
    EXPECT_EQ(OneFrame(), (std::vector<std::string>{"a", "b", "d", "f"}));
    EXPECT_EQ(OneFrame(), (std::vector<std::string>{"a", "b", "f", "g"}));
    t[4]->SetEnabled(true);
    EXPECT_EQ(OneFrame(), (std::vector<std::string>{"a", "b", "e", "f", "g"}));
}

// Own steps that also call the default ones, with the steps hidden (called virtually) or open
// (called directly): either way the component stays on its passes.
class CallsDefault : public Component {
public:
    int frames = 0, physics = 0;

protected:
    void Update() override {
        ++frames;
        Component::Update();
    }
    void FixedUpdate() override {
        ++physics;
        Component::FixedUpdate();
    }
};
class OpenCallsDefault : public CallsDefault {
public:
    void Update() override { CallsDefault::Update(); }
};

TEST(StepListDefaults, a_step_that_calls_the_default_step_keeps_its_place_on_the_pass) {
    TestWorld world;
    SceneObject* o = world.GetScene().CreateObject("o");
    CallsDefault* kinds[] = {o->AddComponent<CallsDefault>(), o->AddComponent<OpenCallsDefault>()};
    world.Frames(3);
    int physics[2];
    for (int k = 0; k < 2; ++k) {
        physics[k] = kinds[k]->physics;
        kinds[k]->SetEnabled(false);
        kinds[k]->SetEnabled(true);
    }
    world.Frames(2);
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(kinds[k]->frames, 5);
        EXPECT_GT(physics[k], 0);
        EXPECT_GT(kinds[k]->physics, physics[k]);
    }
    EXPECT_EQ(world.GetScene().UpdateListSize(), 2u);
    EXPECT_EQ(world.GetScene().FixedUpdateListSize(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, StepListTest, ::testing::Values(Kinds::Hidden, Kinds::Open, Kinds::Alternating),
                         [](const ::testing::TestParamInfo<Kinds>& info) {
                             switch (info.param) {
                             case Kinds::Hidden:
                                 return std::string("hidden_steps");
                             case Kinds::Open:
                                 return std::string("open_steps");
                             default:
                                 return std::string("alternating_types");
                             }
                         });

}  // namespace
}  // namespace Tarnwick
