/*
 * A plain colour value whose default is opaque white; equality compares the four floats exactly,
 * with no tolerance.
 */
#pragma once

namespace Tarnwick {

// Linear RGBA colour, components 0..1.
struct Color {
    float r = 1.f, g = 1.f, b = 1.f, a = 1.f;
    bool operator==(const Color&) const = default;
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

}  // namespace Tarnwick
