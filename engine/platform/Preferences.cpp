/*
 * Keeps the string preferences in one in-memory map that Values() fills from the file at first use
 * and hands to the other methods. A change goes into the map and Save() then writes the whole map
 * out. Reload() just drops the loaded flag, so the map is cleared and refilled at the next access.
 */
#include "engine/platform/Preferences.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"

namespace Tarnwick {
namespace {
bool g_loaded = false;
std::filesystem::path PrefsFile() {
    return Platform::DataDir() / "prefs.json";
}
}  // namespace

std::map<std::string, std::string>& Preferences::Values() {
    static std::map<std::string, std::string> values;
    if (!g_loaded) {
        // Set before the read, so a missing or unreadable file gives an empty map and is not tried
        // again until Reload().
        g_loaded = true;
        values.clear();
        std::string text;
        if (Platform::ReadFile(PrefsFile(), text)) {
            auto json = nlohmann::json::parse(text, nullptr, false);
            if (json.is_object()) {
                for (auto& [k, v] : json.items())
                    if (v.is_string()) values[k] = v.get<std::string>();
            } else {
                if (Log::Verbose()) Log::Info("Preferences: ignoring unreadable " + PrefsFile().string());
            }
        }
    }
    return values;
}

void Preferences::Save() {
    nlohmann::json json = nlohmann::json::object();
    for (auto& [k, v] : Values()) json[k] = v;
    std::string error;
    // The replace handler swaps invalid UTF-8 for the replacement character, where dump() would
    // otherwise throw.
    if (!Platform::WriteFileAtomic(
            PrefsFile(), json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n", &error))
        if (Log::Verbose()) Log::Info("Preferences: " + error);
}

std::string Preferences::GetString(const std::string& key, const std::string& fallback) {
    auto& v = Values();
    auto it = v.find(key);
    return it == v.end() ? fallback : it->second;
}

void Preferences::SetString(const std::string& key, const std::string& value) {
    Values()[key] = value;
    Save();
}

bool Preferences::HasKey(const std::string& key) {
    return Values().count(key) > 0;
}

void Preferences::DeleteKey(const std::string& key) {
    // erase() returns 0 for an absent key, which spares a file write.
    if (Values().erase(key)) Save();
}

void Preferences::Reload() {
    g_loaded = false;
}

}  // namespace Tarnwick
