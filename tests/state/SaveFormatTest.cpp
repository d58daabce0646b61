#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>

#include "engine/platform/Platform.h"
#include "state/NrbfFormat.h"
#include "state/NrbfReader.h"
#include "state/NrbfWriter.h"
#include "state/PlayerData.h"
#include "state/SaveFormat.h"
#include "support/SaveSamples.h"

namespace Tarnwick {
namespace {

std::string Fixture(const char* name) {
    std::string text;
    EXPECT_TRUE(Platform::ReadFile(std::string(TARNWICK_SOURCE_DIR "/tests/state/data/") + name, text))
        << name;
    return text;
}

TEST(SaveFormat, ARecordReadsBackFieldByFieldWithItsMapOrderAfterRemovals) {
    auto sample = InteropSample();
    std::string error;
    auto back = SaveFormat::Read(SaveFormat::Write(*sample), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(CanonicalText(*back), CanonicalText(*sample));
    // The saved change counters and table sizes come back too.
    EXPECT_EQ(back->inventory->Version(), sample->inventory->Version());
    EXPECT_EQ(back->inventory->HashSize(), sample->inventory->HashSize());
    EXPECT_EQ(back->removed_objects->HashSize(), sample->removed_objects->HashSize());
    EXPECT_EQ(back->equipped_items->HashSize(), 0);
    // A key added after the load takes the place of the most recently removed entry, as before.
    sample->inventory->Remove(2);
    back->inventory->Remove(2);
    sample->inventory->Set(11, std::make_shared<InventoryItemData>("rope", 1, 1.f));
    back->inventory->Set(11, std::make_shared<InventoryItemData>("rope", 1, 1.f));
    EXPECT_EQ(CanonicalText(*back), CanonicalText(*sample));
}

// A record that went through what play does to maps: entries added past several table growths,
// removed (their slots reused newest first), replaced, null values, empty boxes, keys that
// equal other strings of the file, a uid that differs from the key it is stored under.
std::shared_ptr<PlayerData> ChurnedSample() {
    auto d = std::make_shared<PlayerData>("churned");
    d->current_scene = "Forest";
    const char* scenes[] = {"Meadow", "Forest", "Lake"};
    for (int i = 0; i < 300; ++i) {
        auto r = std::make_shared<DroppedItemData>();
        r->uid = "drop" + std::to_string(i);
        r->item_id = i % 7 == 0 ? "drop" + std::to_string(i + 1) : "item" + std::to_string(i % 11);
        r->scene = scenes[i % 3];
        r->pos = {static_cast<float>(i), -1.f, 0.5f * i};
        r->quantity = i % 13;
        r->durability = 0.25f * i;
        d->dropped_items->Set(i == 40 ? "renamed" : r->uid, r);
    }
    for (int i = 0; i < 300; i += 3) d->dropped_items->Remove("drop" + std::to_string(i));
    for (int i = 0; i < 20; ++i) {
        auto r = std::make_shared<DroppedItemData>();
        r->uid = "late" + std::to_string(i);
        r->item_id = "item3";
        d->dropped_items->Set(r->uid, i % 5 ? nullptr : r);
    }
    for (int i = 0; i < 90; ++i) {
        auto r = std::make_shared<BuiltConstructionData>();
        r->uid = "cons" + std::to_string(i);
        r->construction_id = i % 2 ? "Forest" : "fire";
        r->scene = scenes[i % 3];
        r->rot = {0.f, 0.5f, 0.f, 0.5f};
        r->durability = static_cast<float>(i);
        d->built_constructions->Set(r->uid, r);
        if (i % 4 == 1) d->built_constructions->Remove("cons" + std::to_string(i - 1));
    }
    for (int i = 0; i < 60; ++i) {
        auto r = std::make_shared<SowedPlantData>();
        r->uid = "plant" + std::to_string(i);
        r->plant_id = "item" + std::to_string(i % 4);
        r->scene = scenes[(i + 1) % 3];
        r->growth_stage = i % 5;
        d->sowed_plants->Set(r->uid, r);
    }
    for (int i = 0; i < 25; ++i) {
        auto box = std::make_shared<StoredItemData>();
        for (int s = 0; s < i % 12; ++s)
            box->items.Set(
                s * 3, s % 4 == 3 ? nullptr
                                  : std::make_shared<InventoryItemData>("item" + std::to_string(s), s, 1.f));
        if (i % 3 == 0) box->items.Remove(0);
        d->stored_items->Set("box" + std::to_string(i), i == 7 ? nullptr : box);
    }
    for (int i = 0; i < 400; ++i) d->unique_ids->Set("uid" + std::to_string(i % 350), i);
    for (int i = 0; i < 400; i += 7) d->unique_ids->Remove("uid" + std::to_string(i));
    for (int i = 0; i < 120; ++i)
        d->removed_objects->Set(i % 2 ? "drop" + std::to_string(i) : "tree" + std::to_string(i), 1);
    for (int s = 0; s < 30; ++s) d->inventory->Set(s, std::make_shared<InventoryItemData>("item1", s, 2.f));
    for (int s = 0; s < 30; s += 4) d->inventory->Remove(s);
    d->equipped_items->Set(2, std::make_shared<InventoryItemData>("Forest", 1, 9.f));
    return d;
}

// The writer's bytes are the file format: they stay what they were when these files were made
// (TARNWICK_RECORD_SAVES=1 writes them anew, for a change of format that is meant).
TEST(SaveFormat, WritesTheSameBytesAsTheRecordedFiles) {
    const std::pair<const char*, std::shared_ptr<PlayerData>> cases[] = {
        {"written_interop_sample.data", InteropSample()},
        {"written_text_sample.data", TextSample()},
        {"written_churned_sample.data", ChurnedSample()},
    };
    for (const auto& [file, record] : cases) {
        const std::string bytes = SaveFormat::Write(*record);
        if (std::getenv("TARNWICK_RECORD_SAVES")) {
            ASSERT_TRUE(Platform::WriteFileAtomic(
                std::string(TARNWICK_SOURCE_DIR "/tests/state/data/") + file, bytes));
            continue;
        }
        const std::string recorded = Fixture(file);
        ASSERT_EQ(bytes.size(), recorded.size()) << file;
        EXPECT_TRUE(bytes == recorded)
            << file << ": first difference at byte "
            << std::mismatch(bytes.begin(), bytes.end(), recorded.begin()).first - bytes.begin();
        std::string error;
        auto back = SaveFormat::Read(recorded, error);
        ASSERT_TRUE(back) << file << ": " << error;
        EXPECT_EQ(CanonicalText(*back), CanonicalText(*record)) << file;
    }
}

// A buffer written into again holds exactly the new save: nothing of what it held before, whether
// that was longer, shorter or not a save at all.
TEST(SaveFormat, WritingIntoAUsedBufferGivesTheSameBytesAsAFreshOne) {
    const std::shared_ptr<PlayerData> records[] = {ChurnedSample(), InteropSample(), TextSample(), ChurnedSample()};
    std::string buffer(200000, 'x');
    for (const auto& record : records) {
        SaveFormat::Write(*record, buffer);
        EXPECT_TRUE(buffer == SaveFormat::Write(*record)) << buffer.size() << " bytes";
    }
    std::string with_room;
    with_room.reserve(1 << 20);
    SaveFormat::Write(*records[2], with_room);
    EXPECT_TRUE(with_room == SaveFormat::Write(*records[2]));
}

// Records read from a file are the game's to keep: one held after the rest of the record is
// gone stays whole, and changing one leaves its neighbours as they were.
TEST(SaveFormat, ALoadedRecordLivesOnAloneAndChangesAlone) {
    const auto sample = ChurnedSample();
    std::string error;
    auto back = SaveFormat::Read(SaveFormat::Write(*sample), error);
    ASSERT_TRUE(back) << error;
    std::shared_ptr<DroppedItemData> kept = back->GetDroppedItem("drop1");
    std::shared_ptr<DroppedItemData> neighbour = back->GetDroppedItem("drop2");
    InventoryItemRef item = back->GetStoredData("box5")->items.Get(3);
    ASSERT_TRUE(kept && neighbour && item);
    kept->item_id = "a text long enough to live outside the string itself";
    EXPECT_EQ(neighbour->item_id, sample->GetDroppedItem("drop2")->item_id);
    back.reset();
    neighbour.reset();
    EXPECT_EQ(kept->uid, "drop1");
    EXPECT_EQ(kept->item_id, "a text long enough to live outside the string itself");
    EXPECT_EQ(kept->pos, sample->GetDroppedItem("drop1")->pos);
    EXPECT_EQ(item->item_id, "item1");
}

// The save with its last_save written under another kind (the top two bits of the ticks).
std::string WithLastSaveKind(const PlayerData& d, uint64_t kind) {
    std::string bytes = SaveFormat::Write(d);
    auto pattern = [](uint64_t v) {
        std::string b(8, '\0');
        for (int i = 0; i < 8; ++i) b[i] = static_cast<char>(v >> (8 * i));
        return b;
    };
    const uint64_t ticks = static_cast<uint64_t>(d.last_save.ticks);
    size_t at = bytes.find(pattern(ticks | Nrbf::kDateTimeKindLocal));
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos) bytes.replace(at, 8, pattern(ticks | kind));
    return bytes;
}

TEST(SaveFormat, ALastSaveWrittenInUtcIsReadAsLocalTime) {
    // A zone five hours behind UTC all year, for this test only.
    std::string old_tz = std::getenv("TZ") ? std::getenv("TZ") : "";
    bool had_tz = std::getenv("TZ") != nullptr;
    setenv("TZ", "EST5", 1);
    tzset();
    PlayerData d("player");
    d.FixData();
    const int64_t hour = 36000000000LL;
    d.last_save.ticks = 638000000000000000LL;  // in 2022
    struct Case {
        const char* name;
        uint64_t kind;
        int64_t expected;
    };
    for (Case c : {Case{"local", Nrbf::kDateTimeKindLocal, d.last_save.ticks},
                   Case{"unspecified", 0, d.last_save.ticks},
                   Case{"utc", Nrbf::kDateTimeKindUtc, d.last_save.ticks - 5 * hour}}) {
        std::string error;
        auto back = SaveFormat::Read(WithLastSaveKind(d, c.kind), error);
        ASSERT_TRUE(back) << c.name << ": " << error;
        EXPECT_EQ(back->last_save.ticks, c.expected) << c.name;
    }
    if (had_tz) {
        setenv("TZ", old_tz.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

TEST(SaveFormat, AFileOfTheDotNetFormatterReadsAsItsProgramPrintedIt) {
    std::string error;
    auto data = SaveFormat::Read(Fixture("formatter_sample.data"), error);
    ASSERT_TRUE(data) << error;
    EXPECT_EQ(CanonicalText(*data), Fixture("formatter_sample.txt"));
}

TEST(SaveFormat, TheStreamDescribesEachClassOnceAndWritesRepeatedStringsAsReferences) {
    NrbfGraph g;
    std::string error;
    ASSERT_TRUE(NrbfReader::Parse(SaveFormat::Write(*InteropSample()), g, error)) << error;
    // (A map that never held an entry has one member fewer, so it has a description of its own.)
    std::vector<std::string_view> names;
    std::vector<std::pair<std::string_view, size_t>> described;
    for (auto& c : g.classes) {
        std::pair<std::string_view, size_t> key{c.name, c.member_names.size()};
        EXPECT_EQ(std::count(described.begin(), described.end(), key), 0) << c.name;
        described.push_back(key);
        names.push_back(c.name);
    }
    const NrbfObjectData* root = g.AsObject(g.Root());
    ASSERT_NE(root, nullptr);
    const NrbfClassInfo& player = g.ClassOf(*root);
    ASSERT_EQ(player.member_names.size(), 21u);
    EXPECT_EQ(player.member_names.front(), "filename");
    EXPECT_EQ(player.member_names.back(), "stored_items");
    EXPECT_EQ(g.LibraryName(player.library_id), SaveFormat::kLibrary);
    // Only distinct texts get string records ("wood" appears many times).
    std::vector<std::string_view> texts(g.strings.begin(), g.strings.end());
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(std::adjacent_find(texts.begin(), texts.end()), texts.end());
    auto has = [&](std::string_view n) { return std::find(names.begin(), names.end(), n) != names.end(); };
    EXPECT_TRUE(
        has("System.Collections.Generic.GenericEqualityComparer`1[[System.Int32, mscorlib, "
            "Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089]]"));
    EXPECT_TRUE(
        has("System.Collections.Generic.EnumEqualityComparer`1[[Tarnwick.AttributeType, Tarnwick, "
            "Version=0.0.0.0, Culture=neutral, PublicKeyToken=null]]"));
    EXPECT_TRUE(has("Tarnwick.BonusType"));
}

TEST(SaveFormat, MissingMapsStayMissingAndEmptyMapsStayEmpty) {
    PlayerData d("p");
    d.attributes.reset();
    d.stored_items.reset();
    d.unique_ids->Set("x", 1);
    d.unique_ids->Remove("x");
    std::string error;
    auto back = SaveFormat::Read(SaveFormat::Write(d), error);
    ASSERT_TRUE(back) << error;
    EXPECT_FALSE(back->attributes.has_value());
    EXPECT_FALSE(back->stored_items.has_value());
    ASSERT_TRUE(back->unique_ids.has_value());
    EXPECT_TRUE(back->unique_ids->Empty());
    ASSERT_TRUE(back->inventory.has_value());
    EXPECT_TRUE(back->inventory->Empty());
    back->FixData();
    ASSERT_TRUE(back->attributes.has_value());
    EXPECT_TRUE(back->attributes->Empty());
}

TEST(SaveFormat, FixDataDropsEntriesWithoutValueAndNonFiniteNumbers) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    PlayerData d("p");
    d.day_time = nan;
    d.master_volume = inf;
    d.current_pos = {nan, 1.f, -inf};
    d.inventory->Set(0, nullptr);
    d.inventory->Set(1, std::make_shared<InventoryItemData>("wood", 2, nan));
    d.dropped_items->Set("gone", nullptr);
    d.attributes->Set(AttributeType::Health, nan);
    auto box = std::make_shared<StoredItemData>();
    box->items.Set(4, nullptr);
    d.stored_items->Set("box", box);
    std::string error;
    auto back = SaveFormat::Read(SaveFormat::Write(d), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->inventory->Count(), 2) << "read as written";
    back->FixData();
    EXPECT_EQ(back->day_time, 6.f);
    EXPECT_EQ(back->master_volume, 1.f);
    EXPECT_EQ(back->current_pos, Vector3Data(0.f, 1.f, 0.f));
    EXPECT_EQ(back->inventory->Count(), 1);
    ASSERT_TRUE(back->GetItemSlot(1));
    EXPECT_EQ(back->GetItemSlot(1)->durability, 0.f);
    EXPECT_TRUE(back->dropped_items->Empty());
    EXPECT_EQ(back->GetAttributeValue(AttributeType::Health), 0.f);
    EXPECT_TRUE(back->GetStoredData("box")->items.Empty());
}

TEST(SaveFormat, NullStringsReadAsEmpty) {
    // The formatter writes a null string as a null record; build such a stream by hand.
    std::string bytes;
    NrbfWriter w(bytes);
    NrbfClass cls{"Tarnwick.PlayerData",
                  false,
                  {{"filename", Nrbf::BinaryType::String, Nrbf::PrimitiveType::None, ""},
                   {"current_scene", Nrbf::BinaryType::String, Nrbf::PrimitiveType::None, ""}}};
    w.Header(1);
    int32_t root = w.NewId();
    w.Library("SomeOtherModule, Version=1.2.3.4, Culture=neutral, PublicKeyToken=null");
    w.Object(root, cls);
    w.Null();
    w.Null();
    w.MessageEnd();
    std::string error;
    auto d = SaveFormat::Read(bytes, error);
    ASSERT_TRUE(d) << error;
    EXPECT_EQ(d->filename, "");
    EXPECT_EQ(d->current_scene, "");
    EXPECT_EQ(d->day, 1) << "members the file lacks keep their defaults";
}

TEST(SaveFormat, ARootOfAnotherClassOrAValueOfTheWrongKindIsRefused) {
    struct Case {
        const char* name;
        NrbfClass cls;
        std::function<void(NrbfWriter&)> values;
        const char* message;
    };
    using BT = Nrbf::BinaryType;
    using PT = Nrbf::PrimitiveType;
    const std::vector<Case> cases = {
        {"root of another class",
         {"Tarnwick.Vector3Data", false, {{"x", BT::Primitive, PT::Single, ""}}},
         [](NrbfWriter& w) { w.Single(1); },
         "not a Tarnwick.PlayerData"},
        {"number where a string belongs",
         {"Tarnwick.PlayerData", false, {{"filename", BT::Primitive, PT::Int32, ""}}},
         [](NrbfWriter& w) { w.Int32(3); },
         "filename: expected a string"},
        {"string where a number belongs",
         {"Tarnwick.PlayerData", false, {{"day", BT::String, PT::None, ""}}},
         [](NrbfWriter& w) { w.String("three"); },
         "day: expected a 32-bit whole number"},
        {"64-bit number out of range",
         {"Tarnwick.PlayerData", false, {{"day", BT::Primitive, PT::Int64, ""}}},
         [](NrbfWriter& w) { w.Int64(int64_t{1} << 40); },
         "day: expected a 32-bit whole number"},
        {"string where a map belongs",
         {"Tarnwick.PlayerData", false, {{"inventory", BT::String, PT::None, ""}}},
         [](NrbfWriter& w) { w.String("x"); },
         "inventory: expected a map"},
    };
    for (const auto& c : cases) {
        std::string bytes;
        NrbfWriter w(bytes);
        w.Header(1);
        int32_t root = w.NewId();
        w.Library(SaveFormat::kLibrary);
        w.Object(root, c.cls);
        c.values(w);
        w.MessageEnd();
        std::string error;
        EXPECT_FALSE(SaveFormat::Read(bytes, error)) << c.name;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
    }
}

TEST(SaveFormat, EveryTruncationAndEveryDamagedByteIsHandled) {
    const std::string full = SaveFormat::Write(*InteropSample());
    std::string error;
    for (size_t n = 0; n < full.size(); ++n) {
        EXPECT_FALSE(SaveFormat::Read(full.substr(0, n), error)) << "cut at " << n;
        EXPECT_FALSE(error.empty());
    }
    // Damage at every place: either a clear refusal or a record (never a crash or a hang).
    for (size_t i = 0; i < full.size(); ++i) {
        for (unsigned char b : {0x00, 0xFF}) {
            std::string bad = full;
            bad[i] = static_cast<char>(b);
            error.clear();
            auto d = SaveFormat::Read(bad, error);
            EXPECT_TRUE(d || !error.empty()) << "byte " << i;
        }
    }
}

}  // namespace
}  // namespace Tarnwick

namespace Tarnwick {
namespace {

// Bytes of a stream written by hand, for the record kinds our writer never uses.
struct Bytes {
    std::string s;
    Bytes& B(int v) {
        s.push_back(static_cast<char>(v));
        return *this;
    }
    Bytes& I(int32_t v) {
        s.append(reinterpret_cast<const char*>(&v), 4);
        return *this;
    }
    Bytes& F(float v) {
        s.append(reinterpret_cast<const char*>(&v), 4);
        return *this;
    }
    Bytes& T(const std::string& text) {
        B(static_cast<int>(text.size()));
        s += text;
        return *this;
    }
};

// Untyped records, a forward reference, a library given mid-stream; the second pair's key given.
std::string HandMadeSave(int second_key) {
    Bytes b;
    b.B(0).I(1).I(-1).I(1).I(0);  // header, root 1
    b.B(12).I(2).T("Tarnwick, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");
    // The root as an untyped class record: every value is a record of its own.
    b.B(3).I(1).T("Tarnwick.PlayerData").I(4).T("filename").T("day").T("day_time").T("inventory").I(2);
    b.B(6).I(3).T("wood");  // filename
    b.B(8).B(8).I(5);       // day: Int32 5
    b.B(8).B(11).F(7.5f);   // day_time: Single 7.5
    b.B(9).I(10);           // inventory: a map met later
    // The map, untyped, its comparer null and its pairs later still.
    b.B(2)
        .I(10)
        .T("System.Collections.Generic.Dictionary`2[[System.Int32],[Tarnwick.InventoryItemData]]")
        .I(4)
        .T("Version")
        .T("Comparer")
        .T("HashSize")
        .T("KeyValuePairs");
    // (A bucket table size far beyond the pairs only sizes memory, so it is not believed.)
    b.B(8).B(8).I(2).B(10).B(8).B(8).I(2000000000).B(9).I(11);
    // The pairs as an object array: a typed pair, then one that refers to its description.
    b.B(16).I(11).I(2);
    b.B(4)
        .I(-20)
        .T("System.Collections.Generic.KeyValuePair`2")
        .I(2)
        .T("key")
        .T("value")
        .B(0)
        .B(4)
        .B(8)
        .T("Tarnwick.InventoryItemData")
        .I(2);
    b.I(5).B(9).I(12);
    b.B(1).I(-21).I(-20).I(second_key).B(10);  // no value
    // The item, from another library given right before it; its name refers back to "wood".
    b.B(12).I(30).T("Elsewhere, Version=2.0.0.0, Culture=neutral, PublicKeyToken=null");
    b.B(5)
        .I(12)
        .T("Tarnwick.InventoryItemData")
        .I(3)
        .T("item_id")
        .T("quantity")
        .T("durability")
        .B(1)
        .B(0)
        .B(0)
        .B(8)
        .B(11)
        .I(30);
    b.B(9).I(3).I(4).F(0.5f);
    b.B(11);
    return b.s;
}

TEST(SaveFormat, UntypedRecordsForwardReferencesAndLibrariesMidStreamAreRead) {
    std::string error;
    auto d = SaveFormat::Read(HandMadeSave(7), error);
    ASSERT_TRUE(d) << error;
    EXPECT_EQ(d->filename, "wood");
    EXPECT_EQ(d->day, 5);
    EXPECT_EQ(d->day_time, 7.5f);
    ASSERT_TRUE(d->inventory);
    EXPECT_EQ(d->inventory->Count(), 2);
    EXPECT_LT(d->inventory->HashSize(), 100);
    ASSERT_TRUE(d->GetItemSlot(5));
    EXPECT_EQ(d->GetItemSlot(5)->item_id, "wood");
    EXPECT_EQ(d->GetItemSlot(5)->quantity, 4);
    d->FixData();
    EXPECT_EQ(d->inventory->Count(), 1) << "the pair without value is dropped";
}

TEST(SaveFormat, AKeyGivenTwiceInOneMapIsRefused) {
    std::string error;
    EXPECT_FALSE(SaveFormat::Read(HandMadeSave(5), error));
    EXPECT_NE(error.find("inventory[1]: the key appears twice"), std::string::npos) << error;
}

TEST(SaveFormat, RunsOfNullsAndPrimitiveArraysParse) {
    Bytes b;
    b.B(0).I(1).I(-1).I(1).I(0);
    b.B(16).I(1).I(300);  // object[300]
    b.B(13).B(200);       // 200 nulls
    b.B(6).I(2).T("x");
    b.B(14).I(98);                          // 98 more
    b.B(9).I(3);                            // the primitive array below
    b.B(15).I(3).I(3).B(8).I(1).I(2).I(3);  // int[3]
    b.B(11);
    NrbfGraph g;
    std::string error;
    ASSERT_TRUE(NrbfReader::Parse(b.s, g, error)) << error;
    const NrbfArrayData* a = g.AsArray(g.Root());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->length, 300);
    EXPECT_EQ(a->count, 4u) << "runs are kept as runs";
    const NrbfArrayData* ints = g.AsArray(g.values[a->first + 3]);
    ASSERT_NE(ints, nullptr);
    EXPECT_EQ(ints->length, 3);
    EXPECT_EQ(g.values[ints->first + 2].i, 3);
}

// The quick reading must give what the graph reading gives, byte for byte once written again,
// and must leave every stream it does not know to the graph reading.
void ExpectSameAsGraph(const std::string& bytes, const std::string& what) {
    std::string error;
    auto quick = SaveFormat::ReadUsualLayout(bytes);
    if (!quick) return;
    auto graph = SaveFormat::ReadThroughGraph(bytes, error);
    ASSERT_TRUE(graph) << what << ": read quickly, refused by the graph reading: " << error;
    EXPECT_TRUE(SaveFormat::Write(*quick) == SaveFormat::Write(*graph)) << what << ": the records differ";
}

TEST(SaveFormat, TheQuickReadingGivesTheGraphReadingsRecord) {
    PlayerData gaps("gaps");
    gaps.attributes.reset();
    gaps.unique_ids->Set("x", 1);
    gaps.unique_ids->Remove("x");
    gaps.dropped_items->Set("empty", nullptr);
    auto box = std::make_shared<StoredItemData>();
    box->items.Set(3, nullptr);
    box->items.Set(4, std::make_shared<InventoryItemData>("", 2, -0.f));
    gaps.stored_items->Set("box", box);
    gaps.stored_items->Set("no box", nullptr);
    PlayerData odd("odd");
    const float quiet = std::numeric_limits<float>::quiet_NaN();
    const float loud = std::numeric_limits<float>::signaling_NaN();
    odd.day_time = loud;
    odd.master_volume = quiet;
    odd.current_pos = {loud, std::numeric_limits<float>::infinity(), -0.f};
    odd.inventory->Set(0, std::make_shared<InventoryItemData>("stone", INT32_MIN, loud));
    odd.last_save.ticks = 638000000000000000LL;
    struct Case {
        const char* what;
        std::string bytes;
        bool quick;  // laid out as the writers lay out a save
    };
    const Case cases[] = {
        {"the interop sample", SaveFormat::Write(*InteropSample()), true},
        {"long and non-ASCII texts", SaveFormat::Write(*TextSample()), true},
        {"missing maps, null values, emptied maps", SaveFormat::Write(gaps), true},
        {"NaNs, infinities, extreme numbers", SaveFormat::Write(odd), true},
        {"a last save in UTC", WithLastSaveKind(odd, Nrbf::kDateTimeKindUtc), true},
        {"a file of .NET's formatter", Fixture("formatter_sample.data"), true},
        {"untyped records and a library mid-stream", HandMadeSave(2), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SaveFormat::ReadUsualLayout(c.bytes) != nullptr, c.quick) << c.what;
        ExpectSameAsGraph(c.bytes, c.what);
    }
    // Damaged copies: whatever the quick reading accepts, the graph reading accepts the same.
    for (const std::string& base : {SaveFormat::Write(*InteropSample()), SaveFormat::Write(gaps)}) {
        for (size_t n = 0; n < base.size(); ++n) {
            EXPECT_FALSE(SaveFormat::ReadUsualLayout(base.substr(0, n))) << "cut at " << n;
            for (int change : {0x00, 0xFF, 0x101, 0x17F}) {
                std::string bad = base;
                bad[n] = static_cast<char>(change > 0xFF ? bad[n] + (change - 0x100) : change);
                if (bad == base) continue;
                ExpectSameAsGraph(bad, "byte " + std::to_string(n) + " changed to " + std::to_string(change));
            }
        }
    }
}

}  // namespace
}  // namespace Tarnwick
