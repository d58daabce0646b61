#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace Tarnwick {

class PlayerData;

// Owns the save files ("<name>.data" in the persistent data folder) and keeps one cached record.
// The cache is empty (no saved_data), cached for a name (loaded = that name) or detached
// (loaded none, saved_data kept). The cache belongs to the running Engine, so one run's record
// never reaches the next.
class SaveSystem {
public:
    // LoadData, then a new record of that name when the cache is still empty.
    static std::shared_ptr<PlayerData> Load(const std::string& filename);
    // LoadData, cache `player`, SaveData, then remember the name as "last_save". True only when
    // the file now holds `player`; a failure has been logged and the last good file is kept.
    static bool Save(const std::string& filename, std::shared_ptr<PlayerData> player);
    static void Unload();
    // Forgets the cache when it is for that name, then deletes the file.
    static void Delete(const std::string& filename);
    static std::string GetLastSave();
    static bool IsLoaded();
    static bool IsSaving();

    // Reads the file of `filename` into the cache unless the cache is already for it. A missing
    // file is not an error; any other failure logs "Error Loading Data " and keeps the cache.
    static void LoadData(const std::string& filename);
    // Writes the cache, only when it is for `filename`: to a temporary file, synced, then renamed
    // over the old one, so a failed save leaves the last good file. Failures log "Error Saving Data ".
    // True when the file was written (false too when the cache is not for `filename`).
    static bool SaveData(const std::string& filename);

    // A save name becomes a file name in the data folder: it must be non-empty, at most 128
    // bytes, with no path separator, "..", control character or character that some file
    // systems refuse. `why` gets the reason.
    static bool IsValidName(const std::string& name, std::string* why = nullptr);
    static std::filesystem::path PathOf(const std::string& filename);
    // Back to the initial state (tests, a changed data folder).
    static void Reset();

    // The cache of the current engine run: the save name it reflects (none after Unload) and
    // the cached record.
    static const std::optional<std::string>& Loaded();
    static const std::shared_ptr<PlayerData>& SavedData();

private:
    // Renames the file to "<name>.data.bad" (or a numbered one); false when that failed.
    static bool SetAside(const std::string& filename);
};

}  // namespace Tarnwick
