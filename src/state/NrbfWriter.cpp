#include "state/NrbfWriter.h"

#include <algorithm>
#include <cstring>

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

void NrbfWriter::Text(std::string_view s) {
    auto n = static_cast<uint32_t>(s.size());
    while (n >= 0x80) {
        out_.push_back(static_cast<char>((n & 0x7F) | 0x80));
        n >>= 7;
    }
    out_.push_back(static_cast<char>(n));
    out_.append(s);
}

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
        char b[9];
        b[0] = static_cast<char>(RecordType::ClassWithId);
        std::memcpy(b + 1, &id, 4);
        std::memcpy(b + 5, known, 4);
        out_.append(b, 9);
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

namespace {
// A quick hash of short texts, eight bytes at a time.
uint32_t HashText(std::string_view s) {
    uint64_t h = 0x9E3779B97F4A7C15ull ^ s.size();
    const char* p = s.data();
    size_t n = s.size();
    while (n >= 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        h = (h ^ w) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 29;
        p += 8;
        n -= 8;
    }
    // The last few bytes as whole loads (a byte-wise copy into a word stalls the load after it):
    // the string's last eight bytes when it has them, else two overlapping halves or three bytes.
    uint64_t w = 0;
    if (n > 0) {
        if (s.size() >= 8) {
            std::memcpy(&w, s.data() + s.size() - 8, 8);
        } else if (n >= 4) {
            uint32_t a, b;
            std::memcpy(&a, p, 4);
            std::memcpy(&b, p + n - 4, 4);
            w = a | (static_cast<uint64_t>(b) << 32);
        } else {
            const auto* u = reinterpret_cast<const unsigned char*>(p);
            w = u[0] | (static_cast<uint64_t>(u[n / 2]) << 8) | (static_cast<uint64_t>(u[n - 1]) << 16);
        }
    }
    h ^= w;
    // The final mix of MurmurHash3, so that every input bit reaches the low bits used as index.
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return static_cast<uint32_t>(h);
}
}  // namespace

void NrbfWriter::PrefetchString(std::string_view s) const {
    if (string_slots_.empty()) return;
    prefetched_ = s;
    prefetched_hash_ = HashText(s);
    __builtin_prefetch(&string_slots_[prefetched_hash_ & (string_slots_.size() - 1)]);
}

void NrbfWriter::ReserveStrings(size_t count) {
    size_t slots = 64;
    while (slots < count * 2) slots *= 2;
    if (slots > string_slots_.size()) GrowStrings(slots);
    texts_.reserve(count);
    text_ids_.reserve(count);
}

void NrbfWriter::GrowStrings(size_t slots) {
    std::vector<StringSlot> old(slots);
    old.swap(string_slots_);
    size_t mask = string_slots_.size() - 1;
    for (const StringSlot& slot : old) {
        if (slot.index == 0) continue;
        size_t i = slot.hash & mask;
        while (string_slots_[i].index != 0) i = (i + 1) & mask;
        string_slots_[i] = slot;
    }
}

int32_t NrbfWriter::String(std::string_view s) {
    if ((texts_.size() + 1) * 2 > string_slots_.size())
        GrowStrings(std::max<size_t>(64, string_slots_.size() * 2));
    const uint32_t hash =
        s.data() == prefetched_.data() && s.size() == prefetched_.size() ? prefetched_hash_ : HashText(s);
    prefetched_ = {};
    size_t mask = string_slots_.size() - 1;
    size_t i = hash & mask;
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
    string_slots_[i] = {hash, static_cast<uint32_t>(texts_.size())};
    // The record's head (type, id, length) in one append, then the text.
    char head[10];
    head[0] = static_cast<char>(RecordType::BinaryObjectString);
    std::memcpy(head + 1, &id, 4);
    size_t at = 5;
    auto n = static_cast<uint32_t>(s.size());
    while (n >= 0x80) {
        head[at++] = static_cast<char>((n & 0x7F) | 0x80);
        n >>= 7;
    }
    head[at++] = static_cast<char>(n);
    out_.append(head, at);
    out_.append(s);
    return id;
}

}  // namespace Tarnwick
