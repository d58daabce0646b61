/*
 * Checks the reader and writer of the .NET binary record stream against each other and against
 * bytes made elsewhere. One helper writes a small object graph with NrbfWriter, and the tests
 * parse it whole, then cut at each length. A stored sample file is parsed as well, and
 * hand-assembled byte strings, each broken in one chosen way, must be refused with a fitting error
 * text. The class descriptions below are shared by the writer calls, which have to supply the
 * values in the order of the described members.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/Platform.h"
#include "state/NrbfReader.h"
#include "state/NrbfWriter.h"

namespace Tarnwick {
namespace {
using Nrbf::BinaryType;
using Nrbf::PrimitiveType;
using Kind = NrbfValue::Kind;

// Each member row gives the name, the kind of value, the primitive type where there is one, and
// the class name where the value is an object. Values are written without their names, so the
// order x, y, z here is what gives the three Single calls their meaning.
const NrbfClass kPoint{"Tarnwick.Vector3Data",
                       false,
                       {{"x", BinaryType::Primitive, PrimitiveType::Single, ""},
                        {"y", BinaryType::Primitive, PrimitiveType::Single, ""},
                        {"z", BinaryType::Primitive, PrimitiveType::Single, ""}}};
// An enum travels as an object with a single Int32 member called value__, so it needs a class
// description like any other object.
const NrbfClass kKind{
    "Tarnwick.BonusType", false, {{"value__", BinaryType::Primitive, PrimitiveType::Int32, ""}}};
// The last member has the class being described as its own type, which is what lets one thing
// point to the next.
const NrbfClass kThing{"Tarnwick.Thing",
                       false,
                       {{"name", BinaryType::String, PrimitiveType::None, ""},
                        {"when", BinaryType::Primitive, PrimitiveType::DateTime, ""},
                        {"pos", BinaryType::Class, PrimitiveType::None, "Tarnwick.Vector3Data"},
                        {"kind", BinaryType::Class, PrimitiveType::None, "Tarnwick.BonusType"},
                        {"next", BinaryType::Class, PrimitiveType::None, "Tarnwick.Thing"}}};

// Root thing 1 -> a later thing (forward reference) -> null, both named "same".
std::string TwoThings() {
    std::string out;
    NrbfWriter w(out);
    // The header names object 1 as the root before any object exists. The ids therefore have to
    // start at 1, and the root has to take the first one.
    w.Header(1);
    w.SetNextId(1);
    int32_t root = w.NewId();
    w.Library("Tarnwick, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");
    // Stays 0 through the first pass, which fills it in at its end; the second pass then writes
    // its object under that id.
    int32_t second = 0;
    for (int i = 0; i < 2; ++i) {
        w.Object(i == 0 ? root : second, kThing);
        w.String("same");
        w.DateTime(Nrbf::kDateTimeKindLocal | 42);
        // Inline values draw their ids from NewValueId, which the test below expects to be
        // negative, so they stay apart from the ids that references use.
        w.Object(w.NewValueId(), kPoint);
        w.Single(1.5f);
        w.Single(-2.0f);
        // The loop index makes the two things differ: z is 0 and the enum 7 in the first, 1 and 8
        // in the second. The test can thus tell which one it reached.
        w.Single(i);
        w.Object(w.NewValueId(), kKind);
        w.Int32(7 + i);
        if (i == 0) {
            // The id is handed out before its object is written, so the reference points forward
            // in the stream and the reader can resolve it only later.
            second = w.NewId();
            w.Reference(second);
        } else {
            w.Null();
        }
    }
    w.MessageEnd();
    return out;
}

// Walks from the root through "next" to the second thing. The pointers are checked with ASSERT
// before use, since going on with a null one would crash the test program instead of failing this
// test.
TEST(NrbfStream, WrittenGraphReadsBackWithSharedDescriptionsStringsAndForwardReferences) {
    NrbfGraph g;
    std::string error;
    ASSERT_TRUE(NrbfReader::Parse(TwoThings(), g, error)) << error;
    const NrbfObjectData* root = g.AsObject(g.Root());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(g.ClassOf(*root).name, "Tarnwick.Thing");
    EXPECT_EQ(g.LibraryName(g.ClassOf(*root).library_id),
              "Tarnwick, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");
    const NrbfObjectData* next = g.AsObject(*g.Member(*root, "next"));
    ASSERT_NE(next, nullptr);
    // One description for both things, one for the point, one for the enum.
    EXPECT_EQ(g.classes.size(), 3u);
    // Equal indices show that the second thing reuses the first one's description instead of
    // adding a copy to the graph.
    EXPECT_EQ(next->class_index, root->class_index);
    EXPECT_EQ(g.Member(*next, "next")->kind, Kind::Null);
    // The second "same" is a reference to the first string record.
    EXPECT_EQ(g.Member(*root, "name")->kind, Kind::String);
    EXPECT_EQ(g.Member(*next, "name")->kind, Kind::Reference);
    std::string_view name;
    // AsString has to follow the reference to the string record, so a caller gets the text in
    // either form.
    ASSERT_TRUE(g.AsString(*g.Member(*next, "name"), name));
    EXPECT_EQ(name, "same");
    EXPECT_EQ(g.Member(*root, "when")->u, Nrbf::kDateTimeKindLocal | 42);
    const NrbfObjectData* pos = g.AsObject(*g.Member(*next, "pos"));
    ASSERT_NE(pos, nullptr);
    EXPECT_LT(pos->id, 0) << "inline values carry negative ids";
    EXPECT_EQ(g.Member(*pos, "y")->f, -2.0);
    EXPECT_EQ(g.Member(*pos, "z")->f, 1.0);
    const NrbfObjectData* kind = g.AsObject(*g.Member(*next, "kind"));
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(g.Member(*kind, "value__")->i, 8);
    // Asking for a member the class does not have gives a null pointer, not an error.
    EXPECT_EQ(g.Member(*root, "missing"), nullptr);
}

TEST(NrbfStream, FileOfTheDotNetFormatterParses) {
    std::string bytes;
    ASSERT_TRUE(Platform::ReadFile(TARNWICK_SOURCE_DIR "/tests/state/data/formatter_sample.data", bytes));
    NrbfGraph g;
    std::string error;
    ASSERT_TRUE(NrbfReader::Parse(bytes, g, error)) << error;
    const NrbfObjectData* root = g.AsObject(g.Root());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(g.ClassOf(*root).name, "Tarnwick.PlayerData");
    EXPECT_EQ(g.ClassOf(*root).member_names.size(), 21u);
}

// Hand-made streams: header, then whatever the case needs.
std::string Header(int32_t root = 1) {
    // Builds 17 bytes: the record kind 0, then the root id, the header id -1 and the format
    // version 1.0 as four int32 values. The integers are copied as they lie in memory, which
    // matches the little-endian stream only on a little-endian machine.
    std::string s;
    s.push_back(0);
    auto i32 = [&](int32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); };
    i32(root);
    i32(-1);
    i32(1);
    i32(0);
    return s;
}
std::string I32(int32_t v) {
    return std::string(reinterpret_cast<const char*>(&v), 4);
}

struct BadStream {
    const char* name;
    std::string bytes;
    const char* message;  // part of the error text
};

TEST(NrbfStream, MalformedStreamsAreRefusedWithAReason) {
    // A zero byte has to be added as a std::string of length 1. Appending the literal "\0" would
    // add nothing, because a C string ends at its first zero.
    const std::string Zero(1, '\0');
    // A library record: kind 12, id 2, then the name "L" with its length byte 1. Class records in
    // the cases name this id 2 or, for the unknown library, 9.
    const std::string lib = std::string("\x0c") + I32(2) + "\x01L";
    // Some literals are split, such as "\x01" followed by "a", because a hex escape takes in all
    // hex digits that follow: "\x01a" would be the one byte 0x1a. Kinds are hex in the bytes and
    // decimal in the messages, so \x63 is reported as 99 and \x15 as 21.
    const std::vector<BadStream> cases = {
        {"empty", "", "empty file"},
        {"no header", "\x0b", "no header record"},
        {"unknown record kind", Header() + "\x63", "unexpected record kind 99"},
        {"method call record", Header() + "\x15", "unexpected record kind 21"},
        {"no end record",
         Header() + "\x06" + I32(1) +
             "\x01"
             "a",
         "without its end record"},
        {"string longer than the file",
         Header() + "\x06" + I32(1) +
             "\x7f"
             "abc\x0b",
         "string of 127 bytes"},
        {"string length beyond 2^31", Header() + "\x06" + I32(1) + "\xff\xff\xff\xff\x7f\x0b", "beyond 2^31"},
        {"negative member count", Header() + lib + "\x05" + I32(1) + "\x01T" + I32(-3),
         "negative member count"},
        {"huge member count", Header() + lib + "\x05" + I32(1) + "\x01T" + I32(0x7fffffff), "exceeds"},
        {"negative array length", Header() + "\x10" + I32(1) + I32(-1), "negative array length"},
        {"huge primitive array", Header() + "\x0f" + I32(1) + I32(0x10000000) + "\x08", "exceeds"},
        {"null run past the array end", Header() + "\x10" + I32(1) + I32(2) + "\x0d\x05\x0b",
         "beyond the array"},
        {"null run outside an array",
         Header() + lib + "\x05" + I32(1) + "\x01T" + I32(1) +
             "\x01"
             "a\x02" +
             I32(2) + "\x0d\x01\x0b",
         "outside an array"},
        {"unknown library", Header() + "\x05" + I32(1) + "\x01T" + I32(0) + I32(9) + "\x0b",
         "unknown library id 9"},
        {"bad member type",
         Header() + lib + "\x05" + I32(1) + "\x01T" + I32(1) +
             "\x01"
             "a\x09",
         "bad member type 9"},
        {"bad primitive type",
         Header() + lib + "\x05" + I32(1) + "\x01T" + I32(1) +
             "\x01"
             "a" +
             Zero + "\x11",
         "bad primitive"},
        {"class id that was never described", Header() + "\x01" + I32(1) + I32(5) + "\x0b",
         "class description 5"},
        {"dangling reference", Header() + "\x10" + I32(1) + I32(1) + "\x09" + I32(77) + "\x0b", "object 77"},
        {"id used twice",
         Header() + "\x06" + I32(1) +
             "\x01"
             "a\x06" +
             I32(1) +
             "\x01"
             "b\x0b",
         "used twice"},
        {"missing root",
         Header(5) + "\x06" + I32(1) +
             "\x01"
             "a\x0b",
         "root object 5"},
        {"bytes after the end",
         Header() + "\x06" + I32(1) +
             "\x01"
             "a\x0b" +
             Zero,
         "after the end"},
        {"bad array rank", Header() + "\x07" + I32(1) + Zero + I32(0), "bad array rank"},
        {"reference at the top level", Header() + "\x09" + I32(1) + "\x0b", "top level"},
    };
    // Matching part of the message proves that the stream was refused for the intended reason and
    // not for some earlier flaw in the bytes.
    for (const auto& c : cases) {
        NrbfGraph g;
        std::string error;
        EXPECT_FALSE(NrbfReader::Parse(c.bytes, g, error)) << c.name;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
    }
}

TEST(NrbfStream, NestingDeeperThanTheLimitIsRefused) {
    // An object array holding an object array holding ... inline.
    std::string s = Header();
    // Each round opens an array of length 1 whose only element is the next array. The ids run from
    // 1 to 200, so no id is used twice and the depth is what remains to be refused.
    for (int i = 0; i < 200; ++i) s += "\x10" + I32(i + 1) + I32(1);
    // A null fills the innermost array and the end record closes the stream, so it is complete
    // apart from its depth.
    s += std::string("\x0a") + "\x0b";
    NrbfGraph g;
    std::string error;
    EXPECT_FALSE(NrbfReader::Parse(s, g, error));
    EXPECT_NE(error.find("nested too deeply"), std::string::npos) << error;
}

TEST(NrbfStream, EveryTruncationOfAValidStreamIsRefused) {
    std::string full = TwoThings();
    // Runs from the empty string to the stream short of its last byte, the end record; the full
    // length is left out because that one parses.
    for (size_t n = 0; n < full.size(); ++n) {
        NrbfGraph g;
        std::string error;
        EXPECT_FALSE(NrbfReader::Parse(full.substr(0, n), g, error)) << "cut at " << n;
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
}  // namespace Tarnwick
