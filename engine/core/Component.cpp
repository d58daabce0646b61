/*
 * Forwards a component's requests through its owner to the scene, which keeps the lists.
 */
#include "engine/core/Component.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace Tarnwick {

Component::~Component() = default;

Transform& Component::GetTransform() const {
    return owner_->GetTransform();
}
Scene& Component::GetScene() const {
    return owner_->GetScene();
}

void Component::SetEnabled(bool enabled) {
    // Repeated values stop here, so the scene hears of real changes only.
    if (enabled_ == enabled || removed_) return;
    enabled_ = enabled;
    if (enabled) {
        GetScene().Enable(this);
    } else {
        GetScene().Disable(this);
    }
}

void Component::PauseUpdate(bool paused) {
    const uint8_t wanted = static_cast<uint8_t>(paused ? paused_steps_ | kUpdateStep : paused_steps_ & ~kUpdateStep);
    if (wanted == paused_steps_) return;
    paused_steps_ = wanted;
    // Without an owner only the bit is stored; there is no scene to tell.
    if (owner_) GetScene().RefreshSteps(this);
}

bool Component::IsActiveAndEnabled() const {
    return enabled_ && !removed_ && owner_ && owner_->ActiveInHierarchy();
}

void Component::StartRoutine(float seconds, std::function<void()> fn) {
    if (removed_) return;
    // The delay becomes an absolute time: 2.5 seconds asked at 10 is due at 12.5.
    GetScene().AddRoutine(this, Time::Now() + seconds, std::move(fn));
}

}  // namespace Tarnwick
