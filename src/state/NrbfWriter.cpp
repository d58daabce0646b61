/*
 * Appends the records of an MS-NRBF stream to one growing buffer, in the order of the calls.
 * Header comes first, and Library before any class that is not a platform class, as its id goes
 * into each such description. Object and ClassArray write just what precedes the member values or
 * elements, which the caller writes next. Class descriptions and texts are written in full once,
 * and repeats shrink to an id.
 */
#include "state/NrbfWriter.h"

#include <algorithm>
#include <cstring>

#include "engine/core/TextHash.h"

namespace Tarnwick {
using Nrbf::BinaryType;
using Nrbf::RecordType;

void NrbfWriter::Header(int32_t root_id) {
    Byte(RecordType::SerializedStreamHeader);
    Raw<int32_t>(root_id);
    Raw<int32_t>(-1);  // header id
    Raw<int32_t>(1);   // major version
    Raw<int32_t>(0);   // minor version
}

int32_t NrbfWriter::Library(std::string_view name) {
    library_id_ = NewId();
    Byte(RecordType::BinaryLibrary);
    Raw(library_id_);
    Text(name);
    return library_id_;
}

void NrbfWriter::GrowOut(size_t n) {
    // Within the reserved capacity by small steps (every byte made room for is cleared, so
    // clearing far ahead would touch memory never written); beyond it by doubling, so that a
    // long stream costs few moves. What lies beyond size_ is scratch.
    constexpr size_t kStep = 64 * 1024;
    const size_t need = size_ + n;
    // With size_, buffer and capacity all at 1000000, 10 more bytes give max(1065546, 2000000) =
    // 2000000.
    out_.resize(need <= out_.capacity() ? std::min(out_.capacity(), need + kStep)
                                        : std::max(need + kStep, out_.size() * 2));
}

void NrbfWriter::Text(std::string_view s) {
    // Five bytes are enough for a 32-bit length in groups of seven bits; 300 becomes AC 02. Wrote
    // then counts the bytes really used.
    char* b = Room(5 + s.size());
    size_t at = 0;
    auto n = static_cast<uint32_t>(s.size());
    while (n >= 0x80) {
        b[at++] = static_cast<char>((n & 0x7F) | 0x80);
        n >>= 7;
    }
    b[at++] = static_cast<char>(n);
    std::memcpy(b + at, s.data(), s.size());
    Wrote(at + s.size());
}

// The first object of a class carries the description, and later ones refer to it by that object's
// id. A class with a key is found by index, where 0 means not described yet, so keys must be
// distinct. One without is known by its address, which must not change between calls.
void NrbfWriter::Object(int32_t id, const NrbfClass& cls) {
    int32_t* known = nullptr;
    if (cls.key >= 0) {
        if (described_by_key_.size() <= static_cast<size_t>(cls.key))
            described_by_key_.resize(cls.key + 1, 0);
        known = &described_by_key_[cls.key];
    } else {
        for (auto& [described, metadata_id] : described_)
            if (described == &cls) known = &metadata_id;
    }
    if (known && *known != 0) {
        char* b = Room(9);
        b[0] = static_cast<char>(RecordType::ClassWithId);
        std::memcpy(b + 1, &id, 4);
        std::memcpy(b + 5, known, 4);
        Wrote(9);
        return;
    }
    if (known) {
        *known = id;
    } else {
        described_.emplace_back(&cls, id);
    }
    Byte(cls.system ? RecordType::SystemClassWithMembersAndTypes : RecordType::ClassWithMembersAndTypes);
    Raw(id);
    Text(cls.name);
    Raw(static_cast<int32_t>(cls.members.size()));
    for (auto& m : cls.members) Text(m.name);
    for (auto& m : cls.members) Byte(m.type);
    // Extra data comes after all the type bytes, the order in which the reader's ClassInfo takes
    // it.
    for (auto& m : cls.members) {
        switch (m.type) {
            case BinaryType::Primitive:
            case BinaryType::PrimitiveArray:
                Byte(m.primitive);
                break;
            case BinaryType::SystemClass:
                Text(m.class_name);
                break;
            case BinaryType::Class:
                Text(m.class_name);
                Raw(library_id_);
                break;
            default:
                break;
        }
    }
    if (!cls.system) Raw(library_id_);
}

void NrbfWriter::ClassArray(int32_t id, int32_t length, std::string_view element_class, bool system) {
    Byte(RecordType::BinaryArray);
    Raw(id);
    Byte(Nrbf::BinaryArrayType::Single);
    Raw<int32_t>(1);  // rank
    Raw(length);
    Byte(system ? BinaryType::SystemClass : BinaryType::Class);
    Text(element_class);
    if (!system) Raw(library_id_);
}

void NrbfWriter::PrefetchString(std::string_view s) {
    if (string_slots_.empty() || ahead_given_ - ahead_taken_ == kPrefetchDepth) return;
    const auto hash = static_cast<uint32_t>(HashText(s));
    // Texts should be announced in the order String gets them. If the table grows in between, just
    // the prefetch is wasted; the hash stays valid.
    ahead_[ahead_given_++ % kPrefetchDepth] = {s, hash};
    __builtin_prefetch(&string_slots_[hash & (string_slots_.size() - 1)]);
}

// The table is kept at most three quarters full: linear probing stays short, and the table
// stays small enough to sit mostly in cache.
static bool StringTableFull(size_t texts, size_t slots) {
    // 64 slots take 48 texts but not 49. With no slots even one text is too many, so the first
    // String creates the table.
    return texts * 4 > slots * 3;
}

void NrbfWriter::ReserveStrings(size_t count) {
    size_t slots = 64;
    while (StringTableFull(count, slots)) slots *= 2;
    if (slots > string_slots_.size()) GrowStrings(slots);
    texts_.reserve(count);
    text_ids_.reserve(count);
}

void NrbfWriter::GrowStrings(size_t slots) {
    std::vector<StringSlot> old(slots);
    old.swap(string_slots_);
    size_t mask = string_slots_.size() - 1;
    // The hash kept in each slot saves hashing the texts again, and as they all differ, the first
    // empty slot will do.
    for (const StringSlot& slot : old) {
        if (slot.index == 0) continue;
        size_t i = slot.hash & mask;
        while (string_slots_[i].index != 0) i = (i + 1) & mask;
        string_slots_[i] = slot;
    }
}

int32_t NrbfWriter::String(std::string_view s) {
    // Growth comes before the search, because it would move the slot found.
    if (StringTableFull(texts_.size() + 1, string_slots_.size()))
        GrowStrings(std::max<size_t>(64, string_slots_.size() * 2));
    uint32_t hash;
    // Compares address and length, not characters. Without a match the text is simply hashed here.
    if (ahead_taken_ != ahead_given_ && ahead_[ahead_taken_ % kPrefetchDepth].text.data() == s.data() &&
        ahead_[ahead_taken_ % kPrefetchDepth].text.size() == s.size()) {
        hash = ahead_[ahead_taken_++ % kPrefetchDepth].hash;
    } else {
        hash = static_cast<uint32_t>(HashText(s));
    }
    size_t mask = string_slots_.size() - 1;
    size_t i = hash & mask;
    // Ends at an empty slot at the latest, as the table is never full; that slot then takes the
    // new text.
    while (string_slots_[i].index != 0) {
        const StringSlot& slot = string_slots_[i];
        if (slot.hash == hash && texts_[slot.index - 1] == s) {
            Reference(text_ids_[slot.index - 1]);
            return text_ids_[slot.index - 1];
        }
        i = (i + 1) & mask;
    }
    int32_t id = NewId();
    texts_.push_back(s);
    text_ids_.push_back(id);
    // The size after the push is the index counted from 1, as 0 marks an empty slot.
    string_slots_[i] = {hash, static_cast<uint32_t>(texts_.size())};
    char* b = Room(1 + 4);
    b[0] = static_cast<char>(RecordType::BinaryObjectString);
    std::memcpy(b + 1, &id, 4);
    Wrote(5);
    Text(s);
    return id;
}

}  // namespace Tarnwick
