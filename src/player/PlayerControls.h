#pragma once
#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/MathUtil.h"

namespace Tarnwick {

// Keyboard steering of the character and the camera. Only the values that movement and the
// camera read live here until the controls are built around them; nothing sets them yet,
// so they read as zero input. `move` is in the camera's yaw frame, forward being -Z.
class PlayerControls : public Component {
public:
    static void Describe(Fields<PlayerControls>&) {}

    Vec3 move{0.f};
    float rotate_cam = 0.f;  // -1, 0 or +1 this frame
    bool press_action = false;
    bool press_attack = false;

    // The scene's controls, or nullptr.
    static PlayerControls* Get() { return instance_.Get(); }
    Vec3 GetMove() const { return move; }
    float GetRotateCam() const { return rotate_cam; }
    bool IsPressAction() const { return press_action; }
    bool IsPressAttack() const { return press_attack; }
    bool IsMoving() const { return glm::length(move) > 0.1f; }

protected:
    void OnCreate() override { instance_ = this; }

private:
    static inline Ref<PlayerControls> instance_;
};

}  // namespace Tarnwick
