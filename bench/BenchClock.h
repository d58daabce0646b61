#pragma once
// Wall-clock timing shared by the benchmarks that print their figure next to an aim.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

namespace Tarnwick::Bench {

inline double NowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// One timing of fn, in milliseconds.
inline double TimeMs(const std::function<void()>& fn) {
    const double start = NowMs();
    fn();
    return NowMs() - start;
}

inline double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Median of `rounds` timings of fn, in milliseconds.
inline double MedianMs(int rounds, const std::function<void()>& fn) {
    std::vector<double> t;
    for (int r = 0; r < rounds; ++r) t.push_back(TimeMs(fn));
    return Median(std::move(t));
}

// One figure with its aim: "name: figure (aim: ...) ok|MISSED".
inline void Report(const char* name, const char* figure, const char* aim, bool met) {
    std::printf("%-58s %-22s (aim: %s) %s\n", name, figure, aim, met ? "ok" : "MISSED");
    std::fflush(stdout);
}

}  // namespace Tarnwick::Bench
