#pragma once
#include <string>

namespace Tarnwick {

// The shortest decimal text that reads back as the same float ("1.5", "0", "-2.25").
std::string FloatText(float value);

}  // namespace Tarnwick
