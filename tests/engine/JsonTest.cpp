/*
 * Parses short JSON texts and checks the resulting tree, the error text and the line and column of
 * both. A parse gives a result whose value is null on failure, so tests assert it before they look
 * inside. One test goes a step further and passes parsed numbers through FieldCodec, which refuses
 * what does not fit the setting's type. Edge values are written out in the cases, from surrogate
 * pairs to 2^64 and an object of 100000 keys.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "engine/content/Fields.h"
#include "engine/content/Json.h"

namespace Tarnwick {
namespace {

TEST(JsonTest, unicode_escapes_decode_to_utf8_and_a_lone_surrogate_loses_nothing_around_it) {
    struct Case {
        const char* json;
        const char* text;
    };
    // The pair D83D DE00 makes one letter: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, four bytes in
    // UTF-8. A half without its partner becomes U+FFFD, the bytes EF BF BD. The expected text with
    // the A is split into two literals because A is a hex digit and would otherwise be taken into
    // the escape before it.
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
    // The type of out picks the codec, so one lambda serves each integer type. It returns true
    // when the read reported no error. The parsed value is used unchecked, so pass only valid
    // JSON.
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
    // A refused number leaves the setting as it was, which is why the variable starts at 5 and not
    // at zero.
    EXPECT_EQ(i64, 5);
    uint64_t u64 = 5;
    EXPECT_FALSE(read("18446744073709551616", u64));
    EXPECT_EQ(u64, 5u);
    // The lower edge differs from the upper one: -2^63 is exact as a double and is the smallest
    // int64, so it must be accepted.
    EXPECT_TRUE(read("-9223372036854775808", i64));
    EXPECT_EQ(i64, INT64_MIN);
}

TEST(JsonTest, numbers_read_correctly_rounded_and_out_of_range_ones_go_to_infinity_or_zero) {
    struct Case {
        const char* json;
        double number;
        bool integer;
    };
    // Whether a number counts as an integer follows from how it is written, not from its size: the
    // one with 30 digits is an integer although no 64-bit type holds it. 1e400 is beyond the
    // largest double, about 1.8e308, and becomes infinity, while 4.9e-324 is the smallest double
    // above zero and must not be lost.
    const Case cases[] = {
        {"0.1", 0.1, false},
        {"-0.0", -0.0, false},
        {"17", 17.0, true},
        {"-2.5e-3", -0.0025, false},
        {"123456789012345678901234567890", 1.2345678901234568e29, true},
        {"1e400", HUGE_VAL, false},
        {"-1e400", -HUGE_VAL, false},
        {"1e-400", 0.0, false},
        {"4.9e-324", 4.9e-324, false},
    };
    for (const Case& c : cases) {
        JsonParseResult r = ParseJson(c.json);
        ASSERT_TRUE(r.value) << c.json << ": " << r.error;
        EXPECT_EQ(r.value->number, c.number) << c.json;
        // The comparison above treats -0.0 and 0.0 as equal, so the sign needs a check of its own.
        EXPECT_EQ(std::signbit(r.value->number), std::signbit(c.number)) << c.json;
        EXPECT_EQ(r.value->is_integer, c.integer) << c.json;
    }
}

TEST(JsonTest, strings_with_escapes_among_plain_runs_keep_every_letter_and_errors_keep_their_place) {
    JsonParseResult r = ParseJson(R"({"a\tb": "one \"two\" three\\", "k": "plain"})");
    ASSERT_TRUE(r.value) << r.error;
    EXPECT_EQ(r.value->members[0].first, "a\tb");
    EXPECT_EQ(r.value->members[0].second.string, "one \"two\" three\\");
    EXPECT_EQ(r.value->Find("k")->string, "plain");
    struct Bad {
        const char* json;
        const char* error;
        int line, column;
    };
    const Bad bad[] = {
        {"{\"a\": \"no end", "unterminated string", 1, 14},
        {"[1,\n \"broken\nline\"]", "line break inside a string", 2, 10},
    };
    for (const Bad& b : bad) {
        JsonParseResult e = ParseJson(b.json);
        EXPECT_FALSE(e.value) << b.json;
        EXPECT_EQ(e.error, b.error) << b.json;
        EXPECT_EQ(e.line, b.line) << b.json;
        EXPECT_EQ(e.column, b.column) << b.json;
    }
}

// Shows a parsed tree in one line, so that a whole document compares at once.
std::string Shape(const JsonValue& v) {
    // Calls itself for each element, with a comma before all but the first. Strings get single
    // quotes, so the text '6' differs from the number 6.
    switch (v.kind) {
        case JsonValue::Kind::Array: {
            std::string out = "[";
            for (size_t i = 0; i < v.items.size(); ++i) out += (i ? "," : "") + Shape(v.items[i]);
            return out + "]";
        }
        case JsonValue::Kind::Object: {
            std::string out = "{";
            for (size_t i = 0; i < v.members.size(); ++i)
                out += (i ? "," : "") + v.members[i].first + ":" + Shape(v.members[i].second);
            return out + "}";
        }
        case JsonValue::Kind::Number:
            // Cut to a whole number, so 2.5 would show as 2; use it only with documents of small
            // integers.
            return std::to_string(static_cast<int>(v.number));
        case JsonValue::Kind::String:
            return "'" + v.string + "'";
        default:
            return JsonValue::KindName(v.kind);
    }
}

TEST(JsonTest, nested_arrays_and_objects_keep_every_value_in_its_place_and_line) {
    const char* text =
        "[[1, [2, 3], []], {\"a\": [4, {\"b\": 5, \"c\": {}}], \"d\": \"six\"},\n"
        " [{\"x\": 1}, {\"x\": 2}, {\"x\": [7, [8, [9]]]}], 10]";
    JsonParseResult r = ParseJson(text);
    ASSERT_TRUE(r.value) << r.error;
    EXPECT_EQ(Shape(*r.value),
              "[[1,[2,3],[]],{a:[4,{b:5,c:{}}],d:'six'},[{x:1},{x:2},{x:[7,[8,[9]]]}],10]");
    EXPECT_EQ(r.value->items[2].line, 2);
    // Column 19 of the second line is where the number 2 stands. A member's position is therefore
    // that of its value and not of its key, which begins at column 14.
    EXPECT_EQ(r.value->items[2].items[1].Find("x")->column, 19);
    EXPECT_EQ(r.value->items[3].number, 10);
}

TEST(JsonTest, a_key_repeated_in_one_object_is_an_error_at_any_depth_and_in_siblings_it_is_not) {
    struct Case {
        const char* json;
        const char* error;  // "" when it parses
    };
    // The key k may return in a sibling object or in one nested inside another, since each object
    // is checked by itself. The last cases put the repeat inside arrays and deeper objects, where
    // the check must still work.
    const Case cases[] = {
        {R"({"a": {"k": 1}, "b": {"k": 2}, "c": [{"k": 3}, {"k": 4}]})", ""},
        {R"({"k": {"k": {"k": 1}}})", ""},
        {R"({"a": 1, "b": {"k": 1, "j": 2}, "a": 3})", "duplicate key \"a\""},
        {R"([{"k": 1}, {"k": 2, "k": 3}])", "duplicate key \"k\""},
        {R"({"a": [{"b": {"c": 1, "d": 2, "c": 3}}]})", "duplicate key \"c\""},
    };
    for (const Case& c : cases) {
        JsonParseResult r = ParseJson(c.json);
        EXPECT_EQ(r.error, c.error) << c.json;
        EXPECT_EQ(r.value != nullptr, *c.error == '\0') << c.json;
    }
}

// A big object is checked for repeated keys as surely as a small one, and in time that grows
// with its size (a shared file with one huge object must not stall the game).
TEST(JsonTest, a_key_repeated_in_a_big_object_is_found_where_it_stands) {
    // Writes the keys k0, k1 and so on, one to a line, but puts the key numbered repeated at
    // position repeat_at. With -1 no position matches and all keys differ.
    auto object = [](int keys, int repeat_at, int repeated) {
        std::string text = "{";
        for (int i = 0; i < keys; ++i) {
            const int k = i == repeat_at ? repeated : i;
            text += (i ? ",\n" : "") + std::string("\"k") + std::to_string(k) + "\": " + std::to_string(i);
        }
        return text + "}";
    };
    struct Case {
        int keys, repeat_at, repeated;
    };
    // The repeats stand next to the first use, far from it, and at the very end. For 100000 keys,
    // comparing each pair would take about five billion steps, so a check of that kind would show
    // as a stalled test.
    const Case cases[] = {{20, 15, 14}, {20, 16, 0}, {40, 39, 17}, {100000, 99999, 3}, {100000, -1, 0}};
    for (const Case& c : cases) {
        JsonParseResult r = ParseJson(object(c.keys, c.repeat_at, c.repeated));
        if (c.repeat_at < 0) {
            ASSERT_TRUE(r.value) << r.error;
            EXPECT_EQ(r.value->members.size(), static_cast<size_t>(c.keys));
            EXPECT_EQ(r.value->members.back().first, "k" + std::to_string(c.keys - 1));
            continue;
        }
        EXPECT_FALSE(r.value) << c.keys << " keys";
        EXPECT_EQ(r.error, "duplicate key \"k" + std::to_string(c.repeated) + "\"") << c.keys << " keys";
        EXPECT_EQ(r.line, c.repeat_at + 1) << c.keys << " keys";  // one key a line
    }
}

}  // namespace
}  // namespace Tarnwick
