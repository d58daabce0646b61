#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Tarnwick {

class Screenshot {
public:
    // Writes RGBA8 pixels (rows top-down) as an opaque PNG; false with a message on failure.
    static bool WritePng(const std::filesystem::path& path, int width, int height,
                         const std::vector<uint8_t>& rgba, std::string& error);
};

}  // namespace Tarnwick
