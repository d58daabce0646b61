/*
 * Polls the keyboard once per update and rebuilds each output from zero, so a released key leaves
 * nothing behind. A press of an action or attack key also cancels the sub-selection of the craft
 * bar, when there is one.
 */
#include "player/PlayerControls.h"

#include "engine/input/Input.h"
#include "ui/CraftBar.h"

namespace Tarnwick {

void PlayerControls::Update() {
    move = Vec3(0.f);
    rotate_cam = 0.f;
    press_action = press_attack = false;

    // Each held key adds its direction; the length is capped below, so A with Left is still 1.
    struct Binding {
        Key key;
        Vec3 dir;
    };
    static const Binding kBindings[] = {
        {Key::A, {-1, 0, 0}}, {Key::LeftArrow, {-1, 0, 0}}, {Key::D, {1, 0, 0}}, {Key::RightArrow, {1, 0, 0}},
        {Key::W, {0, 0, -1}}, {Key::UpArrow, {0, 0, -1}},   {Key::S, {0, 0, 1}}, {Key::DownArrow, {0, 0, 1}},
    };
    for (const Binding& b : kBindings)
        if (Input::GetKey(b.key)) move += b.dir;
    // W with D sums to (1, 0, -1), length about 1.41, and comes out near (0.71, 0, -0.71), so a
    // diagonal is no faster than a straight line.
    move = Math::Normalized(move) * std::min(glm::length(move), 1.f);

    if (Input::GetKey(cam_rotate_left)) rotate_cam -= 1.f;
    if (Input::GetKey(cam_rotate_right)) rotate_cam += 1.f;

    press_action = Input::GetKeyDown(action_key1) || Input::GetKeyDown(action_key2);
    press_attack = Input::GetKeyDown(attack_key1) || Input::GetKeyDown(attack_key2);
    if (press_action || press_attack)
        if (CraftBar* bar = CraftBar::Get()) bar->CancelSubSelection();
}

}  // namespace Tarnwick
