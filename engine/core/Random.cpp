/*
 * Draws random numbers from four 64-bit words kept by the current engine, so each draw advances
 * one sequence shared by its callers. Seeding replaces all four words. Floats scale a single raw
 * draw, while integer ranges may use up several.
 */
#include "engine/core/Random.h"

#include <random>

#include "engine/core/Engine.h"

namespace Tarnwick {
namespace {
// xoshiro256**: fast, well distributed and identical on every platform. Each engine has its own.
struct State {
    uint64_t s[4] = {0x9E3779B97F4A7C15ull, 0xBF58476D1CE4E5B9ull, 0x94D049BB133111EBull,
                     0x2545F4914F6CDD1Dull};
};
uint64_t* Words() {
    return Engine::CurrentService<State>().s;
}

// k must stay within 1 to 63, since 0 would shift by 64, which is undefined.
uint64_t Rotl(uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
}  // namespace

void Random::Seed(uint64_t seed) {
    uint64_t* s = Words();
    // SplitMix advances seed by reference, so the words differ and cannot all be zero, a state
    // that would yield only zeros.
    for (int i = 0; i < 4; ++i) s[i] = SplitMix(seed);
}

void Random::SeedFromEntropy() {
    std::random_device rd;
    uint64_t seed = (static_cast<uint64_t>(rd()) << 32) ^ rd();
    Seed(seed);
}

uint64_t Random::NextU64() {
    uint64_t* s = Words();
    uint64_t result = Rotl(s[1] * 5, 7) * 9;
    uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 45);
    return result;
}

float Random::Value() {
    // A float holds 24 bits exactly, so the largest result is 16777215/16777216, never rounded up
    // to 1.
    return static_cast<float>(NextU64() >> 40) * (1.0f / 16777216.0f);
}

float Random::Range(float min, float max) {
    // 24 bits over [0, 2^24] so that both ends can come up.
    float t = static_cast<float>(NextU64() % 16777217ull) * (1.0f / 16777216.0f);
    return min + (max - min) * t;
}

namespace {
// Uniform in [0, span), every value equally likely (rejection sampling).
uint64_t UniformBelow(uint64_t span) {
    // Largest multiple of span that fits: for span 10 the top six values are redrawn. span must
    // not be 0.
    uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    uint64_t r;
    do r = Random::NextU64();
    while (r >= limit);
    return r % span;
}
}  // namespace

int Random::Range(int min, int max) {
    if (max <= min) return min;
    return static_cast<int>(min +
                            static_cast<int64_t>(UniformBelow(static_cast<uint64_t>(int64_t(max) - min))));
}

int Random::RangeInclusive(int min, int max) {
    if (max <= min) return min;
    // Widened before subtracting, as the full int range gives a span of 2^32.
    return static_cast<int>(
        min + static_cast<int64_t>(UniformBelow(static_cast<uint64_t>(int64_t(max) - min) + 1)));
}

}  // namespace Tarnwick
