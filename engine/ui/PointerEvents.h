#pragma once
#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Hook.h"
#include "engine/ui/PointerHandler.h"

namespace Tarnwick {

// Hooks for the pointer events of its object, for code that wires handlers at start
// (item slots, category slots).
class PointerEvents : public Component, public PointerHandler {
public:
    static void Describe(Fields<PointerEvents>&) {}

    Hook<const PointerEvent&> onPointerDown, onPointerUp, onPointerClick, onPointerEnter, onPointerExit;

    void OnPointerDown(const PointerEvent& e) override { onPointerDown(e); }
    void OnPointerUp(const PointerEvent& e) override { onPointerUp(e); }
    void OnPointerClick(const PointerEvent& e) override { onPointerClick(e); }
    void OnPointerEnter(const PointerEvent& e) override { onPointerEnter(e); }
    void OnPointerExit(const PointerEvent& e) override { onPointerExit(e); }
};

}  // namespace Tarnwick
