#pragma once
#include <memory>
#include <string>

#include "engine/content/Asset.h"

namespace Tarnwick {

struct ReadContext;

// A sound file of the content (WAV or Ogg Vorbis). Its length is read when the content loads,
// so that a run without an audio device still knows how long each sound plays. The encoded
// bytes stay with the clip: short effects are decoded by the device when they first play,
// long clips (music) are decoded while they play.
class AudioClip : public Asset {
public:
    float Length() const { return length_; }
    int Channels() const { return channels_; }
    int SampleRate() const { return sample_rate_; }
    // The encoded file, handed to the audio device when it first plays.
    const std::string& Bytes() const { return bytes_; }

    // Content loaders (".wav", ".ogg"): bytes are checked; errors name the file.
    static std::unique_ptr<AudioClip> LoadWav(const std::string& path, std::string bytes, ReadContext& ctx);
    static std::unique_ptr<AudioClip> LoadOgg(const std::string& path, std::string bytes, ReadContext& ctx);
    // Parses encoded bytes; false with a message when they are not a sound we can play. An Ogg
    // file is decoded through once with libvorbisfile, so that a damaged one is refused here
    // rather than met while it plays.
    bool ParseWav(std::string bytes, std::string& error);
    bool ParseOgg(std::string bytes, std::string& error);
    // A clip made in code (tests, tools): only its length matters without a device.
    static std::unique_ptr<AudioClip> Make(float length_seconds);

private:
    std::string bytes_;
    float length_ = 0.f;
    int channels_ = 0;
    int sample_rate_ = 0;
};

}  // namespace Tarnwick
