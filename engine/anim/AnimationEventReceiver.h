#pragma once

namespace Tarnwick {

struct AnimationEvent;

// A component that takes clip events itself, arguments included (a sound to play), rather than
// through a method without arguments named by the event. Implemented beside Component.
class AnimationEventReceiver {
public:
    virtual ~AnimationEventReceiver() = default;
    // True when it handled the event, which then goes no further.
    virtual bool OnAnimationEvent(const AnimationEvent& event) = 0;
};

}  // namespace Tarnwick
