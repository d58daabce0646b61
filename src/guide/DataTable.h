#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Tarnwick {

// The value stored for each key of the guide's text table: an empty record.
struct DataInfo {};

// The guide's text table: its strings as keys in the order of the "Tables/Data" asset. The table
// belongs to the engine run, so it is loaded once per run and outlives scene changes.
class DataTable {
public:
    // Insertion-ordered: the page order is the order of the strings in the asset.
    struct Map {
        std::vector<std::pair<std::string, DataInfo>> entries;
        std::unordered_map<std::string, size_t> index;
        size_t size() const { return entries.size(); }
        bool empty() const { return entries.empty(); }
        auto begin() const { return entries.begin(); }
        auto end() const { return entries.end(); }
    };

    // What the reader made of a table's bytes: the strings up to the first fault, and that
    // fault ("" when the table was whole).
    struct ReadResult {
        std::vector<std::string> keys;
        std::string error;
    };
    // Reads a 32-bit little-endian count and that many strings, each a 7-bit-encoded byte length
    // (at most 5 bytes) and UTF-8 bytes (invalid sequences become U+FFFD). Stops at a truncated
    // count, prefix or string, a prefix with a fifth byte that has its high bit set, a length
    // above the signed 32-bit range, or a repeated string. Nothing is sized from the count or a
    // length: a hostile table costs at most its own size.
    static ReadResult Read(std::string_view bytes);

    // Runs InitTable.
    DataTable();

    // Loads "Tables/Data" of the content into the run's table; one log line when it stops early.
    static void InitTable();
    static const Map& GetAll();
    // The record, or nullptr.
    static const DataInfo* GetByKey(const std::string& key);
    // The record at that position in insertion order, or nullptr outside the table.
    static const DataInfo* GetByIndex(int index);
    static std::vector<const DataInfo*> GetAllList();
    // True once this run loaded the table.
    static bool Loaded();

private:
    static Map& Table();
};

}  // namespace Tarnwick
