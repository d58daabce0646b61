/*
 * Pins down the numeric promises of the Math helpers and the Random generator with small
 * hand-checked inputs. The Math tests call the functions with literal values and compare against
 * worked results, with a tolerance where floating-point steps add error. The Random test shares
 * one generator state across its calls, so the order of Seed and the draws after it decides what
 * it sees.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "engine/core/MathUtil.h"
#include "engine/core/Random.h"

namespace Tarnwick {
namespace {

// Halves go to the even neighbour, so 12.5 falls to 12 while 13.5 rises to 14; plain rounding away
// from zero would fail on 12.5, 0.5 and -2.5.
TEST(MathTest, rounding_goes_to_the_nearest_integer_with_halves_to_even) {
    struct Case {
        float in;
        int out;
    } cases[] = {{12.5f, 12}, {13.5f, 14},  {0.5f, 0},    {1.5f, 2},  {-2.5f, -2},
                 {-3.5f, -4}, {2.4999f, 2}, {2.5001f, 3}, {-0.4f, 0}, {7.f, 7}};
    for (auto& c : cases) EXPECT_EQ(Math::RoundToInt(c.in), c.out) << c.in;
}

// Converting an out-of-range float or a NaN to int is undefined in C++, so the result must be
// clamped first. Floats just below 2^31 are 128 apart, which makes 2147483520 the last one that
// still fits.
TEST(MathTest, rounding_a_value_beyond_int_range_or_nan_stays_defined) {
    struct Case {
        float in;
        int out;
    } cases[] = {{3e9f, INT_MAX},
                 {-3e9f, INT_MIN},
                 {2147483648.f, INT_MAX},
                 {-2147483648.f, INT_MIN},
                 {INFINITY, INT_MAX},
                 {-INFINITY, INT_MIN},
                 {NAN, 0},
                 {2147483520.f, 2147483520}};  // the largest float below 2^31
    for (auto& c : cases) EXPECT_EQ(Math::RoundToInt(c.in), c.out) << c.in;
}

TEST(MathTest, normalising_a_tiny_or_zero_vector_gives_zero_not_nan) {
    EXPECT_EQ(Math::Normalized(Vec3(0.f)), Vec3(0.f));
    // A length of 1e-7 already counts as zero; dividing by it would magnify rounding noise into a
    // direction.
    EXPECT_EQ(Math::Normalized(Vec3(1e-7f, 0, 0)), Vec3(0.f));
    EXPECT_NEAR(glm::length(Math::Normalized(Vec3(3, 4, 0))), 1.f, 1e-6);
    EXPECT_EQ(Math::LookRotation(Vec3(0.f)), Math::kIdentity);
}

TEST(MathTest, lerp_clamps_its_factor_and_move_towards_stops_at_the_target) {
    EXPECT_FLOAT_EQ(Math::Lerp(0.f, 10.f, 1.5f), 10.f);
    EXPECT_FLOAT_EQ(Math::Lerp(0.f, 10.f, -1.f), 0.f);
    EXPECT_FLOAT_EQ(Math::MoveTowards(0.f, 1.f, 0.3f), 0.3f);
    EXPECT_FLOAT_EQ(Math::MoveTowards(0.9f, 1.f, 0.3f), 1.f);
    // The target is 5 away, so a step of 1 covers a fifth of (3, 4, 0), which is (0.6, 0.8, 0).
    Vec3 v = Math::MoveTowards(Vec3(0.f), Vec3(3, 4, 0), 1.f);
    EXPECT_NEAR(v.x, 0.6f, 1e-6);
    EXPECT_NEAR(v.y, 0.8f, 1e-6);
}

TEST(MathTest, rotate_towards_turns_by_at_most_the_given_angle) {
    Quat from = Math::kIdentity;
    Quat to = Math::Euler({0, 90, 0});
    Quat step = Math::RotateTowards(from, to, 30.f);
    EXPECT_NEAR(Math::Angle(from, step), 30.f, 1e-3);
    EXPECT_NEAR(Math::EulerAngles(step).y, 30.f, 1e-3);
    EXPECT_NEAR(Math::Angle(Math::RotateTowards(from, to, 120.f), to), 0.f, 1e-3);
    // The short way round: from 350 to 10 degrees is 20 degrees.
    Quat a = Math::Euler({0, 350, 0}), b = Math::Euler({0, 10, 0});
    // Turning the short way adds 5 to 350; the long way round would give 345.
    EXPECT_NEAR(Math::EulerAngles(Math::RotateTowards(a, b, 5.f)).y, 355.f, 1e-2);
}

TEST(MathTest, look_rotation_points_forward_along_the_direction) {
    Quat q = Math::LookRotation({1, 0, 0});
    Vec3 f = q * Math::kForward;
    EXPECT_NEAR(f.x, 1.f, 1e-5);
    EXPECT_NEAR((q * Math::kUp).y, 1.f, 1e-5);
    Quat down = Math::LookRotation({0, -1, 0});  // up parallel to forward still gives a rotation
    EXPECT_NEAR((down * Math::kForward).y, -1.f, 1e-5);
}

TEST(MathTest, euler_angles_round_trip) {
    Vec3 cases[] = {{10, 20, 30}, {0, 270, 0}, {45, 0, 0}, {330, 100, 5}};
    for (auto& e : cases) {
        Vec3 back = Math::EulerAngles(Math::Euler(e));
        // Compares the rotations, not the angles, because different angle triples can describe the
        // same rotation.
        EXPECT_NEAR(Math::Angle(Math::Euler(back), Math::Euler(e)), 0.f, 1e-2);
    }
}

TEST(MathTest, smooth_damp_matches_hand_worked_values_and_never_overshoots) {
    // smooth_time 1, dt 0.1: omega 2, x 0.2, exp = 1 / (1 + 0.2 + 0.0192 + 0.00188) = 0.818947
    // change = -10, temp = (0 + 2 * -10) * 0.1 = -2, velocity = (0 - 2 * -2) * exp = 3.275789
    // output = 10 + (-10 - 2) * exp = 0.172634
    float velocity = 0.f;
    float out = Math::SmoothDamp(0.f, 10.f, velocity, 1.f, 0.1f);
    EXPECT_NEAR(out, 0.172634f, 1e-4);
    EXPECT_NEAR(velocity, 3.275789f, 1e-4);
    float pos = 0.f;
    velocity = 0.f;
    // 1000 steps of 0.02 make 20 time units, over 66 times the smoothing time, so the value must
    // have settled.
    for (int i = 0; i < 1000; ++i) {
        pos = Math::SmoothDamp(pos, 10.f, velocity, 0.3f, 0.02f);
        ASSERT_LE(pos, 10.f);
    }
    EXPECT_NEAR(pos, 10.f, 1e-3);
    // Vector form agrees with the scalar form along one axis.
    Vec3 v(0.f);
    Vec3 p = Math::SmoothDamp(Vec3(0.f), Vec3(10, 0, 0), v, 1.f, 0.1f);
    EXPECT_NEAR(p.x, 0.172634f, 1e-4);
    EXPECT_NEAR(v.x, 3.275789f, 1e-4);
}

TEST(RandomTest, a_fixed_seed_repeats_and_ranges_keep_their_bounds) {
    Random::Seed(42);
    float a = Random::Value();
    int b = Random::Range(0, 10);
    Random::Seed(42);
    EXPECT_EQ(Random::Value(), a);
    EXPECT_EQ(Random::Range(0, 10), b);
    bool seen_max = false;
    // Integer Range leaves out its upper bound, while RangeInclusive and the float Range may
    // return theirs. seen_max proves that 16 really turns up, which the bounds checks alone would
    // not show.
    for (int i = 0; i < 2000; ++i) {
        float v = Random::Value();
        ASSERT_GE(v, 0.f);
        ASSERT_LT(v, 1.f);
        int r = Random::Range(3, 6);
        ASSERT_GE(r, 3);
        ASSERT_LT(r, 6);
        int ri = Random::RangeInclusive(11, 16);
        ASSERT_GE(ri, 11);
        ASSERT_LE(ri, 16);
        seen_max |= ri == 16;
        float f = Random::Range(-1.f, 1.f);
        ASSERT_GE(f, -1.f);
        ASSERT_LE(f, 1.f);
    }
    EXPECT_TRUE(seen_max);
    // An empty range gives back its lower bound.
    EXPECT_EQ(Random::Range(5, 5), 5);
}

}  // namespace
}  // namespace Tarnwick
