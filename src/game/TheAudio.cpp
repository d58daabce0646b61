/*
 * Plays sounds through one audio source per named channel, found in a map or made on first use and
 * kept for later sounds. A play call remembers its own volume in channels_volume and gives the
 * source that volume times the player's effect or music volume, while the master volume goes to
 * the listener. RefreshVolume repeats that product after the player's volumes change.
 * PlayAudioAnim turns animation events into such calls.
 */
#include "game/TheAudio.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/Scene.h"
#include "state/PlayerData.h"

namespace Tarnwick {
namespace {

// The player's volumes; 1 each without a player state.
float SfxVolume() {
    return PlayerData::Get() ? PlayerData::Get()->sfx_volume : 1.f;
}
float MusicVolume() {
    return PlayerData::Get() ? PlayerData::Get()->music_volume : 1.f;
}
float MasterVolume() {
    return PlayerData::Get() ? PlayerData::Get()->master_volume : 1.f;
}

// Null both for a name never used and for a channel whose source is gone, so the play methods need
// one test before making it anew.
AudioSource* Lookup(const std::map<std::string, Ref<AudioSource>>& map, const std::string& channel) {
    auto it = map.find(channel);
    return it == map.end() ? nullptr : it->second.Get();
}

}  // namespace

void TheAudio::OnCreate() {
    _instance = this;
}

void TheAudio::Start() {
    AudioListener::SetVolume(MasterVolume());
}

void TheAudio::OnRemove() {
    // A newer manager may have registered itself already; its registration must survive the
    // removal of an older one.
    if (_instance.Get() == this) _instance.Reset();
}

AudioSource* TheAudio::GetChannel(const std::string& channel) const {
    return Lookup(channels_sfx, channel);
}
AudioSource* TheAudio::GetMusicChannel(const std::string& channel) const {
    return Lookup(channels_music, channel);
}

AudioSource* TheAudio::CreateChannel(const std::string& channel, int priority) {
    if (channel.empty()) return nullptr;
    SceneObject* obj = GetScene().CreateObject("AudioChannel-" + channel, &GetSceneObject());
    auto* source = obj->AddComponent<AudioSource>();
    source->play_on_start = false;
    source->loop = false;
    source->priority = priority;
    return source;
}

void TheAudio::PlaySFX(const std::string& channel, const AudioClip* sound, float vol, bool priority) {
    if (channel.empty() || !sound) return;
    AudioSource* source = GetChannel(channel);
    const float sfx = SfxVolume();
    // The unscaled volume is kept: 0.8 at an effect volume of 0.5 plays at 0.4, and RefreshVolume
    // can bring it to 0.8 when the setting becomes 1.
    channels_volume[channel] = vol;
    if (!source) {
        // A channel whose object was destroyed from outside is made again.
        source = CreateChannel(channel, kChannelPriority);
        channels_sfx[channel] = source;
    }
    if (priority || !source->IsPlaying()) {
        source->clip = sound;
        source->volume = sfx * vol;
        source->Play();
    }
}

void TheAudio::PlayMusic(const std::string& channel, const AudioClip* music, float vol, bool loop) {
    if (channel.empty() || !music) return;
    AudioSource* source = GetMusicChannel(channel);
    const float mvol = MusicVolume();
    channels_volume[channel] = vol;
    if (!source) {
        source = CreateChannel(channel, kChannelPriority);
        channels_music[channel] = source;
    }
    if (source->IsPlaying() && source->clip == music) return;
    source->clip = music;
    source->volume = mvol * vol;
    source->loop = loop;
    source->Play();
}

void TheAudio::StopMusic(const std::string& channel) {
    if (channel.empty()) return;
    if (AudioSource* source = GetMusicChannel(channel)) source->Stop();
}

// TheGame polls this each frame it runs and picks a new clip once it turns false, which is how
// unlooped tracks follow one another.
bool TheAudio::IsMusicPlaying(const std::string& channel) const {
    AudioSource* source = GetMusicChannel(channel);
    return source && source->IsPlaying();
}

void TheAudio::RefreshVolume() {
    AudioListener::SetVolume(MasterVolume());
    // The fallbacks passed below match the default volumes of PlaySFX and PlayMusic, for a channel
    // with no remembered volume.
    auto remembered = [&](const std::string& channel, float fallback) {
        auto it = channels_volume.find(channel);
        return it == channels_volume.end() ? fallback : it->second;
    };
    for (auto& [name, ref] : channels_sfx)
        if (AudioSource* s = ref.Get()) s->SetVolume(remembered(name, 0.8f) * SfxVolume());
    for (auto& [name, ref] : channels_music)
        if (AudioSource* s = ref.Get()) s->SetVolume(remembered(name, 0.4f) * MusicVolume());
}

void PlayAudioAnim::PlaySound(const AudioClip* clip) {
    if (TheAudio* audio = TheAudio::Get()) audio->PlaySFX(channel, clip, volume, true);
}

// True means the event had one of the two handled names, even when there is no manager to play it.
bool PlayAudioAnim::OnAnimationEvent(const AnimationEvent& event) {
    if (event.method == "PlaySound") {
        PlaySound(event.sound);
        return true;
    }
    if (event.method == "PlayMusic") {
        PlayMusic(event.sound);
        return true;
    }
    return false;
}

void PlayAudioAnim::PlayMusic(const AudioClip* clip) {
    if (TheAudio* audio = TheAudio::Get()) audio->PlayMusic(channel, clip, volume, true);
}

}  // namespace Tarnwick
