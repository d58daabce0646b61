#pragma once
#include <functional>
#include <tuple>

namespace Tarnwick {

// Steps of the game loop and the camera that the HUD's panels answer: the game-over panel and the
// test for a panel that blocks play. The HUD fills in its slots once (in RegisterGameTypes); an
// empty slot skips its step.
struct GameLinks {
    // HUD: showing the game-over panel.
    static inline std::function<void()> show_game_over;
    // HUD: a panel that blocks play is open (the camera frees a locked view then).
    static inline std::function<bool()> is_blocking_panel_opened;

    // Every slot, once: Reset, Take and Restore work through this list.
    static auto Slots() {
        return std::tie(show_game_over, is_blocking_panel_opened);
    }
    // A copy of every slot as it is now, for Restore (tests that put stand-ins in the slots).
    static auto Take() {
        return std::apply([](auto&... slot) { return std::make_tuple(slot...); }, Slots());
    }
    template <typename Saved>
    static void Restore(const Saved& saved) {
        Slots() = saved;
    }
    // Empties every slot.
    static void Reset() {
        std::apply([](auto&... slot) { ((slot = nullptr), ...); }, Slots());
    }
};

// What GameLinks::Take returns.
using GameLinksSnapshot = decltype(GameLinks::Take());

}  // namespace Tarnwick
