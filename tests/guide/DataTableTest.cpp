/*
 * Checks the reader of the binary string table and the components that load and list it. A table
 * is a 4-byte count, low byte first, followed by strings that each carry a 7-bit-encoded length.
 * The reader keeps the strings before the first fault and gives a reason for stopping. Small
 * helpers build tables byte by byte, so a case can place a fault exactly. The asset tests write
 * such tables into a temporary content folder and load them through the Tables component, whose
 * result is shared by a whole run.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "guide/DataTable.h"
#include "guide/DisplayTables.h"
#include "guide/Tables.h"
#include "support/TestWorld.h"

namespace Tarnwick {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Appends byte by byte, so zero bytes are kept. A string made from a plain literal would end at
// the first one.
std::string Bytes(std::initializer_list<int> list) {
    std::string s;
    for (int b : list) s += static_cast<char>(b);
    return s;
}
std::string Count(int32_t n) {
    // The unsigned form gives negative counts their two's complement bytes: -3 becomes FD FF FF
    // FF.
    uint32_t u = static_cast<uint32_t>(n);
    return Bytes({int(u & 0xFF), int(u >> 8 & 0xFF), int(u >> 16 & 0xFF), int(u >> 24 & 0xFF)});
}
// A 7-bit-encoded length followed by the text.
std::string Str(const std::string& text) {
    std::string s;
    uint64_t n = text.size();
    // The body runs at least once, so an empty text still gets its single zero byte. A length of
    // 200 gives 0x48 with the high bit set, 0xC8, and then 0x01.
    do {
        uint8_t b = n & 0x7F;
        n >>= 7;
        s += static_cast<char>(n ? (b | 0x80) : b);
    } while (n);
    return s + text;
}

struct ReadCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> keys;
    const char* error;  // a part of the stop reason; "" for a whole table
};

class TableReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(TableReadTest, keeps_the_strings_before_the_first_fault) {
    const ReadCase& c = GetParam();
    DataTable::ReadResult r = DataTable::Read(c.bytes);
    // The kept strings are checked for damaged tables as well, not just the stop reason.
    EXPECT_THAT(r.keys, ElementsAreArray(c.keys));
    if (std::string(c.error).empty()) {
        EXPECT_EQ(r.error, "");
    } else {
        EXPECT_THAT(r.error, HasSubstr(c.error));
    }
}

// Longer than 127 bytes, the most that a one-byte length can express.
const std::string k200(200, 'x');

// The length cases sit on the limits. Five prefix bytes ending in 0x08 give 2^31, one above the
// largest length allowed, and a continuation bit in the fifth byte is already too long. A count of
// zero or less is a whole, empty table, whatever follows it. A repeated string ends the read, so
// "cd" is not kept. In the UTF-8 case 0xC3 lacks its second byte and becomes the replacement
// character, while 0x28 stays as a bracket.
INSTANTIATE_TEST_SUITE_P(
    Tables, TableReadTest,
    ::testing::Values(
        ReadCase{"two_strings", Bytes({2, 0, 0, 0, 3, 'a', 'b', 'c', 2, 'd', 'e'}), {"abc", "de"}, ""},
        ReadCase{"a_200_byte_string_has_a_two_byte_prefix", Count(1) + Bytes({0xC8, 0x01}) + k200, {k200}, ""},
        ReadCase{"count_zero", Count(0) + Str("ignored"), {}, ""},
        ReadCase{"negative_count", Count(-3) + Str("ignored"), {}, ""},
        ReadCase{"empty_asset", "", {}, "count needs 4 bytes"},
        ReadCase{"truncated_count", Bytes({1, 0, 0}), {}, "count needs 4 bytes"},
        ReadCase{"truncated_string", Count(2) + Str("one") + Bytes({5, 't', 'w'}), {"one"}, "only 2 left"},
        ReadCase{"truncated_prefix", Count(2) + Str("one") + Bytes({0x80}), {"one"}, "runs past the end"},
        ReadCase{"fewer_strings_than_counted", Count(3) + Str("a") + Str("b"), {"a", "b"}, "string 3"},
        ReadCase{"prefix_of_six_bytes", Count(2) + Str("ok") + Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}), {"ok"},
                 "longer than 5 bytes"},
        ReadCase{"length_of_2_pow_31", Count(2) + Str("ok") + Bytes({0x80, 0x80, 0x80, 0x80, 0x08}), {"ok"},
                 "above 2147483647"},
        ReadCase{"length_of_2_pow_35_minus_1", Count(1) + Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x7F}), {},
                 "above 2147483647"},
        ReadCase{"length_above_the_bytes_left", Count(0x7FFFFFFF) + Str("a") + Bytes({0xFF, 0xFF, 0xFF, 0x07}), {"a"},
                 "only 0 left"},
        ReadCase{"repeated_string", Count(3) + Str("ab") + Str("ab") + Str("cd"), {"ab"}, "repeats"},
        ReadCase{"invalid_utf8_becomes_replacement", Count(1) + Bytes({2, 0xC3, 0x28}), {"\xEF\xBF\xBD("}, ""},
        ReadCase{"empty_string_is_a_key", Count(2) + Str("") + Str("x"), {"", "x"}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

class TableAssetTest : public ::testing::Test {
protected:
    TempDir content;
};

TEST_F(TableAssetTest, the_holder_loads_the_asset_once_per_run_in_order) {
    content.Write("Tables/Data.bytes", Count(3) + Str("first") + Str("second") + Str("third"));
    TestWorld world(content.Path());
    ASSERT_TRUE(world.LoadContent());
    world.GetScene().CreateObject("Tables")->AddComponent<Tables>();
    // No frame has run: the table is filled as soon as the component is added.
    ASSERT_EQ(DataTable::GetAll().size(), 3u);
    EXPECT_EQ(DataTable::GetAll().entries[1].first, "second");
    EXPECT_NE(DataTable::GetByKey("third"), nullptr);
    EXPECT_EQ(DataTable::GetByKey("fourth"), nullptr);
    EXPECT_NE(DataTable::GetByIndex(2), nullptr);
    EXPECT_EQ(DataTable::GetByIndex(3), nullptr);
    EXPECT_EQ(DataTable::GetByIndex(-1), nullptr);
    EXPECT_EQ(DataTable::GetAllList().size(), 3u);

    // A later scene's holder finds the table of this run.
    world.GetEngine().NewEmptyScene("Other");
    // The run's table is already there, so the count must stay at 3 and the strings must not be
    // read in a second time.
    world.GetScene().CreateObject("Tables")->AddComponent<Tables>();
    EXPECT_EQ(DataTable::GetAll().size(), 3u);
}

TEST_F(TableAssetTest, a_damaged_asset_keeps_the_strings_before_the_fault_and_logs_one_line) {
    // After "kept" comes a length whose fifth byte still asks for another, so the second of the
    // four strings is the fault.
    content.Write("Tables/Data.bytes", Count(4) + Str("kept") + Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    TestWorld world(content.Path());
    ASSERT_TRUE(world.LoadContent());
    LogCapture log;
    world.GetScene().CreateObject("Tables")->AddComponent<Tables>();
    EXPECT_THAT(DataTable::GetAll().entries, ElementsAre(::testing::Pair("kept", ::testing::_)));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_THAT(log.Lines()[0], HasSubstr("Tables/Data.bytes"));
    EXPECT_THAT(log.Lines()[0], HasSubstr("longer than 5 bytes"));
}

TEST_F(TableAssetTest, a_missing_asset_leaves_the_table_empty_in_each_new_run) {
    {
        // The first world goes away at the end of this block. Its one string must not show up in
        // the run that follows.
        content.Write("Tables/Data.bytes", Count(1) + Str("only in the first run"));
        TestWorld world(content.Path());
        ASSERT_TRUE(world.LoadContent());
        world.GetScene().CreateObject("Tables")->AddComponent<Tables>();
        EXPECT_EQ(DataTable::GetAll().size(), 1u);
    }
    TestWorld world;  // no table in this content
    ASSERT_TRUE(world.LoadContent());
    world.GetScene().CreateObject("Tables")->AddComponent<Tables>();
    EXPECT_THAT(DataTable::GetAll().entries, IsEmpty());
}

TEST_F(TableAssetTest, the_debug_listing_writes_the_keys_and_stops_on_an_empty_table) {
    content.Write("Tables/Data.bytes", Count(2) + Str("a") + Str("b"));
    TestWorld world(content.Path());
    ASSERT_TRUE(world.LoadContent());
    world.GetScene().CreateObject("Tables")->AddComponent<Tables>();
    LogCapture log;
    DisplayTables::SelfCheck();
    // The expected lines include trailing spaces and blank lines, so a change of layout in the
    // listing shows up here.
    EXPECT_THAT(log.Lines(), ElementsAre(" < ---DataTable Dictionary --->", "Key = a, ", "Key = b, ",
                                         " < ---DataTable Dictionary Index --->", "",
                                         " < ---DataTable Dictionary Key --->", "", " < ---DataTable List --->",
                                         "", ""));
    // A new world starts with an empty table, and the listing must then write nothing, not even
    // its headings.
    TestWorld empty;
    LogCapture quiet;
    DisplayTables::SelfCheck();
    EXPECT_THAT(quiet.Lines(), IsEmpty());
}

}  // namespace
}  // namespace Tarnwick
