/*
 * Checks that a snapshot of the GameLinks hooks brings them back after they have been replaced and
 * cleared.
 */
#include <gtest/gtest.h>

#include "game/GameLinks.h"

namespace Tarnwick {
namespace {

TEST(GameLinks, StandInsArePutBackAsTheyWere) {
    GameLinksSnapshot before = GameLinks::Take();
    bool had_character = static_cast<bool>(GameLinks::character_position);
    bool had_pass = static_cast<bool>(GameLinks::durability_pass);
    // Makes sure a hook is set, so that Reset has something to clear even if none was installed.
    GameLinks::durability_pass = [] {};
    GameLinks::Reset();
    EXPECT_FALSE(GameLinks::character_position);
    EXPECT_FALSE(GameLinks::durability_pass);
    GameLinks::Restore(before);
    EXPECT_EQ(static_cast<bool>(GameLinks::character_position), had_character);
    EXPECT_EQ(static_cast<bool>(GameLinks::durability_pass), had_pass);
}

}  // namespace
}  // namespace Tarnwick
