#include "state/SaveSystem.h"

#include <set>
#include <system_error>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Preferences.h"
#include "state/PlayerData.h"
#include "state/SaveFormat.h"

namespace Tarnwick {
namespace fs = std::filesystem;

namespace {
// The save system's state of one engine run (a service of the Engine).
struct SaveState {
    std::optional<std::string> loaded;
    bool saving = false;
    std::shared_ptr<PlayerData> saved_data;
    // Names whose file exists but failed to load: set aside before a save replaces it.
    std::set<std::string> unreadable;
    // Every save is written into this one buffer, so a save touches no fresh pages.
    std::string write_buffer;
};
SaveState& State() {
    return Engine::CurrentService<SaveState>();
}

// No save file is anywhere near this (a full record is well under 1 MiB); a bigger file is
// refused by its size, before any of it is read into memory.
constexpr uintmax_t kLargestSaveFile = 64u << 20;
}  // namespace

bool SaveSystem::IsValidName(const std::string& name, std::string* why) {
    auto refuse = [&](const std::string& reason) {
        if (why) *why = reason;
        return false;
    };
    if (name.empty()) return refuse("the save name is empty");
    if (name.size() > 128) return refuse("the save name is longer than 128 bytes");
    if (name.find("..") != std::string::npos) return refuse("the save name contains \"..\"");
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7F) return refuse("the save name contains a control character");
        if (c == '/' || c == '\\') return refuse("the save name contains a path separator");
        if (std::string_view("<>:\"|?*").find(static_cast<char>(c)) != std::string_view::npos)
            return refuse(std::string("the save name contains '") + static_cast<char>(c) + "'");
    }
    if (name.front() == ' ' || name.back() == ' ' || name.back() == '.')
        return refuse("the save name begins or ends with a space or ends with a dot");
    return true;
}

fs::path SaveSystem::PathOf(const std::string& filename) {
    return Platform::DataDir() / (filename + ".data");
}

void SaveSystem::Reset() {
    State() = SaveState();
}

void SaveSystem::Unload() {
    State().loaded.reset();
}

bool SaveSystem::IsLoaded() {
    const SaveState& s = State();
    return s.saved_data && s.loaded && !s.loaded->empty();
}

bool SaveSystem::IsSaving() {
    return State().saving;
}

const std::optional<std::string>& SaveSystem::Loaded() {
    return State().loaded;
}

const std::shared_ptr<PlayerData>& SaveSystem::SavedData() {
    return State().saved_data;
}

std::shared_ptr<PlayerData> SaveSystem::Load(const std::string& filename) {
    LoadData(filename);
    SaveState& s = State();
    if (!s.saved_data) s.saved_data = std::make_shared<PlayerData>(filename);
    return s.saved_data;
}

bool SaveSystem::Save(const std::string& filename, std::shared_ptr<PlayerData> player) {
    std::string why;
    if (!IsValidName(filename, &why)) {
        Log::Error("Error Saving Data refused save name \"" + filename + "\": " + why);
        return false;
    }
    LoadData(filename);
    State().saved_data = std::move(player);
    const bool wrote = SaveData(filename);
    Preferences::SetString("last_save", filename);
    return wrote;
}

void SaveSystem::Delete(const std::string& filename) {
    SaveState& s = State();
    if (s.loaded && *s.loaded == filename) {
        s.loaded.reset();
        s.saved_data.reset();
    }
    std::string why;
    if (!IsValidName(filename, &why)) {
        Log::Error("Error Saving Data refused to delete save \"" + filename + "\": " + why);
        return;
    }
    std::error_code ec;
    fs::remove(PathOf(filename), ec);
    s.unreadable.erase(filename);
}

std::string SaveSystem::GetLastSave() {
    return Preferences::GetString("last_save", "");
}

void SaveSystem::LoadData(const std::string& filename) {
    SaveState& s = State();
    if (s.loaded && *s.loaded == filename) return;
    std::string why;
    if (!IsValidName(filename, &why)) {
        Log::Error("Error Loading Data refused save name \"" + filename + "\": " + why);
        return;
    }
    fs::path path = PathOf(filename);
    std::error_code ec;
    bool exists = fs::exists(path, ec);
    if (exists) {
        std::string error;
        std::shared_ptr<PlayerData> read;
        auto size = fs::file_size(path, ec);
        std::string bytes;
        if (ec) {
            error = "cannot read: " + ec.message();
        } else if (size > kLargestSaveFile) {
            error = "file of " + std::to_string(size) + " bytes is too large for a save";
        } else if (!Platform::ReadFile(path, bytes)) {
            error = "cannot read the file";
        } else {
            read = SaveFormat::Read(std::move(bytes), error);
        }
        if (read) {
            // The stored name is used for later saves and deletes, so it must be a sound one.
            if (!IsValidName(read->filename)) read->filename = filename;
            s.saved_data = std::move(read);
            s.unreadable.erase(filename);
        } else {
            Log::Error("Error Loading Data " + path.string() + ": " + error);
            s.unreadable.insert(filename);
        }
    }
    s.loaded = filename;
}

bool SaveSystem::SetAside(const std::string& filename) {
    fs::path path = PathOf(filename);
    std::error_code ec;
    if (!fs::exists(path, ec)) return true;
    // An earlier set-aside file is never replaced: the next free numbered name is taken.
    fs::path aside = path;
    aside += ".bad";
    for (int n = 1; fs::exists(aside, ec) && n <= 100; ++n) {
        aside = path;
        aside += ".bad" + std::to_string(n);
    }
    if (fs::exists(aside, ec)) {
        Log::Error("Error Saving Data could not set aside the unreadable save " + path.string() +
                   ": too many earlier ones");
        return false;
    }
    fs::rename(path, aside, ec);
    if (ec) {
        Log::Error("Error Saving Data could not set aside the unreadable save " + path.string() + ": " +
                   ec.message());
        return false;
    }
    Log::Error("Error Saving Data set aside the unreadable save " + path.string() + " as " + aside.string());
    return true;
}

bool SaveSystem::SaveData(const std::string& filename) {
    SaveState& s = State();
    if (!IsLoaded() || *s.loaded != filename) return false;
    std::string why;
    if (!IsValidName(filename, &why)) {
        Log::Error("Error Saving Data refused save name \"" + filename + "\": " + why);
        return false;
    }
    // Cleared on every way out, an exception included: a flag left set would block saves for good.
    s.saving = true;
    struct ClearSaving {
        bool& saving;
        ~ClearSaving() { saving = false; }
    } clear_saving{s.saving};
    std::string& bytes = s.write_buffer;
    SaveFormat::Write(*s.saved_data, bytes);
    if (s.unreadable.count(filename)) {
        if (!SetAside(filename)) {
            // Writing now would destroy the only copy of the unreadable file.
            Log::Error("Error Saving Data " + PathOf(filename).string() +
                       ": kept the unreadable file in place");
            return false;
        }
        s.unreadable.erase(filename);
    }
    std::string error;
    if (!Platform::WriteFileAtomic(PathOf(filename), bytes, &error)) {
        Log::Error("Error Saving Data " + error);
        return false;
    }
    return true;
}

}  // namespace Tarnwick
