#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "GameTypes.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "state/PlayerData.h"
#include "state/SaveJson.h"
#include "state/SaveSystem.h"
#include "support/TestWorld.h"

namespace Tarnwick {
namespace {

// A walk around the meadow that crosses the culling distance of many world objects, turns the
// camera and walks to clicked points, without using anything: it exercises the frame passes,
// culling, physics and the day clock, and no game rule beyond walking.
constexpr const char* kWalk =
    "0.5 key W 6\n"
    "6.0 key Q 0.8\n"
    "7.0 key D 5\n"
    "12.5 key S 4\n"
    "17.0 move 1000 200\n"
    "17.0 click 0\n"
    "22.0 key A 6\n"
    "28.5 key E 1.2\n"
    "30.0 key W 7\n"
    "37.5 move 300 500\n"
    "37.5 click 0\n"
    "43.0 key S 3\n"
    "46.5 key D 2\n";

std::string Fixed(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", v == 0.f ? 0.f : v);  // no "-0.000"
    std::string s = buf;
    return s == "-0.000" ? "0.000" : s;
}

// Every live object in creation order: name, active flag, placement and which components are
// enabled; then the player record.
std::string Digest(Scene& scene) {
    std::ostringstream out;
    for (auto& o : scene.Objects()) {
        if (o->IsDestroying()) continue;
        const Transform& t = o->GetTransform();
        Vec3 p = t.Position();
        Quat q = t.Rotation();
        out << o->Name() << ' ' << (o->ActiveInHierarchy() ? 'A' : '-') << ' ' << Fixed(p.x) << ' ' << Fixed(p.y)
            << ' ' << Fixed(p.z) << " q " << Fixed(q.x) << ' ' << Fixed(q.y) << ' ' << Fixed(q.z) << ' '
            << Fixed(q.w) << ' ';
        for (auto& c : o->Components())
            if (!c->IsRemoved()) out << (c->Enabled() ? '1' : '0');
        out << '\n';
    }
    if (PlayerData* data = PlayerData::Get()) out << SaveJson::ToJson(*data).dump(1) << '\n';
    return out.str();
}

TEST(MeadowReplayTest, a_seeded_scripted_walk_of_3000_frames_ends_in_the_recorded_state) {
    RegisterGameTypes();
    SaveSystem::Reset();
    PlayerData::Unload();
    Input::SetScreenSize(1280, 720);
    Input::Reset();
    std::string digest;
    {
        TestWorld world(TestWorld::DefaultContent(), 77);
        ASSERT_TRUE(world.LoadContent());
        ASSERT_TRUE(world.GetEngine().LoadScene("Meadow"));
        InputScript script;
        std::vector<std::string> errors;
        ASSERT_TRUE(script.Parse(kWalk, "walk.txt", errors));
        const float dt = world.GetEngine().Config().frame_time;
        const double t0 = world.GetEngine().Now();
        for (int frame = 0; frame < 3000; ++frame) {
            script.Apply(world.GetEngine().Now() - t0 + dt);
            world.Frames(1);
        }
        digest = Digest(world.GetScene());
    }
    Input::Reset();
    PlayerData::Unload();
    SaveSystem::Reset();

    const std::string path = std::string(TARNWICK_SOURCE_DIR) + "/tests/world/data/meadow_walk_state.txt";
    if (std::getenv("TARNWICK_RECORD_STATE")) {
        std::ofstream(path, std::ios::binary) << digest;
        GTEST_SKIP() << "recorded " << path;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << "no recorded state at " << path << " (run once with TARNWICK_RECORD_STATE=1)";
    std::stringstream recorded;
    recorded << in.rdbuf();
    // Line by line, so a failure names the first object that ended elsewhere.
    std::istringstream want(recorded.str()), got(digest);
    std::string a, b;
    int line = 0;
    while (true) {
        bool more_a = static_cast<bool>(std::getline(want, a));
        bool more_b = static_cast<bool>(std::getline(got, b));
        ++line;
        if (!more_a && !more_b) break;
        ASSERT_EQ(more_a ? a : "<end>", more_b ? b : "<end>")
            << "line " << line << " of " << path
            << " differs; when a change of behaviour is meant, record again with TARNWICK_RECORD_STATE=1";
    }
}

}  // namespace
}  // namespace Tarnwick
