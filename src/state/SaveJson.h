#pragma once
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace Tarnwick {

class PlayerData;

// The player record as JSON, for people who inspect and repair saves: every field, maps as
// arrays of {"key", "value"} in iteration order (a missing map as null), enumerations by name,
// the date as local "YYYY-MM-DDThh:mm:ss.fffffff".
class SaveJson {
public:
    static nlohmann::ordered_json ToJson(const PlayerData& data);
    // None and a message naming the place ("inventory[2].value.quantity: ...") on bad input.
    static std::shared_ptr<PlayerData> FromJson(const nlohmann::ordered_json& json, std::string& error);
    // JSON text read with the content store's reader (line and column of a syntax error, a depth
    // limit, duplicate keys refused); a number no field can hold is refused with its path.
    static std::shared_ptr<PlayerData> FromText(std::string_view text, std::string& error);

    // Ticks since 0001-01-01 to and from the text form; false for a malformed text.
    static std::string DateText(int64_t ticks);
    static bool ParseDate(const std::string& text, int64_t& ticks);
};

}  // namespace Tarnwick
