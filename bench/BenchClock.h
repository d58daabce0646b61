#pragma once
// Wall-clock timing shared by the benchmarks that print their figure next to an aim.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace Tarnwick::Bench {

inline double NowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Median of `rounds` timings of fn, in milliseconds.
inline double MedianMs(int rounds, const std::function<void()>& fn) {
    std::vector<double> t;
    for (int r = 0; r < rounds; ++r) {
        double start = NowMs();
        fn();
        t.push_back(NowMs() - start);
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

// One figure with its aim: "name: figure (aim: ...) ok|MISSED".
inline void Report(const char* name, const char* figure, const char* aim, bool met) {
    std::printf("%-58s %-22s (aim: %s) %s\n", name, figure, aim, met ? "ok" : "MISSED");
    std::fflush(stdout);
}

}  // namespace Tarnwick::Bench
