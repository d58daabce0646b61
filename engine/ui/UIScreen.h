#pragma once
#include "engine/platform/Screen.h"

namespace Tarnwick {

// The interface lays out on the engine's one screen.
using UIScreen = Screen;

}  // namespace Tarnwick
