#pragma once
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/content/Asset.h"

namespace Tarnwick {

struct ReadContext;

// RGBA8 pixels, rows from the bottom up as the renderer wants them. A picture of the content
// is decoded when its pixels are first read (a headless run reads none): the size comes from
// the file's header, checked at load.
class Texture : public Asset {
public:
    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::vector<uint8_t>& Pixels() const {
        DecodeIfPending();
        return pixels_;
    }
    bool HasAlpha() const {
        DecodeIfPending();
        return has_alpha_;
    }
    uint64_t Version() const { return version_; }
    // Whether the pixels are still to be decoded from the file's bytes.
    bool DecodePending() const;

    // Decodes PNG or JPEG bytes; false with a message when they are not an image.
    bool Decode(const uint8_t* bytes, size_t size, std::string& error);
    // Checks the header and structure of PNG or JPEG bytes and keeps them, to be decoded at the
    // first read of the pixels; false with a message when they are not a whole picture. Bytes
    // that pass and still fail to decode become an opaque magenta picture of the header's size,
    // and the failure is logged naming the file.
    bool DecodeLater(std::string bytes, std::string& error);
    // Reads the size of PNG or JPEG bytes without decoding a pixel: false with a message for
    // other bytes (the decoding library takes many more formats, some with no signature at all,
    // so that damaged bytes could pass as a picture) and for a side above `max_side`.
    static bool Inspect(const uint8_t* bytes, size_t size, int max_side, int& width, int& height,
                        std::string& error);
    void SetPixels(int width, int height, std::vector<uint8_t> rgba);
    // Content loader for ".png" and ".jpg".
    static std::unique_ptr<Texture> LoadFile(const std::string& path, std::string bytes, ReadContext& ctx);
    // Decodes a pending picture now, reporting a failure to ctx (content checks).
    void LoadDeferred(ReadContext& ctx) override;

private:
    void DecodeIfPending() const {
        if (pending_) DecodePendingNow(nullptr);
    }
    // Decodes the kept bytes once; false with `error` set when they are not a picture.
    bool DecodePendingNow(std::string* error) const;

    int width_ = 0, height_ = 0;
    uint64_t version_ = 0;
    // The decoded state is a cache of the kept bytes: filled at the first read, even through a
    // const texture, under the mutex so that two readers decode once.
    mutable bool has_alpha_ = false;
    mutable std::vector<uint8_t> pixels_;
    mutable std::string encoded_;
    mutable std::atomic<bool> pending_{false};
    mutable std::mutex decode_mutex_;
};

}  // namespace Tarnwick
