#include "engine/render/Texture.h"

#include <atomic>
#include <climits>
#include <cstring>

#include <stb_image.h>

#include "engine/content/Fields.h"

namespace Tarnwick {
namespace {
std::atomic<uint64_t> g_versions{0};
}

void Texture::SetPixels(int width, int height, std::vector<uint8_t> rgba) {
    if (width <= 0 || height <= 0 || rgba.size() != size_t(width) * size_t(height) * 4) {
        width = height = 0;
        rgba.clear();
    }
    width_ = width;
    height_ = height;
    pixels_ = std::move(rgba);
    has_alpha_ = false;
    for (size_t i = 3; i < pixels_.size(); i += 4)
        if (pixels_[i] != 255) {
            has_alpha_ = true;
            break;
        }
    version_ = ++g_versions;  // unique across textures, like mesh versions
}

bool Texture::Decode(const uint8_t* bytes, size_t size, std::string& error) {
    if (size == 0 || size > INT_MAX) {
        error = "empty or too large image";
        return false;
    }
    int w = 0, h = 0, n = 0;
    // Rows are turned here rather than with stb's flip switch: that switch is global, and the
    // glTF loader decodes its pictures through the same library expecting them top-down.
    unsigned char* data = stbi_load_from_memory(bytes, static_cast<int>(size), &w, &h, &n, 4);
    if (!data) {
        error = std::string("cannot decode the image: ") +
                (stbi_failure_reason() ? stbi_failure_reason() : "unknown");
        return false;
    }
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) {
        stbi_image_free(data);
        error = "image size out of range";
        return false;
    }
    const size_t row = size_t(w) * 4;
    std::vector<uint8_t> px(row * size_t(h));
    for (int y = 0; y < h; ++y) std::memcpy(px.data() + size_t(y) * row, data + size_t(h - 1 - y) * row, row);
    stbi_image_free(data);
    SetPixels(w, h, std::move(px));
    return true;
}

std::unique_ptr<Texture> Texture::LoadFile(const std::string& path, std::string bytes, ReadContext& ctx) {
    auto tex = std::make_unique<Texture>();
    std::string error;
    if (!tex->Decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), error)) ctx.Error(0, error);
    return tex;
}

}  // namespace Tarnwick
