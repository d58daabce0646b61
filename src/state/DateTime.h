#pragma once
#include <cstdint>

namespace Tarnwick {

// A date and time as the save file stores it: 100-nanosecond ticks since 0001-01-01 00:00,
// in local time. Zero is "never".
struct DateTime {
    int64_t ticks = 0;

    // The local date and time now.
    static DateTime Now();
    bool operator==(const DateTime&) const = default;
};

}  // namespace Tarnwick
