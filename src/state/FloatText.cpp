/*
 * Formats with std::to_chars, which ignores the locale, so the decimal mark stays a point.
 */
#include "state/FloatText.h"

#include <charconv>

namespace Tarnwick {

std::string FloatText(float value) {
    char buf[32];
    auto result = std::to_chars(buf, buf + sizeof(buf), value);
    return std::string(buf, result.ptr);
}

}  // namespace Tarnwick
