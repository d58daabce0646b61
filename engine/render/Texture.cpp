#include "engine/render/Texture.h"

#include <atomic>
#include <climits>
#include <cstring>

#include <stb_image.h>

#include "engine/content/Fields.h"
#include "engine/core/Log.h"

namespace Tarnwick {
namespace {
std::atomic<uint64_t> g_versions{0};
}

void Texture::SetPixels(int width, int height, std::vector<uint8_t> rgba) {
    {
        std::lock_guard lock(decode_mutex_);
        pending_ = false;
        encoded_.clear();
    }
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
struct PngChunks {
    bool fit = true;        // every chunk's declared length fits in the file
    bool has_data = false;  // an image data chunk
    bool has_end = false;   // the end chunk
};

// Walks the chunks of PNG bytes. The decoder grows its buffer to a declared data length before
// finding the bytes missing, so a 72-byte file could ask for 2 GiB.
PngChunks WalkPngChunks(const uint8_t* bytes, size_t size) {
    PngChunks out;
    size_t at = 8;
    while (at < size) {
        if (size - at < 12) {  // length, type and checksum
            out.fit = false;
            return out;
        }
        const uint64_t length = (uint64_t(bytes[at]) << 24) | (uint64_t(bytes[at + 1]) << 16) |
                                (uint64_t(bytes[at + 2]) << 8) | uint64_t(bytes[at + 3]);
        if (length > size - at - 12) {
            out.fit = false;
            return out;
        }
        if (std::memcmp(bytes + at + 4, "IDAT", 4) == 0) out.has_data = true;
        const bool end = std::memcmp(bytes + at + 4, "IEND", 4) == 0;
        at += 12 + size_t(length);
        if (end) {
            out.has_end = true;
            return out;
        }
    }
    return out;  // no end chunk: an eager decode lets the decoder judge that
}

bool IsPng(const uint8_t* bytes, size_t size) {
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return size >= 8 && std::memcmp(bytes, kPng, 8) == 0;
}
}  // namespace

bool Texture::Inspect(const uint8_t* bytes, size_t size, int max_side, int& width, int& height,
                      std::string& error) {
    width = height = 0;
    if (size == 0 || size > INT_MAX) {
        error = "empty or too large image";
        return false;
    }
    const bool png = IsPng(bytes, size);
    const bool jpeg = size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
    if (!png && !jpeg) {
        error = "not a PNG or JPEG picture";
        return false;
    }
    if (png && !WalkPngChunks(bytes, size).fit) {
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

bool Texture::DecodeLater(std::string bytes, std::string& error) {
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    // JPEG has no structure to check short of decoding it: it is decoded at once.
    if (!IsPng(data, bytes.size())) return Decode(data, bytes.size(), error);
    int w = 0, h = 0;
    if (!Inspect(data, bytes.size(), 16384, w, h, error)) return false;
    const PngChunks chunks = WalkPngChunks(data, bytes.size());
    if (!chunks.has_data || !chunks.has_end) {
        error = chunks.has_data ? "damaged PNG picture: it ends before its end chunk"
                                : "damaged PNG picture: it holds no image data";
        return false;
    }
    std::lock_guard lock(decode_mutex_);
    width_ = w;
    height_ = h;
    pixels_.clear();
    has_alpha_ = false;
    encoded_ = std::move(bytes);
    version_ = ++g_versions;
    pending_ = true;
    return true;
}

bool Texture::DecodePending() const {
    return pending_;
}

bool Texture::DecodePendingNow(std::string* error_out) const {
    std::lock_guard lock(decode_mutex_);
    if (!pending_) return true;
    int w = 0, h = 0, n = 0;
    const auto* data = reinterpret_cast<const uint8_t*>(encoded_.data());
    unsigned char* decoded = stbi_load_from_memory(data, static_cast<int>(encoded_.size()), &w, &h, &n, 4);
    std::string error;
    const size_t row = size_t(width_) * 4;
    if (!decoded) {
        error = std::string("cannot decode the image: ") +
                (stbi_failure_reason() ? stbi_failure_reason() : "unknown");
    } else if (w != width_ || h != height_) {
        error = "the image decodes to a size other than its header's";
    } else {
        pixels_.resize(row * size_t(h));
        for (int y = 0; y < h; ++y)
            std::memcpy(pixels_.data() + size_t(y) * row, decoded + size_t(h - 1 - y) * row, row);
    }
    if (decoded) stbi_image_free(decoded);
    has_alpha_ = false;
    if (error.empty()) {
        for (size_t i = 3; i < pixels_.size(); i += 4)
            if (pixels_[i] != 255) {
                has_alpha_ = true;
                break;
            }
    } else {
        // The size stays that of the header, which sprites were checked against: a picture
        // that shows where the broken file is used.
        pixels_.assign(row * size_t(height_), 0);
        for (size_t i = 0; i < pixels_.size(); i += 4) {
            pixels_[i] = 255;
            pixels_[i + 2] = 255;
            pixels_[i + 3] = 255;
        }
        if (error_out)
            *error_out = error;
        else
            Log::Error((SourceFile().empty() ? std::string("image") : SourceFile()) + ":0: " + error);
    }
    encoded_.clear();
    encoded_.shrink_to_fit();
    pending_ = false;
    return error.empty();
}

void Texture::LoadDeferred(ReadContext& ctx) {
    std::string error;
    if (!DecodePendingNow(&error)) ctx.Error(0, error);
}

std::unique_ptr<Texture> Texture::LoadFile(const std::string& path, std::string bytes, ReadContext& ctx) {
    auto tex = std::make_unique<Texture>();
    std::string error;
    if (!tex->DecodeLater(std::move(bytes), error)) ctx.Error(0, error);
    return tex;
}

}  // namespace Tarnwick
