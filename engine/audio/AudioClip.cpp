#include "engine/audio/AudioClip.h"

#include <cstring>
#include <fstream>
#include <sstream>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include "engine/content/Fields.h"

namespace Tarnwick {
namespace {

uint32_t U32(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t U16(const std::string& b, size_t at) {
    return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}

bool ReadAll(const std::filesystem::path& file, std::string& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

template <typename Parse>
std::unique_ptr<AudioClip> Load(const std::filesystem::path& file, ReadContext& ctx, Parse parse) {
    auto clip = std::make_unique<AudioClip>();
    std::string bytes, error;
    if (!ReadAll(file, bytes)) {
        ctx.Error(0, "cannot read the sound file");
    } else if (!((*clip).*parse)(std::move(bytes), error)) {
        ctx.Error(0, error);
    }
    return clip;
}

}  // namespace

bool AudioClip::ParseWav(std::string bytes, std::string& error) {
    const size_t n = bytes.size();
    if (n < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        error = "not a WAV file (no RIFF/WAVE header)";
        return false;
    }
    uint16_t format = 0, channels = 0, bits = 0;
    uint32_t rate = 0, data_size = 0;
    bool have_fmt = false, have_data = false;
    size_t at = 12;
    while (at + 8 <= n) {
        uint32_t size = U32(bytes, at + 4);
        size_t body = at + 8;
        if (size > n - body) {
            // A truncated last data chunk still plays what is there.
            if (std::memcmp(bytes.data() + at, "data", 4) != 0) break;
            size = static_cast<uint32_t>(n - body);
        }
        if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0 && size >= 16) {
            format = U16(bytes, body);
            channels = U16(bytes, body + 2);
            rate = U32(bytes, body + 4);
            bits = U16(bytes, body + 14);
            have_fmt = true;
        } else if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
            data_size = size;
            have_data = true;
        }
        at = body + size + (size & 1);
    }
    if (!have_fmt || !have_data) {
        error = "WAV file without a format or data chunk";
        return false;
    }
    if ((format != 1 && format != 3 && format != 0xFFFE) || channels == 0 || channels > 8 || rate == 0 ||
        rate > 384000 || (bits != 8 && bits != 16 && bits != 24 && bits != 32)) {
        error = "unsupported WAV format";
        return false;
    }
    bytes_ = std::move(bytes);
    channels_ = channels;
    sample_rate_ = static_cast<int>(rate);
    length_ = static_cast<float>(double(data_size) / (double(channels) * (bits / 8) * rate));
    return true;
}

bool AudioClip::ParseOgg(std::string bytes, std::string& error) {
    if (bytes.size() > 0x7fffffff) {
        error = "Ogg file too large";
        return false;
    }
    int err = 0;
    stb_vorbis* v = stb_vorbis_open_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                           static_cast<int>(bytes.size()), &err, nullptr);
    if (!v) {
        error = "not an Ogg Vorbis file (decoder error " + std::to_string(err) + ")";
        return false;
    }
    stb_vorbis_info info = stb_vorbis_get_info(v);
    float seconds = stb_vorbis_stream_length_in_seconds(v);
    stb_vorbis_close(v);
    if (info.channels <= 0 || info.sample_rate == 0) {
        error = "Ogg Vorbis file without audio";
        return false;
    }
    bytes_ = std::move(bytes);
    channels_ = info.channels;
    sample_rate_ = static_cast<int>(info.sample_rate);
    length_ = seconds;
    return true;
}

std::unique_ptr<AudioClip> AudioClip::LoadWav(const std::filesystem::path& file, ReadContext& ctx) {
    return Load(file, ctx, &AudioClip::ParseWav);
}
std::unique_ptr<AudioClip> AudioClip::LoadOgg(const std::filesystem::path& file, ReadContext& ctx) {
    return Load(file, ctx, &AudioClip::ParseOgg);
}

std::unique_ptr<AudioClip> AudioClip::Make(float length_seconds) {
    auto clip = std::make_unique<AudioClip>();
    clip->length_ = length_seconds < 0 ? 0 : length_seconds;
    clip->channels_ = 1;
    clip->sample_rate_ = 22050;
    return clip;
}

}  // namespace Tarnwick
