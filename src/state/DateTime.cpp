/*
 * Converts moments to local-time ticks by adding the zone offset that localtime_r reports for that
 * very moment, so the shift follows summer time.
 */
#include "state/DateTime.h"

#include <chrono>
#include <ctime>

namespace Tarnwick {
namespace {
constexpr int64_t kEpochTicks = 621355968000000000LL;  // 0001-01-01 to 1970-01-01
constexpr int64_t kTicksPerSecond = 10000000LL;
}  // namespace

DateTime DateTime::Now() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    // Ticks from 0001-01-01 to 1970-01-01, then the local offset of this moment.
    int64_t micros = duration_cast<microseconds>(now.time_since_epoch()).count();
    int64_t offset_seconds = static_cast<int64_t>(local.tm_gmtoff);
    // One microsecond is 10 ticks; an offset of +2 hours adds 72,000,000,000.
    return {kEpochTicks + micros * 10 + offset_seconds * kTicksPerSecond};
}

DateTime DateTime::FromUtc(int64_t utc_ticks) {
    // Floor division: moments before 1970 have negative seconds.
    int64_t rel = utc_ticks - kEpochTicks;
    // Integer division rounds toward zero: one tick before 1970 gives 0 with remainder -1,
    // corrected to second -1.
    int64_t seconds = rel / kTicksPerSecond - (rel % kTicksPerSecond < 0 ? 1 : 0);
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    // When the conversion fails, the ticks come back unshifted.
    if (!localtime_r(&t, &local)) return {utc_ticks};
    int64_t local_ticks = utc_ticks + static_cast<int64_t>(local.tm_gmtoff) * kTicksPerSecond;
    return {local_ticks < 0 ? 0 : local_ticks};
}

}  // namespace Tarnwick
