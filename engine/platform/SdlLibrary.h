#pragma once
#include <string>

namespace Tarnwick {

// SDL2 and SDL_mixer, loaded when a window or the sound device first opens rather than with
// the program: with the sixty libraries they bring (display servers, sound servers, music
// decoders), loading them costs a headless run more than the rest of its start. The engine
// calls the SDL functions as declared in SDL's headers; each is resolved in the library at its
// first call. When a library cannot be loaded, the calls fail as SDL's own do (an error
// result, SDL_GetError saying why).
class SdlLibrary {
public:
    enum class Which { Sdl, Mixer };
    // The address of a function of the library, loading it at the first need; nullptr when
    // the library or the function is missing.
    static void* Symbol(Which which, const char* name);
    // Why the library could not be loaded, or "".
    static std::string LoadError(Which which);
    // Makes SDL_GetError tell why a call of `name` failed for want of its library.
    static void SayMissing(Which which, const char* name);
};

}  // namespace Tarnwick
