#pragma once
#include <memory>
#include <string>

namespace Tarnwick {

class PlayerData;

// The record of the C# program's "write" (tests/state/interop/Tarnwick.cs), built the same way:
// every field used, repeated strings, removals in maps, a map never used and one emptied again.
std::shared_ptr<PlayerData> InteropSample();
// Strings of 16 KiB and more and text beyond ASCII (the C# side's Text()).
std::shared_ptr<PlayerData> TextSample();
// The canonical text form that the C# program prints: floats as bit patterns, maps in order.
std::string CanonicalText(const PlayerData& data);

}  // namespace Tarnwick
