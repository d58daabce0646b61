#include <gtest/gtest.h>

#include <cstdint>

#include "engine/content/Fields.h"
#include "engine/content/Json.h"

namespace Tarnwick {
namespace {

TEST(JsonTest, unicode_escapes_decode_to_utf8_and_a_lone_surrogate_loses_nothing_around_it) {
    struct Case {
        const char* json;
        const char* text;
    };
    const Case cases[] = {
        {R"("caf\u00e9")", "caf\xC3\xA9"},
        {R"("\uD83D\uDE00")", "\xF0\x9F\x98\x80"},
        // The high half of a pair followed by another escape: the second one is its own letter.
        {R"("\uD800\u0041")",
         "\xEF\xBF\xBD"
         "A"},
        {R"("\uDC00!")", "\xEF\xBF\xBD!"},
        {R"("x\uD800")", "x\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        JsonParseResult r = ParseJson(c.json);
        ASSERT_TRUE(r.value) << c.json << ": " << r.error;
        EXPECT_EQ(r.value->string, c.text) << c.json;
    }
}

TEST(JsonTest, integer_settings_at_the_edge_of_their_type_are_read_or_refused_never_wrapped) {
    auto read = [](const char* json, auto& out) {
        JsonParseResult r = ParseJson(json);
        std::vector<std::string> errors;
        ReadContext ctx;
        ctx.file = "test.json";
        ctx.errors = &errors;
        FieldCodec<std::decay_t<decltype(out)>>::Read(*r.value, out, ctx);
        return errors.empty();
    };
    int32_t i32 = 0;
    EXPECT_TRUE(read("2147483647", i32));
    EXPECT_EQ(i32, INT32_MAX);
    EXPECT_FALSE(read("2147483648", i32));
    EXPECT_TRUE(read("-2147483648", i32));
    EXPECT_EQ(i32, INT32_MIN);
    uint32_t u32 = 0;
    EXPECT_FALSE(read("4294967296", u32));
    EXPECT_FALSE(read("-1", u32));
    // 2^63 and 2^64: each type's max rounds up to these as a double.
    int64_t i64 = 5;
    EXPECT_FALSE(read("9223372036854775808", i64));
    EXPECT_EQ(i64, 5);
    uint64_t u64 = 5;
    EXPECT_FALSE(read("18446744073709551616", u64));
    EXPECT_EQ(u64, 5u);
    EXPECT_TRUE(read("-9223372036854775808", i64));
    EXPECT_EQ(i64, INT64_MIN);
}

}  // namespace
}  // namespace Tarnwick
