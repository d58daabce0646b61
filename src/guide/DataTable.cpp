/*
 * Decodes a length-prefixed list of strings from a content asset into an insertion-ordered map
 * that the lookups read. InitTable resets the run's state, fetches the bytes, passes them to Read
 * and moves the resulting keys in. Read touches no shared state. The map and the loaded flag sit
 * together in one engine service, and the pointers the lookups hand out point into that map, so
 * they last only until the next InitTable.
 */
#include "guide/DataTable.h"

#include <climits>

#include "engine/content/ContentStore.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Utf8.h"
#include "engine/ui/Font.h"

namespace Tarnwick {

namespace {
const char* const kTableAsset = "Tables/Data";

struct TableState {
    DataTable::Map map;
    bool loaded = false;
};

// Valid UTF-8 stays as it is; every invalid sequence becomes U+FFFD.
std::string CleanUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (uint32_t cp : DecodeUtf8(std::string(bytes))) AppendUtf8(out, cp);
    return out;
}
}  // namespace

DataTable::ReadResult DataTable::Read(std::string_view bytes) {
    ReadResult result;
    size_t at = 0;
    // Reports whatever offset `at` holds and returns the keys read so far along with it, so a
    // branch that wants the start of a string reported sets `at` back first.
    auto stop = [&](const std::string& why) {
        result.error = "byte " + std::to_string(at) + ": " + why;
        return result;
    };
    if (bytes.size() < 4) return stop("the count needs 4 bytes, the table has " + std::to_string(bytes.size()));
    // The uint8_t casts keep a signed char from spreading its sign bit over the higher bytes.
    // Bytes 02 01 00 00 give 2 + 256 = 258.
    const uint32_t raw = uint32_t(uint8_t(bytes[0])) | uint32_t(uint8_t(bytes[1])) << 8 |
                         uint32_t(uint8_t(bytes[2])) << 16 | uint32_t(uint8_t(bytes[3])) << 24;
    // A count with its top bit set becomes negative, so the loop runs zero times and the result is
    // empty with no error.
    const int32_t count = static_cast<int32_t>(raw);
    at = 4;
    std::unordered_map<std::string, bool> seen;
    for (int32_t i = 0; i < count; ++i) {
        // The length prefix: 7 bits a byte, least significant first, at most 5 bytes.
        uint64_t length = 0;
        int shift = 0;
        const size_t prefix_at = at;
        for (;;) {
            if (at >= bytes.size())
                return stop("string " + std::to_string(i + 1) + " of " + std::to_string(count) +
                            ": the length prefix runs past the end");
            const uint8_t b = static_cast<uint8_t>(bytes[at++]);
            // Bytes AC 02 give 44, then 2 << 7 adds 256, so the length is 300. Five bytes carry up
            // to 35 bits, which is why the sum is 64-bit.
            length |= uint64_t(b & 0x7F) << shift;
            if (!(b & 0x80)) break;
            shift += 7;
            if (shift == 35) {
                at = prefix_at;
                return stop("string " + std::to_string(i + 1) + ": length prefix longer than 5 bytes");
            }
        }
        if (length > uint64_t(INT32_MAX)) {
            at = prefix_at;
            return stop("string " + std::to_string(i + 1) + ": length " + std::to_string(length) +
                        " is above " + std::to_string(INT32_MAX));
        }
        // `at` never passes the end, so the subtraction cannot wrap, whereas adding a large length
        // to `at` could on a 32-bit size_t.
        if (length > bytes.size() - at) {
            const size_t left = bytes.size() - at;
            at = prefix_at;
            return stop("string " + std::to_string(i + 1) + " of " + std::to_string(length) + " bytes, only " +
                        std::to_string(left) + " left");
        }
        std::string key = CleanUtf8(bytes.substr(at, length));
        // Compares cleaned text, so two strings that differ only in their invalid bytes can count
        // as a repeat.
        if (seen.count(key)) {
            at = prefix_at;
            return stop("string " + std::to_string(i + 1) + " repeats an earlier one");
        }
        // Steps by the raw length, because cleaning may have changed the key's size.
        at += length;
        // Copies the key before the next line moves it away.
        seen.emplace(key, true);
        result.keys.push_back(std::move(key));
    }
    return result;
}

DataTable::DataTable() {
    InitTable();
}

DataTable::Map& DataTable::Table() {
    return Engine::CurrentService<TableState>().map;
}

bool DataTable::Loaded() {
    return Engine::CurrentService<TableState>().loaded;
}

void DataTable::InitTable() {
    TableState& state = Engine::CurrentService<TableState>();
    // Set ahead of the early returns, so a failed load also counts as done for callers that test
    // Loaded.
    state.loaded = true;
    state.map = Map();
    Engine* engine = Engine::Current();
    if (!engine) return;
    const auto* file = engine->Content().Get<FileAsset>(kTableAsset);
    if (!file) return;  // no table: no text pages
    std::string bytes, error;
    if (!engine->Content().Files().Read(file->ContentPath(), bytes, error)) {
        Log::Error(file->Path() + ": " + error);
        return;
    }
    ReadResult read = Read(bytes);
    for (auto& key : read.keys) {
        // The size before the append is the new entry's position, 0 for the first key. The key is
        // copied here and moved on the next line, so the two lines cannot be swapped.
        state.map.index.emplace(key, state.map.entries.size());
        state.map.entries.emplace_back(std::move(key), DataInfo{});
    }
    if (!read.error.empty())
        Log::Error(file->Path() + ": " + read.error + "; the table keeps the " +
                   std::to_string(state.map.size()) + " strings before it");
}

const DataTable::Map& DataTable::GetAll() {
    return Table();
}

const DataInfo* DataTable::GetByKey(const std::string& key) {
    const Map& m = Table();
    auto it = m.index.find(key);
    return it == m.index.end() ? nullptr : &m.entries[it->second].second;
}

const DataInfo* DataTable::GetByIndex(int index) {
    const Map& m = Table();
    if (index < 0 || static_cast<size_t>(index) >= m.size()) return nullptr;
    return &m.entries[index].second;
}

std::vector<const DataInfo*> DataTable::GetAllList() {
    std::vector<const DataInfo*> out;
    for (auto& [key, info] : Table().entries) out.push_back(&info);
    return out;
}

}  // namespace Tarnwick
