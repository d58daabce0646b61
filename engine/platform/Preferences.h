#pragma once
#include <map>
#include <string>

namespace Tarnwick {

// The string preference store, kept in "prefs.json" in the data folder. Every change is
// written at once, atomically.
class Preferences {
public:
    static std::string GetString(const std::string& key, const std::string& fallback = "");
    static void SetString(const std::string& key, const std::string& value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    // Forgets the in-memory copy so the next call reads the file again (data folder changed).
    static void Reload();

private:
    static std::map<std::string, std::string>& Values();
    static void Save();
};

}  // namespace Tarnwick
