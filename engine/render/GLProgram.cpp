/*
 * Builds a GL program from a shader table entry: each stage's body is expanded to full desktop
 * source, compiled and then linked. A GL context must be current. Failures delete what was made so
 * far, and the caller owns the program returned.
 */
#include "engine/render/GLProgram.h"

#include <epoxy/gl.h>

namespace Tarnwick {
namespace {

GLuint CompileStage(GLenum stage, const Shaders::Program& p, const std::string& body, std::string& error) {
    std::string src = Shaders::Source(body, Shaders::Dialect::Desktop330);
    GLuint s = glCreateShader(stage);
    const char* text = src.c_str();
    // GL copies the source during this call, so src need only live until then.
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = p.name + ": " + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

unsigned LinkGLProgram(const Shaders::Program& p, std::string& error) {
    GLuint vs = CompileStage(GL_VERTEX_SHADER, p, p.vertex, error);
    if (!vs) return 0;
    GLuint fs = CompileStage(GL_FRAGMENT_SHADER, p, p.fragment, error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint prog = glCreateProgram();
    glAttachShader(prog, vs);
    glAttachShader(prog, fs);
    glLinkProgram(prog);
    // Attached shaders are only marked for deletion here; GL frees them together with the program,
    // or at once if that is deleted below.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(prog, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(prog, sizeof log, nullptr, log);
        error = p.name + ": " + log;
        glDeleteProgram(prog);
        return 0;
    }
    return prog;
}

}  // namespace Tarnwick
