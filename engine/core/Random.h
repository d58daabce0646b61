#pragma once
#include <cstdint>

namespace Tarnwick {

// The shared random source of the game, one per engine run. Seeded from system entropy at start so that
// generated ids differ between sessions; tests and --seed fix it.
class Random {
public:
    static void Seed(uint64_t seed);
    static void SeedFromEntropy();
    // Uniform in [0, 1).
    static float Value();
    // Uniform float in [min, max], both ends included.
    static float Range(float min, float max);
    // Uniform int in [min, max): max excluded; min when max <= min.
    static int Range(int min, int max);
    // Uniform int in [min, max], both ends included.
    static int RangeInclusive(int min, int max);
    static uint64_t NextU64();
};

}  // namespace Tarnwick
