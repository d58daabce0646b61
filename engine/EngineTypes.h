#pragma once

namespace Tarnwick {
// Registers every component and asset type of the platform layer, once.
void RegisterEngineTypes();
}  // namespace Tarnwick
