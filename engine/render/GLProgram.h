#pragma once
#include <string>

#include "engine/render/Shaders.h"

namespace Tarnwick {

// Compiles and links one shader program of the table for the desktop GL context; 0 with the
// driver's log in error ("<program>: <log>") when either stage or the link fails.
unsigned LinkGLProgram(const Shaders::Program& program, std::string& error);

}  // namespace Tarnwick
