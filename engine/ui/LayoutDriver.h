#pragma once

namespace Tarnwick {

class Canvas;
class Component;

// Mixed into components that set rectangle settings (their own or their children's) before
// the canvas lays its tree out: safe area, orientation, grid. Runs top-down each layout pass.
class LayoutDriver {
public:
    virtual ~LayoutDriver() = default;
    virtual void DriveLayout(Canvas& canvas) = 0;

protected:
    // Call from the component's creation step.
    void RegisterDriver(Component* self);
};

}  // namespace Tarnwick
