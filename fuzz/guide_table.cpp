// libFuzzer target: the guide's table reader on arbitrary bytes. It must never read past the
// end, never keep more text than the input holds, and every early stop has a reason.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <unordered_set>

#include "guide/DataTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Tarnwick;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    DataTable::ReadResult r = DataTable::Read(bytes);
    size_t kept = 0;
    std::unordered_set<std::string_view> seen;
    for (auto& key : r.keys) {
        kept += key.size();
        if (!seen.insert(key).second) std::abort();  // keys are unique
    }
    // Each invalid byte may grow into the three bytes of U+FFFD, and nothing more.
    if (kept > 3 * size) std::abort();
    if (size < 4 && r.error.empty()) std::abort();
    return 0;
}
