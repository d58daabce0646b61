/*
 * Turns a saved rotation into one line of text for people to read.
 */
#include "state/QuaternionData.h"

#include "state/FloatText.h"

namespace Tarnwick {

std::string QuaternionData::ToString() const {
    return std::string("[") + FloatText(x) + ", " + FloatText(y) + ", " + FloatText(z) + ", " + FloatText(w) + "]";
}

}  // namespace Tarnwick
