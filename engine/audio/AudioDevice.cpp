#include "engine/audio/AudioDevice.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace Tarnwick {
namespace {

constexpr int kChannels = 32;

struct Mixer {
    bool open = false;
    std::unordered_map<const AudioClip*, Mix_Chunk*> chunks;
    struct Channel {
        int voice = 0;
        int priority = 256;
    };
    std::vector<Channel> channels = std::vector<Channel>(kChannels);
    int next_voice = 1;
};

Mixer& M() {
    static Mixer m;
    return m;
}

int ToMixVolume(float v) {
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
    m.chunks[&clip] = chunk;
    return chunk;
}

int ChannelOf(int voice) {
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
    return true;
}

void AudioDevice::Close() {
    Mixer& m = M();
    if (!m.open) return;
    Mix_HaltChannel(-1);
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

void AudioDevice::SetVolume(int voice, float volume) {
    int ch = ChannelOf(voice);
    if (ch >= 0) Mix_Volume(ch, ToMixVolume(volume));
}

void AudioDevice::Stop(int voice) {
    int ch = ChannelOf(voice);
    if (ch < 0) return;
    Mix_HaltChannel(ch);
    M().channels[ch] = {};
}

void AudioDevice::SetMasterVolume(float volume) {
    if (M().open) Mix_MasterVolume(ToMixVolume(volume));
}

}  // namespace Tarnwick
