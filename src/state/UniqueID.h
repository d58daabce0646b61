#pragma once
#include <string>

namespace Tarnwick {

// Stable string ids of scene objects.
class UniqueID {
public:
    // 62 letters and digits that ids are made of.
    static constexpr const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

    // A new id for an object made during play: 11 to 16 characters of the alphabet, drawn from
    // the shared random source. Repeats are not guarded against (at least 62^11 possibilities).
    static std::string GenerateUniqueID();
};

}  // namespace Tarnwick
