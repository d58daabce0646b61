/*
 * Turns the bytes of an MS-NRBF stream into the flat tables of an NrbfGraph by recursive descent,
 * without instantiating anything. Parse first moves the bytes into the graph, because the strings
 * kept are views into them, then runs one Parser over them from front to back. Nested objects and
 * arrays add to the same pools while their owner is still being read, so positions are held as
 * indices, not pointers. References may point forward and are therefore collected on the way and
 * checked after the end record. A fault is thrown up to Parse, which empties the graph again.
 */
#include "state/NrbfReader.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

namespace Tarnwick {
using Nrbf::BinaryType;
using Nrbf::PrimitiveType;
using Nrbf::RecordType;
using Kind = NrbfValue::Kind;

namespace {

// Carries the message of a fault out of any depth of the recursion to Parse, the one place that
// catches it.
struct ParseError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One pass over the graph's bytes with p_ as the cursor, which moves forward and never back. A
// Parser serves for a single stream, since the class descriptions and references it gathers hold
// for that stream alone.
class Parser {
public:
    // The graph must already own its bytes here: the cursor and later the string views point into
    // that buffer.
    explicit Parser(NrbfGraph& g) : g_(g) {
        const std::string& b = *g.bytes;
        p_ = reinterpret_cast<const uint8_t*>(b.data());
        begin_ = p_;
        end_ = p_ + b.size();
        // Room for what a typical stream of this size holds (reserving touches no memory).
        g.values.reserve(b.size() / 6);
        g.objects.reserve(b.size() / 24);
        g.strings.reserve(b.size() / 24);
        // A record with an id takes at least five bytes, one for its kind and four for the id. A
        // stream of 1000 bytes thus holds at most 200 of them, and ids given out in sequence from
        // 1 fit into the 216 places reserved.
        g.ReserveIds(b.size() / 5 + 16);
    }

    // Reads the header, then top-level records up to the end record, and only then checks what
    // could not be judged earlier: that nothing follows, that the references have their records
    // and that the root exists.
    void Run() {
        if (Left() == 0) Fail("empty file");
        if (ReadByte() != static_cast<uint8_t>(RecordType::SerializedStreamHeader))
            Fail("not a serialised stream (no header record)", 0);
        int32_t root_id = I32();
        I32();  // header id
        int32_t major = I32();
        int32_t minor = I32();
        if (major != 1 || minor != 0)
            Fail("unsupported stream version " + std::to_string(major) + "." + std::to_string(minor));
        for (;;) {
            if (Left() == 0) Fail("stream ends without its end record");
            // Taken before the kind byte, so that a fault names the byte where the record starts.
            size_t at = Offset();
            auto type = ReadByte();
            if (type == static_cast<uint8_t>(RecordType::MessageEnd)) break;
            if (type == static_cast<uint8_t>(RecordType::BinaryLibrary)) {
                Library();
                continue;
            }
            // Nested values are consumed inside Record, so this loop sees just the outermost
            // records. References, nulls and bare primitives belong to no object here and are
            // refused.
            NrbfValue v = Record(type, at, 0, false);
            if (v.kind != Kind::Object && v.kind != Kind::Array && v.kind != Kind::String)
                Fail("record kind " + std::to_string(type) + " cannot stand at the top level", at);
        }
        if (Left() != 0) Fail("bytes after the end record");
        // Null means a missing record here, because the values registered are strings, objects and
        // arrays, never nulls.
        for (auto& [id, at] : references_)
            if (Lookup(id).kind == Kind::Null)
                Fail("reference to object " + std::to_string(id) + ", which the stream does not hold", at);
        g_.SetRoot(root_id);
        if (Lookup(root_id).kind == Kind::Null)
            Fail("the root object " + std::to_string(root_id) + " is missing");
    }

private:
    [[noreturn]] void Fail(const std::string& what) { Fail(what, Offset()); }
    // Does not return: the exception leaves all nested reads at once, so callers carry no error
    // paths and can rely on the checked condition afterwards.
    [[noreturn]] void Fail(const std::string& what, size_t at) {
        throw ParseError("at byte " + std::to_string(at) + ": " + what);
    }

    size_t Left() const { return static_cast<size_t>(end_ - p_); }
    size_t Offset() const { return static_cast<size_t>(p_ - begin_); }
    // Compares with the bytes left instead of adding n to the cursor, so a huge n cannot overflow
    // the pointer.
    void Need(size_t n, const char* what) {
        if (Left() < n)
            Fail(std::string("truncated ") + what + " (" + std::to_string(n) + " bytes needed, " +
                 std::to_string(Left()) + " left)");
    }
    uint8_t ReadByte() {
        Need(1, "record");
        return *p_++;
    }
    template <typename T>
    T Raw(const char* what) {
        // Copied with memcpy because a value may stand at any address, aligned or not. The bytes
        // are taken in the machine's own order, which has to be little-endian like the stream.
        Need(sizeof(T), what);
        T v;
        std::memcpy(&v, p_, sizeof(T));
        p_ += sizeof(T);
        return v;
    }
    int32_t I32() { return Raw<int32_t>("number"); }

    // A non-negative count that cannot exceed what the rest of the input could hold.
    int32_t Count(const char* what, size_t min_bytes_each) {
        size_t at = Offset();
        int32_t n = I32();
        if (n < 0) Fail(std::string("negative ") + what + " " + std::to_string(n), at);
        // The product is formed in 64 bits, so a large count cannot wrap and slip under the limit.
        // With 0 bytes per item just the sign is checked; arrays of records use that, as a null
        // run of a few bytes can stand for millions of elements.
        if (min_bytes_each > 0 && static_cast<uint64_t>(n) * min_bytes_each > Left())
            Fail(std::string(what) + " " + std::to_string(n) + " exceeds the " + std::to_string(Left()) +
                     " bytes left",
                 at);
        return n;
    }

    // Reads a length and then that many bytes as a view, without copying. The length comes in
    // groups of seven bits, lowest first, with the top bit set on all but the last byte: AC 02
    // gives 0x2C + (2 << 7) = 300.
    std::string_view Text() {
        size_t at = Offset();
        uint32_t len = 0;
        for (int shift = 0;; shift += 7) {
            if (shift == 35) Fail("string length longer than five bytes", at);
            uint8_t b = ReadByte();
            // Four bytes have given 28 bits by now, so the fifth may add three more at most, which
            // keeps the length below 2^31.
            if (shift == 28 && b > 0x07) Fail("string length beyond 2^31", at);
            len |= static_cast<uint32_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) break;
        }
        if (len > Left())
            Fail("string of " + std::to_string(len) + " bytes but only " + std::to_string(Left()) + " left",
                 at);
        std::string_view s(reinterpret_cast<const char*>(p_), len);
        p_ += len;
        return s;
    }

    uint32_t AddString(std::string_view s) {
        g_.strings.push_back(s);
        return static_cast<uint32_t>(g_.strings.size() - 1);
    }

    // --- ids -------------------------------------------------------------------------------
    NrbfValue Lookup(int32_t id) const { return g_.Find(id); }
    // Objects with negative ids stay out of the table, so such an id may repeat among them.
    // Strings and arrays are entered whatever the sign, and a repeated id is a fault for them.
    void Register(int32_t id, const NrbfValue& v, size_t at) {
        if (id == 0) Fail("object id 0", at);
        // Negative ids belong to values written inline (value types), which nothing refers to.
        if (id < 0 && (v.kind == Kind::Object)) return;
        if (!g_.Register(id, v)) Fail("object id " + std::to_string(id) + " used twice", at);
    }

    // --- records ---------------------------------------------------------------------------
    void Library() {
        size_t at = Offset();
        int32_t id = I32();
        std::string_view name = Text();
        for (auto& [lib, n] : g_.libraries)
            if (lib == id) Fail("library id " + std::to_string(id) + " used twice", at);
        g_.libraries.emplace_back(id, name);
    }

    // A library has to be declared ahead of the first class that names it, so this is asked during
    // the read and not at the end as for references.
    bool KnownLibrary(int32_t id) const {
        for (auto& [lib, n] : g_.libraries)
            if (lib == id) return true;
        return false;
    }

    // The fewest bytes one value takes in the stream, used to test array lengths before memory is
    // reserved. A Decimal is text with a length in front, so it has at least that one byte. 0
    // marks a type that ReadPrimitiveType must refuse.
    static size_t PrimitiveSize(PrimitiveType t) {
        switch (t) {
            case PrimitiveType::Boolean:
            case PrimitiveType::Byte:
            case PrimitiveType::SByte:
            case PrimitiveType::Char:  // at least one byte
            case PrimitiveType::Decimal:
                return 1;
            case PrimitiveType::Int16:
            case PrimitiveType::UInt16:
                return 2;
            case PrimitiveType::Int32:
            case PrimitiveType::UInt32:
            case PrimitiveType::Single:
                return 4;
            case PrimitiveType::Int64:
            case PrimitiveType::UInt64:
            case PrimitiveType::Double:
            case PrimitiveType::TimeSpan:
            case PrimitiveType::DateTime:
                return 8;
            default:
                return 0;  // not a value type of its own
        }
    }

    PrimitiveType ReadPrimitiveType() {
        size_t at = Offset();
        auto t = static_cast<PrimitiveType>(ReadByte());
        if (PrimitiveSize(t) == 0) Fail("bad primitive type " + std::to_string(static_cast<int>(t)), at);
        return t;
    }

    // Reads a bare value, with no record kind in front, into the union field that suits its type.
    // Whoever uses the value must look at its primitive type first to know which field is set.
    NrbfValue Primitive(PrimitiveType t) {
        NrbfValue v;
        v.kind = Kind::Primitive;
        v.primitive = t;
        switch (t) {
            case PrimitiveType::Boolean:
                v.i = ReadByte() != 0;
                break;
            case PrimitiveType::Byte:
                v.u = ReadByte();
                break;
            case PrimitiveType::SByte:
                // The cast makes the byte signed before it is widened: FF becomes -1, not 255.
                v.i = static_cast<int8_t>(ReadByte());
                break;
            case PrimitiveType::Int16:
                v.i = Raw<int16_t>("Int16");
                break;
            case PrimitiveType::UInt16:
                v.u = Raw<uint16_t>("UInt16");
                break;
            case PrimitiveType::Int32:
                v.i = Raw<int32_t>("Int32");
                break;
            case PrimitiveType::UInt32:
                v.u = Raw<uint32_t>("UInt32");
                break;
            case PrimitiveType::Int64:
                v.i = Raw<int64_t>("Int64");
                break;
            case PrimitiveType::UInt64:
                v.u = Raw<uint64_t>("UInt64");
                break;
            case PrimitiveType::TimeSpan:
                v.i = Raw<int64_t>("TimeSpan");
                break;
            case PrimitiveType::DateTime:
                v.u = Raw<uint64_t>("DateTime");
                break;
            case PrimitiveType::Single:
                v.f = Raw<float>("Single");
                break;
            case PrimitiveType::Double:
                v.f = Raw<double>("Double");
                break;
            case PrimitiveType::Decimal:
                // A Decimal is kept as the text it was written in, so no digits are lost to a
                // binary double.
                v.index = AddString(Text());
                break;
            case PrimitiveType::Char:
                v.u = Char();
                break;
            default:
                Fail("bad primitive type " + std::to_string(static_cast<int>(t)));
        }
        return v;
    }

    uint32_t Char() {
        size_t at = Offset();
        uint8_t b = ReadByte();
        // The lead byte tells how many bytes follow: none below 0x80, one after 110xxxxx, two
        // after 1110xxxx, three after 11110xxx. Any other, such as a stray continuation byte,
        // gives -1.
        int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
        if (extra < 0) Fail("bad UTF-8 character", at);
        // Keeps the payload of the lead byte: five, four or three bits for one, two or three
        // following bytes. C3 A9 gives 0x03, then (0x03 << 6) | 0x29 = 0xE9.
        uint32_t c = extra == 0 ? b : b & (0x3F >> extra);
        for (int i = 0; i < extra; ++i) {
            uint8_t n = ReadByte();
            if ((n & 0xC0) != 0x80) Fail("bad UTF-8 character", at);
            c = (c << 6) | (n & 0x3F);
        }
        return c;
    }

    // Class description of a class record; `typed` records carry member types.
    uint32_t ClassInfo(bool typed, bool system, int32_t& object_id) {
        // Built apart and added to the table once complete. The return value is its index there;
        // object_id receives the id of the object that came with the description.
        NrbfClassInfo info;
        object_id = I32();
        info.name = Text();
        // Every name has at least its length byte, so an impossible count is refused before memory
        // is reserved for it.
        int32_t n = Count("member count", 1);
        info.typed = typed;
        info.member_names.reserve(n);
        for (int32_t i = 0; i < n; ++i) info.member_names.push_back(Text());
        if (typed) {
            Need(static_cast<size_t>(n), "member types");
            info.member_types.resize(n);
            info.member_primitives.resize(n, PrimitiveType::None);
            info.member_classes.resize(n);
            // The type bytes of all members come first, and the extra data that some types need
            // follows in a second run, so the two loops cannot be merged.
            for (int32_t i = 0; i < n; ++i) {
                size_t at = Offset();
                uint8_t t = ReadByte();
                if (t > static_cast<uint8_t>(BinaryType::PrimitiveArray))
                    Fail("bad member type " + std::to_string(t), at);
                info.member_types[i] = static_cast<BinaryType>(t);
            }
            for (int32_t i = 0; i < n; ++i) {
                switch (info.member_types[i]) {
                    case BinaryType::Primitive:
                    case BinaryType::PrimitiveArray:
                        info.member_primitives[i] = ReadPrimitiveType();
                        break;
                    case BinaryType::SystemClass:
                        info.member_classes[i] = Text();
                        break;
                    case BinaryType::Class: {
                        info.member_classes[i] = Text();
                        size_t at = Offset();
                        int32_t lib = I32();
                        if (!KnownLibrary(lib)) Fail("unknown library id " + std::to_string(lib), at);
                        break;
                    }
                    default:
                        break;
                }
            }
        }
        if (!system) {
            size_t at = Offset();
            info.library_id = I32();
            if (!KnownLibrary(info.library_id))
                Fail("unknown library id " + std::to_string(info.library_id), at);
        }
        g_.classes.push_back(std::move(info));
        auto index = static_cast<uint32_t>(g_.classes.size() - 1);
        // Later objects name a description by the id of the object that first carried it. This map
        // is separate from the graph's ids, so a description brought by an inline value with a
        // negative id is found too.
        if (!metadata_.try_emplace(object_id, index).second)
            Fail("class description id " + std::to_string(object_id) + " used twice");
        return index;
    }

    // Adds the object, then reads its member values, which follow directly in the stream in the
    // order of the description.
    NrbfValue Object(int32_t id, uint32_t class_index, size_t at, int depth) {
        NrbfValue v;
        v.kind = Kind::Object;
        v.index = static_cast<uint32_t>(g_.objects.size());
        NrbfObjectData o;
        o.id = id;
        o.class_index = class_index;
        o.first = static_cast<uint32_t>(g_.values.size());
        g_.objects.push_back(o);
        Register(id, v, at);
        const NrbfClassInfo& c = g_.classes[class_index];
        size_t n = c.member_names.size();
        // Every member value takes at least one byte, so this is bounded by the input.
        Need(n, "member values");
        // Places for all members are claimed before any is read, so they stay side by side
        // whatever nested objects add behind them. With 10 values in the pool and 2 members, these
        // take places 10 and 11, and an object nested in the first starts at 12.
        g_.values.resize(g_.values.size() + n);
        for (size_t i = 0; i < n; ++i) {
            const NrbfClassInfo& ci = g_.classes[class_index];  // the table may grow below
            NrbfValue m =
                ci.typed ? Member(ci.member_types[i], ci.member_primitives[i], depth) : Value(depth, false);
            // Stored by index after the read has finished, because reading m may have made the
            // pool move.
            g_.values[o.first + i] = m;
        }
        return v;
    }

    // A primitive member of a typed class has no record kind in front, as the description already
    // gives its type; the others are full records.
    NrbfValue Member(BinaryType t, PrimitiveType p, int depth) {
        if (t == BinaryType::Primitive) return Primitive(p);
        return Value(depth, false);
    }

    // One value written as a record (member or array element).
    NrbfValue Value(int depth, bool in_array) {
        // Library records may stand before any value. They are taken in here until a record comes
        // that yields one.
        for (;;) {
            size_t at = Offset();
            uint8_t type = ReadByte();
            if (type == static_cast<uint8_t>(RecordType::BinaryLibrary)) {
                Library();
                continue;
            }
            return Record(type, at, depth, in_array);
        }
    }

    // Acts on a kind byte already consumed; at is the offset of that byte. The top level has depth
    // 0 and each object or array of records passes depth + 1 to what it holds, so with a limit of
    // 64 the deepest record read is at 63. This bounds the recursion and with it the call stack.
    NrbfValue Record(uint8_t type, size_t at, int depth, bool in_array) {
        if (depth >= NrbfReader::kMaxDepth) Fail("objects nested too deeply", at);
        NrbfValue v;
        switch (static_cast<RecordType>(type)) {
            case RecordType::ClassWithId: {
                int32_t id = I32();
                size_t meta_at = Offset();
                int32_t meta = I32();
                // Objects of one class tend to come in runs: remember the last description.
                if (meta != last_meta_id_ || last_meta_index_ == UINT32_MAX) {
                    auto it = metadata_.find(meta);
                    if (it == metadata_.end())
                        Fail("object refers to class description " + std::to_string(meta) +
                                 ", which was not given before",
                             meta_at);
                    last_meta_id_ = meta;
                    last_meta_index_ = it->second;
                }
                return Object(id, last_meta_index_, at, depth + 1);
            }
            case RecordType::SystemClassWithMembers:
            case RecordType::ClassWithMembers:
            case RecordType::SystemClassWithMembersAndTypes:
            case RecordType::ClassWithMembersAndTypes: {
                auto rt = static_cast<RecordType>(type);
                bool typed = rt == RecordType::SystemClassWithMembersAndTypes ||
                             rt == RecordType::ClassWithMembersAndTypes;
                bool system = rt == RecordType::SystemClassWithMembers ||
                              rt == RecordType::SystemClassWithMembersAndTypes;
                int32_t id = 0;
                // Has to run before Object: it reads the id and the description and leaves the
                // cursor at the first member value.
                uint32_t ci = ClassInfo(typed, system, id);
                return Object(id, ci, at, depth + 1);
            }
            case RecordType::BinaryObjectString: {
                int32_t id = I32();
                v.kind = Kind::String;
                v.index = AddString(Text());
                Register(id, v, at);
                return v;
            }
            case RecordType::MemberReference: {
                v.kind = Kind::Reference;
                v.i = I32();
                references_.emplace_back(static_cast<int32_t>(v.i), at);
                return v;
            }
            case RecordType::ObjectNull:
                return v;
            case RecordType::ObjectNullMultiple256:
            case RecordType::ObjectNullMultiple: {
                // A member holds exactly one value, so a run makes sense just among array
                // elements, where RecordElements counts it against the length.
                if (!in_array) Fail("a run of nulls outside an array", at);
                v.kind = Kind::NullRun;
                if (static_cast<RecordType>(type) == RecordType::ObjectNullMultiple256) {
                    v.u = ReadByte();
                } else {
                    int32_t n = I32();
                    if (n < 0) Fail("negative null count", at);
                    v.u = static_cast<uint64_t>(n);
                }
                return v;
            }
            case RecordType::MemberPrimitiveTyped:
                return Primitive(ReadPrimitiveType());
            case RecordType::BinaryArray:
                return BinaryArray(at, depth + 1);
            case RecordType::ArraySinglePrimitive: {
                int32_t id = I32();
                size_t len_at = Offset();
                int32_t len = I32();
                PrimitiveType p = ReadPrimitiveType();
                if (len < 0) Fail("negative array length", len_at);
                // Bounds what PrimitiveElements reserves: 1000 values of Int32 need 4000 bytes
                // still to come.
                if (static_cast<uint64_t>(len) * PrimitiveSize(p) > Left())
                    Fail("array of " + std::to_string(len) + " values exceeds the " + std::to_string(Left()) +
                             " bytes left",
                         len_at);
                return PrimitiveElements(id, len, p, at);
            }
            case RecordType::ArraySingleObject:
            case RecordType::ArraySingleString: {
                int32_t id = I32();
                int32_t len = Count("array length", 0);
                BinaryType et = static_cast<RecordType>(type) == RecordType::ArraySingleObject
                                    ? BinaryType::Object
                                    : BinaryType::String;
                return RecordElements(id, len, et, {}, at, depth + 1);
            }
            default:
                Fail("unexpected record kind " + std::to_string(type), at);
        }
    }

    // The general array record. Several dimensions end up as one flat array whose length is their
    // product, and the single lengths are not kept: 3 by 4 gives 12 elements.
    NrbfValue BinaryArray(size_t at, int depth) {
        int32_t id = I32();
        size_t kind_at = Offset();
        uint8_t kind = ReadByte();
        if (kind > static_cast<uint8_t>(Nrbf::BinaryArrayType::RectangularOffset))
            Fail("bad array kind " + std::to_string(kind), kind_at);
        size_t rank_at = Offset();
        int32_t rank = I32();
        if (rank < 1 || rank > 32) Fail("bad array rank " + std::to_string(rank), rank_at);
        auto ak = static_cast<Nrbf::BinaryArrayType>(kind);
        if ((ak == Nrbf::BinaryArrayType::Single || ak == Nrbf::BinaryArrayType::SingleOffset ||
             ak == Nrbf::BinaryArrayType::Jagged || ak == Nrbf::BinaryArrayType::JaggedOffset) &&
            rank != 1)
            Fail("bad array rank " + std::to_string(rank), rank_at);
        int64_t total = 1;
        for (int32_t i = 0; i < rank; ++i) {
            int32_t len = Count("array length", 0);
            // The limit is tested after each step, so both factors are at most INT32_MAX and the
            // 64-bit product cannot overflow.
            total *= len;
            if (total > INT32_MAX) Fail("array too large", rank_at);
        }
        // The kinds with lower bounds have the highest numbers, hence the comparison. The bounds
        // are read to move the cursor past them and are not stored.
        if (kind >= static_cast<uint8_t>(Nrbf::BinaryArrayType::SingleOffset))
            for (int32_t i = 0; i < rank; ++i) I32();  // lower bounds
        size_t type_at = Offset();
        uint8_t et = ReadByte();
        if (et > static_cast<uint8_t>(BinaryType::PrimitiveArray))
            Fail("bad array element type " + std::to_string(et), type_at);
        std::string_view element_class;
        PrimitiveType p = PrimitiveType::None;
        switch (static_cast<BinaryType>(et)) {
            case BinaryType::Primitive:
            case BinaryType::PrimitiveArray:
                p = ReadPrimitiveType();
                break;
            case BinaryType::SystemClass:
                element_class = Text();
                break;
            case BinaryType::Class: {
                element_class = Text();
                size_t lib_at = Offset();
                int32_t lib = I32();
                if (!KnownLibrary(lib)) Fail("unknown library id " + std::to_string(lib), lib_at);
                break;
            }
            default:
                break;
        }
        auto len = static_cast<int32_t>(total);
        // Primitives follow as bare values; elements of any other type are records and go through
        // Value.
        if (static_cast<BinaryType>(et) == BinaryType::Primitive) {
            if (static_cast<uint64_t>(len) * PrimitiveSize(p) > Left())
                Fail("array of " + std::to_string(len) + " values exceeds the " + std::to_string(Left()) +
                         " bytes left",
                     at);
            return PrimitiveElements(id, len, p, at);
        }
        return RecordElements(id, len, static_cast<BinaryType>(et), element_class, at, depth);
    }

    // Enters the array without its elements: first and count stay 0 until the caller has read
    // them. The array takes its index and id before anything nested in it does.
    NrbfValue NewArray(int32_t id, int32_t len, BinaryType et, PrimitiveType p, std::string_view cls,
                       size_t at) {
        NrbfValue v;
        v.kind = Kind::Array;
        v.index = static_cast<uint32_t>(g_.arrays.size());
        NrbfArrayData a;
        a.id = id;
        a.length = len;
        a.element_type = et;
        a.element_primitive = p;
        a.element_class = cls;
        g_.arrays.push_back(a);
        Register(id, v, at);
        return v;
    }

    // Can append straight to the pool, because a primitive holds no other records that could get
    // between the elements. The caller must have checked len against the bytes left.
    NrbfValue PrimitiveElements(int32_t id, int32_t len, PrimitiveType p, size_t at) {
        NrbfValue v = NewArray(id, len, BinaryType::Primitive, p, {}, at);
        auto first = static_cast<uint32_t>(g_.values.size());
        g_.values.reserve(g_.values.size() + len);
        for (int32_t i = 0; i < len; ++i) g_.values.push_back(Primitive(p));
        g_.arrays[v.index].first = first;
        g_.arrays[v.index].count = static_cast<uint32_t>(len);
        return v;
    }

    NrbfValue RecordElements(int32_t id, int32_t len, BinaryType et, std::string_view cls, size_t at,
                             int depth) {
        NrbfValue v = NewArray(id, len, et, PrimitiveType::None, cls, at);
        // Elements are gathered apart because inline objects add their own members to the pool.
        std::vector<NrbfValue> elements;
        // Null runs let the length go far beyond the input, but each stored element takes at least
        // one byte, so the bytes left are a cap.
        elements.reserve(std::min<size_t>(static_cast<size_t>(len), Left()));
        int64_t filled = 0;
        // Here filled counts logical elements and the vector holds the stored ones. In an array of
        // 10, a string, a run of 8 nulls and a string end the loop with filled at 10 and three
        // values stored.
        while (filled < len) {
            size_t el_at = Offset();
            NrbfValue e = Value(depth, true);
            if (e.kind == Kind::NullRun) {
                // Inside the loop len - filled is at least 1, so the cast keeps its value. A run
                // of 0 would store a value that stands for no element.
                if (e.u == 0 || e.u > static_cast<uint64_t>(len - filled))
                    Fail("run of nulls beyond the array's end", el_at);
                filled += static_cast<int64_t>(e.u);
            } else {
                ++filled;
            }
            elements.push_back(e);
        }
        auto first = static_cast<uint32_t>(g_.values.size());
        g_.values.insert(g_.values.end(), elements.begin(), elements.end());
        // Looked up by index again, since nested arrays may have moved the table after NewArray.
        g_.arrays[v.index].first = first;
        g_.arrays[v.index].count = static_cast<uint32_t>(elements.size());
        return v;
    }

    NrbfGraph& g_;
    const uint8_t* begin_;
    const uint8_t* p_;
    const uint8_t* end_;
    // From the id of the object that brought a description to its index in the graph's classes.
    std::unordered_map<int32_t, uint32_t> metadata_;
    int32_t last_meta_id_ = 0;
    uint32_t last_meta_index_ = UINT32_MAX;
    // Target id and record offset of each reference, for the check at the end of Run.
    std::vector<std::pair<int32_t, size_t>> references_;
};

}  // namespace

// Whatever out held is dropped first. The error text is set on failure and left as it was on
// success.
bool NrbfReader::Parse(std::string bytes, NrbfGraph& out, std::string& error) {
    out = NrbfGraph();
    out.bytes = std::make_unique<const std::string>(std::move(bytes));
    try {
        // Built inside the try because its reserves can already run out of memory.
        Parser parser(out);
        parser.Run();
        return true;
    } catch (const ParseError& e) {
        error = e.what();
    } catch (const std::bad_alloc&) {
        error = "out of memory while reading";
    } catch (const std::length_error&) {
        // A vector asked for more than it can ever hold throws this instead of bad_alloc; to the
        // caller it means the same.
        error = "out of memory while reading";
    }
    // A half-read graph is not handed out: its references may lack the records that Resolve counts
    // on.
    out = NrbfGraph();
    return false;
}

}  // namespace Tarnwick
