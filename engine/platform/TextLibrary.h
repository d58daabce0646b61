#pragma once
#include <string>

namespace Tarnwick {

// FreeType, HarfBuzz, FriBidi and fontconfig, loaded when text is first laid out or drawn
// rather than with the program: a headless run draws no text, and these libraries and the
// ones they bring (GLib, PCRE2, libpng, Graphite, Brotli, Expat) cost every start their
// loading and linking. The engine calls the functions as declared in the libraries' headers;
// each is resolved at its first call. When a library cannot be loaded, the calls fail as the
// library's own do (an error code, no object, nothing found).
class TextLibrary {
public:
    enum class Which { FreeType, HarfBuzz, FriBidi, Fontconfig };
    // The address of a function of the library, loading it at the first need; nullptr when
    // the library or the function is missing.
    static void* Symbol(Which which, const char* name);
    // Why the library could not be loaded, or "".
    static std::string LoadError(Which which);
};

}  // namespace Tarnwick
