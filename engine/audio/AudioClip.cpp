/*
 * Checks encoded WAV and Ogg Vorbis bytes and works out how long they play. The loaders go through
 * Load, which makes a clip, runs the matching parser on it and passes a failure to the read
 * context. Both parsers work on their local copy of the bytes and fill the clip's fields only once
 * everything has passed, so a refused file leaves the clip as it was. WAV length comes from the
 * chunk sizes, Ogg length from decoding the whole stream.
 */
#include "engine/audio/AudioClip.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

#include "engine/content/Fields.h"

namespace Tarnwick {
namespace {

uint32_t U32(const std::string& b, size_t at) {
    // Lowest byte first. The cast to uint8_t matters where char is signed: a byte of 0x80 would
    // otherwise widen to a negative value and set the higher bits too. The caller makes sure that
    // four bytes are there.
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t U16(const std::string& b, size_t at) {
    return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}

// An Ogg file in memory, read by libvorbisfile through these callbacks.
struct MemoryFile {
    // Not owned: the string must stay in place and unchanged until the decoder is cleared.
    const std::string* bytes;
    size_t at = 0;
};
size_t MemRead(void* dst, size_t size, size_t count, void* user) {
    auto* f = static_cast<MemoryFile*>(user);
    if (size == 0) return 0;
    size_t left = f->bytes->size() - f->at;
    // Counts whole items, as fread does: with 22 bytes left, a size of 4 and a count of 10, it
    // copies 5 items (20 bytes) and returns 5. At the end it returns 0.
    size_t n = std::min(count, left / size);
    std::memcpy(dst, f->bytes->data() + f->at, n * size);
    f->at += n * size;
    return n;
}
int MemSeek(void* user, ogg_int64_t offset, int whence) {
    auto* f = static_cast<MemoryFile*>(user);
    if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return -1;
    const ogg_int64_t size = static_cast<ogg_int64_t>(f->bytes->size());
    const ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<ogg_int64_t>(f->at) : size;
    // Refuses a target before the start or past the end and leaves the position alone. With 100
    // bytes and the position at 40, an offset of -50 fails, while 60 lands on 100, the end, which
    // is allowed.
    if ((offset < 0 && -offset > base) || offset > size - base) return -1;
    f->at = static_cast<size_t>(base + offset);
    return 0;
}
long MemTell(void* user) {
    return static_cast<long>(static_cast<MemoryFile*>(user)->at);
}

template <typename Parse>
std::unique_ptr<AudioClip> Load(std::string bytes, ReadContext& ctx, Parse parse) {
    auto clip = std::make_unique<AudioClip>();
    std::string error;
    if (!((*clip).*parse)(std::move(bytes), error)) ctx.Error(0, error);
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
    // Each chunk is a 4-byte tag, a 4-byte size and a body. Format and data may come in either
    // order, other chunks are stepped over, and if one repeats the last counts.
    while (at + 8 <= n) {
        uint32_t size = U32(bytes, at + 4);
        size_t body = at + 8;
        if (size > n - body) {
            // A truncated last data chunk still plays what is there.
            if (std::memcmp(bytes.data() + at, "data", 4) != 0) break;
            size = static_cast<uint32_t>(n - body);
        }
        // The fields read here end at byte 16 of the body, so a shorter chunk is not taken as a
        // format.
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
        // Chunks are padded to an even size: a body at 20 with size 5 is followed by the next
        // chunk at 26, not 25.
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
    // Data bytes over bytes per second: 176400 bytes of 16-bit stereo at 44100 Hz are 176400 / (2
    // * 2 * 44100) = 1 second.
    length_ = static_cast<float>(double(data_size) / (double(channels) * (bits / 8) * rate));
    return true;
}

bool AudioClip::ParseOgg(std::string bytes, std::string& error) {
    MemoryFile file{&bytes};
    OggVorbis_File vf;
    // There is no close callback, since the memory belongs to this function and not to the
    // decoder.
    const ov_callbacks callbacks{MemRead, MemSeek, nullptr, MemTell};
    int rc = ov_open_callbacks(&file, &vf, nullptr, 0, callbacks);
    if (rc != 0) {
        error = "not an Ogg Vorbis file (decoder error " + std::to_string(rc) + ")";
        return false;
    }
    const vorbis_info* info = ov_info(&vf, -1);
    const int channels = info ? info->channels : 0;
    const long rate = info ? info->rate : 0;
    if (channels <= 0 || channels > 8 || rate <= 0 || rate > 384000) {
        ov_clear(&vf);
        error = "Ogg Vorbis file without playable audio";
        return false;
    }
    // Decoded through once: the length is what really plays, and a damaged stream shows here.
    int64_t frames = 0;
    int section = 0;
    for (;;) {
        float** pcm = nullptr;
        long got = ov_read_float(&vf, &pcm, 4096, &section);
        if (got == 0) break;
        if (got == OV_HOLE) continue;  // a gap in the data: vorbisfile carries on after it
        if (got < 0) {
            ov_clear(&vf);
            error = "damaged Ogg Vorbis data (decoder error " + std::to_string(got) + ")";
            return false;
        }
        // ov_read_float counts samples per channel, so the sum divided by the rate is the length
        // whatever the channel count: 441000 at 44100 Hz is 10 seconds.
        frames += got;
    }
    // Cleared before the bytes are moved into the clip, because the decoder reads them through
    // `file`.
    ov_clear(&vf);
    if (frames == 0) {
        error = "Ogg Vorbis file without audio";
        return false;
    }
    bytes_ = std::move(bytes);
    channels_ = channels;
    sample_rate_ = static_cast<int>(rate);
    length_ = static_cast<float>(double(frames) / double(rate));
    return true;
}

std::unique_ptr<AudioClip> AudioClip::LoadWav(const std::string&, std::string bytes, ReadContext& ctx) {
    return Load(std::move(bytes), ctx, &AudioClip::ParseWav);
}
std::unique_ptr<AudioClip> AudioClip::LoadOgg(const std::string&, std::string bytes, ReadContext& ctx) {
    return Load(std::move(bytes), ctx, &AudioClip::ParseOgg);
}

std::unique_ptr<AudioClip> AudioClip::Make(float length_seconds) {
    auto clip = std::make_unique<AudioClip>();
    // A negative length becomes 0. The clip has no bytes, so AudioDevice::Start returns 0 for it.
    clip->length_ = length_seconds < 0 ? 0 : length_seconds;
    clip->channels_ = 1;
    clip->sample_rate_ = 22050;
    return clip;
}

}  // namespace Tarnwick
