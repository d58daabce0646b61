/*
 * Checks two engine hooks: the order in which a scene's system and component steps run in a frame,
 * and the lookup of methods by name in a type's table. The probes append to one shared list, which
 * the test clears before it starts and then compares as a whole.
 */
#include <gtest/gtest.h>

#include "engine/content/Fields.h"
#include "engine/core/Scene.h"
#include "support/TestWorld.h"

namespace Tarnwick {
namespace {

std::vector<std::string> g_order;

class StartProbe : public SceneSystem {
public:
    explicit StartProbe(Scene& s) : SceneSystem(s) {}
    void FrameStart() override { g_order.push_back("system:start"); }
    void FrameEnd() override { g_order.push_back("system:end"); }
};

class UpdateProbe : public Component {
protected:
    void Start() override { g_order.push_back("component:start"); }
    void Update() override { g_order.push_back("component:update"); }
};

TEST(SceneSystemSteps, frame_start_runs_after_starts_and_before_every_frame_step) {
    g_order.clear();
    TestWorld world;
    world.GetScene().GetSystem<StartProbe>();
    world.GetScene().CreateObject("probe")->AddComponent<UpdateProbe>();
    world.Frames(2);
    // Start runs once, ahead of the first frame's steps, so the first of the two frames gives four
    // entries and the second gives three.
    std::vector<std::string> expected{"component:start", "system:start",     "component:update", "system:end",
                                      "system:start",    "component:update", "system:end"};
    EXPECT_EQ(g_order, expected);
}

struct Counter {
    int calls = 0;
    void Bump() { ++calls; }
    int Twice() {
        calls += 2;
        return calls;
    }
    static void Describe(Fields<Counter>& f) {
        f.Method("Bump", &Counter::Bump).Method("Twice", &Counter::Twice);
    }
};
struct NamedCounter : Counter {
    void Reset() { calls = 0; }
    static void Describe(Fields<NamedCounter>& f) { f.Base<Counter>().Method("Reset", &NamedCounter::Reset); }
};

TEST(ContentMethods, methods_are_found_by_name_and_inherited_through_the_base_table) {
    TypeInfo info;
    Fields<NamedCounter> f(info);
    NamedCounter::Describe(f);
    NamedCounter c;
    ASSERT_TRUE(info.FindMethod("Bump"));
    info.FindMethod("Bump")->call(&c);
    info.FindMethod("Twice")->call(&c);
    // Bump adds 1 and Twice adds 2 to the same object, giving 3.
    EXPECT_EQ(c.calls, 3);
    info.FindMethod("Reset")->call(&c);
    EXPECT_EQ(c.calls, 0);
    EXPECT_EQ(info.FindMethod("Nope"), nullptr);
    // Methods are kept apart from settings, so a table of methods alone declares no fields.
    EXPECT_TRUE(info.fields.empty());
}

}  // namespace
}  // namespace Tarnwick
