#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "engine/render/Texture.h"
#include "support/TestWorld.h"

namespace Tarnwick {
namespace {

// The game as a player runs it: a finger replayed by an input script shows the stick under
// it in the rendered frame.
TEST(TouchScript, the_stick_appears_under_a_scripted_finger_in_the_screenshot) {
    TempDir dir;
    auto script = dir.Write("stick.txt",
                            "0.6 touch_down 1 300 200\n"
                            "0.7 touch_move 1 330 240\n"
                            "0.8 touch_move 1 360 270\n");
    auto png = dir.Path() / "stick.png";
    std::string cmd = std::string("SDL_VIDEODRIVER=offscreen ") + TARNWICK_BINARY_DIR +
                      "/tarnwick --screenshot " + png.string() + " --frames 70 --seed 1 --script " +
                      script.string() + " --content " + TARNWICK_SOURCE_DIR + "/content --data-dir " +
                      (dir.Path() / "data").string() + " > " + (dir.Path() / "log.txt").string() + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream in(png, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Texture shot;
    std::string error;
    ASSERT_TRUE(shot.Decode(bytes.data(), bytes.size(), error)) << error;
    ASSERT_EQ(shot.Width(), 1280);
    // Rows run bottom-up, as the script's pixels count.
    auto at = [&](int x, int y) {
        const uint8_t* p = &shot.Pixels()[(size_t(y) * shot.Width() + x) * 4];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    // The knob: pushed up and right from where the finger went down (canvas scale 2/3 at 720p).
    float dx = 60.f, dy = 70.f, len = std::sqrt(dx * dx + dy * dy);
    int kx = int(300 + dx / len * 50.f * 2.f / 3.f), ky = int(200 + dy / len * 50.f * 2.f / 3.f);
    auto knob = at(kx, ky);
    EXPECT_GT(knob[0], 200);
    EXPECT_GT(knob[1], 200);
    EXPECT_GT(knob[2], 200);
    // The ring's edge, 220 x 0.45 / 2 canvas units from the centre, is brighter than the grass
    // just outside it.
    int ring_x = 300 - int(220 * 0.45f * 2.f / 3.f);
    auto ring = at(ring_x, 200), outside = at(ring_x - 12, 200);
    EXPECT_GT(ring[0] + ring[1] + ring[2], outside[0] + outside[1] + outside[2] + 100);
}

}  // namespace
}  // namespace Tarnwick
