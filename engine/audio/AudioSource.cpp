/*
 * Follows one clip on engine time and mirrors it into a device voice. Play records clip, start
 * time and volume, then asks the device for a voice; Update clears that state once the clip's
 * length has passed and passes on a changed volume. Whether it plays is judged from the stored
 * state, not from the device.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Time.h"

namespace Tarnwick {

void AudioSource::Play() {
    Stop();
    // A removed source would start a device voice that nothing stops any more.
    if (!clip || IsRemoved()) return;
    playing_ = true;
    started_ = Time::Now();
    // Kept apart from clip, so that assigning another clip mid-play does not change when this one
    // ends.
    playing_clip_ = clip;
    applied_volume_ = std::clamp(volume, 0.f, 1.f);
    voice_ = AudioDevice::Start(*clip, applied_volume_, loop, priority);
}

void AudioSource::Stop() {
    if (voice_) AudioDevice::Stop(voice_);
    voice_ = 0;
    playing_ = false;
    playing_clip_ = nullptr;
}

bool AudioSource::IsPlaying() const {
    if (!playing_ || !playing_clip_) return false;
    if (loop) return true;
    // Playing up to and including the frame in which the clip's end falls.
    return Time::Now() - started_ < playing_clip_->Length();
}

float AudioSource::PlaybackTime() const {
    return IsPlaying() ? static_cast<float>(Time::Now() - started_) : 0.f;
}

void AudioSource::SetVolume(float v) {
    volume = v;
    RefreshVoice();
}

void AudioSource::RefreshVoice() {
    float v = std::clamp(volume, 0.f, 1.f);
    // Compares clamped values: going from 1.5 to 2 sends nothing.
    if (voice_ && v != applied_volume_) AudioDevice::SetVolume(voice_, v);
    applied_volume_ = v;
}

void AudioSource::Start() {
    if (play_on_start) Play();
}

void AudioSource::Update() {
    if (playing_ && !IsPlaying()) {
        playing_ = false;
        voice_ = 0;
    }
    RefreshVoice();
}

void AudioSource::OnDisable() {
    Stop();
}
void AudioSource::OnRemove() {
    Stop();
}

}  // namespace Tarnwick
