#include "engine/audio/AudioListener.h"

#include <algorithm>

#include "engine/audio/AudioDevice.h"

namespace Tarnwick {
namespace {
float g_volume = 1.f;
}

float AudioListener::Volume() {
    return g_volume;
}

void AudioListener::SetVolume(float volume) {
    g_volume = std::clamp(volume, 0.f, 1.f);
    AudioDevice::SetMasterVolume(g_volume);
}

}  // namespace Tarnwick
