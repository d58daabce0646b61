#pragma once
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "state/NrbfFormat.h"

namespace Tarnwick {

// One member of a class description: its name and how its value is written.
struct NrbfMember {
    std::string name;
    Nrbf::BinaryType type = Nrbf::BinaryType::Primitive;
    Nrbf::PrimitiveType primitive = Nrbf::PrimitiveType::None;  // for Primitive and PrimitiveArray
    std::string class_name;                                     // for SystemClass and Class
};

// A class description: written in full once per stream, later objects refer back to it.
struct NrbfClass {
    std::string name;
    bool system = false;  // a platform class (no library id) rather than one of the game's library
    std::vector<NrbfMember> members;
    // Optional small number unique among the classes of one stream: spares the writer a search.
    int key = -1;
};

// Appends an MS-NRBF stream to a byte string. The caller walks its own object graph and writes
// records in the formatter's order; the writer keeps ids, class descriptions and the string table.
// Every non-system class belongs to the one library named by Library().
class NrbfWriter {
    static_assert(std::endian::native == std::endian::little, "the stream is little-endian");

public:
    // Bytes go after the first `start` bytes of `out` (by default, after all it holds); what lies
    // beyond is room to write over, so a buffer written before is reused without clearing it. The
    // writer works ahead in `out` and trims it to what was written at MessageEnd (and when the
    // writer is destroyed, if it never got there).
    explicit NrbfWriter(std::string& out) : out_(out), size_(out.size()) {}
    NrbfWriter(std::string& out, size_t start) : out_(out), size_(std::min(start, out.size())) {}
    ~NrbfWriter() { Finish(); }
    NrbfWriter(const NrbfWriter&) = delete;
    NrbfWriter& operator=(const NrbfWriter&) = delete;

    void Header(int32_t root_id);
    // Writes the library record under a fresh id; the classes written later belong to it.
    int32_t Library(std::string_view name);
    void MessageEnd() {
        Byte(Nrbf::RecordType::MessageEnd);
        Finish();
    }

    // Ids: positive for objects written as their own record, negative for values written inline.
    int32_t NewId() { return next_id_++; }
    int32_t NewValueId() { return -(next_id_++); }
    // The first id NewId will hand out (the root has to be known before anything else).
    void SetNextId(int32_t id) { next_id_ = id; }

    // The record that opens an object of `cls`; its member values follow, in member order.
    void Object(int32_t id, const NrbfClass& cls);
    // A single-dimension, zero-based array of `length` class values (written inline after it).
    void ClassArray(int32_t id, int32_t length, std::string_view element_class, bool system);

    // Member values. Primitive members are written bare; the others as records.
    void Int32(int32_t v) { Raw(v); }
    void Int64(int64_t v) { Raw(v); }
    void Single(float v) { Raw(v); }
    void Double(double v) { Raw(v); }
    void Boolean(bool v) { Byte(v ? 1 : 0); }
    void DateTime(uint64_t raw) { Raw(raw); }
    // A string record the first time the text is written, a reference to it afterwards; returns
    // the id of the string record. The text must stay alive until the stream is finished.
    int32_t String(std::string_view s);
    // Starts fetching the table slot of a string about to be written (a hint, nothing else). Up to
    // kPrefetchDepth texts may be hinted ahead of their String calls, in the order of those calls;
    // their hashes are kept for them, so each text must stay alive and unchanged up to its call.
    static constexpr size_t kPrefetchDepth = 8;
    void PrefetchString(std::string_view s);
    // Room for this many distinct strings, to spare rehashing.
    void ReserveStrings(size_t count);
    void Reference(int32_t id) { Tagged(Nrbf::RecordType::MemberReference, id); }
    void Null() { Byte(Nrbf::RecordType::ObjectNull); }

private:
    // Room for n more bytes at Cursor(); Cursor() is valid up to the next Room call.
    char* Room(size_t n) {
        if (out_.size() - size_ < n) GrowOut(n);
        return out_.data() + size_;
    }
    void Wrote(size_t n) { size_ += n; }
    void GrowOut(size_t n);
    void Finish() {
        if (out_.size() != size_) out_.resize(size_);
    }
    template <typename T>
    void Raw(T v) {
        std::memcpy(Room(sizeof(T)), &v, sizeof(T));
        Wrote(sizeof(T));
    }
    template <typename E>
    void Byte(E v) {
        *Room(1) = static_cast<char>(v);
        Wrote(1);
    }
    // A record type and a 32-bit number in one go (the most common record heads).
    template <typename E>
    void Tagged(E type, int32_t v) {
        char* b = Room(5);
        b[0] = static_cast<char>(type);
        std::memcpy(b + 1, &v, 4);
        Wrote(5);
    }
    void Text(std::string_view s);  // length-prefixed string

    std::string& out_;
    size_t size_;  // bytes of out_ written; the rest is room
    int32_t next_id_ = 1;
    int32_t library_id_ = 0;
    std::vector<std::pair<const NrbfClass*, int32_t>> described_;
    // Strings written so far, by text: open addressing over small slots, since a save has tens
    // of thousands of them.
    struct StringSlot {
        uint32_t hash = 0;
        uint32_t index = 0;  // 1 + index into texts_ and text_ids_; 0: empty slot
    };
    std::vector<StringSlot> string_slots_;
    // Texts given to PrefetchString and their hashes, oldest at ahead_taken_, so that String does
    // not hash them again.
    struct Hinted {
        std::string_view text;
        uint32_t hash = 0;
    };
    Hinted ahead_[kPrefetchDepth];
    size_t ahead_given_ = 0, ahead_taken_ = 0;
    std::vector<std::string_view> texts_;
    std::vector<int32_t> text_ids_;
    void GrowStrings(size_t slots);
    // Class descriptions already written, by NrbfClass::key.
    std::vector<int32_t> described_by_key_;
};

}  // namespace Tarnwick
