/*
 * Chooses the sizes OrderedMap grows through: a first insert asks for at least 0 and gets 3, and a
 * full table then doubles its size and takes the next listed prime, giving 3, 7, 17, 37.
 */
#include "state/OrderedMap.h"

#include <climits>

namespace Tarnwick::detail {
namespace {
// The table sizes of the platform map whose saved form we keep, so HashSize reads the same.
constexpr int kPrimes[] = {3,       7,       11,      17,      23,      29,      37,      47,      59,
                           71,      89,      107,     131,     163,     197,     239,     293,     353,
                           431,     521,     631,     761,     919,     1103,    1327,    1597,    1931,
                           2333,    2801,    3371,    4049,    4861,    5839,    7013,    8419,    10103,
                           12143,   14591,   17519,   21023,   25229,   30293,   36353,   43627,   52361,
                           62851,   75431,   90523,   108631,  130363,  156437,  187751,  225307,  270371,
                           324449,  389357,  467237,  560689,  672827,  807403,  968897,  1162687, 1395263,
                           1674319, 2009191, 2411033, 2893249, 3471899, 4166287, 4999559, 5999471, 7199369};

// Trial division by odd numbers up to the root of n; d is 64-bit so that d * d cannot overflow
// near the int limit.
bool IsPrime(int n) {
    if ((n & 1) == 0) return n == 2;
    for (long long d = 3; d * d <= n; d += 2)
        if (n % d == 0) return false;
    return n > 1;
}
}  // namespace

int HashPrimeAtLeast(int min) {
    for (int p : kPrimes)
        if (p >= min) return p;
    // Past the list only odd numbers are tried, and a prime one above a multiple of 101 is passed
    // over.
    for (int i = min | 1; i < INT_MAX; i += 2)
        if (IsPrime(i) && (i - 1) % 101 != 0) return i;
    return min;
}

int HashExpandedSize(int old_size) {
    constexpr int kMaxPrimeSize = 0x7FEFFFFD;
    // Doubled in 64 bits, since twice a size of 2^30 or more does not fit an int.
    long long doubled = 2LL * old_size;
    if (doubled > kMaxPrimeSize && kMaxPrimeSize > old_size) return kMaxPrimeSize;
    return HashPrimeAtLeast(static_cast<int>(doubled));
}

}  // namespace Tarnwick::detail
