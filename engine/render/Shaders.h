#pragma once
#include <string>
#include <vector>

namespace Tarnwick {

// The renderer's GLSL, written once for both targets: desktop OpenGL 3.3 core and OpenGL ES 3.0
// (Android). Only the header differs.
class Shaders {
public:
    enum class Dialect { Desktop330, Es300 };
    struct Program {
        std::string name;
        std::string vertex;  // body without the #version header
        std::string fragment;
    };
    static const std::vector<Program>& All();
    static const Program* Find(const std::string& name);
    // The full source of one stage in a dialect.
    static std::string Source(const std::string& body, Dialect dialect);
};

}  // namespace Tarnwick
