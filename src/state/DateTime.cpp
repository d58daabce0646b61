#include "state/DateTime.h"

#include <chrono>
#include <ctime>

namespace Tarnwick {

DateTime DateTime::Now() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    // Ticks from 0001-01-01 to 1970-01-01, then the local offset of this moment.
    constexpr int64_t kEpochTicks = 621355968000000000LL;
    int64_t micros = duration_cast<microseconds>(now.time_since_epoch()).count();
    int64_t offset_seconds = static_cast<int64_t>(local.tm_gmtoff);
    return {kEpochTicks + micros * 10 + offset_seconds * 10000000LL};
}

}  // namespace Tarnwick
