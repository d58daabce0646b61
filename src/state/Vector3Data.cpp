/*
 * Formats a saved position as bracketed text, each number through FloatText.
 */
#include "state/Vector3Data.h"

#include "state/FloatText.h"

namespace Tarnwick {

std::string Vector3Data::ToString() const {
    return std::string("[") + FloatText(x) + ", " + FloatText(y) + ", " + FloatText(z) + "]";
}

}  // namespace Tarnwick
