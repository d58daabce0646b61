#pragma once
#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/MathUtil.h"
#include "engine/input/Key.h"

namespace Tarnwick {

// Keyboard: the move vector from arrows and letters, the camera turn, and one-frame flags for
// the action and attack keys. `move` is in the camera's yaw frame: x to the right and forward
// along -Z, the engine's forward (W and Up give (0, 0, -1)).
class PlayerControls : public Component {
public:
    static void Describe(Fields<PlayerControls>& f) {
        f.Field("action_key1", &PlayerControls::action_key1)
            .Field("action_key2", &PlayerControls::action_key2)
            .Field("attack_key1", &PlayerControls::attack_key1)
            .Field("attack_key2", &PlayerControls::attack_key2)
            .Field("cam_rotate_left", &PlayerControls::cam_rotate_left)
            .Field("cam_rotate_right", &PlayerControls::cam_rotate_right);
    }

    Key action_key1 = Key::Space;
    Key action_key2 = Key::Return;
    Key attack_key1 = Key::LeftShift;
    Key attack_key2 = Key::RightShift;
    Key cam_rotate_left = Key::Q;
    Key cam_rotate_right = Key::E;

    Vec3 move{0.f};
    float rotate_cam = 0.f;  // -1, 0 or +1 this frame
    bool press_action = false;
    bool press_attack = false;

    // The scene's controls, or nullptr.
    static PlayerControls* Get() { return _instance.Get(); }
    Vec3 GetMove() const { return move; }
    float GetRotateCam() const { return rotate_cam; }
    bool IsPressAction() const { return press_action; }
    bool IsPressAttack() const { return press_attack; }
    bool IsMoving() const { return glm::length(move) > 0.1f; }

protected:
    void OnCreate() override { _instance = this; }
    void Update() override;

private:
    static inline Ref<PlayerControls> _instance;
};

}  // namespace Tarnwick
