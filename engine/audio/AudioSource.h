#pragma once
#include "engine/audio/AudioClip.h"
#include "engine/content/Fields.h"
#include "engine/core/Component.h"

namespace Tarnwick {

// Plays one clip at a time. Whether it is playing follows engine time and the clip's length,
// with or without a sound card, so runs and tests agree.
class AudioSource : public Component {
public:
    static void Describe(Fields<AudioSource>& f) {
        f.Field("clip", &AudioSource::clip)
            .Field("volume", &AudioSource::volume)
            .Field("loop", &AudioSource::loop)
            .Field("priority", &AudioSource::priority)
            .Field("play_on_start", &AudioSource::play_on_start);
    }

    const AudioClip* clip = nullptr;
    float volume = 1.f;  // 0..1
    bool loop = false;
    int priority = 128;  // 0 matters most, 256 least
    bool play_on_start = false;

    // Starts the clip from its beginning (a playing one restarts).
    void Play();
    void Stop();
    bool IsPlaying() const;
    // Seconds since the clip started, or 0 when it is not playing.
    float PlaybackTime() const;
    // Applies a changed volume to a sound already playing.
    void SetVolume(float v);
    // Frame-by-frame voice upkeep (volume of the device voice); called by the frame step.
    void RefreshVoice();

protected:
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnRemove() override;

private:
    bool playing_ = false;
    double started_ = 0;
    const AudioClip* playing_clip_ = nullptr;
    int voice_ = 0;
    float applied_volume_ = -1.f;
};

}  // namespace Tarnwick
