#pragma once
#include <functional>
#include <string>
#include <tuple>

namespace Tarnwick {

class SceneObject;

// Steps of the game loop whose subsystems are built on their own: the constructions and plants
// brought back from the player state, the durability pass and the HUD's panels. Each subsystem
// fills in its slots once (in RegisterGameTypes); an empty slot skips its step.
struct GameLinks {
    // HUD: showing the game-over panel.
    static inline std::function<void()> show_game_over;
    // HUD: a panel that blocks play is open (the camera frees a locked view then).
    static inline std::function<bool()> is_blocking_panel_opened;

    // Objects made during play, made again from their records (uid) under parent.
    static inline std::function<void(const std::string& uid, SceneObject* parent)> spawn_construction;
    static inline std::function<void(const std::string& uid, SceneObject* parent)> spawn_plant;

    // Wear of equipment, inventory, storage, dropped items and constructions for one frame.
    static inline std::function<void()> durability_pass;

    // Every slot, once: Reset, Take and Restore work through this list.
    static auto Slots() {
        return std::tie(show_game_over, is_blocking_panel_opened, spawn_construction, spawn_plant,
                        durability_pass);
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
