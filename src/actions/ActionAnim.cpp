#include "actions/ActionAnim.h"

#include "player/PlayerCharacter.h"

namespace Tarnwick {

std::string ActionAnim::Take(const PlayerCharacter*) { return ""; }
std::string ActionAnim::Dig(const PlayerCharacter*) { return ""; }
std::string ActionAnim::Water(const PlayerCharacter*) { return ""; }

}  // namespace Tarnwick
