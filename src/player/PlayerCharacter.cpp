/*
 * Turns movement orders and manual input into the character's velocity, and runs its per-frame
 * rules. Orders such as MoveTo just write the shared auto_move fields. FixedUpdate then moves the
 * target, picks the path corner, smooths the velocity and hands it to the rigid body, while Update
 * works on the same fields to settle arrival and attacks. A path request fills nav_paths through
 * its callback before CalculateNavmesh returns. Pause and death cut both loops short.
 */
#include "player/PlayerCharacter.h"

#include "player/PlayerCharacterEquip.h"
#include "world/EquipAttach.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/TheCamera.h"
#include "game/TheGame.h"
#include "actions/ActionSleep.h"
#include "data/AttributeData.h"
#include "player/NavMeshTool.h"
#include "player/PlayerControls.h"
#include "player/PlayerControlsMouse.h"
#include "state/PlayerData.h"
#include "world/Destructible.h"
#include "world/Selectable.h"

namespace Tarnwick {

PlayerCharacter::~PlayerCharacter() = default;

void PlayerCharacter::OnCreate() {
    _instance = this;
    rigid = GetComponent<Rigidbody>();
    collide = GetSceneObject().GetComponentInChildren<CapsuleCollider>(true);
    character_equip = GetComponent<PlayerCharacterEquip>();
    std::vector<EquipAttach*> attaches;
    GetSceneObject().GetComponentsInChildren<EquipAttach>(attaches, true);
    equip_attachments.assign(attaches.begin(), attaches.end());
    // The facing must be level and non-zero, since the body's rotation and the front rays are
    // built from it. A forward axis pointing straight up or down flattens to nothing and is
    // replaced by kForward.
    Vec3 f = Math::Normalized(Math::Flat(GetTransform().Forward()));
    facing = f == Vec3(0.f) ? Math::kForward : f;
    // Without this the first step would measure its displacement from the origin.
    prev_pos = GetTransform().Position();
}

void PlayerCharacter::Start() {
    // A loaded game keeps its values; a new one starts each attribute at its start value.
    if (PlayerData* pdata = PlayerData::Get())
        for (const AttributeData* a : attributes)
            if (a && !pdata->HasAttribute(a->type)) pdata->SetAttributeValue(a->type, a->start_value);
    if (PlayerControlsMouse* mouse = PlayerControlsMouse::Get()) {
        mouse->onClickFloor.Add(this, [this](Vec3 pos) { OnClickFloor(pos); });
        mouse->onClickObject.Add(this, [this](Selectable* s, Vec3 pos) { OnClickObject(s, pos); });
        mouse->onClick.Add(this, [this](Vec3 pos) { OnClick(pos); });
        mouse->onRightClick.Add(this, [this](Vec3 pos) { OnRightClick(pos); });
        mouse->onHold.Add(this, [this](Vec3 pos) { OnMouseHold(pos); });
    }
}

// Attribute rules run first because they can kill the character, and arrival is settled before the
// keys are read. Sleep, arrival and attacks go on while controls are disabled; just the keys at
// the end are skipped.
void PlayerCharacter::Update() {
    TheGame* game = TheGame::Get();
    if ((game && game->IsPaused()) || is_dead) return;
    ResolveAttributeEffects();
    PrintAttributesHourly();
    if (is_dead) return;  // the attribute rules killed the character: the rest of the step stops
    // The block below dereferences sleep_target without a test, so it counts on StopSleep to clear
    // is_sleep when there is no target.
    if (is_action || IsMoving() || !sleep_target) StopSleep();
    if (is_sleep) {
        // The share of game time that passed in this frame, which scales the hourly rates. At a
        // game speed of 0.02 per second and a 0.05 s frame, k is 0.001, so a rate of 10 adds 0.01.
        // Without a game nothing is added.
        const float k = (game ? game->GetGameTimeSpeedPerSec() : 0.f) * Time::DeltaTime();
        AddClamped(AttributeType::Health, k * sleep_target->sleep_hp_hour);
        AddClamped(AttributeType::Hunger, k * sleep_target->sleep_hunger_hour);
        AddClamped(AttributeType::Thirst, k * sleep_target->sleep_thirst_hour);
        AddClamped(AttributeType::Happiness, k * sleep_target->sleep_hapiness_hour);
    }
    CheckArrival();
    UpdateAttack();
    // Stands before the return below, so a target that can no longer be attacked is let go even
    // during an action or with controls disabled.
    if (!CanAttack(auto_move_attack.Get())) auto_move_attack.Reset();
    if (!controls_enabled || is_action) return;
    PlayerControls* keys = PlayerControls::Get();
    if (keys && keys->IsPressAction()) {
        if (current_buildable) {
            CompleteBuildingWhereItStands();
        } else {
            InteractWithNearest();
        }
    }
    if (keys && keys->IsPressAttack()) AttackNearest();
}

void PlayerCharacter::Wait(float seconds, std::function<void()> fn) {
    // A hair early, so that a sum of frame times that means exactly `seconds` reaches it.
    StartRoutine(seconds - 1e-5f, std::move(fn));
}

void PlayerCharacter::Teleport(const Vec3& pos) {
    GetTransform().SetPosition(pos);  // the body follows its moved transform
    prev_pos = pos;
}

// Uses the smoothed velocity without its vertical part, so falling is not moving. At the default
// speed of 4 the threshold is 1 unit per second, and the result stays true briefly after an order
// ends while the velocity fades.
bool PlayerCharacter::IsMoving() const {
    return glm::length(Math::Flat(move)) > move_speed * move_speed_mult * 0.25f;
}

// The order of the steps matters: the target and path corner must be current before the velocity
// is derived, and the ground is tested before the fall is added. Manual input cancels the
// automatic move last, so that move still steers the step in which the input arrives.
void PlayerCharacter::FixedUpdate() {
    const float dt = Time::FixedDeltaTime();
    Rigidbody* body = rigid.Get();
    // Paused: stand still, change nothing else.
    if (TheGame* game = TheGame::Get(); game && game->IsPaused()) {
        if (body) body->SetVelocity(Vec3(0.f));
        return;
    }
    // Dead: Kill has zeroed the velocity.
    if (is_dead) return;

    const Vec3 pos = GetTransform().Position();
    FollowMovedTarget();
    FollowPath(pos);
    Vec3 desired = DesiredVelocity(pos, dt);
    if (is_action) desired = Vec3(0.f);  // busy with an action: no steering
    DetectGrounded();
    // Falling is a fixed target speed, not an accumulated one; the smoothing below supplies the
    // acceleration. With fall_speed 20, move_accel 8 and a 0.02 s step, the blend is 0.16, so the
    // vertical speed goes from 0 to -3.2 and then to about -5.9.
    if (!is_grounded) desired += Vec3(0.f, -fall_speed, 0.f);

    // Smooth towards the desired velocity; the facing follows the movement and the body turns
    // towards the facing.
    move = Math::Lerp(move, desired, move_accel * dt);
    if (body) body->SetVelocity(move);
    // During an action the velocity is still fading out, and without the is_action test it would
    // overwrite the direction set by FaceTorward. While standing, the last facing is kept.
    if (!is_action && IsMoving()) facing = Math::Normalized(Vec3(move.x, 0.f, move.z));
    if (body) {
        Quat target = Math::LookRotation(facing, Math::kUp);
        body->MoveRotation(Math::RotateTowards(body->Rotation(), target, rotate_speed * dt));
    }

    DetectFronted();
    TrackDisplacement(pos, dt);
    EndAutoMoveOnManualInput();
}

void PlayerCharacter::FollowMovedTarget() {
    // A followed object that moved away pulls the target along.
    SceneObject* followed = nullptr;
    // A surface is left out because its target is the clicked point, not the object's position.
    if (Selectable* s = auto_move_select.Get(); s && !s->surface) followed = &s->GetSceneObject();
    if (Destructible* a = auto_move_attack.Get()) followed = &a->GetSceneObject();
    if (auto_move && followed) {
        Vec3 fpos = followed->GetTransform().Position();
        // The one-unit tolerance avoids a new path search for each small movement. Without
        // use_navmesh the request returns at once and the character heads straight for the new
        // position.
        if (Math::Distance(fpos, auto_move_target) > 1.f) {
            auto_move_target = auto_move_target_next = fpos;
            CalculateNavmesh();
        }
    }
}

// A corner counts as reached within 0.2 units, ignoring height, and the next one is taken up in
// the following step. After the last corner the index equals the size, so auto_move_target_next
// stays on that corner.
void PlayerCharacter::FollowPath(const Vec3& pos) {
    if (auto_move && use_navmesh && path_found && path_index < static_cast<int32_t>(nav_paths.size())) {
        auto_move_target_next = nav_paths[path_index];
        if (Math::FlatDistance(pos, auto_move_target_next) < 0.2f) ++path_index;
    }
}

Vec3 PlayerCharacter::DesiredVelocity(const Vec3& pos, float dt) {
    auto_move_timer += dt;
    PlayerControls* keys = PlayerControls::Get();
    PlayerControlsMouse* pointer = PlayerControlsMouse::Get();
    // The timer starts at zero with MoveTo, so with a 0.02 s step the automatic move takes over in
    // the second step.
    if (auto_move_timer > 0.02f && auto_move) {
        Vec3 d = auto_move_target - pos;
        Vec3 n = auto_move_target_next - pos;
        // The direction comes from the next corner but the length from the final target, so the
        // character slows at the end and not at corners. On level ground at the default speed of
        // 4, it brakes within 0.4 units: at 0.2 units the speed is 2.
        Vec3 v = Math::Normalized(n) * std::min(glm::length(d), 1.f);
        v.y = 0.f;
        float speed = std::min(move_speed * move_speed_mult, glm::length(v) * 10.f);
        return Math::Normalized(v) * speed;
    }
    // Disabled controls block manual steering alone; an automatic move has already returned above.
    if (!controls_enabled) return Vec3(0.f);
    TheCamera* cam = TheCamera::Get();
    Quat rot = cam ? cam->GetRotation() : Math::kIdentity;
    Vec3 dir = rot * (keys ? keys->GetMove() : Vec3(0.f));
    if (pointer && pointer->IsJoystickActive()) {
        // Stick up on screen is forward, which is -Z in the camera's yaw frame.
        Vec2 stick = pointer->GetJoystickDir();
        dir = rot * Vec3(stick.x, 0.f, -stick.y);
    }
    // The input is not normalized, so a vector of length 0.5 gives half speed.
    return dir * move_speed * move_speed_mult;
}

void PlayerCharacter::TrackDisplacement(const Vec3& pos, float dt) {
    // Displacement per step, tracked slowly; stuck against something, the automatic move ends.
    move_average = Math::MoveTowards(move_average, pos - prev_pos, dt);
    prev_pos = pos;
    // The average changes by at most dt per step: with 0.02 s steps, a walk of 0.08 per step takes
    // four blocked steps to fall to zero. The one-second wait gives a new order time to get under
    // way.
    if (glm::length(move_average) < 0.02f && auto_move_timer > 1.f) auto_move = false;
}

void PlayerCharacter::EndAutoMoveOnManualInput() {
    PlayerControls* keys = PlayerControls::Get();
    PlayerControlsMouse* pointer = PlayerControlsMouse::Get();
    if ((keys && glm::length(keys->GetMove()) > 0.1f) || (pointer && pointer->IsJoystickActive())) {
        auto_move = false;
        auto_move_select.Reset();
        auto_move_attack.Reset();
    }
}

// On false the outputs are left unwritten, so callers must test the result before using them.
bool PlayerCharacter::CapsuleMeasures(Vec3& c, Vec3& s, float& h, float& r) const {
    CapsuleCollider* cap = collide.Get();
    if (!cap) return false;
    s = GetTransform().LossyScale();
    h = cap->height;
    r = cap->radius;
    c = cap->GetTransform().Position() + cap->center * s;
    return true;
}

void PlayerCharacter::DetectGrounded() {
    Vec3 c, s;
    float h, r;
    if (!CapsuleMeasures(c, s, h, r)) {
        is_grounded = false;
        return;
    }
    float rr = (s.x + s.y) * r * 0.5f;
    // Measured from the capsule's centre: a height of 2 at scale 1 gives 1 to the feet plus
    // ground_detect_dist, 1.1 in all.
    float reach = ground_detect_dist + s.y * h * 0.5f;
    PhysicsWorld& physics = GetScene().GetSystem<PhysicsWorld>();
    // The character's own colliders are never its ground.
    QueryFilter filter{ground_layer, QueryTriggers::Ignore, &GetSceneObject()};
    // The four outer rays start one radius from the centre, so the character still counts as
    // grounded when its middle hangs over an edge.
    const Vec3 origins[5] = {c, c - Math::kRight * rr, c + Math::kRight * rr, c + Math::kForward * rr,
                             c - Math::kForward * rr};
    RaycastHit hit;
    is_grounded = false;
    for (const Vec3& o : origins) {
        if (physics.Raycast(o, Vec3(0.f, -1.f, 0.f), reach, hit, filter)) {
            is_grounded = true;
            return;
        }
    }
}

void PlayerCharacter::DetectFronted() {
    Vec3 c, s;
    float h, r;
    if (!CapsuleMeasures(c, s, h, r)) {
        is_fronted = false;
        return;
    }
    // Keeps the upper and lower rays slightly inside the capsule's ends, so the lower one does not
    // run level with the floor.
    float hh = s.y * h * 0.5f - 0.02f;
    float reach = (s.x + s.y) * r * 0.5f + 0.5f;
    PhysicsWorld& physics = GetScene().GetSystem<PhysicsWorld>();
    QueryFilter filter{kAllLayers, QueryTriggers::Ignore, &GetSceneObject()};
    const Vec3 origins[3] = {c, c + Vec3(0.f, hh, 0.f), c - Vec3(0.f, hh, 0.f)};
    RaycastHit hit;
    is_fronted = false;
    for (const Vec3& o : origins) {
        if (physics.Raycast(o, facing, reach, hit, filter)) {
            is_fronted = true;
            return;
        }
    }
}

// Sets the wanted direction; FixedUpdate turns the body over the following steps. A point within
// 0.01 units horizontally gives no usable direction and leaves the facing alone.
void PlayerCharacter::FaceTorward(const Vec3& pos) {
    Vec3 v = pos - GetTransform().Position();
    v.y = 0.f;
    if (glm::length(v) > 0.01f) facing = Math::Normalized(v);
}

void PlayerCharacter::MoveTo(const Vec3& pos) {
    auto_move = true;
    auto_move_target = auto_move_target_next = pos;
    auto_move_select.Reset();
    auto_move_attack.Reset();
    auto_move_timer = 0.f;
    auto_move_drop = auto_move_drop_equip = -1;
    // A calculating_path still set would make CalculateNavmesh return without searching.
    calculating_path = path_found = false;
    CalculateNavmesh();
}

// Unlike MoveTo, this leaves auto_move_timer running and asks for no path, so repeated calls do
// not restart the start delay and the character steers straight at pos.
void PlayerCharacter::UpdateMoveTo(const Vec3& pos) {
    auto_move = true;
    auto_move_target = auto_move_target_next = pos;
    auto_move_select.Reset();
    auto_move_attack.Reset();
    auto_move_drop = auto_move_drop_equip = -1;
    calculating_path = path_found = false;
}

void PlayerCharacter::DisableControls() {
    controls_enabled = false;
    auto_move = false;
    auto_move_select.Reset();
    auto_move_attack.Reset();
}

void PlayerCharacter::CalculateNavmesh() {
    if (!auto_move || !use_navmesh || calculating_path) return;
    path_index = 0;
    calculating_path = true;
    path_found = false;
    // Until a path succeeds, and also if it fails, the character steers straight for the target.
    auto_move_target_next = auto_move_target;
    // The search answers before it returns, so `this` is still there for the callback.
    NavMeshTool::CalculatePath(GetTransform().Position(), auto_move_target, 1,
                               [this](const NavMeshToolPath& path) { FinishCalculateNavmesh(path); });
}

void PlayerCharacter::FinishCalculateNavmesh(const NavMeshToolPath& path) {
    calculating_path = false;
    path_found = path.success;
    // Copied because the result is valid just during the callback. Corners of a failed search are
    // stored too, but FollowPath ignores them while path_found is false.
    nav_paths = path.path;
    path_index = 0;
}

}  // namespace Tarnwick
