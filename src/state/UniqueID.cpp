#include "state/UniqueID.h"

#include "engine/core/Random.h"

namespace Tarnwick {

std::string UniqueID::GenerateUniqueID() {
    int length = Random::RangeInclusive(11, 16);
    std::string id;
    id.reserve(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i) id += kAlphabet[Random::Range(0, 62)];
    return id;
}

}  // namespace Tarnwick
