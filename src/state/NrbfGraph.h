#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "state/NrbfFormat.h"

namespace Tarnwick {

// One value of a parsed stream: a primitive, a string, an object, an array, a reference to a
// record by id, a null or (inside arrays) a run of nulls.
struct NrbfValue {
    enum class Kind : uint8_t { Null, Primitive, String, Reference, Object, Array, NullRun };
    Kind kind = Kind::Null;
    Nrbf::PrimitiveType primitive = Nrbf::PrimitiveType::None;
    union {
        int64_t i = 0;   // signed integers, Boolean, TimeSpan; the id of a Reference
        uint64_t u;      // unsigned integers, Char (code point), DateTime (raw); NullRun count
        double f;        // Single, Double
        uint32_t index;  // String and Decimal (into strings), Object, Array
    };
};

// A class description as read: names, member names and, for typed records, member types.
struct NrbfClassInfo {
    std::string_view name;
    int32_t library_id = 0;  // 0: a platform class
    bool typed = false;
    std::vector<std::string_view> member_names;
    std::vector<Nrbf::BinaryType> member_types;
    std::vector<Nrbf::PrimitiveType> member_primitives;
    std::vector<std::string_view> member_classes;
};

struct NrbfObjectData {
    int32_t id = 0;
    uint32_t class_index = 0;
    uint32_t first = 0;  // first member value in NrbfGraph::values
};

struct NrbfArrayData {
    int32_t id = 0;
    int64_t length = 0;  // logical element count (null runs expanded)
    uint32_t first = 0;  // stored values in NrbfGraph::values
    uint32_t count = 0;
    Nrbf::BinaryType element_type = Nrbf::BinaryType::Object;
    Nrbf::PrimitiveType element_primitive = Nrbf::PrimitiveType::None;
    std::string_view element_class;
};

// A parsed MS-NRBF stream: every record kept as plain data, nothing instantiated. Owns the bytes
// it was parsed from (strings point into them). Made by NrbfReader.
class NrbfGraph {
public:
    NrbfGraph() = default;
    NrbfGraph(const NrbfGraph&) = delete;
    NrbfGraph& operator=(const NrbfGraph&) = delete;
    NrbfGraph(NrbfGraph&&) = default;
    NrbfGraph& operator=(NrbfGraph&&) = default;

    // The root object named by the header (already resolved).
    const NrbfValue& Root() const { return Resolve(root_); }
    // Follows a reference to its record; other values come back unchanged. Every reference of a
    // parsed graph has a record (the reader checks).
    const NrbfValue& Resolve(const NrbfValue& v) const;

    const NrbfObjectData* AsObject(const NrbfValue& v) const;
    const NrbfArrayData* AsArray(const NrbfValue& v) const;
    // The text of a string value (after resolving); false for anything else.
    bool AsString(const NrbfValue& v, std::string_view& out) const;

    const NrbfClassInfo& ClassOf(const NrbfObjectData& o) const { return classes[o.class_index]; }
    // The value of the member with that name, or nullptr when the class has none.
    const NrbfValue* Member(const NrbfObjectData& o, std::string_view name) const;
    // The library name of a library id ("" for a platform class or an unknown id).
    std::string_view LibraryName(int32_t id) const;

    std::unique_ptr<const std::string> bytes;  // on the heap, so that moving keeps the views valid
    std::vector<NrbfClassInfo> classes;
    std::vector<NrbfObjectData> objects;
    std::vector<NrbfArrayData> arrays;
    std::vector<NrbfValue> values;
    std::vector<std::string_view> strings;
    std::vector<std::pair<int32_t, std::string_view>> libraries;

    // Building (the reader): records by id, false when the id is taken; the root's id.
    bool Register(int32_t id, const NrbfValue& v);
    // Room for ids up to about `count`, so the id table grows without moving.
    void ReserveIds(size_t count) { by_small_id_.reserve(count); }
    // The record of an id, or a null value.
    const NrbfValue& Find(int32_t id) const;
    void SetRoot(int32_t id) {
        root_.kind = NrbfValue::Kind::Reference;
        root_.i = id;
    }

private:
    NrbfValue root_;
    // Records by id: ids of small magnitude in tables (inline values have negative ids), the
    // others in a map.
    std::vector<NrbfValue> by_small_id_;
    std::vector<NrbfValue> by_small_negative_id_;
    std::unordered_map<int32_t, NrbfValue> by_other_id_;
};

}  // namespace Tarnwick
