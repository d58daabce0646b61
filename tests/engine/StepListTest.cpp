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

class StepListTest : public ::testing::Test {
protected:
    void SetUp() override { g_calls.clear(); }
    Scene& scene() { return world.GetScene(); }
    Ticker* AddTicker(const std::string& name, SceneObject* on = nullptr) {
        SceneObject* o = on ? on : scene().CreateObject(name);
        auto* t = o->AddComponent<Ticker>();
        t->name = name;
        return t;
    }
    std::vector<std::string> OneFrame() {
        g_calls.clear();
        world.Frames(1);
        return g_calls;
    }
    TestWorld world;
};

TEST_F(StepListTest, each_pass_lists_only_the_components_whose_type_has_that_step) {
    SceneObject* o = scene().CreateObject("o");
    o->AddComponent<Inert>();
    o->AddComponent<Ticker>();
    o->AddComponent<TickerChild>();
    o->AddComponent<LateAndFixed>();
    // A type made in code without the type registry or AddComponent<T> is found out at its
    // first call of each step it lacks.
    scene().FinishCreation({o->AttachComponent(std::make_unique<Inert>(), false)});
    world.Frames(1);
    world.Frames(1);
    EXPECT_EQ(scene().UpdateListSize(), 2u);
    EXPECT_EQ(scene().LateUpdateListSize(), 1u);
    EXPECT_EQ(scene().FixedUpdateListSize(), 1u);
}

TEST_F(StepListTest, disabled_and_inactive_components_leave_the_lists_and_come_back_in_attach_order) {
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

TEST_F(StepListTest, changes_during_a_pass_behave_as_a_walk_over_every_component_in_attach_order) {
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

}  // namespace
}  // namespace Tarnwick
