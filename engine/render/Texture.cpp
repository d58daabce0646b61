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

namespace {
// Whether every chunk's declared length fits in the file. The decoder grows its buffer to a
// declared data length before finding the bytes missing, so a 72-byte file could ask for 2 GiB.
bool PngChunksFit(const uint8_t* bytes, size_t size) {
    size_t at = 8;
    while (at < size) {
        if (size - at < 12) return false;  // length, type and checksum
        const uint64_t length = (uint64_t(bytes[at]) << 24) | (uint64_t(bytes[at + 1]) << 16) |
                                (uint64_t(bytes[at + 2]) << 8) | uint64_t(bytes[at + 3]);
        if (length > size - at - 12) return false;
        const bool end = std::memcmp(bytes + at + 4, "IEND", 4) == 0;
        at += 12 + size_t(length);
        if (end) return true;
    }
    return true;  // no end chunk: the decoder judges that
}
}  // namespace

bool Texture::Inspect(const uint8_t* bytes, size_t size, int max_side, int& width, int& height,
                      std::string& error) {
    width = height = 0;
    if (size == 0 || size > INT_MAX) {
        error = "empty or too large image";
        return false;
    }
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const bool png = size >= 8 && std::memcmp(bytes, kPng, 8) == 0;
    const bool jpeg = size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
    if (!png && !jpeg) {
        error = "not a PNG or JPEG picture";
        return false;
    }
    if (png && !PngChunksFit(bytes, size)) {
        error = "damaged PNG picture: a chunk runs past the end of the file";
        return false;
    }
    int n = 0;
    if (!stbi_info_from_memory(bytes, static_cast<int>(size), &width, &height, &n)) {
        error = std::string("cannot decode the image: ") +
                (stbi_failure_reason() ? stbi_failure_reason() : "unknown");
        width = height = 0;
        return false;
    }
    // Sides and area: a picture of the largest area takes 256 MiB once decoded.
    constexpr size_t kLargestArea = size_t(1) << 26;
    if (width <= 0 || height <= 0 || width > max_side || height > max_side ||
        size_t(width) * size_t(height) > kLargestArea) {
        error = "image size " + std::to_string(width) + " x " + std::to_string(height) + " out of range (at most " +
                std::to_string(max_side) + " a side and 64 million pixels)";
        width = height = 0;
        return false;
    }
    return true;
}

bool Texture::Decode(const uint8_t* bytes, size_t size, std::string& error) {
    int w = 0, h = 0, n = 0;
    // The size is checked before decoding, so that a small file cannot make a huge picture.
    if (!Inspect(bytes, size, 16384, w, h, error)) return false;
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
