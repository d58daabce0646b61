// libFuzzer target: every sound loader (WAV, Ogg Vorbis) on arbitrary bytes. A refusal has a
// reason; an accepted sound has a finite, non-negative length and a channel count and rate
// that a mixer can take.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/audio/AudioClip.h"

namespace {
void Check(bool ok, const Tarnwick::AudioClip& clip, const std::string& error) {
    using namespace Tarnwick;
    if (!ok) {
        if (error.empty()) std::abort();
        return;
    }
    if (!std::isfinite(clip.Length()) || clip.Length() < 0) std::abort();
    if (clip.Channels() < 1 || clip.Channels() > 8 || clip.SampleRate() < 1) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Tarnwick;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    AudioClip wav;
    Check(wav.ParseWav(bytes, error), wav, error);
    error.clear();
    AudioClip ogg;
    Check(ogg.ParseOgg(bytes, error), ogg, error);
    return 0;
}
