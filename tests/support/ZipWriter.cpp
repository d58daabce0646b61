/*
 * Writes a zip archive into a string in one pass. Each entry's local header and data go straight
 * to the output while its directory record collects in a second buffer, which is appended at the
 * end and followed by the closing record that locates it.
 */
#include "support/ZipWriter.h"

namespace Tarnwick {
namespace {

// The usual zip CRC-32, bit by bit: "123456789" gives 0xCBF43926 and empty data gives 0.
uint32_t Crc32(const std::string& data) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : data) {
        crc ^= c;
        for (int k = 0; k < 8; ++k) crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}
void U16(std::string& s, uint32_t v) {
    s += char(v & 0xff);
    s += char((v >> 8) & 0xff);
}
void U32(std::string& s, uint32_t v) {
    // Lowest byte first, as zip requires: 0x04034b50 becomes 50 4b 03 04.
    for (int i = 0; i < 4; ++i) s += char((v >> (8 * i)) & 0xff);
}

}  // namespace

std::string ZipBytes(const std::vector<ZipEntry>& entries) {
    std::string out, dir;
    for (const ZipEntry& e : entries) {
        // Taken before the header is appended, so it points at the header's first byte.
        const uint32_t offset = static_cast<uint32_t>(out.size());
        const uint32_t crc = Crc32(e.data);
        // Any negative value means the real size, so 0 can be declared too. Declared sizes go into
        // both headers, while the data is written whole.
        const uint32_t size = e.declared_size < 0 ? uint32_t(e.data.size()) : uint32_t(e.declared_size);
        const uint32_t packed = e.declared_packed < 0 ? uint32_t(e.data.size()) : uint32_t(e.declared_packed);
        auto header = [&](std::string& s, bool central) {
            U32(s, central ? 0x02014b50u : 0x04034b50u);
            if (central) U16(s, 20);  // made by
            U16(s, 20);               // needed
            U16(s, 0);                // flags
            U16(s, e.method);
            U16(s, 0);  // time
            U16(s, 0);  // date
            U32(s, crc);
            U32(s, packed);
            U32(s, size);
            U16(s, static_cast<uint32_t>(e.name.size()));
            U16(s, 0);  // extra
            if (central) {
                U16(s, 0);  // comment
                U16(s, 0);  // disk
                U16(s, 0);  // internal attributes
                U32(s, 0);  // external attributes
                U32(s, offset);
            }
            s += e.name;
        };
        header(out, false);
        out += e.data;
        header(dir, true);
    }
    const uint32_t dir_offset = static_cast<uint32_t>(out.size());
    out += dir;
    U32(out, 0x06054b50u);
    U16(out, 0);
    U16(out, 0);
    U16(out, static_cast<uint32_t>(entries.size()));
    U16(out, static_cast<uint32_t>(entries.size()));
    U32(out, static_cast<uint32_t>(dir.size()));
    U32(out, dir_offset);
    U16(out, 0);
    return out;
}

}  // namespace Tarnwick
