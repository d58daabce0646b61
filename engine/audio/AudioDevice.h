#pragma once
#include <string>

namespace Tarnwick {

class AudioClip;

// Where sounds are heard. The null device (the default, and every headless run) plays nothing:
// sources still keep time, so what would play and for how long is known. The mixer device
// plays through SDL_mixer.
class AudioDevice {
public:
    // Opens the sound card; false (the null device stays) when there is none.
    static bool OpenMixer(std::string* error = nullptr);
    static void Close();
    static bool IsReal();

    // A voice is a playing sound; 0 is none. Volumes 0..1.
    static int Start(const AudioClip& clip, float volume, bool loop, int priority);
    static void SetVolume(int voice, float volume);
    static void Stop(int voice);
    // Overall volume (the listener's), 0..1.
    static void SetMasterVolume(float volume);
};

}  // namespace Tarnwick
