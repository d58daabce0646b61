/*
 * Turns a PlayerData record into an ordered JSON tree and builds a record back from such a tree or
 * from JSON text. On the way out, ToJson fills the tree field by field through small overloads for
 * values, references and maps. On the way in, FromText parses the text, Convert rebuilds the
 * parsed tree as nlohmann JSON, and FromJson checks it and fills a fresh record through
 * FromJsonReader. Faults inside that reader travel as JsonError exceptions, which FromJson turns
 * into an empty pointer and a message. The writing and reading halves must agree on key names, on
 * the array order of vectors and on the date text.
 */
#include "state/SaveJson.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>

#include "engine/content/Fields.h"
#include "engine/content/Json.h"
#include "state/PlayerData.h"

namespace Tarnwick {
using Json = nlohmann::ordered_json;

namespace {

// A tick is 100 nanoseconds: 86,400 seconds times 10,000,000 ticks.
constexpr int64_t kTicksPerDay = 864'000'000'000;
// The last tick of 9999-12-31: 3,652,059 days times kTicksPerDay, less one. A larger value would
// need a five-digit year, which the date text has no room for.
constexpr int64_t kMaxTicks = 3155378975999999999;

// Days from 0001-01-01 of a proleptic Gregorian date, and back (civil-from-days arithmetic).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    // The year is counted from March, so January and February belong to the year before and a leap
    // day falls at the very end, where it shifts no other month.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are moved down first to get a rounded-down
    // 400-year era; yoe then stays within 0 to 399.
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    // Month lengths from March on repeat in a pattern that (153 * month + 2) / 5 reproduces, with
    // March as 0. For 1 January the month is 10, giving 1532 / 5 = 306 days since 1 March.
    int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01 the era is 4 and doe is 135080, so 584388 + 135080 - 719468 gives 0, and the
    // last term makes it 719162.
    return era * 146097 + doe - 719468 + 719162;  // 719162: days from 0001-01-01 to 1970-01-01
}
// The exact inverse of DaysFromCivil: it undoes the shift, splits off the era of 146097 days, then
// finds the year, the March-based month and the day. ParseDate relies on the pair agreeing to
// detect impossible dates.
void CivilFromDays(int64_t days, int64_t& y, int64_t& m, int64_t& d) {
    int64_t z = days - 719162 + 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    // Takes the leap days out of doe before dividing by 365, so the last day of a leap year does
    // not spill into the next year. For doe 135080 this is (135080 - 92 + 3 - 0) / 365 = 369.
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp + (mp < 10 ? 3 : -9);
    // January and February were counted with the year before, so they get their year back here:
    // day 719162 gives 369 + 1600 + 1 = 1970.
    y = yoe + era * 400 + (m <= 2);
}

// Floats as the shortest decimal that reads back as the same float; NaN and infinities as null.
Json Number(float f) {
    // JSON has no form for NaN or an infinity. The float reader takes the null and leaves the
    // field's default in place, so such a value does not survive a round trip.
    if (!std::isfinite(f)) return nullptr;
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof(buf), f);
    // Parsing the short text gives a double that prints just as short: 0.1f becomes 0.1, where a
    // plain widening to double would print 0.10000000149011612. A whole float such as 2.0f comes
    // out as "2" and so is stored as an integer, which the float reader also accepts.
    return Json::parse(std::string(buf, r.ptr));
}
// Stored by position without names, so the order must match the indexes used by the Vector3Data
// reader.
Json Vec(const Vector3Data& v) {
    return Json::array({Number(v.x), Number(v.y), Number(v.z)});
}
Json Rot(const QuaternionData& q) {
    return Json::array({Number(q.x), Number(q.y), Number(q.z), Number(q.w)});
}
// A value without a name is written as its number, so it is kept rather than lost; ReadEnum takes
// both forms.
template <typename E>
Json EnumJson(E e) {
    const char* name = EnumName(e);
    if (*name) return name;
    return static_cast<int>(e);
}

Json ToJson(float v) {
    return Number(v);
}
Json ToJson(int v) {
    return v;
}
Json ToJson(const std::string& v) {
    return v;
}
Json ToJson(AttributeType v) {
    return EnumJson(v);
}
Json ToJson(BonusType v) {
    return EnumJson(v);
}
// Declared ahead because a StoredItemData holds a map itself, while MapJson has to come after the
// ToJson overloads it calls.
Json Items(const OrderedMap<int, InventoryItemRef>& m);
// An empty reference becomes null, which the matching Read turns back into an empty reference. The
// key names here must be among those that Read passes to CheckKeys, or the written record would be
// refused; the same holds for the overloads below.
Json ToJson(const InventoryItemRef& r) {
    if (!r) return nullptr;
    return Json{{"item_id", r->item_id}, {"quantity", r->quantity}, {"durability", Number(r->durability)}};
}
Json ToJson(const std::shared_ptr<TimedBonusData>& r) {
    if (!r) return nullptr;
    return Json{{"bonus", EnumJson(r->bonus)}, {"time", Number(r->time)}, {"value", Number(r->value)}};
}
Json ToJson(const std::shared_ptr<DroppedItemData>& r) {
    if (!r) return nullptr;
    return Json{{"uid", r->uid},      {"item_id", r->item_id},   {"scene", r->scene},
                {"pos", Vec(r->pos)}, {"quantity", r->quantity}, {"durability", Number(r->durability)}};
}
Json ToJson(const std::shared_ptr<BuiltConstructionData>& r) {
    if (!r) return nullptr;
    return Json{{"uid", r->uid},      {"construction_id", r->construction_id},
                {"scene", r->scene},  {"pos", Vec(r->pos)},
                {"rot", Rot(r->rot)}, {"durability", Number(r->durability)}};
}
Json ToJson(const std::shared_ptr<SowedPlantData>& r) {
    if (!r) return nullptr;
    return Json{{"uid", r->uid},      {"plant_id", r->plant_id}, {"scene", r->scene},
                {"pos", Vec(r->pos)}, {"rot", Rot(r->rot)},      {"growth_stage", r->growth_stage}};
}
Json ToJson(const std::shared_ptr<StoredItemData>& r) {
    if (!r) return nullptr;
    return Json{{"items", Items(r->items)}};
}
// Maps become arrays of key and value pairs, because JSON object keys can only be strings while
// these keys may be numbers or enums. It also keeps the map's iteration order. The ToJson
// overloads for key and value types must be declared above this template, since ones in this
// unnamed namespace would not be found later.
template <typename K, typename V>
Json MapJson(const OrderedMap<K, V>& m) {
    Json a = Json::array();
    for (const auto& [k, v] : m) a.push_back(Json{{"key", ToJson(k)}, {"value", ToJson(v)}});
    return a;
}
Json Items(const OrderedMap<int, InventoryItemRef>& m) {
    return MapJson(m);
}
// A missing map is written as null and an empty one as [], so MapField can tell the two apart when
// reading.
template <typename K, typename V>
Json MapJson(const std::optional<OrderedMap<K, V>>& m) {
    return m ? MapJson(*m) : Json(nullptr);
}

// ---- From JSON ----------------------------------------------------------------------------

struct JsonError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Overloaded Read functions choose the parsing by the type of the target, and Field and ReadMap
// call back into them for nested values. The `where` argument carries the path down, so an error
// can name its spot, as in "inventory[2].value.quantity". Fail throws, so no caller has to check a
// result.
class FromJsonReader {
public:
    [[noreturn]] static void Fail(const std::string& where, const std::string& what) {
        throw JsonError(where + ": " + what);
    }
    // The pointer leads into `o` itself, so it is valid only while that tree lives unchanged. A
    // key that is present with null gives a non-null pointer.
    static const Json* Get(const Json& o, const char* name) {
        auto it = o.find(name);
        return it == o.end() ? nullptr : &*it;
    }
    // Refuses unknown keys, so a misspelt name is reported instead of quietly leaving the field at
    // its default. Missing keys are not an error here.
    static void CheckKeys(const Json& o, const std::string& where, std::initializer_list<const char*> keys) {
        if (!o.is_object()) Fail(where, "expected an object");
        for (auto& [k, v] : o.items()) {
            bool known = false;
            for (const char* key : keys) known = known || k == key;
            if (!known) Fail(where, "unknown key \"" + k + "\"");
        }
    }

    static void Read(const Json& j, const std::string& where, int& out) {
        // The type test comes first because get on a string or object would throw. The range is
        // tested on the 64-bit value before narrowing, so 2147483648 is refused rather than
        // wrapped.
        if (!j.is_number_integer() || j.get<int64_t>() < INT32_MIN || j.get<int64_t>() > INT32_MAX)
            Fail(where, "expected a 32-bit whole number");
        out = j.get<int>();
    }
    // null reads as the field's default (what NaN is written as).
    static void Read(const Json& j, const std::string& where, float& out) {
        if (j.is_null()) return;
        if (!j.is_number()) Fail(where, "expected a number");
        const double v = j.get<double>();
        // Beyond the float range the value would be stored as an infinity.
        if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max())
            Fail(where, "number out of the range of a float");
        out = static_cast<float>(v);
    }
    static void Read(const Json& j, const std::string& where, std::string& out) {
        if (!j.is_string()) Fail(where, "expected a string");
        out = j.get<std::string>();
    }
    template <typename E>
    static void ReadEnum(const Json& j, const std::string& where, E& out) {
        // A number is taken without checking that it has a name, which lets the unnamed values
        // written by EnumJson return unchanged. Names must match exactly, including case.
        if (j.is_number_integer()) {
            int v = 0;
            Read(j, where, v);
            out = static_cast<E>(v);
            return;
        }
        if (j.is_string()) {
            for (auto& e : EnumNames<E>::Entries()) {
                if (j.get<std::string>() == e.name) {
                    out = static_cast<E>(e.value);
                    return;
                }
            }
        }
        Fail(where, "expected one of the names or a number");
    }
    static void Read(const Json& j, const std::string& where, AttributeType& out) { ReadEnum(j, where, out); }
    static void Read(const Json& j, const std::string& where, BonusType& out) { ReadEnum(j, where, out); }
    static void Read(const Json& j, const std::string& where, Vector3Data& out) {
        // The size is checked before indexing. A null component passes through the float reader
        // and keeps the default of that component.
        if (!j.is_array() || j.size() != 3) Fail(where, "expected [x, y, z]");
        Read(j[0], where + "[0]", out.x);
        Read(j[1], where + "[1]", out.y);
        Read(j[2], where + "[2]", out.z);
    }
    static void Read(const Json& j, const std::string& where, QuaternionData& out) {
        if (!j.is_array() || j.size() != 4) Fail(where, "expected [x, y, z, w]");
        Read(j[0], where + "[0]", out.x);
        Read(j[1], where + "[1]", out.y);
        Read(j[2], where + "[2]", out.z);
        Read(j[3], where + "[3]", out.w);
    }
    template <typename T>
    static void Field(const Json& o, const std::string& where, const char* name, T& out) {
        // A missing key leaves `out` untouched, so the default set when the record was constructed
        // stands. An empty `where` marks the top level and avoids a leading dot in the path.
        if (const Json* v = Get(o, name)) Read(*v, where.empty() ? name : where + "." + name, out);
    }

    static void Read(const Json& j, const std::string& where, InventoryItemRef& out) {
        // Null gives an empty reference. Otherwise a new object is built, and keys that are absent
        // keep its constructed defaults; the readers for the other record classes follow the same
        // pattern.
        if (j.is_null()) return out.reset();
        CheckKeys(j, where, {"item_id", "quantity", "durability"});
        out = std::make_shared<InventoryItemData>();
        Field(j, where, "item_id", out->item_id);
        Field(j, where, "quantity", out->quantity);
        Field(j, where, "durability", out->durability);
    }
    static void Read(const Json& j, const std::string& where, std::shared_ptr<TimedBonusData>& out) {
        if (j.is_null()) return out.reset();
        CheckKeys(j, where, {"bonus", "time", "value"});
        out = std::make_shared<TimedBonusData>();
        Field(j, where, "bonus", out->bonus);
        Field(j, where, "time", out->time);
        Field(j, where, "value", out->value);
    }
    static void Read(const Json& j, const std::string& where, std::shared_ptr<DroppedItemData>& out) {
        if (j.is_null()) return out.reset();
        CheckKeys(j, where, {"uid", "item_id", "scene", "pos", "quantity", "durability"});
        out = std::make_shared<DroppedItemData>();
        Field(j, where, "uid", out->uid);
        Field(j, where, "item_id", out->item_id);
        Field(j, where, "scene", out->scene);
        Field(j, where, "pos", out->pos);
        Field(j, where, "quantity", out->quantity);
        Field(j, where, "durability", out->durability);
    }
    static void Read(const Json& j, const std::string& where, std::shared_ptr<BuiltConstructionData>& out) {
        if (j.is_null()) return out.reset();
        CheckKeys(j, where, {"uid", "construction_id", "scene", "pos", "rot", "durability"});
        out = std::make_shared<BuiltConstructionData>();
        Field(j, where, "uid", out->uid);
        Field(j, where, "construction_id", out->construction_id);
        Field(j, where, "scene", out->scene);
        Field(j, where, "pos", out->pos);
        Field(j, where, "rot", out->rot);
        Field(j, where, "durability", out->durability);
    }
    static void Read(const Json& j, const std::string& where, std::shared_ptr<SowedPlantData>& out) {
        if (j.is_null()) return out.reset();
        CheckKeys(j, where, {"uid", "plant_id", "scene", "pos", "rot", "growth_stage"});
        out = std::make_shared<SowedPlantData>();
        Field(j, where, "uid", out->uid);
        Field(j, where, "plant_id", out->plant_id);
        Field(j, where, "scene", out->scene);
        Field(j, where, "pos", out->pos);
        Field(j, where, "rot", out->rot);
        Field(j, where, "growth_stage", out->growth_stage);
    }
    static void Read(const Json& j, const std::string& where, std::shared_ptr<StoredItemData>& out) {
        if (j.is_null()) return out.reset();
        CheckKeys(j, where, {"items"});
        out = std::make_shared<StoredItemData>();
        // Without "items" the map stays as constructed, but an explicit null fails in ReadMap,
        // unlike the top-level maps, where MapField accepts null.
        if (const Json* items = Get(j, "items")) ReadMap(*items, where + ".items", out->items);
    }

    // Adds to `out` without clearing it, so callers pass a map that is still empty. Entries are
    // added in array order, which keeps the order MapJson wrote.
    template <typename K, typename V>
    static void ReadMap(const Json& j, const std::string& where, OrderedMap<K, V>& out) {
        if (!j.is_array()) Fail(where, "expected an array of {\"key\", \"value\"}");
        for (size_t i = 0; i < j.size(); ++i) {
            std::string at = where + "[" + std::to_string(i) + "]";
            CheckKeys(j[i], at, {"key", "value"});
            const Json* key = Get(j[i], "key");
            const Json* value = Get(j[i], "value");
            // A null value is allowed and differs from a missing one: it gives an empty reference
            // for record values.
            if (!key || !value) Fail(at, "needs both \"key\" and \"value\"");
            // Both start value-initialised, since reading a null float writes nothing and the
            // value must then be zero rather than undefined.
            K k{};
            V v{};
            Read(*key, at + ".key", k);
            Read(*value, at + ".value", v);
            // Two entries with key 5 in "inventory" fail with the path "inventory[1]" instead of
            // one silently replacing the other.
            if (!out.Add(k, std::move(v))) Fail(at, "the key appears twice");
        }
    }
    template <typename K, typename V>
    static void MapField(const Json& o, const char* name, std::optional<OrderedMap<K, V>>& out) {
        const Json* v = Get(o, name);
        // Both a missing key and null give no map at all, even if the record's constructor had
        // made one; only an array, possibly empty, gives a map.
        if (!v || v->is_null()) {
            out.reset();
            return;
        }
        OrderedMap<K, V> m;
        ReadMap(*v, name, m);
        out = std::move(m);
    }
};

}  // namespace

std::string SaveJson::DateText(int64_t ticks) {
    // Ticks outside the calendar range are written as 0001-01-01T00:00:00.0000000, which keeps the
    // year at four digits and the text at the fixed length ParseDate demands.
    if (ticks < 0 || ticks > kMaxTicks) ticks = 0;
    int64_t y, m, d;
    CivilFromDays(ticks / kTicksPerDay, y, m, d);
    // The time within the day: 452961234567 ticks give 12 hours, 754 % 60 = 34 minutes, 45296 % 60
    // = 56 seconds and a fraction of 1234567.
    int64_t rest = ticks % kTicksPerDay;
    char buf[48];  // 27 characters (the year is clamped above); room for what the compiler fears
    std::snprintf(buf, sizeof(buf), "%04lld-%02lld-%02lldT%02lld:%02lld:%02lld.%07lld",
                  static_cast<long long>(y), static_cast<long long>(m), static_cast<long long>(d),
                  static_cast<long long>(rest / 36'000'000'000),
                  static_cast<long long>(rest / 600'000'000 % 60),
                  static_cast<long long>(rest / 10'000'000 % 60), static_cast<long long>(rest % 10'000'000));
    return buf;
}

// Accepts the fixed layout DateText writes and sets `ticks` only on success.
bool SaveJson::ParseDate(const std::string& text, int64_t& ticks) {
    int y, mo, d, h, mi, s;
    long long frac = 0;
    int used = 0;
    // The widths in the format are upper limits, so sscanf alone would accept shorter fields or
    // trailing text. The length test and the position stored by %n, which does not count among the
    // 7 conversions, require the whole text to be used.
    if (text.size() != 27 ||
        std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d.%7lld%n", &y, &mo, &d, &h, &mi, &s, &frac,
                    &used) != 7 ||
        used != 27)
        return false;
    // The negative tests are needed because %d accepts a sign within its width, so "-1" could be
    // read as an hour.
    if (y < 1 || y > 9999 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59 || h < 0 ||
        mi < 0 || s < 0 || frac < 0)
        return false;
    int64_t days = DaysFromCivil(y, mo, d);
    int64_t cy, cm, cd;
    CivilFromDays(days, cy, cm, cd);
    // 2023-02-31 comes back from the day count as 3 March and is refused. The year needs no
    // comparison: a date could only slip into the next year from December, which has all 31 days.
    if (cm != mo || cd != d) return false;  // 31 February and the like
    // The LL suffixes force 64-bit arithmetic; a full day of ticks, 864,000,000,000, would
    // overflow an int. The largest accepted date gives exactly kMaxTicks.
    ticks = days * kTicksPerDay + (h * 3600LL + mi * 60LL + s) * 10'000'000LL + frac;
    return true;
}

// Keys come out in the order they are assigned. A new field needs an entry here, in the key list
// of FromJson, and a matching read there; without the list entry, FromJson would refuse what this
// writes.
nlohmann::ordered_json SaveJson::ToJson(const PlayerData& d) {
    Json j;
    j["filename"] = d.filename;
    j["version"] = d.version;
    j["last_save"] = DateText(d.last_save.ticks);
    j["current_scene"] = d.current_scene;
    j["current_entry_index"] = d.current_entry_index;
    j["current_pos"] = Vec(d.current_pos);
    j["day"] = d.day;
    j["day_time"] = Number(d.day_time);
    j["master_volume"] = Number(d.master_volume);
    j["music_volume"] = Number(d.music_volume);
    j["sfx_volume"] = Number(d.sfx_volume);
    j["attributes"] = MapJson(d.attributes);
    j["unique_ids"] = MapJson(d.unique_ids);
    j["timed_bonus_effects"] = MapJson(d.timed_bonus_effects);
    j["inventory"] = MapJson(d.inventory);
    j["equipped_items"] = MapJson(d.equipped_items);
    j["removed_objects"] = MapJson(d.removed_objects);
    j["dropped_items"] = MapJson(d.dropped_items);
    j["built_constructions"] = MapJson(d.built_constructions);
    j["sowed_plants"] = MapJson(d.sowed_plants);
    j["stored_items"] = MapJson(d.stored_items);
    return j;
}

// Reads into a new record and returns it only once everything has been read, so a fault midway
// leaves no half-filled record with the caller. `error` is written only on failure.
std::shared_ptr<PlayerData> SaveJson::FromJson(const nlohmann::ordered_json& j, std::string& error) {
    using R = FromJsonReader;
    try {
        // Comes first because it also establishes that the root is an object, which the lookups
        // below take for granted.
        R::CheckKeys(j, "record",
                     {"filename",
                      "version",
                      "last_save",
                      "current_scene",
                      "current_entry_index",
                      "current_pos",
                      "day",
                      "day_time",
                      "master_volume",
                      "music_volume",
                      "sfx_volume",
                      "attributes",
                      "unique_ids",
                      "timed_bonus_effects",
                      "inventory",
                      "equipped_items",
                      "removed_objects",
                      "dropped_items",
                      "built_constructions",
                      "sowed_plants",
                      "stored_items"});
        auto d = std::make_shared<PlayerData>();
        R::Field(j, "", "filename", d->filename);
        R::Field(j, "", "version", d->version);
        // Read by hand because the JSON holds text while the record holds ticks. A missing date
        // keeps the default, but null is refused.
        if (const Json* v = R::Get(j, "last_save")) {
            if (!v->is_string() || !ParseDate(v->get<std::string>(), d->last_save.ticks))
                R::Fail("last_save", "expected a date as \"YYYY-MM-DDThh:mm:ss.fffffff\"");
        }
        R::Field(j, "", "current_scene", d->current_scene);
        R::Field(j, "", "current_entry_index", d->current_entry_index);
        R::Field(j, "", "current_pos", d->current_pos);
        R::Field(j, "", "day", d->day);
        R::Field(j, "", "day_time", d->day_time);
        R::Field(j, "", "master_volume", d->master_volume);
        R::Field(j, "", "music_volume", d->music_volume);
        R::Field(j, "", "sfx_volume", d->sfx_volume);
        R::MapField(j, "attributes", d->attributes);
        R::MapField(j, "unique_ids", d->unique_ids);
        R::MapField(j, "timed_bonus_effects", d->timed_bonus_effects);
        R::MapField(j, "inventory", d->inventory);
        R::MapField(j, "equipped_items", d->equipped_items);
        R::MapField(j, "removed_objects", d->removed_objects);
        R::MapField(j, "dropped_items", d->dropped_items);
        R::MapField(j, "built_constructions", d->built_constructions);
        R::MapField(j, "sowed_plants", d->sowed_plants);
        R::MapField(j, "stored_items", d->stored_items);
        return d;
    } catch (const JsonError& e) {
        // Covers faults found by the reader's own checks, with their path; the second handler
        // covers errors raised by the JSON library itself, so neither kind leaves this function.
        error = e.what();
    } catch (const nlohmann::json::exception& e) {
        error = e.what();
    }
    return nullptr;
}

namespace {
// Convert calls itself once per nesting level, so the limit handed to ParseJson also bounds how
// deep that recursion goes.
constexpr int kMaxSaveJsonDepth = 32;  // a save record nests five levels deep

// The tree of the content store's reader as the JSON the record reader takes; false and a
// message with the path and line for a number that is not finite.
bool Convert(const JsonValue& v, const std::string& path, Json& out, std::string& error) {
    switch (v.kind) {
        case JsonValue::Kind::Null:
            out = nullptr;
            return true;
        case JsonValue::Kind::Bool:
            out = v.boolean;
            return true;
        case JsonValue::Kind::String:
            out = v.string;
            return true;
        case JsonValue::Kind::Number:
            if (!std::isfinite(v.number)) {
                error = (path.empty() ? "value" : path) + ": number out of range (line " +
                        std::to_string(v.line) + ")";
                return false;
            }
            // Whole numbers stay whole inside the 64-bit range; beyond it they are kept as a
            // double, which no whole-number field accepts.
            if (v.is_integer && std::fabs(v.number) < 9.2e18) {
                out = static_cast<int64_t>(v.number);
            } else {
                out = v.number;
            }
            return true;
        case JsonValue::Kind::Array:
            // Set explicitly, so an empty array stays an array instead of the null a fresh value
            // holds; the object case does the same.
            out = Json::array();
            for (size_t i = 0; i < v.items.size(); ++i) {
                Json item;
                // The first failure ends the whole conversion. `out` may then be partly filled,
                // and FromText drops it.
                if (!Convert(v.items[i], path + "[" + std::to_string(i) + "]", item, error)) return false;
                out.push_back(std::move(item));
            }
            return true;
        case JsonValue::Kind::Object:
            out = Json::object();
            for (auto& [key, member] : v.members) {
                Json item;
                if (!Convert(member, path.empty() ? key : path + "." + key, item, error)) return false;
                out[key] = std::move(item);
            }
            return true;
    }
    return false;
}
}  // namespace

std::shared_ptr<PlayerData> SaveJson::FromText(std::string_view text, std::string& error) {
    JsonParseResult parsed = ParseJson(text, kMaxSaveJsonDepth);
    // Syntax errors are reported by line and column, since there is no tree yet to give a path.
    // Faults found later, in Convert or FromJson, name the path of the value instead.
    if (!parsed.value) {
        error = std::to_string(parsed.line) + ":" + std::to_string(parsed.column) +
                ": cannot parse the JSON: " + parsed.error;
        return nullptr;
    }
    Json json;
    if (!Convert(*parsed.value, "", json, error)) return nullptr;
    return FromJson(json, error);
}

}  // namespace Tarnwick
