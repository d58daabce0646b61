/*
 * Reads animation trigger names from one component, picked by a lookup that the three getters
 * share. The result can go straight into TriggerAction.
 */
#include "actions/ActionAnim.h"

#include "player/PlayerCharacter.h"
#include "player/PlayerCharacterAnim.h"

namespace Tarnwick {

namespace {

// The character's own animation component, else the one the game has.
const PlayerCharacterAnim* AnimOf(const PlayerCharacter* character) {
    // A null character is accepted and ends up at the fallback as well.
    const PlayerCharacterAnim* anim = character ? character->GetComponent<PlayerCharacterAnim>() : nullptr;
    return anim ? anim : PlayerCharacterAnim::Get();
}

}  // namespace

std::string ActionAnim::Take(const PlayerCharacter* character) {
    // Null when neither the character nor the game has the component; the caller then gets an
    // empty name instead of a crash.
    const PlayerCharacterAnim* anim = AnimOf(character);
    return anim ? anim->take_anim : std::string();
}

std::string ActionAnim::Dig(const PlayerCharacter* character) {
    const PlayerCharacterAnim* anim = AnimOf(character);
    return anim ? anim->dig_anim : std::string();
}

std::string ActionAnim::Water(const PlayerCharacter* character) {
    const PlayerCharacterAnim* anim = AnimOf(character);
    return anim ? anim->water_anim : std::string();
}

}  // namespace Tarnwick
