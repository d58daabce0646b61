#pragma once
#include <filesystem>
#include <string>

namespace Tarnwick {

// Writes a JSON Schema per asset kind ("<Kind>.schema.json") and one for any asset file
// ("asset.schema.json", choosing by "$type"), all generated from the registered field tables.
// Returns false with a message when the folder cannot be written.
bool WriteContentSchemas(const std::filesystem::path& dir, std::string& error);

}  // namespace Tarnwick
