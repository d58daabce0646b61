#pragma once

namespace Tarnwick {

class Canvas;

// Mixed into components that set rectangle settings (their own or their children's) before
// the canvas lays its tree out: safe area, orientation, grid. Runs top-down each layout pass.
class LayoutDriver {
public:
    virtual ~LayoutDriver() = default;
    virtual void DriveLayout(Canvas& canvas) = 0;
};

}  // namespace Tarnwick
