#pragma once
#include <cstdint>
#include <string>

namespace Tarnwick {

// Appends one code point as UTF-8 (one to four bytes). The caller passes a valid code point
// (at most U+10FFFF, no surrogate); decoders hand U+FFFD for anything they could not read.
void AppendUtf8(std::string& out, uint32_t code_point);

}  // namespace Tarnwick
