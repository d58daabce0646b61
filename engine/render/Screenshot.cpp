/*
 * Packs a finished RGBA8 frame down to RGB and has stb write it as a PNG, once the buffer's length
 * is known to match the picture's sides.
 */
#include "engine/render/Screenshot.h"

#include <stb_image_write.h>

namespace Tarnwick {

bool Screenshot::WritePng(const std::filesystem::path& path, int width, int height,
                          const std::vector<uint8_t>& rgba, std::string& error) {
    if (width <= 0 || height <= 0 || rgba.size() != size_t(width) * height * 4) {
        error = "no frame to write";
        return false;
    }
    // A 2 x 1 frame goes from 8 bytes to 6, and the row stride given to stb is 6 as well.
    std::vector<uint8_t> rgb(size_t(width) * height * 3);
    for (size_t i = 0, j = 0; i < rgba.size(); i += 4, j += 3) {
        rgb[j] = rgba[i];
        rgb[j + 1] = rgba[i + 1];
        rgb[j + 2] = rgba[i + 2];
    }
    if (!stbi_write_png(path.string().c_str(), width, height, 3, rgb.data(), width * 3)) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

}  // namespace Tarnwick
