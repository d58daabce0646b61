#include "engine/audio/AudioListener.h"

#include <algorithm>

#include "engine/audio/AudioDevice.h"
#include "engine/core/Engine.h"

namespace Tarnwick {
namespace {
// The listener volume of one engine run (a service of the Engine).
struct ListenerVolume {
    float volume = 1.f;
};
}  // namespace

float AudioListener::Volume() {
    return Engine::CurrentService<ListenerVolume>().volume;
}

void AudioListener::SetVolume(float volume) {
    float& v = Engine::CurrentService<ListenerVolume>().volume;
    v = std::clamp(volume, 0.f, 1.f);
    AudioDevice::SetMasterVolume(v);
}

}  // namespace Tarnwick
