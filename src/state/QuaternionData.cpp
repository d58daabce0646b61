#include "state/QuaternionData.h"

#include "state/FloatText.h"

namespace Tarnwick {

std::string QuaternionData::ToString() const {
    return "[" + FloatText(x) + ", " + FloatText(y) + ", " + FloatText(z) + ", " + FloatText(w) + "]";
}

}  // namespace Tarnwick
