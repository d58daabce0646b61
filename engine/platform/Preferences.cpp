#include "engine/platform/Preferences.h"

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"

namespace Tarnwick {
namespace {
// The preferences of one engine run (a service of the Engine).
struct PreferenceValues {
    bool loaded = false;
    std::map<std::string, std::string> values;
};
PreferenceValues& State() {
    return Engine::CurrentService<PreferenceValues>();
}
std::filesystem::path PrefsFile() {
    return Platform::DataDir() / "prefs.json";
}
}  // namespace

std::map<std::string, std::string>& Preferences::Values() {
    PreferenceValues& state = State();
    auto& values = state.values;
    if (!state.loaded) {
        state.loaded = true;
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
    if (Values().erase(key)) Save();
}

void Preferences::Reload() {
    State().loaded = false;
}

}  // namespace Tarnwick
