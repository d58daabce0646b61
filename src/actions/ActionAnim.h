#pragma once
#include <string>

namespace Tarnwick {

class PlayerCharacter;

// The animation trigger names actions raise through the character's action lock: those of the
// character's animation component when it has one, the empty string otherwise.
struct ActionAnim {
    static std::string Take(const PlayerCharacter* character);
    static std::string Dig(const PlayerCharacter* character);
    static std::string Water(const PlayerCharacter* character);
};

}  // namespace Tarnwick
