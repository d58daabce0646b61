/*
 * Plays clips through SDL_mixer and gives each playing sound a voice number. Start first offers a
 * clip to the single music stream, then falls back to a decoded chunk on one of the mixer
 * channels. Volume changes and stops find their sound by voice, checking the stream before the
 * channels. All state sits in one Mixer, which Close resets. Both streams and cached chunks depend
 * on clips owned elsewhere, so a handler drops them when a content store unloads.
 */
#include "engine/audio/AudioDevice.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/content/ContentStore.h"

namespace Tarnwick {
namespace {

constexpr int kChannels = 32;

struct Mixer {
    bool open = false;
    // Keyed by the clip's address. A null value records a clip that could not be decoded.
    std::unordered_map<const AudioClip*, Mix_Chunk*> chunks;
    struct Channel {
        // Stays set after the sound ends, until another sound takes the channel or it is cleared;
        // 0 means no voice.
        int voice = 0;
        int priority = 256;
    };
    std::vector<Channel> channels = std::vector<Channel>(kChannels);
    int next_voice = 1;
    // The streamed clip: its decoder reads the clip's bytes while it plays.
    Mix_Music* music = nullptr;
    const AudioClip* music_clip = nullptr;
    int music_voice = 0;
    float music_volume = 1.f;
    float master = 1.f;
};

Mixer& M() {
    static Mixer m;
    return m;
}

int ToMixVolume(float v) {
    // Full volume is MIX_MAX_VOLUME, which is 128: 0.5 gives 64, and 1.5 is held at 128.
    return std::clamp(static_cast<int>(std::lround(v * MIX_MAX_VOLUME)), 0, MIX_MAX_VOLUME);
}

Mix_Chunk* ChunkOf(const AudioClip& clip) {
    Mixer& m = M();
    auto it = m.chunks.find(&clip);
    if (it != m.chunks.end()) return it->second;
    Mix_Chunk* chunk = nullptr;
    if (!clip.Bytes().empty()) {
        SDL_RWops* rw = SDL_RWFromConstMem(clip.Bytes().data(), static_cast<int>(clip.Bytes().size()));
        chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    }
    // Failures are stored too, so a clip that cannot be decoded is not tried again at every Start.
    m.chunks[&clip] = chunk;
    return chunk;
}

void StopMusic() {
    Mixer& m = M();
    if (!m.music) return;
    Mix_HaltMusic();
    Mix_FreeMusic(m.music);
    m.music = nullptr;
    m.music_clip = nullptr;
    m.music_voice = 0;
}

// The stream when it is free and the clip is long; else 0.
int StartStream(const AudioClip& clip, float volume, bool loop) {
    Mixer& m = M();
    if (clip.Length() <= AudioDevice::kStreamSeconds || clip.Bytes().empty()) return 0;
    // A stream that has played to its end still fills m.music. It does not block a new one;
    // StopMusic below frees it first.
    if (m.music && Mix_PlayingMusic()) return 0;
    StopMusic();
    // SDL reads this memory in place, so the clip's bytes must outlive the music. The 1 passed to
    // the load call makes SDL_mixer free the reader.
    SDL_RWops* rw = SDL_RWFromConstMem(clip.Bytes().data(), static_cast<int>(clip.Bytes().size()));
    Mix_Music* music = rw ? Mix_LoadMUS_RW(rw, 1) : nullptr;
    if (!music) return 0;
    m.music_volume = volume;
    Mix_VolumeMusic(ToMixVolume(volume * m.master));
    // Mix_PlayMusic takes the number of plays, Mix_PlayChannel the number of repeats, so playing
    // once is 1 here and 0 in Start.
    if (Mix_PlayMusic(music, loop ? -1 : 1) < 0) {
        Mix_FreeMusic(music);
        return 0;
    }
    m.music = music;
    m.music_clip = &clip;
    m.music_voice = m.next_voice++;
    return m.music_voice;
}

// A store going takes its clips with it: nothing may keep decoding or playing their bytes, and
// a later clip at the same address must not find this one's decoded samples.
void DropClipsOf(const ContentStore& store) {
    Mixer& m = M();
    if (m.music_clip && m.music_clip->Store() == &store) StopMusic();
    for (auto it = m.chunks.begin(); it != m.chunks.end();) {
        if (it->first->Store() != &store) {
            ++it;
            continue;
        }
        if (it->second) {
            // Several channels may play the same chunk. Each is halted and its voice cleared
            // before the chunk is freed.
            for (int ch = 0; ch < kChannels; ++ch)
                if (Mix_GetChunk(ch) == it->second) {
                    Mix_HaltChannel(ch);
                    m.channels[ch] = {};
                }
            Mix_FreeChunk(it->second);
        }
        it = m.chunks.erase(it);
    }
}

int ChannelOf(int voice) {
    // Unused channels hold voice 0, so looking for 0 would otherwise match one of them.
    if (voice <= 0) return -1;
    auto& chs = M().channels;
    for (int i = 0; i < kChannels; ++i)
        if (chs[i].voice == voice) return i;
    return -1;
}

}  // namespace

bool AudioDevice::OpenMixer(std::string* error) {
    Mixer& m = M();
    if (m.open) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        if (error) *error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_Init(MIX_INIT_OGG);
    Mix_AllocateChannels(kChannels);
    m.open = true;
    // Outlives Close, so opening the mixer again does not add a second handler. The handler itself
    // does nothing while the mixer is closed.
    static bool watching = false;
    if (!watching) {
        watching = true;
        ContentStore::AddUnloadHandler([](const ContentStore& store) {
            if (M().open) DropClipsOf(store);
        });
    }
    return true;
}

void AudioDevice::Close() {
    Mixer& m = M();
    if (!m.open) return;
    // Playback stops before the chunks are freed, and the chunks are freed before the audio is
    // closed.
    Mix_HaltChannel(-1);
    StopMusic();
    for (auto& [clip, chunk] : m.chunks)
        if (chunk) Mix_FreeChunk(chunk);
    m.chunks.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m = Mixer();
}

bool AudioDevice::IsReal() {
    return M().open;
}

int AudioDevice::Start(const AudioClip& clip, float volume, bool loop, int priority) {
    Mixer& m = M();
    if (!m.open) return 0;
    // A result of 0 is no failure yet: a short clip, a busy stream or a stream that would not
    // start all go on to the chunk path.
    if (int voice = StartStream(clip, volume, loop)) return voice;
    Mix_Chunk* chunk = ChunkOf(clip);
    if (!chunk) return 0;
    // A free channel, else the least important busy one when it matters less than this sound
    // (a lower priority value matters more).
    int pick = -1;
    for (int i = 0; i < kChannels && pick < 0; ++i)
        if (!Mix_Playing(i)) pick = i;
    if (pick < 0) {
        int worst = -1;
        for (int i = 0; i < kChannels; ++i)
            if (worst < 0 || m.channels[i].priority > m.channels[worst].priority) worst = i;
        // An equal priority gives way too: with the worst channel at 128, a new sound of 128 takes
        // it, while one of 200 is turned down with 0. Among equally bad channels the lowest index
        // is picked.
        if (worst < 0 || m.channels[worst].priority < priority) return 0;
        pick = worst;
    }
    Mix_HaltChannel(pick);
    Mix_Volume(pick, ToMixVolume(volume));
    if (Mix_PlayChannel(pick, chunk, loop ? -1 : 0) < 0) return 0;
    int voice = m.next_voice++;
    m.channels[pick] = {voice, priority};
    return voice;
}

bool AudioDevice::IsStreamed(int voice) {
    // music_voice is 0 when nothing streams, so voice 0 has to be ruled out first.
    return voice > 0 && voice == M().music_voice;
}

void AudioDevice::SetVolume(int voice, float volume) {
    Mixer& m = M();
    if (IsStreamed(voice)) {
        // Kept without the master volume, so that SetMasterVolume can work out the product again
        // later. A stream at 0.5 under a master of 0.5 plays at 0.25, a mixer volume of 32.
        m.music_volume = volume;
        Mix_VolumeMusic(ToMixVolume(volume * m.master));
        return;
    }
    int ch = ChannelOf(voice);
    if (ch >= 0) Mix_Volume(ch, ToMixVolume(volume));
}

void AudioDevice::Stop(int voice) {
    if (IsStreamed(voice)) {
        StopMusic();
        return;
    }
    int ch = ChannelOf(voice);
    if (ch < 0) return;
    Mix_HaltChannel(ch);
    // Clearing the entry makes the old voice number unknown, so later calls with it find no
    // channel.
    M().channels[ch] = {};
}

void AudioDevice::SetMasterVolume(float volume) {
    Mixer& m = M();
    m.master = volume;
    if (!m.open) return;
    Mix_MasterVolume(ToMixVolume(volume));
    // The master volume of SDL_mixer leaves the music stream alone.
    if (m.music) Mix_VolumeMusic(ToMixVolume(m.music_volume * volume));
}

}  // namespace Tarnwick
