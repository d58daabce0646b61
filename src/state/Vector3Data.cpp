#include "state/Vector3Data.h"

#include "state/FloatText.h"

namespace Tarnwick {

std::string Vector3Data::ToString() const {
    return "[" + FloatText(x) + ", " + FloatText(y) + ", " + FloatText(z) + "]";
}

}  // namespace Tarnwick
