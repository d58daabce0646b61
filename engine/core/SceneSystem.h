#pragma once

namespace Tarnwick {

class Scene;

// A per-scene service of the platform layer (physics world, navigation, renderer lists).
// Made on first use through Scene::GetSystem<T>() and owned by the scene.
class SceneSystem {
public:
    explicit SceneSystem(Scene& scene) : scene_(scene) {}
    virtual ~SceneSystem() = default;
    Scene& GetScene() const { return scene_; }

    // At the start of each frame, before any component's frame step (input routing, such as
    // the interface's pointer events, happens here). Default: nothing.
    virtual void FrameStart() {}
    // After every component's physics step: advance the simulation by dt. Default: nothing.
    virtual void FixedStep(float dt) {}
    // After the frame steps and timed routines, before any component's late step (animation
    // poses objects here). Default: nothing.
    virtual void BeforeLateStep() {}
    // After the frame's late step, before end-of-frame destruction. Default: nothing.
    virtual void FrameEnd() {}

private:
    Scene& scene_;
};

}  // namespace Tarnwick
