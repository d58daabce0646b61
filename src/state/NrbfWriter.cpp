#include "state/NrbfWriter.h"

#include <algorithm>
#include <functional>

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
    for (auto& [described, metadata_id] : described_) {
        if (described == &cls) {
            Byte(RecordType::ClassWithId);
            Raw(id);
            Raw(metadata_id);
            return;
        }
    }
    described_.emplace_back(&cls, id);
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

void NrbfWriter::String(std::string_view s) {
    if ((string_count_ + 1) * 2 > strings_.size()) {
        std::vector<StringSlot> old(std::max<size_t>(64, strings_.size() * 2));
        old.swap(strings_);
        for (auto& slot : old) {
            if (slot.id == 0) continue;
            size_t i = slot.hash & (strings_.size() - 1);
            while (strings_[i].id != 0) i = (i + 1) & (strings_.size() - 1);
            strings_[i] = slot;
        }
    }
    size_t hash = std::hash<std::string_view>{}(s);
    size_t i = hash & (strings_.size() - 1);
    while (strings_[i].id != 0) {
        if (strings_[i].hash == hash && strings_[i].text == s) {
            Reference(strings_[i].id);
            return;
        }
        i = (i + 1) & (strings_.size() - 1);
    }
    int32_t id = NewId();
    strings_[i] = {s, hash, id};
    ++string_count_;
    Byte(RecordType::BinaryObjectString);
    Raw(id);
    Text(s);
}

}  // namespace Tarnwick
