/*
 * Turns a PlayerData into a save in the layout of .NET's binary formatter, and back. Layouts
 * describes the classes once; Out writes by it, and Direct checks the stream against it. Out
 * writes the root and then, from a queue, the objects it refers to. Reading first tries Direct,
 * which takes the bytes in the writers' order and fills the record in place. When something
 * differs it gives up without a message, and the input is read again through NrbfGraph and In,
 * which find members by name and explain a failure. Out::Root, Direct::Player and Layouts must
 * list the fields in the same order.
 */
#include "state/SaveFormat.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <tuple>

#include "state/NrbfReader.h"
#include "state/NrbfWriter.h"
#include "state/PlayerData.h"

namespace Tarnwick {
using Nrbf::BinaryType;
using Nrbf::PrimitiveType;

namespace {

// ---- Class descriptions, as the formatter describes the same .NET classes ----------------

std::string Sys(const char* type) {
    // The type name with its library, in the brackets that a generic argument has inside a longer
    // type name: Sys("System.Int32") begins "[System.Int32, " and ends with the core library's
    // name and a bracket.
    return std::string("[") + type + ", " + Nrbf::kCoreLibrary + "]";
}
// As Sys, for the game's own classes: Own("BonusType") begins "[Tarnwick.BonusType, ".
std::string Own(const char* type) {
    return std::string("[Tarnwick.") + type + ", " + SaveFormat::kLibrary + "]";
}
// A primitive member is told apart by its primitive type, so the class name stays empty;
// Direct::Describe compares one or the other, never both.
NrbfMember Prim(const char* name, PrimitiveType t) {
    return {name, BinaryType::Primitive, t, ""};
}
// Strings have neither a primitive type nor a class name, in line with the stream, which stores
// nothing for them beyond the kind byte.
NrbfMember Str(const char* name) {
    return {name, BinaryType::String, PrimitiveType::None, ""};
}
// The class name is given without its prefix, which is added here. In the stream such a member
// also names a library id, which a system class does not.
NrbfMember OwnClass(const char* name, const char* cls) {
    return {name, BinaryType::Class, PrimitiveType::None, std::string("Tarnwick.") + cls};
}
NrbfMember SysClass(const char* name, std::string cls) {
    return {name, BinaryType::SystemClass, PrimitiveType::None, std::move(cls)};
}

// Indexes comparer_names and comparers in Layouts and comparer_ids_ in Out, so the order here has
// to match the initializer of comparer_names. kComparerCount must stay last, since it sizes those
// arrays.
enum Comparer { kIntComparer, kStringComparer, kAttributeComparer, kBonusComparer, kComparerCount };

// The descriptions one map type needs. A map is written as `full` once it has a bucket table and
// as `empty` before that; the two differ only in the last member.
struct MapClasses {
    NrbfClass full;   // with its bucket table and pairs
    NrbfClass empty;  // never held an entry: no pairs member
    NrbfClass pair;
    std::string pair_name;
    Comparer comparer = kIntComparer;
};

// Built once and never changed afterwards. Direct compares descriptions by address, so its users
// must go through the one instance from Get() and never through a copy.
struct Layouts {
    NrbfClass player, inventory_item, dropped, built, sowed, stored, bonus_data, vector3, quaternion;
    NrbfClass attribute_type, bonus_type;
    NrbfClass comparers[kComparerCount];
    MapClasses attributes, string_int, bonuses, slots, dropped_map, built_map, sowed_map, stored_map;

    // Built on the first call; a local static is initialized once even when several threads arrive
    // together.
    static const Layouts& Get() {
        static const Layouts layouts;
        return layouts;
    }

private:
    // key_type / value_type: the generic arguments; key / value: how the pair's members are typed.
    static MapClasses Map(const std::string& key_type, const std::string& value_type, NrbfMember key,
                          NrbfMember value, Comparer comparer, const std::string& comparer_name) {
        // dict becomes the generic class name followed by both bracketed arguments, a comma
        // between them, inside another pair of brackets. The pair's name is built from the same
        // arguments, so the two cannot disagree.
        MapClasses m;
        std::string args = "[" + key_type + "," + value_type + "]";
        std::string dict = "System.Collections.Generic.Dictionary`2" + args;
        m.pair_name = "System.Collections.Generic.KeyValuePair`2" + args;
        m.comparer = comparer;
        // The member order is the order in which Out::Dictionary writes the values and
        // Direct::Dictionary reads them.
        m.empty = {dict,
                   true,
                   {Prim("Version", PrimitiveType::Int32), SysClass("Comparer", comparer_name),
                    Prim("HashSize", PrimitiveType::Int32)}};
        m.full = m.empty;
        // The pairs come after the three shared members, so a reader knows the version and table
        // size before it meets the reference to the pairs.
        m.full.members.push_back(SysClass("KeyValuePairs", m.pair_name + "[]"));
        // Callers pass key and value with an empty name. Both are copies, so naming them here
        // leaves int_key and str_key reusable.
        key.name = "key";
        value.name = "value";
        m.pair = {m.pair_name, true, {key, value}};
        return m;
    }

    // Order matters in here: the maps need the comparer names, the box and the player need the
    // maps' names, and the keys are numbered last.
    Layouts() {
        const std::string i32 = Sys("System.Int32"), str = Sys("System.String"), f32 = Sys("System.Single");
        const std::string attr = Own("AttributeType"), bonus = Own("BonusType");
        const std::string eq = "System.Collections.Generic.GenericEqualityComparer`1";
        const std::string enum_eq = "System.Collections.Generic.EnumEqualityComparer`1";
        // In the order of Comparer. Integers and strings use one generic comparer class, the two
        // enumerations another.
        std::string comparer_names[kComparerCount] = {eq + "[" + i32 + "]", eq + "[" + str + "]",
                                                      enum_eq + "[" + attr + "]",
                                                      enum_eq + "[" + bonus + "]"};
        // A comparer has no members, which is how Direct::TopRecord recognizes its record.
        for (int c = 0; c < kComparerCount; ++c) comparers[c] = {comparer_names[c], true, {}};

        vector3 = {"Tarnwick.Vector3Data",
                   false,
                   {Prim("x", PrimitiveType::Single), Prim("y", PrimitiveType::Single),
                    Prim("z", PrimitiveType::Single)}};
        quaternion = {"Tarnwick.QuaternionData",
                      false,
                      {Prim("x", PrimitiveType::Single), Prim("y", PrimitiveType::Single),
                       Prim("z", PrimitiveType::Single), Prim("w", PrimitiveType::Single)}};
        // An enumeration value is an object with a single integer member, value__, the name .NET
        // gives the field behind an enum.
        attribute_type = {"Tarnwick.AttributeType", false, {Prim("value__", PrimitiveType::Int32)}};
        bonus_type = {"Tarnwick.BonusType", false, {Prim("value__", PrimitiveType::Int32)}};
        inventory_item = {"Tarnwick.InventoryItemData",
                          false,
                          {Str("item_id"), Prim("quantity", PrimitiveType::Int32),
                           Prim("durability", PrimitiveType::Single)}};
        dropped = {"Tarnwick.DroppedItemData",
                   false,
                   {Str("uid"), Str("item_id"), Str("scene"), OwnClass("pos", "Vector3Data"),
                    Prim("quantity", PrimitiveType::Int32), Prim("durability", PrimitiveType::Single)}};
        built = {"Tarnwick.BuiltConstructionData",
                 false,
                 {Str("uid"), Str("construction_id"), Str("scene"), OwnClass("pos", "Vector3Data"),
                  OwnClass("rot", "QuaternionData"), Prim("durability", PrimitiveType::Single)}};
        sowed = {"Tarnwick.SowedPlantData",
                 false,
                 {Str("uid"), Str("plant_id"), Str("scene"), OwnClass("pos", "Vector3Data"),
                  OwnClass("rot", "QuaternionData"), Prim("growth_stage", PrimitiveType::Int32)}};
        bonus_data = {"Tarnwick.TimedBonusData",
                      false,
                      {OwnClass("bonus", "BonusType"), Prim("time", PrimitiveType::Single),
                       Prim("value", PrimitiveType::Single)}};

        const NrbfMember int_key = Prim("", PrimitiveType::Int32), str_key = Str("");
        auto record = [](const char* cls) { return OwnClass("", cls); };
        attributes = Map(attr, f32, OwnClass("", "AttributeType"), Prim("", PrimitiveType::Single),
                         kAttributeComparer, comparer_names[kAttributeComparer]);
        string_int = Map(str, i32, str_key, Prim("", PrimitiveType::Int32), kStringComparer,
                         comparer_names[kStringComparer]);
        bonuses = Map(bonus, Own("TimedBonusData"), OwnClass("", "BonusType"), record("TimedBonusData"),
                      kBonusComparer, comparer_names[kBonusComparer]);
        // Serves the inventory, the equipment and the contents of a box alike.
        slots = Map(i32, Own("InventoryItemData"), int_key, record("InventoryItemData"), kIntComparer,
                    comparer_names[kIntComparer]);
        dropped_map = Map(str, Own("DroppedItemData"), str_key, record("DroppedItemData"), kStringComparer,
                          comparer_names[kStringComparer]);
        built_map = Map(str, Own("BuiltConstructionData"), str_key, record("BuiltConstructionData"),
                        kStringComparer, comparer_names[kStringComparer]);
        sowed_map = Map(str, Own("SowedPlantData"), str_key, record("SowedPlantData"), kStringComparer,
                        comparer_names[kStringComparer]);
        stored_map = Map(str, Own("StoredItemData"), str_key, record("StoredItemData"), kStringComparer,
                         comparer_names[kStringComparer]);
        // A box record holds nothing but its slots; the box's uid is only the key in stored_map.
        // The slots must be described before this line, as their name is used.
        stored = {"Tarnwick.StoredItemData", false, {SysClass("items", slots.full.name)}};

        // A member is declared with the name of the full form. The empty form has the same name,
        // so either fits the declaration.
        auto map = [](const char* name, const MapClasses& m) { return SysClass(name, m.full.name); };
        // Out::Root writes and Direct::Player reads these members by position; In::Root goes by
        // name and does not depend on the order.
        player = {"Tarnwick.PlayerData",
                  false,
                  {Str("filename"),
                   Str("version"),
                   Prim("last_save", PrimitiveType::DateTime),
                   Str("current_scene"),
                   Prim("current_entry_index", PrimitiveType::Int32),
                   OwnClass("current_pos", "Vector3Data"),
                   Prim("day", PrimitiveType::Int32),
                   Prim("day_time", PrimitiveType::Single),
                   Prim("master_volume", PrimitiveType::Single),
                   Prim("music_volume", PrimitiveType::Single),
                   Prim("sfx_volume", PrimitiveType::Single),
                   map("attributes", attributes),
                   map("unique_ids", string_int),
                   map("timed_bonus_effects", bonuses),
                   map("inventory", slots),
                   map("equipped_items", slots),
                   map("removed_objects", string_int),
                   map("dropped_items", dropped_map),
                   map("built_constructions", built_map),
                   map("sowed_plants", sowed_map),
                   map("stored_items", stored_map)}};

        // Numbered only now, since assigning a whole NrbfClass above also replaces its key. The
        // plain classes take 0 to 10, the comparers 11 to 14 and the eight maps three each, from
        // 15 to 38.
        int key = 0;
        for (NrbfClass* c : {&player, &inventory_item, &dropped, &built, &sowed, &stored, &bonus_data,
                             &vector3, &quaternion, &attribute_type, &bonus_type})
            c->key = key++;
        for (NrbfClass& c : comparers) c.key = key++;
        for (MapClasses* m : {&attributes, &string_int, &bonuses, &slots, &dropped_map, &built_map,
                              &sowed_map, &stored_map}) {
            // full and empty share a name but need keys of their own, because their member lists
            // differ; attributes gets 15, 16 and 17.
            m->full.key = key++;
            m->empty.key = key++;
            m->pair.key = key++;
        }
    }
};

// Picks the descriptions by the map's type alone. The pointer is never read, which lets
// Direct::ClassesFor pass null. A new map type needs an overload here before Out and Direct
// compile for it.
const MapClasses& ClassesOf(const Layouts& l, const OrderedMap<AttributeType, float>*) {
    return l.attributes;
}
// Both unique_ids and removed_objects are of this type.
const MapClasses& ClassesOf(const Layouts& l, const OrderedMap<std::string, int>*) {
    return l.string_int;
}
const MapClasses& ClassesOf(const Layouts& l, const OrderedMap<BonusType, std::shared_ptr<TimedBonusData>>*) {
    return l.bonuses;
}
const MapClasses& ClassesOf(const Layouts& l, const OrderedMap<int, InventoryItemRef>*) {
    return l.slots;
}
const MapClasses& ClassesOf(const Layouts& l,
                            const OrderedMap<std::string, std::shared_ptr<DroppedItemData>>*) {
    return l.dropped_map;
}
const MapClasses& ClassesOf(const Layouts& l,
                            const OrderedMap<std::string, std::shared_ptr<BuiltConstructionData>>*) {
    return l.built_map;
}
const MapClasses& ClassesOf(const Layouts& l,
                            const OrderedMap<std::string, std::shared_ptr<SowedPlantData>>*) {
    return l.sowed_map;
}
const MapClasses& ClassesOf(const Layouts& l,
                            const OrderedMap<std::string, std::shared_ptr<StoredItemData>>*) {
    return l.stored_map;
}

// ---- Writing ------------------------------------------------------------------------------

constexpr int64_t kMaxTicks = 3155378975999999999;  // 9999-12-31 23:59:59.9999999

// Objects are written as the formatter does: the root first, then every object it refers to in
// the order first met, each as its own record.
class Out {
public:
    // Writes over all of `bytes`, from the start.
    explicit Out(std::string& bytes) : w(bytes, 0), l(Layouts::Get()) {}

    // A pending record: written by fn, given what it writes (p) and its id. The records that the
    // values of one map refer to wait as one entry, their ids from `first` on in value_ids_.
    struct Pending;
    using WriteFn = void (*)(Out&, const Pending&);
    // The queue holds single objects and whole batches of map values. `first` matters only to
    // Values and is 0 for the rest, while Values has no use for `id` and gets 0.
    struct Pending {
        WriteFn fn;
        // Not owned: it points into the record being saved or into Layouts, so the record must not
        // change until Drain has returned.
        const void* p;
        int32_t id;
        uint32_t first;
    };
    // Hands out the id at once, so the caller can write a reference to a record that follows later
    // in the stream.
    int32_t Later(WriteFn fn, const void* p) {
        int32_t id = w.NewId();
        queue_.push_back({fn, p, id, 0});
        return id;
    }
    void Drain() {
        // Writing a record may queue more, so the size is read again on each turn. First in, first
        // out gives the player's maps first, then what those refer to.
        for (size_t i = 0; i < queue_.size(); ++i) {
            // A copy, because a push_back inside fn can move the queue's storage.
            const Pending p = queue_[i];
            p.fn(*this, p);
        }
    }
    // A record's uid is the key it is stored under: written as a reference to the key's string
    // record, which spares looking the text up again.
    void Uid(const std::string& uid) {
        // Compared by text, so a record whose uid differs from its key still gets its own uid
        // written. key_ is null outside the values of a string-keyed map.
        if (key_ && *key_ == uid) {
            w.Reference(key_id_);
        } else {
            w.String(uid);
        }
    }
    // Maps with the same key type share one comparer record, queued when the first of them is
    // written. Ids start at 1, so 0 can stand for not yet queued.
    int32_t ComparerId(Comparer c) {
        if (comparer_ids_[c] == 0)
            comparer_ids_[c] =
                Later([](Out& o, const Pending& p) { o.w.Object(p.id, *static_cast<const NrbfClass*>(p.p)); },
                      &l.comparers[c]);
        return comparer_ids_[c];
    }

    // Written in place among the owner's members. The id comes from NewValueId and not from NewId,
    // as nothing refers to a value in place.
    void Vector(const Vector3Data& v) {
        w.Object(w.NewValueId(), l.vector3);
        w.Single(v.x);
        w.Single(v.y);
        w.Single(v.z);
    }
    // The saved order is x, y, z, w, although the Quat constructor takes w first.
    void Rotation(const QuaternionData& q) {
        w.Object(w.NewValueId(), l.quaternion);
        w.Single(q.x);
        w.Single(q.y);
        w.Single(q.z);
        w.Single(q.w);
    }
    // The Key overloads write a pair's first member and the Value overloads its second, so that
    // Pairs can be one template for the map types.
    void Key(int k) { w.Int32(k); }
    // Keeps the string's id for the Value call that follows, which stores it beside the record's
    // id for Uid to use later.
    void Key(const std::string& k) { last_key_id_ = w.String(k); }
    // An enumeration key is a small object in place, not a bare number. In::Enum accepts either
    // form, Direct only this one.
    void Key(AttributeType k) {
        w.Object(w.NewValueId(), l.attribute_type);
        w.Int32(static_cast<int32_t>(k));
    }
    void Key(BonusType k) {
        w.Object(w.NewValueId(), l.bonus_type);
        w.Int32(static_cast<int32_t>(k));
    }
    void Value(float v) { w.Single(v); }
    void Value(int v) { w.Int32(v); }
    // A record value: its id now, the record itself once the map's pairs are written.
    template <typename T>
    void Value(const std::shared_ptr<T>& v) {
        // A null record takes no id and no entry in value_ids_. Values skips it by the same test,
        // which keeps the two walks in step.
        if (!v) {
            w.Null();
            return;
        }
        const int32_t id = w.NewId();
        w.Reference(id);
        // For a map without string keys last_key_id_ is 0 or left over from an earlier map; Values
        // reads it only for string keys.
        value_ids_.push_back({id, last_key_id_});
    }

    // A missing map is written as null and comes back as missing, unlike an empty one, which gets
    // a Dictionary record.
    template <typename K, typename V>
    void Map(const std::optional<OrderedMap<K, V>>& m) {
        if (!m) {
            w.Null();
            return;
        }
        w.Reference(Later(&Out::Dictionary<K, V>, &*m));
    }
    // Writes the change counter and the table size along with the pairs, so that a map read back
    // can be restored with both.
    template <typename K, typename V>
    static void Dictionary(Out& o, const Pending& p) {
        const auto& m = *static_cast<const OrderedMap<K, V>*>(p.p);
        const MapClasses& mc = ClassesOf(o.l, &m);
        // A table size of 0 means the map never held an entry, and the class without a pairs
        // member describes it. A map with a table but no pairs is still written in full, with an
        // array of length 0.
        bool table = m.HashSize() > 0;
        o.w.Object(p.id, table ? mc.full : mc.empty);
        o.w.Int32(m.Version());
        o.w.Reference(o.ComparerId(mc.comparer));
        o.w.Int32(m.HashSize());
        if (table) o.w.Reference(o.Later(&Out::Pairs<K, V>, p.p));
    }
    // Writes the array of pairs in map order. Keys and plain numbers go in place; records are only
    // referred to here and follow in Values.
    template <typename K, typename V>
    static void Pairs(Out& o, const Pending& p) {
        const auto& m = *static_cast<const OrderedMap<K, V>*>(p.p);
        const MapClasses& mc = ClassesOf(o.l, &m);
        o.w.ClassArray(p.id, m.Count(), mc.pair_name, true);
        const auto first = static_cast<uint32_t>(o.value_ids_.size());
        // Keys are mostly new texts: their table slots are fetched a few pairs ahead.
        auto ahead = m.begin();
        // Afterwards the iterator stays kPrefetchDepth pairs in front of the loop below, or at the
        // end when the map is shorter.
        if constexpr (std::is_same_v<K, std::string>)
            for (size_t n = 0; n < NrbfWriter::kPrefetchDepth && ahead != m.end(); ++n, ++ahead)
                o.w.PrefetchString(ahead->first);
        for (const auto& [k, v] : m) {
            if constexpr (std::is_same_v<K, std::string>)
                if (ahead != m.end()) {
                    o.w.PrefetchString(ahead->first);
                    ++ahead;
                }
            o.w.Object(o.w.NewValueId(), mc.pair);
            // The key goes first: it is the pair's first member, and for records Value picks up
            // the last_key_id_ it sets.
            o.Key(k);
            o.Value(v);
        }
        // One queue entry covers the records of the whole map. A map with only null values adds
        // none.
        if constexpr (IsRecord<V>::value)
            if (o.value_ids_.size() > first) o.queue_.push_back({&Out::Values<K, V>, p.p, 0, first});
    }
    template <typename T>
    struct IsRecord : std::false_type {};
    template <typename T>
    struct IsRecord<std::shared_ptr<T>> : std::true_type {};
    // The records the values of a map refer to, in the order of its pairs.
    template <typename K, typename V>
    static void Values(Out& o, const Pending& p) {
        // Walks the same map a second time. With the values record, null, record and first = 10,
        // the first takes value_ids_[10] and the third value_ids_[11].
        const auto& m = *static_cast<const OrderedMap<K, V>*>(p.p);
        uint32_t next = p.first;
        for (const auto& [k, v] : m) {
            if (!v) continue;
            const ValueId at = o.value_ids_[next++];
            // Lets Uid refer to the key's string when the record's uid is the same text.
            if constexpr (std::is_same_v<K, std::string>) {
                o.key_ = &k;
                o.key_id_ = at.key_id;
            }
            o.Record(at.id, *v);
        }
        // The key belongs to these records alone; a later batch without string keys must not see
        // it.
        o.key_ = nullptr;
    }

    // The Record overloads write members in the order Layouts gives the class. Values carry no
    // names in the stream, so two swapped lines would put values into the wrong members.
    void Record(int32_t id, const InventoryItemData& r) {
        w.Object(id, l.inventory_item);
        w.String(r.item_id);
        w.Int32(r.quantity);
        w.Single(r.durability);
    }
    void Record(int32_t id, const DroppedItemData& r) {
        w.Object(id, l.dropped);
        Uid(r.uid);
        w.String(r.item_id);
        w.String(r.scene);
        Vector(r.pos);
        w.Int32(r.quantity);
        w.Single(r.durability);
    }
    void Record(int32_t id, const BuiltConstructionData& r) {
        w.Object(id, l.built);
        Uid(r.uid);
        w.String(r.construction_id);
        w.String(r.scene);
        Vector(r.pos);
        Rotation(r.rot);
        w.Single(r.durability);
    }
    void Record(int32_t id, const SowedPlantData& r) {
        w.Object(id, l.sowed);
        Uid(r.uid);
        w.String(r.plant_id);
        w.String(r.scene);
        Vector(r.pos);
        Rotation(r.rot);
        w.Int32(r.growth_stage);
    }
    void Record(int32_t id, const TimedBonusData& r) {
        w.Object(id, l.bonus_data);
        Key(r.bonus);
        w.Single(r.time);
        w.Single(r.value);
    }
    // The items map is a plain member and so never missing. Its Dictionary waits in the queue
    // until the boxes of this batch are written.
    void Record(int32_t id, const StoredItemData& r) {
        w.Object(id, l.stored);
        w.Reference(Later(&Out::Dictionary<int, InventoryItemRef>, &r.items));
    }

    void Root(const PlayerData& d) {
        // The header names the root's id, and numbering starts at the same 1 so that the root
        // takes it; Direct::Root checks that the two agree.
        w.Header(1);
        w.SetNextId(1);
        int32_t root = w.NewId();
        // The library record has to come before the first class that names it.
        w.Library(SaveFormat::kLibrary);
        w.Object(root, l.player);
        w.String(d.filename);
        w.String(d.version);
        // Ticks outside the range of a .NET DateTime are clamped, for instance -5 to 0, which also
        // keeps them out of the upper bits that hold the kind.
        int64_t ticks = std::clamp<int64_t>(d.last_save.ticks, 0, kMaxTicks);
        w.DateTime(static_cast<uint64_t>(ticks) | Nrbf::kDateTimeKindLocal);
        w.String(d.current_scene);
        w.Int32(d.current_entry_index);
        Vector(d.current_pos);
        w.Int32(d.day);
        w.Single(d.day_time);
        w.Single(d.master_volume);
        w.Single(d.music_volume);
        w.Single(d.sfx_volume);
        Map(d.attributes);
        Map(d.unique_ids);
        Map(d.timed_bonus_effects);
        Map(d.inventory);
        Map(d.equipped_items);
        Map(d.removed_objects);
        Map(d.dropped_items);
        Map(d.built_constructions);
        Map(d.sowed_plants);
        Map(d.stored_items);
        // So far the maps are only nulls or references. Their records must all be out before the
        // end mark.
        Drain();
        w.MessageEnd();
    }

    // Called before Root. `entries` counts the pairs of the maps, boxes included, and at most one
    // id per pair goes into value_ids_; the 16 add room for strings beyond the keys.
    void Reserve(size_t entries) {
        w.ReserveStrings(entries + 16);
        value_ids_.reserve(entries);
    }

    NrbfWriter w;
    const Layouts& l;

private:
    struct ValueId {
        int32_t id;      // of the record
        int32_t key_id;  // of the string key it is stored under, if any
    };
    const std::string* key_ = nullptr;  // the string key of the record being written, if any
    int32_t key_id_ = 0;
    int32_t last_key_id_ = 0;  // of the pair being written
    // Grows while Drain walks it and is not emptied; entries already written just stay in front.
    std::vector<Pending> queue_;
    std::vector<ValueId> value_ids_;
    int32_t comparer_ids_[kComparerCount] = {};
};

// ---- Reading ------------------------------------------------------------------------------

struct MapError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Where in the record a value sits ("inventory[3].value.item_id"), spelled out only on failure.
struct Where {
    // Links form a chain on the stack, from a value up to its owners, so that no text is built
    // unless something fails. A link must not outlive its parent.
    const Where* parent = nullptr;
    std::string_view name;
    int64_t index = -1;

    // Parents first. The links "inventory", 3, "value" and "item_id" give the text shown above:
    // the indexed link has no name, so no dot comes before its bracket.
    std::string Text() const {
        std::string s = parent ? parent->Text() : std::string();
        if (!name.empty()) {
            if (!s.empty()) s += '.';
            s += name;
        }
        if (index >= 0) s += "[" + std::to_string(index) + "]";
        return s;
    }
};

std::string Describe(const NrbfGraph& g, const NrbfValue& v) {
    const NrbfValue& r = g.Resolve(v);
    switch (r.kind) {
        case NrbfValue::Kind::Null:
            return "null";
        case NrbfValue::Kind::Primitive:
            return "a number";
        case NrbfValue::Kind::String:
            return "a string";
        case NrbfValue::Kind::Object:
            return "a " + std::string(g.ClassOf(g.objects[r.index]).name);
        case NrbfValue::Kind::Array:
            return "an array";
        default:
            return "a run of nulls";
    }
}

// Maps the graph onto the record classes, by member name, checking every value's kind.
class In {
public:
    // The budget is the number of values in the graph plus 16, so 1000 values allow 1016 reads of
    // maps, pairs and records. member_index_ gets one slot per class, as Member indexes it by
    // class.
    explicit In(const NrbfGraph& g)
        : g_(g), budget_(static_cast<int64_t>(g.values.size()) + 16), member_index_(g.classes.size()) {}

    // Starts from a record with default values, so a plain member that the file lacks keeps its
    // default. A value of the wrong kind ends in a MapError; odd numbers of the right kind pass
    // and are left to PlayerData::FixData.
    std::shared_ptr<PlayerData> Root() {
        const NrbfObjectData* root = g_.AsObject(g_.Root());
        if (!root || g_.ClassOf(*root).name != "Tarnwick.PlayerData")
            throw MapError("the file holds " + Describe(g_, g_.Root()) + ", not a Tarnwick.PlayerData");
        auto d = std::make_shared<PlayerData>();
        const NrbfObjectData& o = *root;
        // An unnamed link, so the fields right under the root show up as plain names such as
        // "day".
        const Where top;
        Field(top, o, "filename", d->filename);
        Field(top, o, "version", d->version);
        if (const NrbfValue* v = Member(o, "last_save")) d->last_save = Date(*v, Where{&top, "last_save"});
        Field(top, o, "current_scene", d->current_scene);
        Field(top, o, "current_entry_index", d->current_entry_index);
        if (const NrbfValue* v = Member(o, "current_pos"))
            d->current_pos = Vector(*v, Where{&top, "current_pos"});
        Field(top, o, "day", d->day);
        Field(top, o, "day_time", d->day_time);
        Field(top, o, "master_volume", d->master_volume);
        Field(top, o, "music_volume", d->music_volume);
        Field(top, o, "sfx_volume", d->sfx_volume);
        MapField(o, "attributes", d->attributes);
        MapField(o, "unique_ids", d->unique_ids);
        MapField(o, "timed_bonus_effects", d->timed_bonus_effects);
        MapField(o, "inventory", d->inventory);
        MapField(o, "equipped_items", d->equipped_items);
        MapField(o, "removed_objects", d->removed_objects);
        MapField(o, "dropped_items", d->dropped_items);
        MapField(o, "built_constructions", d->built_constructions);
        MapField(o, "sowed_plants", d->sowed_plants);
        MapField(o, "stored_items", d->stored_items);
        return d;
    }

private:
    [[noreturn]] static void Fail(const Where& where, const std::string& what) {
        throw MapError(where.Text() + ": " + what);
    }
    // Member lookup by name, remembered per class: names are literals, so their address is the key.
    const NrbfValue* Member(const NrbfObjectData& o, const char* name) const {
        // Objects of one class have their members in the same places, so a name found once is kept
        // as an offset from the object's first value and holds for the others.
        KnownMembers& known = member_index_[o.class_index];
        // Compares addresses, not text; the same name at two addresses only takes a second entry.
        // A negative index remembers that the class lacks the member.
        for (int i = 0; i < known.count; ++i)
            if (known.names[i] == name)
                return known.index[i] < 0 ? nullptr : &g_.values[o.first + known.index[i]];
        const NrbfValue* v = g_.Member(o, name);
        // Once the 24 entries are used up, further names are still found, just looked up by text
        // each time. The player, the largest class here, asks for 21.
        if (known.count < KnownMembers::kSize) {
            known.names[known.count] = name;
            known.index[known.count++] = v ? static_cast<int>(v - &g_.values[o.first]) : -1;
        }
        return v;
    }

    // An object of the game's class `cls` ("Tarnwick." + cls in any library), or none for null.
    const NrbfObjectData* Own(const NrbfValue& v, std::string_view cls, const Where& where) const {
        // Null is a valid answer and comes back as nullptr; a value of another kind or class ends
        // in Fail.
        const NrbfValue& r = g_.Resolve(v);
        if (r.kind == NrbfValue::Kind::Null) return nullptr;
        if (r.kind == NrbfValue::Kind::Object) {
            const NrbfObjectData& o = g_.objects[r.index];
            std::string_view name = g_.ClassOf(o).name;
            // The 9 is the length of "Tarnwick.". For InventoryItemData the name must have 17 + 9
            // = 26 characters, and the length is compared first as the cheapest test.
            if (name.size() == cls.size() + 9 && name.starts_with("Tarnwick.") && name.substr(9) == cls)
                return &o;
        }
        Fail(where, "expected a Tarnwick." + std::string(cls) + ", found " + Describe(g_, v));
    }

    // Accepts a whole number of another width as long as the value fits an int: an Int64 of 7
    // passes, a UInt32 of 3000000000 does not. Floating-point numbers, booleans and dates fail.
    int Int(const NrbfValue& v, const Where& where) const {
        const NrbfValue& r = g_.Resolve(v);
        if (r.kind == NrbfValue::Kind::Primitive) {
            switch (r.primitive) {
                case PrimitiveType::SByte:
                case PrimitiveType::Int16:
                case PrimitiveType::Int32:
                case PrimitiveType::Int64:
                    if (r.i >= INT32_MIN && r.i <= INT32_MAX) return static_cast<int>(r.i);
                    break;
                case PrimitiveType::Byte:
                case PrimitiveType::UInt16:
                case PrimitiveType::UInt32:
                case PrimitiveType::UInt64:
                    if (r.u <= INT32_MAX) return static_cast<int>(r.u);
                    break;
                default:
                    break;
            }
        }
        Fail(where, "expected a 32-bit whole number, found " + Describe(g_, v));
    }
    // A whole number is accepted for a float too. What is neither fails inside Int, with Int's
    // message.
    float Float(const NrbfValue& v, const Where& where) const {
        const NrbfValue& r = g_.Resolve(v);
        if (r.kind == NrbfValue::Kind::Primitive &&
            (r.primitive == PrimitiveType::Single || r.primitive == PrimitiveType::Double))
            return static_cast<float>(r.f);
        return static_cast<float>(Int(v, where));
    }
    std::string Text(const NrbfValue& v, const Where& where) const {
        const NrbfValue& r = g_.Resolve(v);
        if (r.kind == NrbfValue::Kind::Null) return {};  // a null string reads as empty
        std::string_view s;
        if (!g_.AsString(r, s)) Fail(where, "expected a string, found " + Describe(g_, v));
        return std::string(s);
    }
    DateTime Date(const NrbfValue& v, const Where& where) const {
        const NrbfValue& r = g_.Resolve(v);
        if (r.kind != NrbfValue::Kind::Primitive || r.primitive != PrimitiveType::DateTime)
            Fail(where, "expected a date and time, found " + Describe(g_, v));
        // The upper bits hold the kind of time and are masked off. Ticks past the year 9999 give 0
        // and do not fail the read.
        auto ticks = static_cast<int64_t>(r.u & Nrbf::kDateTimeTicksMask);
        if (ticks > kMaxTicks) return {0};
        // Another writer may store UTC: the record holds local time, as this writer stores it.
        if ((r.u & ~Nrbf::kDateTimeTicksMask) == Nrbf::kDateTimeKindUtc)
            return {std::min(DateTime::FromUtc(ticks).ticks, kMaxTicks)};
        return {ticks};
    }
    // Takes a bare number or the object with value__. The number is not compared with the known
    // values of the enumeration.
    int Enum(const NrbfValue& v, std::string_view cls, const Where& where) const {
        const NrbfValue& r = g_.Resolve(v);
        if (r.kind == NrbfValue::Kind::Primitive) return Int(r, where);
        const NrbfObjectData* o = Own(r, cls, where);
        const NrbfValue* n = o ? Member(*o, "value__") : nullptr;
        // A null also lands here, since it has no number to give.
        if (!n) Fail(where, "expected a Tarnwick." + std::string(cls) + " value");
        return Int(*n, where);
    }
    // A null vector or a missing coordinate keeps the default, while a coordinate of the wrong
    // kind fails.
    Vector3Data Vector(const NrbfValue& v, const Where& where) const {
        Vector3Data out;
        if (const NrbfObjectData* o = Own(v, "Vector3Data", where)) {
            if (auto* m = Member(*o, "x")) out.x = Float(*m, Where{&where, "x"});
            if (auto* m = Member(*o, "y")) out.y = Float(*m, Where{&where, "y"});
            if (auto* m = Member(*o, "z")) out.z = Float(*m, Where{&where, "z"});
        }
        return out;
    }
    // As Vector. What is not given stays 0, the default of QuaternionData.
    QuaternionData Rotation(const NrbfValue& v, const Where& where) const {
        QuaternionData out;
        if (const NrbfObjectData* o = Own(v, "QuaternionData", where)) {
            if (auto* m = Member(*o, "x")) out.x = Float(*m, Where{&where, "x"});
            if (auto* m = Member(*o, "y")) out.y = Float(*m, Where{&where, "y"});
            if (auto* m = Member(*o, "z")) out.z = Float(*m, Where{&where, "z"});
            if (auto* m = Member(*o, "w")) out.w = Float(*m, Where{&where, "w"});
        }
        return out;
    }

    // The Field overloads touch `out` only when the member exists, so the default from the record
    // class survives.
    void Field(const Where& at, const NrbfObjectData& o, const char* name, std::string& out) const {
        if (const NrbfValue* v = Member(o, name)) out = Text(*v, Where{&at, name});
    }
    void Field(const Where& at, const NrbfObjectData& o, const char* name, int& out) const {
        if (const NrbfValue* v = Member(o, name)) out = Int(*v, Where{&at, name});
    }
    void Field(const Where& at, const NrbfObjectData& o, const char* name, float& out) const {
        if (const NrbfValue* v = Member(o, name)) out = Float(*v, Where{&at, name});
    }

    // Reading the same object twice costs budget; a sound file reads every object once, so a
    // file that shares one map among many owners cannot multiply into a huge record.
    void Spend(const Where& where) {
        // Called for maps, pairs and records, but not for vectors or plain members.
        if (--budget_ < 0) Fail(where, "objects shared too often");
    }

    void Key(const NrbfValue& v, const Where& where, int& out) const { out = Int(v, where); }
    // Null is refused here first, as Text would turn it into an empty key.
    void Key(const NrbfValue& v, const Where& where, std::string& out) const {
        if (g_.Resolve(v).kind == NrbfValue::Kind::Null) Fail(where, "a null key");
        out = Text(v, where);
    }
    void Key(const NrbfValue& v, const Where& where, AttributeType& out) const {
        out = static_cast<AttributeType>(Enum(v, "AttributeType", where));
    }
    void Key(const NrbfValue& v, const Where& where, BonusType& out) const {
        out = static_cast<BonusType>(Enum(v, "BonusType", where));
    }
    void Value(const NrbfValue& v, const Where& where, float& out) { out = Float(v, where); }
    void Value(const NrbfValue& v, const Where& where, int& out) { out = Int(v, where); }
    // A null value stays in the map as an empty pointer; FixData drops such entries later.
    template <typename T>
    void Value(const NrbfValue& v, const Where& where, std::shared_ptr<T>& out) {
        out = Record(v, where, static_cast<T*>(nullptr));
    }

    // The record classes; the last argument only picks the class.
    std::shared_ptr<InventoryItemData> Record(const NrbfValue& v, const Where& where, InventoryItemData*);
    std::shared_ptr<DroppedItemData> Record(const NrbfValue& v, const Where& where, DroppedItemData*);
    std::shared_ptr<BuiltConstructionData> Record(const NrbfValue& v, const Where& where,
                                                  BuiltConstructionData*);
    std::shared_ptr<SowedPlantData> Record(const NrbfValue& v, const Where& where, SowedPlantData*);
    std::shared_ptr<TimedBonusData> Record(const NrbfValue& v, const Where& where, TimedBonusData*);
    std::shared_ptr<StoredItemData> Record(const NrbfValue& v, const Where& where, StoredItemData*);

    // An absent member and a null one end the same way, as a missing map.
    template <typename K, typename V>
    void MapField(const NrbfObjectData& o, const char* name, std::optional<OrderedMap<K, V>>& out) {
        const NrbfValue* v = Member(o, name);
        if (!v) {
            out.reset();
            return;
        }
        ReadMap(*v, Where{nullptr, name}, out);
    }

    // Restores the counters, then adds the pairs in array order, checking each. The only map
    // inside another is a box's item map, so the recursion through Record is bounded by the types,
    // even when the objects refer to each other in a circle.
    template <typename K, typename V>
    void ReadMap(const NrbfValue& v, const Where& where, std::optional<OrderedMap<K, V>>& out) {
        const NrbfValue& r = g_.Resolve(v);
        if (r.kind == NrbfValue::Kind::Null) {
            out.reset();
            return;
        }
        // After the null test, so that missing maps cost nothing.
        Spend(where);
        const NrbfObjectData* d = g_.AsObject(r);
        // Only the start of the name is compared. The key and value types show in the pairs, where
        // each one is checked on its own.
        if (!d || !g_.ClassOf(*d).name.starts_with("System.Collections.Generic.Dictionary`2"))
            Fail(where, "expected a map, found " + Describe(g_, v));
        int version = 0, hash_size = 0;
        if (auto* m = Member(*d, "Version")) version = Int(*m, Where{&where, "Version"});
        if (auto* m = Member(*d, "HashSize")) hash_size = Int(*m, Where{&where, "HashSize"});
        const NrbfValue* kvp = Member(*d, "KeyValuePairs");
        const NrbfArrayData* a = nullptr;
        // No pairs member, or a null one, means a map without entries.
        if (kvp && g_.Resolve(*kvp).kind != NrbfValue::Kind::Null) {
            a = g_.AsArray(*kvp);
            if (!a) Fail(where, "expected an array of pairs, found " + Describe(g_, *kvp));
        }
        // The bucket table size only sizes memory; keep it sane whatever the file says.
        int count = a ? static_cast<int>(a->count) : 0;
        // With 3 pairs the saved sizes 1 to 70 (2 * 3 + 64) are kept, while 0, -1 or 5000 give way
        // to HashPrimeAtLeast(3). With no pairs a size of 0 stays 0.
        if (hash_size < 0 || (hash_size == 0 && count > 0) || hash_size > 2 * count + 64)
            hash_size = count > 0 || hash_size != 0 ? detail::HashPrimeAtLeast(count) : 0;
        // The pairs go straight into the map in array order; every add counts one change, so
        // starting the counter that much lower ends it at the saved value.
        OrderedMap<K, V> map;
        // A saved version of 10 with 4 pairs starts at 6 and ends at 10. The subtraction is done
        // in 64 bits and held at INT32_MIN, as a very low version minus the count would not fit an
        // int.
        int64_t start = std::max<int64_t>(INT32_MIN, static_cast<int64_t>(version) - count);
        map.Restore(static_cast<int>(start), hash_size, {});
        for (int i = 0; i < count; ++i) {
            Where at{&where, "", i};
            const NrbfValue& e = g_.values[a->first + i];
            const NrbfObjectData* p = g_.AsObject(e);
            if (!p) Fail(at, "expected a key/value pair, found " + Describe(g_, e));
            // Spent per element, because several elements can name the same pair object.
            Spend(at);
            const NrbfValue* key = Member(*p, "key");
            const NrbfValue* value = Member(*p, "value");
            if (!key || !value) Fail(at, "a pair without key or value");
            K k{};
            V val{};
            Key(*key, Where{&at, "key"}, k);
            Value(*value, Where{&at, "value"}, val);
            // Add answers false for a key already there, and the read fails as a whole instead of
            // dropping one of the two.
            if (!map.Add(std::move(k), std::move(val))) Fail(at, "the key appears twice");
        }
        out = std::move(map);
    }

    const NrbfGraph& g_;
    int64_t budget_;
    // names and index are filled up to count; what lies beyond is uninitialized.
    struct KnownMembers {
        static constexpr int kSize = 24;
        int count = 0;
        const char* names[kSize];
        int index[kSize];
    };
    // Mutable because the const lookups fill it.
    mutable std::vector<KnownMembers> member_index_;
};

// The Record readers share one pattern: null gives an empty pointer, then one unit of budget is
// spent, then the members are read. An object that two entries share is read twice and becomes two
// separate records.
std::shared_ptr<InventoryItemData> In::Record(const NrbfValue& v, const Where& where, InventoryItemData*) {
    const NrbfObjectData* o = Own(v, "InventoryItemData", where);
    if (!o) return nullptr;
    Spend(where);
    auto r = std::make_shared<InventoryItemData>();
    Field(where, *o, "item_id", r->item_id);
    Field(where, *o, "quantity", r->quantity);
    Field(where, *o, "durability", r->durability);
    return r;
}
std::shared_ptr<DroppedItemData> In::Record(const NrbfValue& v, const Where& where, DroppedItemData*) {
    const NrbfObjectData* o = Own(v, "DroppedItemData", where);
    if (!o) return nullptr;
    Spend(where);
    auto r = std::make_shared<DroppedItemData>();
    Field(where, *o, "uid", r->uid);
    Field(where, *o, "item_id", r->item_id);
    Field(where, *o, "scene", r->scene);
    // Tested here because there is no Field overload for vectors; without the member the position
    // keeps its default.
    if (auto* m = Member(*o, "pos")) r->pos = Vector(*m, Where{&where, "pos"});
    Field(where, *o, "quantity", r->quantity);
    Field(where, *o, "durability", r->durability);
    return r;
}
std::shared_ptr<BuiltConstructionData> In::Record(const NrbfValue& v, const Where& where,
                                                  BuiltConstructionData*) {
    const NrbfObjectData* o = Own(v, "BuiltConstructionData", where);
    if (!o) return nullptr;
    Spend(where);
    auto r = std::make_shared<BuiltConstructionData>();
    Field(where, *o, "uid", r->uid);
    Field(where, *o, "construction_id", r->construction_id);
    Field(where, *o, "scene", r->scene);
    if (auto* m = Member(*o, "pos")) r->pos = Vector(*m, Where{&where, "pos"});
    if (auto* m = Member(*o, "rot")) r->rot = Rotation(*m, Where{&where, "rot"});
    Field(where, *o, "durability", r->durability);
    return r;
}
std::shared_ptr<SowedPlantData> In::Record(const NrbfValue& v, const Where& where, SowedPlantData*) {
    const NrbfObjectData* o = Own(v, "SowedPlantData", where);
    if (!o) return nullptr;
    Spend(where);
    auto r = std::make_shared<SowedPlantData>();
    Field(where, *o, "uid", r->uid);
    Field(where, *o, "plant_id", r->plant_id);
    Field(where, *o, "scene", r->scene);
    if (auto* m = Member(*o, "pos")) r->pos = Vector(*m, Where{&where, "pos"});
    if (auto* m = Member(*o, "rot")) r->rot = Rotation(*m, Where{&where, "rot"});
    Field(where, *o, "growth_stage", r->growth_stage);
    return r;
}
std::shared_ptr<TimedBonusData> In::Record(const NrbfValue& v, const Where& where, TimedBonusData*) {
    const NrbfObjectData* o = Own(v, "TimedBonusData", where);
    if (!o) return nullptr;
    Spend(where);
    auto r = std::make_shared<TimedBonusData>();
    // The type may be a number or an object, as Enum allows; an absent one keeps the default.
    if (auto* m = Member(*o, "bonus"))
        r->bonus = static_cast<BonusType>(Enum(*m, "BonusType", Where{&where, "bonus"}));
    Field(where, *o, "time", r->time);
    Field(where, *o, "value", r->value);
    return r;
}
// Missing or null items leave the box empty, since a box's map, unlike the player's, cannot be
// missing.
std::shared_ptr<StoredItemData> In::Record(const NrbfValue& v, const Where& where, StoredItemData*) {
    const NrbfObjectData* o = Own(v, "StoredItemData", where);
    if (!o) return nullptr;
    Spend(where);
    auto r = std::make_shared<StoredItemData>();
    if (auto* m = Member(*o, "items")) {
        std::optional<OrderedMap<int, InventoryItemRef>> items;
        ReadMap(*m, Where{&where, "items"}, items);
        if (items) r->items = std::move(*items);
    }
    return r;
}

// ---- Reading the usual layout straight into the record -------------------------------------

// The stream is not laid out as this writer and .NET's formatter lay out a save: the graph
// reader above takes it, with its checks and messages.
struct NotTheUsualLayout {};

// Reads a save in the order the writers put it (the root, then each object after the first
// reference to it, every class description matching the classes of Layouts) into the record,
// without building the graph. Anything else is left to the graph reader, so every record this
// gives is the one the graph reader gives for the same bytes.
class Direct {
public:
    // A Leave in here is caught by ReadUsualLayout too, as the object is made inside its try. For
    // 4000 bytes limit_ is 4000 / 4 + 64 = 1064, so ids 1 to 1063 are accepted.
    explicit Direct(std::string_view bytes)
        : l_(Layouts::Get()),
          begin_(reinterpret_cast<const uint8_t*>(bytes.data())),
          p_(begin_),
          end_(begin_ + bytes.size()),
          // Every record takes at least five bytes and the writers number them in turn, so a
          // larger id is not theirs; this also bounds the id table by the input.
          limit_(bytes.size() / 4 + 64) {
        if (bytes.size() >= UINT32_MAX) Leave();  // offsets are kept in 32 bits
        // Gathers the 39 descriptions of Layouts by address: 11 plain classes, 4 comparers and 3
        // for each of the 8 maps.
        for (const NrbfClass* c :
             {&l_.player, &l_.inventory_item, &l_.dropped, &l_.built, &l_.sowed, &l_.stored, &l_.bonus_data,
              &l_.vector3, &l_.quaternion, &l_.attribute_type, &l_.bonus_type})
            known_.push_back(c);
        for (const NrbfClass& c : l_.comparers) known_.push_back(&c);
        for (const MapClasses* m : {&l_.attributes, &l_.string_int, &l_.bonuses, &l_.slots, &l_.dropped_map,
                                    &l_.built_map, &l_.sowed_map, &l_.stored_map}) {
            known_.push_back(&m->full);
            known_.push_back(&m->empty);
            known_.push_back(&m->pair);
        }
        // One slot per id; ids of a save stay near the number of its records.
        ids_.reserve(bytes.size() / 16 + 64);
        waiting_.reserve(bytes.size() / 64 + 16);
    }

    std::shared_ptr<PlayerData> Root() {
        // Reads the header and the root, then record after record until the end mark. A record
        // finds its destination through its id, so it may come at a later place than usual, but
        // not before the first reference to it.
        if (Byte() != static_cast<uint8_t>(Nrbf::RecordType::SerializedStreamHeader)) Leave();
        const int32_t root_id = I32();
        I32();  // header id
        // The format version, major 1 and minor 0.
        if (I32() != 1 || I32() != 0) Leave();
        auto d = std::make_shared<PlayerData>();
        // The root comes first, after its library.
        if (RecordType() != static_cast<uint8_t>(Nrbf::RecordType::ClassWithMembersAndTypes)) Leave();
        int32_t id = 0;
        // The root brings its own class description, and its id must be the one the header named.
        if (Describe(false, id) != &l_.player || id != root_id) Leave();
        Seen(id);
        Player(*d);
        for (;;) {
            const uint8_t type = Byte();
            if (type == static_cast<uint8_t>(Nrbf::RecordType::MessageEnd)) break;
            if (type == static_cast<uint8_t>(Nrbf::RecordType::BinaryLibrary)) {
                Library();
                continue;
            }
            TopRecord(type);
        }
        // Nothing may follow the end mark, and each awaited record must have arrived, else a part
        // of the player would silently stay blank.
        if (p_ != end_ || open_ != 0) Leave();
        // Comparers come after the maps that name them, so these ids can be checked only now. It
        // is enough that the id is known; the kind of its record is not looked at.
        for (int32_t ref : loose_refs_)
            if (ref >= static_cast<int64_t>(ids_.size()) || ids_[ref].kind == kNone) Leave();
        return d;
    }

private:
    [[noreturn]] static void Leave() { throw NotTheUsualLayout{}; }

    // ---- bytes; every read is bounds-checked ----
    void Need(size_t n) const {
        // p_ moves only after a check, so end_ - p_ is never negative and the cast keeps its
        // value.
        if (static_cast<size_t>(end_ - p_) < n) Leave();
    }
    uint8_t Byte() {
        Need(1);
        return *p_++;
    }
    template <typename T>
    T Raw() {
        Need(sizeof(T));
        // Copied and not cast, because fields in the stream are not aligned. The format is
        // little-endian and the bytes are taken as they are, so this relies on a little-endian
        // machine.
        T v;
        std::memcpy(&v, p_, sizeof(T));
        p_ += sizeof(T);
        return v;
    }
    int32_t I32() { return Raw<int32_t>(); }
    // A Single as the graph reader gives it: through a double, which quiets a signalling NaN.
    float F32() {
        // For example 0x7F800001 becomes 0x7FC00001, while infinity, 0x7F800000, has no mantissa
        // bits and stays as it is.
        uint32_t bits = Raw<uint32_t>();
        if ((bits & 0x7F800000u) == 0x7F800000u && (bits & 0x007FFFFFu) != 0) bits |= 0x00400000u;
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    std::string_view Text() {
        // The length comes seven bits per byte, lowest first, with the top bit set while more
        // follow: AC 02 is 44 + (2 << 7) = 300.
        uint32_t len = 0;
        for (int shift = 0;; shift += 7) {
            if (shift == 35) Leave();
            const uint8_t b = Byte();
            // The fifth byte may add only three bits, which keeps the length below 2^31.
            if (shift == 28 && b > 0x07) Leave();
            len |= static_cast<uint32_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) break;
        }
        // The view points into the input, so it is good only as long as the caller's bytes are.
        Need(len);
        std::string_view s(reinterpret_cast<const char*>(p_), len);
        p_ += len;
        return s;
    }
    // The type of the next value's record, after any library records (rare: out of line).
    uint8_t RecordType() {
        const uint8_t type = Byte();
        return type != static_cast<uint8_t>(Nrbf::RecordType::BinaryLibrary) ? type : TypeAfterLibraries();
    }
    [[gnu::noinline]] uint8_t TypeAfterLibraries() {
        for (;;) {
            // The caller has already taken the type byte, so the library's content comes first.
            Library();
            const uint8_t type = Byte();
            if (type != static_cast<uint8_t>(Nrbf::RecordType::BinaryLibrary)) return type;
        }
    }
    void Library() {
        // The library's name is read past and not compared, as In does not look at it either. An
        // id used twice ends the direct read.
        const int32_t id = I32();
        Text();
        for (int32_t lib : libraries_)
            if (lib == id) Leave();
        libraries_.push_back(id);
    }
    void KnownLibrary(int32_t id) const {
        for (int32_t lib : libraries_)
            if (lib == id) return;
        Leave();
    }

    // ---- ids: strings, records read, records awaited ----
    enum SlotKind : uint8_t { kNone, kString, kRead, kAwaited };
    // An id starts as kNone. It turns kString when its text is met, kRead when its record is read,
    // and kAwaited in between if it was referred to first. Other moves end in Leave.
    struct IdSlot {
        uint32_t a = 0;  // string: offset; awaited: index into waiting_
        uint32_t b = 0;  // string: length
        SlotKind kind = kNone;
    };
    // Growing moves the table, so a reference from an earlier call may no longer be valid after
    // this one.
    [[gnu::always_inline]] IdSlot& Slot(int32_t id) {
        if (id <= 0 || static_cast<size_t>(id) >= limit_) Leave();
        const auto i = static_cast<size_t>(id);
        if (i >= ids_.size()) [[unlikely]]
            Grow(i);
        return ids_[i];
    }
    // Doubling keeps the moves few, i + 1 covers a jump to a far id, and limit_ caps both. As i is
    // below limit_, the slot exists afterwards.
    [[gnu::noinline]] void Grow(size_t i) { ids_.resize(std::min(limit_, std::max(i + 1, ids_.size() * 2))); }
    // For a record that nothing referred to beforehand, which is the root.
    void Seen(int32_t id) {
        IdSlot& s = Slot(id);
        if (s.kind != kNone) Leave();
        s.kind = kRead;
    }

    using Fill = void (*)(Direct&, void* dest, const NrbfClass* cls);
    // What to do when the record arrives. dest points into the PlayerData being built or one of
    // its records, so these must keep their address until then.
    struct Waiting {
        Fill fill;
        void* dest;
        int32_t version = 0;  // of the map whose pairs these are
        int32_t hash_size = 0;
    };
    // The record of `id` follows further on in the stream and fills `dest`.
    Waiting& Await(int32_t id, Fill fill, void* dest) {
        IdSlot& s = Slot(id);
        if (s.kind != kNone) Leave();  // shared or backward: the graph reader's case
        s.kind = kAwaited;
        // waiting_ only grows, so the index stays right. The reference returned below is good only
        // until the next Await.
        s.a = static_cast<uint32_t>(waiting_.size());
        ++open_;
        return waiting_.emplace_back(Waiting{fill, dest});
    }

    void TopRecord(uint8_t type) {
        using RT = Nrbf::RecordType;
        // Finds the id and class of a record, then hands it to the fill function left under that
        // id.
        int32_t id = 0;
        const NrbfClass* cls = nullptr;
        if (type == static_cast<uint8_t>(RT::BinaryArray)) {
            // For an array only the id is read here. Pairs reads its shape, and cls stays null as
            // the sign of an array.
            id = I32();
        } else if (type == static_cast<uint8_t>(RT::ClassWithId)) {
            id = I32();
            cls = Meta(I32());
        } else if (type == static_cast<uint8_t>(RT::ClassWithMembersAndTypes)) {
            cls = Describe(false, id);
        } else if (type == static_cast<uint8_t>(RT::SystemClassWithMembersAndTypes)) {
            cls = Describe(true, id);
        } else {
            Leave();
        }
        IdSlot& s = Slot(id);
        // Comparers are only noted by LooseReference, so they arrive without being awaited. Having
        // no members, they leave no bytes to skip.
        if (s.kind == kNone && cls && cls->members.empty() && cls->system) {
            s.kind = kRead;  // a key comparer: nothing to read
            return;
        }
        // A record that nobody awaits, or that comes a second time, is left to the graph reader.
        if (s.kind != kAwaited) Leave();
        s.kind = kRead;
        // Copied before fill runs, because fill may call Await and so move waiting_.
        const Waiting w = waiting_[s.a];
        --open_;
        if (cls) {
            w.fill(*this, w.dest, cls);
        } else {
            // Fill has no parameters for the two numbers, so they travel in members; Pairs uses
            // them before another record is read.
            pairs_version_ = w.version;
            pairs_hash_size_ = w.hash_size;
            w.fill(*this, w.dest, nullptr);
        }
    }

    // ---- class descriptions ----
    // The descriptions met so far by id (negative for values in place): a stream has a few dozen,
    // each looked up for every record of its class, so an open-addressing table at most half
    // full, whose slots are all in cache.
    struct MetaSlot {
        int32_t id = 0;
        const NrbfClass* cls = nullptr;  // null: empty
    };
    // Multiplies in 32 bits and keeps the top bits: a shift of 25 leaves 7 of them, a slot from 0
    // to 127.
    size_t MetaHome(int32_t meta) const { return (static_cast<uint32_t>(meta) * 2654435761u) >> meta_shift_; }
    // The class of a ClassWithId record.
    const NrbfClass* Meta(int32_t meta) const {
        // Steps on from the home slot until the id or a free slot turns up. Half the table or more
        // is free, so the loop ends.
        const size_t mask = metas_.size() - 1;
        for (size_t i = MetaHome(meta);; i = (i + 1) & mask) {
            const MetaSlot& m = metas_[i];
            if (m.id == meta && m.cls) return m.cls;
            if (!m.cls) Leave();
        }
    }
    // False when the id already has a description.
    bool AddMeta(int32_t meta, const NrbfClass* cls) {
        // Grows before the table would be more than half full: the 65th description in 128 slots
        // gives 130 > 128 and doubles it to 256.
        if ((meta_count_ + 1) * 2 > metas_.size()) {
            std::vector<MetaSlot> old(metas_.size() * 2);
            old.swap(metas_);
            // Lowered before anything is placed, as MetaHome must already spread over the new
            // size.
            --meta_shift_;
            for (const MetaSlot& m : old)
                if (m.cls) Place(m);
        }
        const size_t mask = metas_.size() - 1;
        for (size_t i = MetaHome(meta); metas_[i].cls; i = (i + 1) & mask)
            if (metas_[i].id == meta) return false;
        Place({meta, cls});
        ++meta_count_;
        return true;
    }
    // Expects an id not yet in the table and a free slot; AddMeta sees to both.
    void Place(const MetaSlot& m) {
        const size_t mask = metas_.size() - 1;
        size_t i = MetaHome(m.id);
        while (metas_[i].cls) i = (i + 1) & mask;
        metas_[i] = m;
    }
    // A typed class description, which must be one of Layouts' classes member for member.
    const NrbfClass* Describe(bool system, int32_t& id) {
        // Parts come in stream order: id, name, member count, names, kinds, the extra data some
        // kinds have and, for own classes, the library. The record's own id then also names the
        // description for later ClassWithId records.
        id = I32();
        const std::string_view name = Text();
        const int32_t n = I32();
        // A member takes at least a byte, so a count above what is left cannot be right. This also
        // keeps the vectors below in proportion to the input.
        if (n < 0 || static_cast<size_t>(n) > static_cast<size_t>(end_ - p_)) Leave();
        std::vector<std::string_view> names(static_cast<size_t>(n));
        for (auto& m : names) m = Text();
        Need(static_cast<size_t>(n));
        std::vector<BinaryType> types(static_cast<size_t>(n));
        for (auto& t : types) t = static_cast<BinaryType>(Byte());
        std::vector<PrimitiveType> prims(static_cast<size_t>(n), PrimitiveType::None);
        std::vector<std::string_view> classes(static_cast<size_t>(n));
        // The extra data follows after the last kind: a byte for a primitive, a name for a system
        // class, a name and a library id for an own class.
        for (int32_t i = 0; i < n; ++i) {
            switch (types[i]) {
                case BinaryType::Primitive:
                    prims[i] = static_cast<PrimitiveType>(Byte());
                    break;
                case BinaryType::SystemClass:
                    classes[i] = Text();
                    break;
                case BinaryType::Class:
                    classes[i] = Text();
                    KnownLibrary(I32());
                    break;
                case BinaryType::String:
                    break;
                default:
                    Leave();  // no class of a save has other member kinds
            }
        }
        if (!system) KnownLibrary(I32());
        const NrbfClass* match = nullptr;
        for (const NrbfClass* c : known_) {
            if (c->system != system || c->name != name || c->members.size() != names.size()) continue;
            bool same = true;
            // Members must agree in place as well as in name and kind, because the values that
            // follow are read by position.
            for (size_t i = 0; same && i < names.size(); ++i) {
                const NrbfMember& m = c->members[i];
                same =
                    m.name == names[i] && m.type == types[i] &&
                    (m.type == BinaryType::Primitive ? m.primitive == prims[i] : m.class_name == classes[i]);
            }
            if (same) {
                match = c;
                break;
            }
        }
        // An id that is described twice is refused along with an unknown class.
        if (!match || !AddMeta(id, match)) Leave();
        return match;
    }
    // The record of an object value written in place (a vector, an enumeration value, a pair).
    const NrbfClass* InlineObject() {
        using RT = Nrbf::RecordType;
        // Nearly every value in place names a class met before: its record read in one step.
        if (end_ - p_ >= 9 && *p_ == static_cast<uint8_t>(RT::ClassWithId)) {
            // One type byte, a four-byte id and a four-byte class id make the 9. The result is the
            // same as on the path below.
            int32_t id, meta;
            std::memcpy(&id, p_ + 1, 4);
            std::memcpy(&meta, p_ + 5, 4);
            p_ += 9;
            if (id >= 0) Leave();
            return Meta(meta);
        }
        // Taken for the first object of a class, which brings its description, and when a library
        // record stands in front.
        const uint8_t type = RecordType();
        int32_t id = 0;
        const NrbfClass* cls = nullptr;
        if (type == static_cast<uint8_t>(RT::ClassWithId)) {
            id = I32();
            cls = Meta(I32());
        } else if (type == static_cast<uint8_t>(RT::ClassWithMembersAndTypes)) {
            cls = Describe(false, id);
        } else if (type == static_cast<uint8_t>(RT::SystemClassWithMembersAndTypes)) {
            cls = Describe(true, id);
        } else {
            Leave();
        }
        if (id >= 0) Leave();  // values in place have negative ids, which nothing refers to
        return cls;
    }

    // ---- values ----
    // A string member: a new string, one met before, or null (read as empty).
    [[gnu::always_inline]] std::string_view Str() {
        using RT = Nrbf::RecordType;
        // Returns a view into the input, for a reference too, so a text used many times is not
        // copied here.
        const uint8_t type = RecordType();
        if (type == static_cast<uint8_t>(RT::BinaryObjectString)) {
            int32_t id;
            std::string_view s;
            // A short text (a length of one byte) read in one bounds check.
            if (end_ - p_ >= 5 && p_[4] < 0x80 && static_cast<size_t>(end_ - p_) >= 5u + p_[4]) {
                // Four bytes of id, one of length, then the text. A length byte below 0x80 has no
                // continuation bit, so it is complete.
                std::memcpy(&id, p_, 4);
                s = {reinterpret_cast<const char*>(p_ + 5), p_[4]};
                p_ += 5 + s.size();
            } else {
                id = I32();
                s = Text();
            }
            IdSlot& slot = Slot(id);
            if (slot.kind != kNone) Leave();
            // Offset and length are noted so that later references find the text. 32 bits suffice,
            // as the constructor turns larger inputs away.
            slot = {static_cast<uint32_t>(reinterpret_cast<const uint8_t*>(s.data()) - begin_),
                    static_cast<uint32_t>(s.size()), kString};
            return s;
        }
        if (type == static_cast<uint8_t>(RT::MemberReference)) {
            const int32_t id = I32();
            // A string must have been met before it is referred to; a forward reference finds no
            // kString slot and ends the direct read.
            if (id <= 0 || static_cast<size_t>(id) >= ids_.size() || ids_[id].kind != kString) Leave();
            return {reinterpret_cast<const char*>(begin_) + ids_[id].a, ids_[id].b};
        }
        // The view then has a null data(). An empty string in the stream points into the bytes
        // instead, which lets Key tell the two apart.
        if (type == static_cast<uint8_t>(RT::ObjectNull)) return {};
        Leave();
    }
    void Field(std::string& out) {
        const std::string_view s = Str();
        // The fields are empty here: building the text is quicker than assigning into one.
        out = std::string(s);
    }
    Vector3Data Vector() {
        // Comparing addresses suffices, because Describe and Meta hand out pointers into Layouts.
        if (InlineObject() != &l_.vector3) Leave();
        Vector3Data v;
        v.x = F32();
        v.y = F32();
        v.z = F32();
        return v;
    }
    QuaternionData Rotation() {
        if (InlineObject() != &l_.quaternion) Leave();
        QuaternionData q;
        q.x = F32();
        q.y = F32();
        q.z = F32();
        q.w = F32();
        return q;
    }
    int Enum(const NrbfClass& cls) {
        // Only the object form is read; a bare number is left to In::Enum.
        if (InlineObject() != &cls) Leave();
        return I32();
    }
    DateTime Date() {
        // Follows In::Date step by step, so that both readers give the same time for the same
        // bytes.
        const auto raw = Raw<uint64_t>();
        const auto ticks = static_cast<int64_t>(raw & Nrbf::kDateTimeTicksMask);
        if (ticks > kMaxTicks) return {0};
        if ((raw & ~Nrbf::kDateTimeTicksMask) == Nrbf::kDateTimeKindUtc)
            return {std::min(DateTime::FromUtc(ticks).ticks, kMaxTicks)};
        return {ticks};
    }
    // A reference the reader does not follow (a map's key comparer): it must name a record.
    void LooseReference() {
        using RT = Nrbf::RecordType;
        const uint8_t type = RecordType();
        if (type == static_cast<uint8_t>(RT::ObjectNull)) return;
        if (type != static_cast<uint8_t>(RT::MemberReference)) Leave();
        const int32_t id = I32();
        // Only the range is checked, as the record may still follow; Root looks the id up at the
        // end.
        if (id <= 0 || static_cast<size_t>(id) >= limit_) Leave();
        loose_refs_.push_back(id);
    }

    // ---- maps ----
    template <typename K, typename V>
    static const MapClasses& ClassesFor(const Layouts& l) {
        return ClassesOf(l, static_cast<const OrderedMap<K, V>*>(nullptr));
    }
    template <typename K, typename V>
    void MapMember(std::optional<OrderedMap<K, V>>& out) {
        using RT = Nrbf::RecordType;
        // A map is null or a reference to a record further on; one written in place is left to the
        // graph reader.
        const uint8_t type = RecordType();
        if (type == static_cast<uint8_t>(RT::ObjectNull)) {
            out.reset();
            return;
        }
        if (type != static_cast<uint8_t>(RT::MemberReference)) Leave();
        // Made first, because Await needs the map's address. The address holds, as the PlayerData
        // is on the heap and is not moved while reading.
        out.emplace();
        Await(I32(), &Direct::Dictionary<K, V>, &*out);
    }
    // As the graph reader restores a map: the saved bucket table size kept sane, the change
    // counter started so that adding the pairs ends it at the saved value.
    template <typename K, typename V>
    static void Start(OrderedMap<K, V>& map, int version, int hash_size, int count) {
        // Must stay equal to the same step in In::ReadMap. Without pairs, sizes from 0 to 64 are
        // kept and others replaced.
        if (hash_size < 0 || (hash_size == 0 && count > 0) || hash_size > 2 * count + 64)
            hash_size = count > 0 || hash_size != 0 ? detail::HashPrimeAtLeast(count) : 0;
        // Version 5 with 5 pairs starts at 0.
        const int64_t start = std::max<int64_t>(INT32_MIN, static_cast<int64_t>(version) - count);
        map.Restore(static_cast<int>(start), hash_size, {});
    }
    template <typename K, typename V>
    static void Dictionary(Direct& d, void* dest, const NrbfClass* cls) {
        auto& map = *static_cast<OrderedMap<K, V>*>(dest);
        const MapClasses& mc = ClassesFor<K, V>(d.l_);
        // Which of the two classes came decides whether a pairs member follows.
        if (cls != &mc.full && cls != &mc.empty) Leave();
        const int32_t version = d.I32();
        // The comparer stands between the two numbers, so its reference has to be read to get past
        // it.
        d.LooseReference();
        const int32_t hash_size = d.I32();
        // Without pairs the map can be set up at once; otherwise that waits for Pairs, which knows
        // the count.
        if (cls == &mc.empty) {
            Start(map, version, hash_size, 0);
            return;
        }
        using RT = Nrbf::RecordType;
        const uint8_t type = d.RecordType();
        if (type == static_cast<uint8_t>(RT::ObjectNull)) {
            Start(map, version, hash_size, 0);
            return;
        }
        if (type != static_cast<uint8_t>(RT::MemberReference)) Leave();
        // Both numbers are kept with the awaited array. w is filled in right away, before another
        // Await can move it.
        Waiting& w = d.Await(d.I32(), &Direct::Pairs<K, V>, dest);
        w.version = version;
        w.hash_size = hash_size;
    }
    template <typename K, typename V>
    static void Pairs(Direct& d, void* dest, const NrbfClass* cls) {
        // An array record has no class, so TopRecord passes null for it.
        if (cls) Leave();  // an object where the array of pairs should be
        auto& map = *static_cast<OrderedMap<K, V>*>(dest);
        const MapClasses& mc = ClassesFor<K, V>(d.l_);
        // A one-dimensional array: its kind, then a rank of 1, then its length.
        if (d.Byte() != static_cast<uint8_t>(Nrbf::BinaryArrayType::Single) || d.I32() != 1) Leave();
        const int32_t count = d.I32();
        // Every pair takes bytes of its own, so the count is bounded by what is left.
        if (count < 0 || static_cast<size_t>(count) > static_cast<size_t>(d.end_ - d.p_)) Leave();
        if (d.Byte() != static_cast<uint8_t>(BinaryType::SystemClass) || d.Text() != mc.pair_name) Leave();
        Start(map, d.pairs_version_, d.pairs_hash_size_, count);
        for (int32_t i = 0; i < count; ++i) {
            if (d.InlineObject() != &mc.pair) Leave();
            // A text key stays a view into the bytes until its slot makes the text.
            std::conditional_t<std::is_same_v<K, std::string>, std::string_view, K> k{};
            V v{};
            d.Key(k);
            d.Value(v);
            // Moving v leaves the record itself where it is, so the address that Value gave to
            // Await still holds. A repeated key goes to the graph reader, which reports it.
            if (!map.Add(k, std::move(v))) Leave();
        }
    }
    void Key(int& k) { k = I32(); }
    void Key(std::string_view& k) {
        k = Str();
        if (k.data() == nullptr) Leave();  // a null key
    }
    void Key(AttributeType& k) { k = static_cast<AttributeType>(Enum(l_.attribute_type)); }
    void Key(BonusType& k) { k = static_cast<BonusType>(Enum(l_.bonus_type)); }
    void Value(float& v) { v = F32(); }
    void Value(int& v) { v = I32(); }
    template <typename T>
    void Value(std::shared_ptr<T>& v) {
        using RT = Nrbf::RecordType;
        const uint8_t type = RecordType();
        if (type == static_cast<uint8_t>(RT::ObjectNull)) return;
        if (type != static_cast<uint8_t>(RT::MemberReference)) Leave();
        // The record goes into the map still blank and is filled when its turn comes in the
        // stream. If reading stops before that, the whole PlayerData is dropped.
        v = NewRecord<T>();
        Await(I32(), &Direct::Record<T>, v.get());
    }

    // ---- records ----
    // Records of one class are made kChunk at a time, each record sharing its block's ownership,
    // which spares an allocation per record. A block is freed with the last of its records; it
    // is small, so a record kept long holds little else.
    static constexpr size_t kChunk = 32;
    template <typename T>
    struct Chunk {
        std::shared_ptr<T[]> block;
        // Starts as used up, so that the first record makes a block.
        size_t used = kChunk;
    };
    template <typename T>
    std::shared_ptr<T> NewRecord() {
        Chunk<T>& c = std::get<Chunk<T>>(chunks_);
        if (c.used == kChunk) {
            c.block = std::make_shared<T[]>(kChunk);
            c.used = 0;
        }
        // Points at one element while counting as an owner of the whole block. Records 1 to 32
        // come from the first block, and the 33rd makes a new one.
        return std::shared_ptr<T>(c.block, &c.block[c.used++]);
    }
    template <typename T>
    static void Record(Direct& d, void* dest, const NrbfClass* cls) {
        // Waiting stores plain function pointers, so T fixes the type here and the matching
        // overload of Read does the work.
        d.Read(*static_cast<T*>(dest), cls);
    }
    // The Read overloads take members by position and must follow the order in Layouts. Each read
    // is a statement of its own, which fixes the order in which the bytes are taken.
    void Read(InventoryItemData& r, const NrbfClass* cls) {
        if (cls != &l_.inventory_item) Leave();
        Field(r.item_id);
        r.quantity = I32();
        r.durability = F32();
    }
    void Read(DroppedItemData& r, const NrbfClass* cls) {
        if (cls != &l_.dropped) Leave();
        Field(r.uid);
        Field(r.item_id);
        Field(r.scene);
        // The vector is read whole at this place, between scene and quantity, as Out writes it.
        r.pos = Vector();
        r.quantity = I32();
        r.durability = F32();
    }
    void Read(BuiltConstructionData& r, const NrbfClass* cls) {
        if (cls != &l_.built) Leave();
        Field(r.uid);
        Field(r.construction_id);
        Field(r.scene);
        r.pos = Vector();
        r.rot = Rotation();
        r.durability = F32();
    }
    void Read(SowedPlantData& r, const NrbfClass* cls) {
        if (cls != &l_.sowed) Leave();
        Field(r.uid);
        Field(r.plant_id);
        Field(r.scene);
        r.pos = Vector();
        r.rot = Rotation();
        r.growth_stage = I32();
    }
    void Read(TimedBonusData& r, const NrbfClass* cls) {
        if (cls != &l_.bonus_data) Leave();
        r.bonus = static_cast<BonusType>(Enum(l_.bonus_type));
        r.time = F32();
        r.value = F32();
    }
    void Read(StoredItemData& r, const NrbfClass* cls) {
        if (cls != &l_.stored) Leave();
        using RT = Nrbf::RecordType;
        const uint8_t type = RecordType();
        if (type == static_cast<uint8_t>(RT::ObjectNull)) return;  // the box stays empty
        if (type != static_cast<uint8_t>(RT::MemberReference)) Leave();
        // The box lies in a block that does not move, so the address of its items is good until
        // the map arrives.
        Await(I32(), &Direct::Dictionary<int, InventoryItemRef>, &r.items);
    }
    // The plain fields are read at once, while a map only leaves its address with Await. Leaving
    // out or swapping a line would shift what comes after it.
    void Player(PlayerData& d) {
        Field(d.filename);
        Field(d.version);
        d.last_save = Date();
        Field(d.current_scene);
        d.current_entry_index = I32();
        d.current_pos = Vector();
        d.day = I32();
        d.day_time = F32();
        d.master_volume = F32();
        d.music_volume = F32();
        d.sfx_volume = F32();
        MapMember(d.attributes);
        MapMember(d.unique_ids);
        MapMember(d.timed_bonus_effects);
        MapMember(d.inventory);
        MapMember(d.equipped_items);
        MapMember(d.removed_objects);
        MapMember(d.dropped_items);
        MapMember(d.built_constructions);
        MapMember(d.sowed_plants);
        MapMember(d.stored_items);
    }

    const Layouts& l_;
    // The three pointers look into the caller's bytes; begin_ is the base of the string offsets in
    // IdSlot.
    const uint8_t* begin_;
    const uint8_t* p_;
    const uint8_t* end_;
    // One more than the highest id accepted.
    size_t limit_;
    std::vector<const NrbfClass*> known_;
    std::vector<int32_t> libraries_;
    // The size must stay a power of two, because the probing masks with size - 1.
    std::vector<MetaSlot> metas_ = std::vector<MetaSlot>(128);
    // 25 for 128 slots. AddMeta lowers it by one at each doubling, and the two must change
    // together.
    int meta_shift_ = 32 - 7;  // log2 of metas_.size() from 32
    size_t meta_count_ = 0;
    // Indexed by id; slot 0 goes unused, as ids start at 1.
    std::vector<IdSlot> ids_;
    // Entries stay after use, since the slots hold indexes into it.
    std::vector<Waiting> waiting_;
    std::vector<int32_t> loose_refs_;
    std::tuple<Chunk<InventoryItemData>, Chunk<DroppedItemData>, Chunk<BuiltConstructionData>,
               Chunk<SowedPlantData>, Chunk<TimedBonusData>, Chunk<StoredItemData>>
        chunks_;
    int64_t open_ = 0;  // records awaited and not yet read
    int32_t pairs_version_ = 0;
    int32_t pairs_hash_size_ = 0;
};

}  // namespace

std::string SaveFormat::Write(const PlayerData& data) {
    std::string bytes;
    Write(data, bytes);
    return bytes;
}

// Replaces whatever `out` held, so a caller can pass the same string again. The record is read
// through pointers until Root returns and must not change meanwhile.
void SaveFormat::Write(const PlayerData& data, std::string& out) {
    // Sizes from the number of entries, so that the buffers grow once.
    size_t entries = 0;
    auto count = [&](const auto& m) { entries += m ? static_cast<size_t>(m->Count()) : 0; };
    count(data.attributes);
    count(data.unique_ids);
    count(data.timed_bonus_effects);
    count(data.inventory);
    count(data.equipped_items);
    count(data.removed_objects);
    count(data.dropped_items);
    count(data.built_constructions);
    count(data.sowed_plants);
    count(data.stored_items);
    // The boxes' contents are maps of their own and count too; a box without a record is skipped.
    if (data.stored_items)
        for (const auto& [uid, box] : *data.stored_items)
            if (box) entries += static_cast<size_t>(box->items.Count());
    // An estimate that affects memory only: 100 entries ask for 4096 + 100 * 80 = 12096 bytes.
    out.reserve(4096 + entries * 80);
    Out o(out);
    o.Reserve(entries);
    o.Root(data);
}

// Null means the bytes could not be read this way, not that the save is broken. Failed allocations
// end the same way, so Read still goes on to the graph reader.
std::shared_ptr<PlayerData> SaveFormat::ReadUsualLayout(std::string_view bytes) {
    try {
        return Direct(bytes).Root();
    } catch (const NotTheUsualLayout&) {
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    return nullptr;
}

// Leaves `error` as it was when the direct read succeeds, so success shows in the pointer and not
// in the text.
std::shared_ptr<PlayerData> SaveFormat::Read(std::string_view bytes, std::string& error) {
    if (auto d = ReadUsualLayout(bytes)) return d;
    return ReadThroughGraph(bytes, error);
}

// The slower way, which accepts other member orders and number widths and fills `error` on
// failure. It begins again at the first byte, as nothing of a failed direct read is kept.
std::shared_ptr<PlayerData> SaveFormat::ReadThroughGraph(std::string_view bytes, std::string& error) {
    NrbfGraph graph;
    if (!NrbfReader::Parse(std::string(bytes), graph, error)) return nullptr;
    try {
        // The graph has to last only for this call, as the record holds its own copies of the
        // texts.
        return In(graph).Root();
    } catch (const MapError& e) {
        // For a failed member the message begins with its place in the record, as Where spells it.
        error = e.what();
    } catch (const std::bad_alloc&) {
        error = "out of memory while reading";
    }
    return nullptr;
}

}  // namespace Tarnwick
