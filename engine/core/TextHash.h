#pragma once
#include <cstdint>
#include <cstring>
#include <string_view>

namespace Tarnwick {

// A quick hash of short texts (ids, names), eight bytes at a time, every input bit mixed into
// every output bit. Not stable across versions: nothing stores it. Always inline: it runs at
// every lookup of a text key.
[[gnu::always_inline]] inline uint64_t HashText(std::string_view s) {
    uint64_t h = 0x9E3779B97F4A7C15ull ^ s.size();
    const char* p = s.data();
    size_t n = s.size();
    while (n >= 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        h = (h ^ w) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 29;
        p += 8;
        n -= 8;
    }
    // The last few bytes as whole loads (a byte-wise copy into a word stalls the load after it):
    // the text's last eight bytes when it has them, else two overlapping halves or three bytes.
    uint64_t w = 0;
    if (n > 0) {
        if (s.size() >= 8) {
            std::memcpy(&w, s.data() + s.size() - 8, 8);
        } else if (n >= 4) {
            uint32_t a, b;
            std::memcpy(&a, p, 4);
            std::memcpy(&b, p + n - 4, 4);
            w = a | (static_cast<uint64_t>(b) << 32);
        } else {
            const auto* u = reinterpret_cast<const unsigned char*>(p);
            w = u[0] | (static_cast<uint64_t>(u[n / 2]) << 8) | (static_cast<uint64_t>(u[n - 1]) << 16);
        }
    }
    h ^= w;
    // The final mix of MurmurHash3.
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return h;
}

}  // namespace Tarnwick
