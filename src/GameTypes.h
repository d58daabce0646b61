#pragma once

namespace Tarnwick {
// Registers every component and asset type of the game (and of the engine), once.
void RegisterGameTypes();
}  // namespace Tarnwick
