#pragma once

namespace Tarnwick {

// The ear of the scene: one overall volume for everything heard.
class AudioListener {
public:
    static float Volume();
    static void SetVolume(float volume);  // clamped to 0..1
};

}  // namespace Tarnwick
