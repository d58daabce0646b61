#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/Texture.h"

namespace Tarnwick {
namespace {

std::string Encoded(bool jpeg, int w, int h) {
    std::vector<uint8_t> px(size_t(w) * h * 3);
    for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(i * 29);
    std::string out;
    auto sink = [](void* ctx, void* data, int size) {
        static_cast<std::string*>(ctx)->append(static_cast<const char*>(data), size);
    };
    if (jpeg)
        stbi_write_jpg_to_func(sink, &out, w, h, 3, px.data(), 90);
    else
        stbi_write_png_to_func(sink, &out, w, h, 3, px.data(), w * 3);
    return out;
}

// The signature and header of a PNG of that size, without any pixel data after it.
std::string PngHeader(uint32_t w, uint32_t h) {
    std::string s("\x89PNG\r\n\x1a\n", 8);
    auto be32 = [&](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xFF);
    };
    be32(13);
    s += "IHDR";
    be32(w);
    be32(h);
    s += std::string("\x08\x06\x00\x00\x00", 5);
    be32(0);  // CRC, not checked by the reader
    return s;
}

// A PNG header then a data chunk declaring 256 MiB, of which the file holds a few bytes: the
// decoder would grow its buffer to that length before finding them missing.
std::string PngWithOverlongChunk() {
    std::string s = PngHeader(1, 1);
    s += std::string("\x10\x00\x00\x00IDAT", 8);
    return s + std::string(16, '\0');
}

// An uncompressed 2 x 2 TGA picture: the decoding library reads it, though it has no signature.
std::string Tga() {
    std::string s(18, '\0');
    s[2] = 2;   // true colour
    s[12] = 2;  // width
    s[14] = 2;  // height
    s[16] = 24;
    return s + std::string(12, '\x7f');
}

TEST(TextureDecode, OnlyPngAndJpegPicturesOfASaneSizeAreTaken) {
    struct Case {
        const char* what;
        std::string bytes;
        bool taken;
        const char* reason;
    } cases[] = {
        {"a PNG", Encoded(false, 5, 3), true, ""},
        {"a JPEG", Encoded(true, 8, 8), true, ""},
        {"a TGA named .png", Tga(), false, "not a PNG or JPEG"},
        {"a BMP named .png", std::string("BM") + std::string(60, '\0'), false, "not a PNG or JPEG"},
        {"nothing", "", false, "empty"},
        {"a PNG wider than 16384", PngHeader(20000, 1), false, "out of range"},
        {"a PNG of 10000 x 10000", PngHeader(10000, 10000), false, "out of range"},
        {"a PNG header and no pixels", PngHeader(4, 4), false, "cannot decode"},
        {"a PNG chunk longer than the file", PngWithOverlongChunk(), false, "runs past the end"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Texture tex;
        std::string error;
        bool taken = tex.Decode(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), error);
        EXPECT_EQ(taken, c.taken) << error;
        if (c.taken) {
            EXPECT_GT(tex.Width(), 0);
            EXPECT_EQ(tex.Pixels().size(), size_t(tex.Width()) * tex.Height() * 4);
        } else {
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
            EXPECT_TRUE(tex.Pixels().empty());
        }
    }
}

}  // namespace
}  // namespace Tarnwick
