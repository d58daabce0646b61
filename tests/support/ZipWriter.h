#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Tarnwick {

// Builds small stored (uncompressed) zip packs in memory, with the fields a hostile pack forges
// open to change.
struct ZipEntry {
    std::string name;
    std::string data;
    int64_t declared_size = -1;    // the uncompressed size in the directory; -1: the real one
    int64_t declared_packed = -1;  // the compressed size in the directory; -1: the real one
    uint16_t method = 0;           // 0 stored, 8 deflated (only the directory says so)
};
std::string ZipBytes(const std::vector<ZipEntry>& entries);

}  // namespace Tarnwick
