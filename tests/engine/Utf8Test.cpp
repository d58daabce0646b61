/*
 * Checks that AppendUtf8 and DecodeUtf8 agree with fixed byte strings, chiefly at both ends of the
 * one, two, three and four byte ranges.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Utf8.h"
#include "engine/ui/Font.h"

namespace Tarnwick {
namespace {

TEST(Utf8Test, each_code_point_takes_the_bytes_of_its_range_and_decodes_back) {
    struct Case {
        uint32_t cp;
        // Held as std::string because the first case is a single NUL byte, which a C string would
        // read as empty.
        std::string bytes;
    } cases[] = {
        {0x00, std::string(1, '\0')},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xFFFD, "\xEF\xBF\xBD"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cp);
        std::string out = "a";
        AppendUtf8(out, c.cp);
        EXPECT_EQ(out, "a" + c.bytes);  // appended, what was there kept
        EXPECT_EQ(DecodeUtf8(c.bytes), std::vector<uint32_t>{c.cp});
    }
}

}  // namespace
}  // namespace Tarnwick
