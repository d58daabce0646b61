/*
 * Stores and looks up the values of an object graph by id. Register and Find pick the same store
 * from the sign and size of the id, and the typed accessors resolve a reference first, then use
 * the index of the result into objects, arrays or strings. A failed lookup yields a Null value, a
 * null pointer, false or an empty view.
 */
#include "state/NrbfGraph.h"

#include <algorithm>
#include <climits>

namespace Tarnwick {

// Follows one step only: a reference stored under the id is returned as it is.
const NrbfValue& NrbfGraph::Resolve(const NrbfValue& v) const {
    if (v.kind != NrbfValue::Kind::Reference) return v;
    return Find(static_cast<int32_t>(v.i));
}

// The returned reference can dangle after a later Register, which may resize the tables.
const NrbfValue& NrbfGraph::Find(int32_t id) const {
    static const NrbfValue none{};
    if (id > 0 && static_cast<size_t>(id) < by_small_id_.size()) return by_small_id_[id];
    // INT32_MIN has no positive counterpart, so negating it would overflow.
    if (id < 0 && id != INT32_MIN && static_cast<size_t>(-id) < by_small_negative_id_.size())
        return by_small_negative_id_[-id];
    auto it = by_other_id_.find(id);
    return it == by_other_id_.end() ? none : it->second;
}

bool NrbfGraph::Register(int32_t id, const NrbfValue& v) {
    // Ids of a sound stream stay below the number of records, so a table the size of the input
    // holds them; others (inline values, odd writers) go to the map.
    size_t limit = (bytes ? bytes->size() : 0) + 1;
    auto in_table = [&](std::vector<NrbfValue>& table, size_t slot) {
        if (table.size() <= slot) table.resize(std::min(limit, std::max(slot + 1, table.size() * 2)));
        // A Null slot counts as free, so the first non-null value under an id stays and a second
        // is refused.
        if (table[slot].kind != NrbfValue::Kind::Null) return false;
        table[slot] = v;
        return true;
    };
    if (id > 0 && static_cast<size_t>(id) < limit) return in_table(by_small_id_, static_cast<size_t>(id));
    if (id < 0 && id != INT32_MIN && static_cast<size_t>(-id) < limit)
        return in_table(by_small_negative_id_, static_cast<size_t>(-id));
    return by_other_id_.try_emplace(id, v).second;
}

const NrbfObjectData* NrbfGraph::AsObject(const NrbfValue& v) const {
    const NrbfValue& r = Resolve(v);
    return r.kind == NrbfValue::Kind::Object ? &objects[r.index] : nullptr;
}

const NrbfArrayData* NrbfGraph::AsArray(const NrbfValue& v) const {
    const NrbfValue& r = Resolve(v);
    return r.kind == NrbfValue::Kind::Array ? &arrays[r.index] : nullptr;
}

bool NrbfGraph::AsString(const NrbfValue& v, std::string_view& out) const {
    const NrbfValue& r = Resolve(v);
    if (r.kind != NrbfValue::Kind::String) return false;
    out = strings[r.index];
    return true;
}

const NrbfValue* NrbfGraph::Member(const NrbfObjectData& o, std::string_view name) const {
    const NrbfClassInfo& c = classes[o.class_index];
    // An object's values lie side by side from its first index, in the order of member_names.
    for (size_t i = 0; i < c.member_names.size(); ++i)
        if (c.member_names[i] == name) return &values[o.first + i];
    return nullptr;
}

std::string_view NrbfGraph::LibraryName(int32_t id) const {
    for (auto& [lib_id, name] : libraries)
        if (lib_id == id) return name;
    return {};
}

}  // namespace Tarnwick
