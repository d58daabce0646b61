#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/Asset.h"

namespace Tarnwick {

struct ReadContext;

// RGBA8 pixels, rows from the bottom up as the renderer wants them.
class Texture : public Asset {
public:
    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::vector<uint8_t>& Pixels() const { return pixels_; }
    bool HasAlpha() const { return has_alpha_; }
    uint64_t Version() const { return version_; }

    // Decodes PNG or JPEG bytes; false with a message when they are not an image.
    bool Decode(const uint8_t* bytes, size_t size, std::string& error);
    // Reads the size of PNG or JPEG bytes without decoding a pixel: false with a message for
    // other bytes (the decoding library takes many more formats, some with no signature at all,
    // so that damaged bytes could pass as a picture) and for a side above `max_side`.
    static bool Inspect(const uint8_t* bytes, size_t size, int max_side, int& width, int& height,
                        std::string& error);
    void SetPixels(int width, int height, std::vector<uint8_t> rgba);
    // Content loader for ".png" and ".jpg".
    static std::unique_ptr<Texture> LoadFile(const std::string& path, std::string bytes, ReadContext& ctx);

private:
    int width_ = 0, height_ = 0;
    bool has_alpha_ = false;
    uint64_t version_ = 0;
    std::vector<uint8_t> pixels_;
};

}  // namespace Tarnwick
