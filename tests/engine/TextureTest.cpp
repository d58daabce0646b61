#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Log.h"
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

// A whole PNG whose compressed pixel data is overwritten with noise: chunks and header are
// sound, the pixels do not decode.
std::string PngWithBrokenData() {
    std::string s = Encoded(false, 6, 4);
    const size_t idat = s.find("IDAT");
    for (size_t i = idat + 6; i < idat + 16 && i < s.size(); ++i) s[i] = static_cast<char>(0xFF);
    return s;
}

TEST(TextureDecode, pictures_kept_for_later_decode_at_first_read_to_the_same_pixels) {
    for (bool jpeg : {false, true}) {
        SCOPED_TRACE(jpeg ? "JPEG" : "PNG");
        const std::string bytes = Encoded(jpeg, 7, 5);
        Texture now, later;
        std::string error;
        ASSERT_TRUE(now.Decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), error)) << error;
        ASSERT_TRUE(later.DecodeLater(bytes, error)) << error;
        // JPEG has no structure to check without decoding: it decodes at once.
        EXPECT_EQ(later.DecodePending(), !jpeg);
        EXPECT_EQ(later.Width(), 7);
        EXPECT_EQ(later.Height(), 5);
        const uint64_t version = later.Version();
        EXPECT_EQ(later.Pixels(), now.Pixels());
        EXPECT_EQ(later.HasAlpha(), now.HasAlpha());
        EXPECT_FALSE(later.DecodePending());
        EXPECT_EQ(later.Version(), version);  // the same picture, already known to the renderer
    }
}

TEST(TextureDecode, a_picture_kept_for_later_is_checked_whole_at_load) {
    const std::string whole = Encoded(false, 4, 4);
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;  // "" when taken
    } cases[] = {
        {"a whole PNG", whole, ""},
        {"a PNG cut before its end chunk", whole.substr(0, whole.size() - 12), "before its end chunk"},
        {"a PNG header and no pixels", PngHeader(4, 4), "no image data"},
        {"a PNG header and its end chunk", PngHeader(4, 4) + std::string("\0\0\0\0IEND\xAE\x42\x60\x82", 12),
         "no image data"},
        {"a PNG chunk longer than the file", PngWithOverlongChunk(), "runs past the end"},
        {"a PNG wider than 16384", PngHeader(20000, 1), "out of range"},
        {"a TGA named .png", Tga(), "not a PNG or JPEG"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Texture tex;
        std::string error;
        const bool taken = tex.DecodeLater(c.bytes, error);
        EXPECT_EQ(taken, !*c.reason) << error;
        if (*c.reason) {
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
            EXPECT_EQ(tex.Width(), 0);
            EXPECT_TRUE(tex.Pixels().empty());
        }
    }
}

TEST(TextureDecode, a_picture_that_fails_its_later_decode_shows_magenta_of_its_size_and_says_so) {
    const std::string broken = PngWithBrokenData();
    {
        Texture tex;
        std::string error;
        ASSERT_TRUE(tex.DecodeLater(broken, error)) << error;
        std::vector<std::string> logged;
        Log::Sink old = Log::SetSink([&](const std::string& line) { logged.push_back(line); });
        const std::vector<uint8_t> px = tex.Pixels();
        Log::SetSink(old);
        ASSERT_EQ(px.size(), size_t(6 * 4 * 4));
        for (size_t i = 0; i < px.size(); i += 4) {
            EXPECT_EQ(px[i], 255);
            EXPECT_EQ(px[i + 1], 0);
            EXPECT_EQ(px[i + 2], 255);
            EXPECT_EQ(px[i + 3], 255);
        }
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_NE(logged[0].find("cannot decode the image"), std::string::npos) << logged[0];
    }
    {
        // A content check decodes at once and reports it as a content error.
        Texture tex;
        std::string error;
        ASSERT_TRUE(tex.DecodeLater(broken, error)) << error;
        std::vector<std::string> errors;
        ReadContext ctx;
        ctx.file = "UI/broken.png";
        ctx.errors = &errors;
        tex.LoadDeferred(ctx);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].rfind("UI/broken.png:0: cannot decode the image", 0), 0u) << errors[0];
        EXPECT_FALSE(tex.DecodePending());
    }
}

}  // namespace
}  // namespace Tarnwick
