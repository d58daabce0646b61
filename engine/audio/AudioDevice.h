#pragma once
#include <string>

namespace Tarnwick {

class AudioClip;

// Where sounds are heard. The null device (the default, and every headless run) plays nothing:
// sources still keep time, so what would play and for how long is known. The mixer device
// plays through SDL_mixer: short effects are decoded once and kept; a clip longer than
// kStreamSeconds (music) is decoded while it plays from its encoded bytes, one at a time (a
// second long clip while one streams is decoded whole, like an effect).
class AudioDevice {
public:
    // Opens the sound card; false (the null device stays) when there is none.
    static bool OpenMixer(std::string* error = nullptr);
    static void Close();
    static bool IsReal();
    static constexpr float kStreamSeconds = 10.f;
    // Whether the voice is the one streamed clip.
    static bool IsStreamed(int voice);

    // A voice is a playing sound; 0 is none. Volumes 0..1.
    static int Start(const AudioClip& clip, float volume, bool loop, int priority);
    static void SetVolume(int voice, float volume);
    static void Stop(int voice);
    // Overall volume (the listener's), 0..1.
    static void SetMasterVolume(float volume);
};

}  // namespace Tarnwick
