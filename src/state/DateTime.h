#pragma once
#include <cstdint>

namespace Tarnwick {

// A date and time as the save file stores it: 100-nanosecond ticks since 0001-01-01 00:00,
// in local time. Zero is "never".
struct DateTime {
    int64_t ticks = 0;

    // The local date and time now.
    static DateTime Now();
    // The local date and time of a moment given in UTC ticks (the local offset of that moment,
    // summer time included).
    static DateTime FromUtc(int64_t utc_ticks);
    bool operator==(const DateTime&) const = default;
};

}  // namespace Tarnwick
