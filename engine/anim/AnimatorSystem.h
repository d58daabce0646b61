#pragma once
#include <cstddef>
#include <vector>

#include "engine/core/SceneSystem.h"

namespace Tarnwick {

class Animator;

// The enabled animators of a scene, evaluated once per frame after the frame step (and timed
// routines) and before the late step, so that late steps see this frame's pose. An animator is
// listed while it is active and enabled: the cost follows the animators that play.
class AnimatorSystem : public SceneSystem {
public:
    explicit AnimatorSystem(Scene& scene) : SceneSystem(scene) {}

    void Add(Animator& animator);
    void Remove(Animator& animator);
    size_t Count() const { return items_.size() - holes_; }

    void BeforeLateStep() override;

private:
    std::vector<Animator*> items_;  // nullptr where one was taken off; folded before each pass
    size_t holes_ = 0;
    bool running_ = false;
};

}  // namespace Tarnwick
