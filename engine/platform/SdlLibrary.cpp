/*
 * Defines SDL and SDL_mixer functions under their own names, so engine code calls them as usual
 * while the real ones are looked up at run time. A call goes from its forwarder through
 * SdlLibrary::Symbol to the SharedLibrary for that library, which opens on demand. If the lookup
 * fails, the forwarder records the reason through SayMissing and returns its fallback value.
 * SDL_GetError is written by hand because it must still give a text when SDL itself is absent.
 */
#include "engine/platform/SdlLibrary.h"

#include "engine/platform/SharedLibrary.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

namespace Tarnwick {
namespace {

// Both objects are built at the first call, but building one just stores its file name. A library
// is opened when Symbol or LoadError is called on its own object, so using SDL alone does not load
// the mixer.
SharedLibrary& Get(SdlLibrary::Which which) {
    static SharedLibrary sdl{"libSDL2-2.0.so.0"};
    static SharedLibrary mixer{"libSDL2_mixer-2.0.so.0"};
    return which == SdlLibrary::Which::Sdl ? sdl : mixer;
}

}  // namespace

void* SdlLibrary::Symbol(Which which, const char* name) {
    return Get(which).Symbol(name);
}

std::string SdlLibrary::LoadError(Which which) {
    return Get(which).LoadError();
}

void SdlLibrary::SayMissing(Which which, const char* name) {
    // SDL's own error text is what callers report; SDL_GetError says it when SDL is missing.
    if (which == Which::Sdl) return;
    // The message goes into SDL's own error state, because the real SDL_GetError reads it from
    // there, also for mixer calls. If SDL cannot be loaded either, there is nowhere to store it
    // and the function returns.
    auto set_error = reinterpret_cast<int (*)(const char*, ...)>(Symbol(Which::Sdl, "SDL_SetError"));
    if (!set_error) return;
    const std::string& why = Get(which).LoadError();
    // An empty load error means the library opened but lacks this function, so the text names the
    // function instead. The "%s" keeps a percent sign in the message from being read as a format.
    // The temporary string lives until set_error returns.
    set_error("%s", why.empty() ? (std::string(name) + " missing from SDL_mixer").c_str() : why.c_str());
}

}  // namespace Tarnwick

// The SDL functions the engine calls, each forwarded to the loaded library; `fallback` is what
// the call returns when the library is missing.
#define TW_FORWARD(which, Ret, name, params, args, fallback)                                  \
    extern "C" Ret SDLCALL name params {                                                      \
        static const auto real = reinterpret_cast<decltype(&name)>(                           \
            ::Tarnwick::SdlLibrary::Symbol(::Tarnwick::SdlLibrary::Which::which, #name));     \
        if (!real) {                                                                          \
            ::Tarnwick::SdlLibrary::SayMissing(::Tarnwick::SdlLibrary::Which::which, #name);  \
            return fallback;                                                                  \
        }                                                                                     \
        return real args;                                                                     \
    }

// Does not use TW_FORWARD, since its fallback is a text worked out at run time rather than a
// constant.
extern "C" const char* SDLCALL SDL_GetError(void) {
    static const auto real = reinterpret_cast<decltype(&SDL_GetError)>(
        ::Tarnwick::SdlLibrary::Symbol(::Tarnwick::SdlLibrary::Which::Sdl, "SDL_GetError"));
    if (real) return real();
    // Static, so the returned pointer stays valid after the call, as callers of SDL_GetError
    // expect.
    static const std::string why = ::Tarnwick::SdlLibrary::LoadError(::Tarnwick::SdlLibrary::Which::Sdl);
    return why.empty() ? "SDL has no SDL_GetError" : why.c_str();
}

// Each fallback is a value the caller already handles as failure or nothing: without its library
// SDL_InitSubSystem returns -1, SDL_PollEvent 0 for no event, and SDL_CreateWindow nullptr.
// Functions without a result pass void(), which makes the macro's return statement valid. The
// looked-up address is a static inside each function, so a failed lookup is remembered too and is
// not repeated on later calls.
TW_FORWARD(Sdl, int, SDL_InitSubSystem, (Uint32 flags), (flags), -1)
TW_FORWARD(Sdl, void, SDL_QuitSubSystem, (Uint32 flags), (flags), void())
TW_FORWARD(Sdl, int, SDL_GL_SetAttribute, (SDL_GLattr attr, int value), (attr, value), -1)
TW_FORWARD(Sdl, SDL_RWops*, SDL_RWFromConstMem, (const void* mem, int size), (mem, size), nullptr)
TW_FORWARD(Sdl, SDL_Window*, SDL_CreateWindow, (const char* title, int x, int y, int w, int h, Uint32 flags),
           (title, x, y, w, h, flags), nullptr)
TW_FORWARD(Sdl, void, SDL_DestroyWindow, (SDL_Window * window), (window), void())
TW_FORWARD(Sdl, void, SDL_free, (void* mem), (mem), void())
TW_FORWARD(Sdl, int, SDL_PollEvent, (SDL_Event * event), (event), 0)
TW_FORWARD(Sdl, void, SDL_GetWindowSize, (SDL_Window * window, int* w, int* h), (window, w, h), void())
TW_FORWARD(Sdl, char*, SDL_GetBasePath, (void), (), nullptr)
TW_FORWARD(Sdl, void, SDL_GL_SwapWindow, (SDL_Window * window), (window), void())
TW_FORWARD(Sdl, int, SDL_GL_SetSwapInterval, (int interval), (interval), -1)
TW_FORWARD(Sdl, void, SDL_GL_GetDrawableSize, (SDL_Window * window, int* w, int* h), (window, w, h), void())
TW_FORWARD(Sdl, void, SDL_GL_DeleteContext, (SDL_GLContext context), (context), void())
TW_FORWARD(Sdl, SDL_GLContext, SDL_GL_CreateContext, (SDL_Window * window), (window), nullptr)

TW_FORWARD(Mixer, int, Mix_Init, (int flags), (flags), 0)
TW_FORWARD(Mixer, void, Mix_Quit, (void), (), void())
TW_FORWARD(Mixer, int, Mix_OpenAudio, (int frequency, Uint16 format, int channels, int chunksize),
           (frequency, format, channels, chunksize), -1)
TW_FORWARD(Mixer, void, Mix_CloseAudio, (void), (), void())
TW_FORWARD(Mixer, int, Mix_AllocateChannels, (int numchans), (numchans), 0)
TW_FORWARD(Mixer, Mix_Chunk*, Mix_LoadWAV_RW, (SDL_RWops * src, int freesrc), (src, freesrc), nullptr)
TW_FORWARD(Mixer, Mix_Music*, Mix_LoadMUS_RW, (SDL_RWops * src, int freesrc), (src, freesrc), nullptr)
TW_FORWARD(Mixer, void, Mix_FreeChunk, (Mix_Chunk * chunk), (chunk), void())
TW_FORWARD(Mixer, void, Mix_FreeMusic, (Mix_Music * music), (music), void())
TW_FORWARD(Mixer, int, Mix_PlayChannel, (int channel, Mix_Chunk* chunk, int loops), (channel, chunk, loops), -1)
TW_FORWARD(Mixer, int, Mix_PlayMusic, (Mix_Music * music, int loops), (music, loops), -1)
TW_FORWARD(Mixer, int, Mix_HaltChannel, (int channel), (channel), 0)
TW_FORWARD(Mixer, int, Mix_HaltMusic, (void), (), 0)
TW_FORWARD(Mixer, int, Mix_Playing, (int channel), (channel), 0)
TW_FORWARD(Mixer, int, Mix_PlayingMusic, (void), (), 0)
TW_FORWARD(Mixer, int, Mix_Volume, (int channel, int volume), (channel, volume), 0)
TW_FORWARD(Mixer, int, Mix_VolumeMusic, (int volume), (volume), 0)
TW_FORWARD(Mixer, int, Mix_MasterVolume, (int volume), (volume), 0)
TW_FORWARD(Mixer, Mix_Chunk*, Mix_GetChunk, (int channel), (channel), nullptr)
