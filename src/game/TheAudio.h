#pragma once
#include <map>
#include <string>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimationEventReceiver.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/Fields.h"
#include "engine/core/Component.h"

namespace Tarnwick {

// The audio manager: every sound plays on a named channel, one audio source each, made on first
// use, so a new sound on a channel cuts or waits for the last one while channels play together.
// Effects and music have separate channels, scaled by the player's effect and music volumes.
class TheAudio : public Component {
public:
    static void Describe(Fields<TheAudio>&) {}

    static TheAudio* Get() { return _instance.Get(); }

    static constexpr int kChannelPriority = 128;

    // Plays an effect; without priority it is dropped while the channel is busy.
    void PlaySFX(const std::string& channel, const AudioClip* sound, float vol = 0.8f, bool priority = false);
    // Plays music; asking for the clip already playing on the channel does not restart it.
    void PlayMusic(const std::string& channel, const AudioClip* music, float vol = 0.4f, bool loop = false);
    void StopMusic(const std::string& channel);
    bool IsMusicPlaying(const std::string& channel) const;
    // Applies the player state's volumes to the listener and every channel.
    void RefreshVolume();

    AudioSource* GetChannel(const std::string& channel) const;
    AudioSource* GetMusicChannel(const std::string& channel) const;
    bool DoesChannelExist(const std::string& channel) const { return GetChannel(channel) != nullptr; }
    bool DoesMusicChannelExist(const std::string& channel) const {
        return GetMusicChannel(channel) != nullptr;
    }
    // Makes the channel's object and source (not registered in either map); none for "".
    AudioSource* CreateChannel(const std::string& channel, int priority);

    std::map<std::string, Ref<AudioSource>> channels_sfx;
    std::map<std::string, Ref<AudioSource>> channels_music;
    std::map<std::string, float> channels_volume;

protected:
    void OnCreate() override;
    void Start() override;
    void OnRemove() override;

private:
    static inline Ref<TheAudio> _instance;
};

// Lets animation events play sounds through the audio manager's channels: clip events
// "PlaySound" and "PlayMusic" with their `sound`.
class PlayAudioAnim : public Component, public AnimationEventReceiver {
public:
    static void Describe(Fields<PlayAudioAnim>& f) {
        f.Field("channel", &PlayAudioAnim::channel).Field("volume", &PlayAudioAnim::volume);
    }
    std::string channel = "animation";
    float volume = 0.8f;

    void PlaySound(const AudioClip* clip);
    void PlayMusic(const AudioClip* clip);  // looping
    void SetChannel(const std::string& c) { channel = c; }
    void SetVolume(float v) { volume = v; }

    bool OnAnimationEvent(const AnimationEvent& event) override;
};

}  // namespace Tarnwick
