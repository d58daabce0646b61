/*
 * Drives an animal with a state machine split over two loops. Update counts state_timer, acts on
 * the current state and sets move_target; FixedUpdate turns that goal into a waypoint, a facing
 * and a body velocity, and senses ground and obstacles. The avoidance angle found in a physics
 * step bends the goals chosen in later frames. Damage and outside orders switch the state as well.
 * A wandering animal far from the character rests: Update skips it until FixedUpdate finds the
 * character near again.
 */
#include "creatures/Animal.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/TheAudio.h"
#include "game/TheGame.h"
#include "player/NavMeshTool.h"
#include "player/PlayerCharacter.h"
#include "state/UniqueID.h"
#include "world/Destructible.h"
#include "world/Lure.h"

namespace Tarnwick {

namespace {

// Turns v about the vertical axis; positive angles turn to the right (clockwise seen from
// above), as the avoidance and the side rays count them.
Vec3 TurnRight(const Vec3& v, float degrees) {
    return Math::AngleAxis(degrees, -Math::kUp) * v;
}

}  // namespace

Animal::~Animal() = default;

bool Animal::GamePaused() {
    TheGame* game = TheGame::Get();
    return game && game->IsPaused();
}

void Animal::OnCreate() {
    rigid = GetComponent<Rigidbody>();
    collide = GetSceneObject().GetComponentInChildren<Collider>(true);
    std::vector<Collider*> found;
    GetSceneObject().GetComponentsInChildren<Collider>(found, true);
    colliders.assign(found.begin(), found.end());
    unique_id = GetComponent<UniqueID>();
    destruct = GetComponent<Destructible>();
    const Vec3 pos = GetTransform().Position();
    move_target = move_target_next = start_pos = pos;
    wander_target = pos;
    // Starting from the present heading keeps TurnBody from swinging the animal round before it
    // has moved.
    facing = GetTransform().Forward();
    // A random first side, used when an obstacle is met head-on before a side ray has picked one.
    avoid_side = Random::Value() < 0.5f ? 1.f : -1.f;
    // Standing still on the ground, the body sleeps: its steering wakes it when it moves off.
    if (Rigidbody* body = rigid.Get(); body && !body->can_sleep) {
        body->can_sleep = true;
        body->Refresh();
    }
}

void Animal::Start() {
    if (Destructible* d = destruct.Get()) {
        d->onDamaged.Add(this, [this] { OnTakeDamage(); });
        d->onDeath.Add(this, [this] { OnKill(); });
    }
    FindWanderTarget();
}

// ---- Orders ----

void Animal::ChangeState(AnimalState new_state) {
    // Each state measures its waits from entry, so the timer restarts here. Resetting
    // follow_reached lets a new chase move at once, and the lure's pull starts again at full
    // strength.
    state = new_state;
    state_timer = 0.f;
    follow_reached = false;
    lure_interest = 8.f;
}

void Animal::AttackTarget(PlayerCharacter* new_target) {
    if (!new_target) return;
    ChangeState(AnimalState::Follow);
    target = new_target;
    // A forced chase is not given up for distance or time; the flag stays set until
    // ResumeNormalBehavior or the end of a custom move clears it.
    force_action = true;
    move_target = new_target->GetTransform().Position();
    CalculateNavmesh();
}

void Animal::EscapeTarget(PlayerCharacter* new_target) {
    if (!new_target) return;
    ChangeState(AnimalState::Escape);
    target = new_target;
    force_action = true;
    const Vec3 pos = GetTransform().Position();
    // The point opposite the character, equally far away: with the animal at x = 0 and the
    // character at x = 3, the goal is x = -3. UpdateEscape replaces it in the next active frame.
    move_target = pos - (new_target->GetTransform().Position() - pos);
    CalculateNavmesh();
}

void Animal::MoveToCustomTarget(const Vec3& pos, bool run) {
    // The caller's choice of pace lasts, because Update returns from a custom move before it
    // derives is_running from the state.
    is_running = run;
    ChangeState(AnimalState::CustomMove);
    move_target = pos;
    CalculateNavmesh();
}

void Animal::StopCustomMove() {
    // Leaves target and force_action as they are; ResumeNormalBehavior clears them too.
    ChangeState(AnimalState::Wander);
}

void Animal::ResumeNormalBehavior() {
    ChangeState(AnimalState::Wander);
    force_action = false;
    target.Reset();
}

void Animal::StopMoving() {
    move_target = GetTransform().Position();
    is_running = false;
    state_timer = 0.f;
    // Only a custom move is ended; in the other states the animal stands until their next update
    // sets a new goal. The state is assigned directly, so the lure interest is not reset.
    if (state == AnimalState::CustomMove) state = AnimalState::Wander;
}

void Animal::FaceTorward(const Vec3& pos) {
    Vec3 v = Math::Flat(pos - GetTransform().Position());
    // A point straight above, below or on the animal gives no usable direction, so the old facing
    // is kept.
    if (glm::length(v) > 0.01f) facing = Math::Normalized(v);
}

// ---- Queries ----

bool Animal::IsMoving() const {
    // Only horizontal speed counts, so falling on the spot is not moving.
    return glm::length(Math::Flat(moving)) > 0.2f;
}

std::string Animal::GetUID() const {
    UniqueID* uid = unique_id.Get();
    return uid ? uid->unique_id : std::string();
}

bool Animal::HasReachedTarget() const {
    return Math::Distance(GetTransform().Position(), move_target) < 0.11f;
}

// ---- Wandering, detection and reactions ----

void Animal::FindWanderTarget() {
    const float r = Random::Range(0.f, wander_range);
    const float a = Random::Range(0.f, 360.f) * Math::kDeg2Rad;
    const Vec3 d(std::cos(a), 0.f, std::sin(a));
    // Measured from the starting place, not the present one, so repeated choices do not drift away
    // from home.
    wander_target = start_pos + d * r;
    const Vec3 pos = GetTransform().Position();
    if (Lure* lure = Lure::GetNearestInRange(pos)) {
        const Vec3 lpos = lure->GetTransform().Position();
        const Vec3 h = Math::Flat(lpos - pos);
        // While interest is 4 or more the animal is drawn to the midpoint between itself and the
        // lure; below that it circles the lure itself.
        const Vec3 centre = lure_interest < 4.f ? lpos : pos + h * 0.5f;
        // std::clamp with its bounds reversed (a wander range below 1) is undefined: the lower
        // bound wins, so the radius is never below 1.
        const float radius = std::max(1.f, std::min(lure_interest, wander_range));
        wander_target = centre + d * radius;
        // Interest halves with each choice: 8, 4, 2, 1, 0.5, 0.25. The next halving gives 0.125,
        // which is under the limit, so it returns to 8 and the approach begins again.
        lure_interest *= 0.5f;
        if (lure_interest <= 0.2f) lure_interest = 8.f;
    }
}

Vec3 Animal::FindAvoidMoveTarget(const Vec3& t) const {
    const Vec3 pos = GetTransform().Position();
    // Turns the offset without changing its length, so the goal stays as far away but leads round
    // the obstacle.
    return pos + TurnRight(t - pos, avoid_angle);
}

PlayerCharacter* Animal::NoticedPlayer(const Transform& eye, float range, float angle, float range_360) {
    // Without a character there is nothing to notice.
    PlayerCharacter* player = PlayerCharacter::Get();
    if (!player) return nullptr;
    const Vec3 v = player->GetTransform().Position() - eye.Position();
    const float dist = glm::length(v);
    if (dist >= range) return nullptr;
    // The angle is the full width of the cone: 90 allows 45 degrees to either side of the forward
    // direction.
    const bool in_cone = Math::Angle(eye.Forward(), v) < angle * 0.5f;
    // Within range_360 the direction does not matter, but range has already cut off anything
    // farther, so a range_360 larger than range adds nothing.
    return in_cone || dist < range_360 ? player : nullptr;
}

void Animal::DetectThreat() {
    PlayerCharacter* player = NoticedPlayer(GetTransform(), detect_range, detect_angle, detect_360_range);
    if (!player) return;
    target = player;
    ChangeState(AnimalState::Alerted);
    move_target = GetTransform().Position();
    // Called after ChangeState, so the state remains Alerted; it clears the running flag and
    // restarts the timer for the alert.
    StopMoving();
}

void Animal::ReactToThreat() {
    // An animal already chasing, fleeing, attacking or on a custom move keeps its course when it
    // is hit again.
    if (state != AnimalState::Wander && state != AnimalState::Alerted) return;
    // Without a character there is nothing to react to.
    PlayerCharacter* player = PlayerCharacter::Get();
    if (!player) return;
    target = player;
    move_target = player->GetTransform().Position();
    AnimalState next = AnimalState::Wander;
    switch (behavior) {
        case AnimalBehavior::Escape:
        // The passive kinds get here only through damage, since UpdateWander looks for threats
        // just for Aggressive and Escape.
        case AnimalBehavior::PassiveEscape: next = AnimalState::Escape; break;
        case AnimalBehavior::PassiveDefense:
        case AnimalBehavior::Aggressive: next = AnimalState::Follow; break;
        case AnimalBehavior::None: next = AnimalState::Wander; break;
    }
    ChangeState(next);
    // Planned after move_target is set, as the path search reads its goal from there.
    if (next != AnimalState::Wander) CalculateNavmesh();
}

void Animal::OnTakeDamage() {
    if (IsDead()) return;
    ReactToThreat();
    onDamaged();
}

void Animal::OnKill() {
    if (IsDead()) return;
    moving = Vec3(0.f);
    Rigidbody* body = rigid.Get();
    if (body) body->SetVelocity(Vec3(0.f));
    // Set before onDeath runs, so listeners already see the dead state.
    state = AnimalState::Dead;
    state_timer = 0.f;
    if (body) body->SetKinematic(true);
    // With its colliders off, the body no longer blocks movement or stops rays.
    for (auto& c : colliders)
        if (Collider* collider = c.Get()) collider->SetEnabled(false);
    onDeath();
}

// ---- Decisions, each frame ----

void Animal::Update() {
    if (GamePaused() || IsDead() || !is_active || ai_disabled || behavior == AnimalBehavior::None) return;
    state_timer += Time::DeltaTime();
    if (state == AnimalState::CustomMove) {
        UpdateCustomMove();
        return;
    }
    // A custom move has returned above, so its own pace is not overwritten; wandering, alert and
    // attack use the walking speed.
    is_running = state == AnimalState::Escape || state == AnimalState::Follow;
    if (state == AnimalState::Wander) {
        UpdateWander();
        return;
    }
    // When the alert ends in a new state, control falls through and that state gets its first
    // update in the same frame.
    if (state == AnimalState::Alerted && !UpdateAlerted()) return;
    if (state == AnimalState::Escape) {
        UpdateEscape();
    } else if (state == AnimalState::Follow) {
        UpdateFollow();
    } else if (state == AnimalState::Attack) {
        UpdateAttack();
    }
}

void Animal::UpdateWander() {
    follow_path = false;
    if (state_timer > wander_interval) {
        // A random start varies the pauses: with an interval of 10 the next choice comes after 9
        // to 11 seconds.
        state_timer = Random::Range(-1.f, 1.f);
        FindWanderTarget();
    }
    // Worked out anew each frame from the unturned wander_target, so the avoidance angle is
    // applied once and does not add up.
    move_target = FindAvoidMoveTarget(wander_target);
    if (behavior == AnimalBehavior::Aggressive || behavior == AnimalBehavior::Escape) DetectThreat();
}

bool Animal::UpdateAlerted() {
    if (state_timer <= alerted_duration) return false;
    ReactToThreat();
    // Still Alerted when there was no character to react to; the caller then waits and tries again
    // next frame.
    return state != AnimalState::Alerted;
}

PlayerCharacter* Animal::TargetOrWander() {
    PlayerCharacter* t = target.Get();
    // The target can vanish while the state still needs it, so the three states that use it fall
    // back to wandering.
    if (!t) ChangeState(AnimalState::Wander);
    return t;
}

void Animal::UpdateEscape() {
    PlayerCharacter* t = TargetOrWander();
    if (!t) return;
    const Vec3 pos = GetTransform().Position();
    const Vec3 h = Math::Flat(t->GetTransform().Position() - pos);
    // The goal is always 4 units ahead in the direction away from the character, so the animal
    // does not arrive and slow down while it flees.
    move_target = FindAvoidMoveTarget(pos - Math::Normalized(h) * 4.f);
    if (!force_action && glm::length(h) > detect_range && state_timer > detect_duration)
        ChangeState(AnimalState::Wander);
}

void Animal::UpdateFollow() {
    PlayerCharacter* t = TargetOrWander();
    if (!t) return;
    const Vec3 pos = GetTransform().Position();
    const Vec3 tpos = t->GetTransform().Position();
    const float d = Math::Distance(tpos, pos);
    const float s = Math::Distance(start_pos, pos);
    // Once the animal has come close enough, its goal stays put, so it does not shuffle after
    // small steps of the character during the cooldown.
    if (!follow_reached) move_target = FindAvoidMoveTarget(tpos);
    if (!force_action && (d > detect_range || s > detect_range) && state_timer > detect_duration) {
        // The character got away, or the chase strayed too far from home.
        ChangeState(AnimalState::Wander);
        move_target = pos;
        return;
    }
    // Stops a little inside the attack range: with a range of 2 it halts under 1.6 but can still
    // strike under 2, which leaves a margin if the character shifts.
    if (d < attack_range * 0.8f) {
        move_target = pos;
        follow_reached = true;
    }
    // The timer restarts on entering Follow, so the cooldown runs from the end of the last attack,
    // and also delays the first one.
    if (state_timer > attack_cooldown) {
        if (d < attack_range) {
            ChangeState(AnimalState::Attack);
            attack_hit = false;
            onAttack();
        } else {
            // The character stepped out of range during the wait, so the chase takes up again next
            // frame.
            follow_reached = false;
        }
    }
}

void Animal::UpdateAttack() {
    PlayerCharacter* t = TargetOrWander();
    if (!t) return;
    const Vec3 pos = GetTransform().Position();
    const Vec3 tpos = t->GetTransform().Position();
    move_target = pos;
    FaceTorward(tpos);
    if (!attack_hit && state_timer > attack_windup) {
        // Range is measured again after the windup, so a character who has stepped away in time is
        // not hurt.
        if (Math::Distance(tpos, pos) < attack_range) t->TakeDamage(attack_damage);
        // Set on a miss as well: each attack gets one try and plays its sound once.
        attack_hit = true;
        if (TheAudio* audio = TheAudio::Get()) audio->PlaySFX("animal", attack_audio, 0.8f, true);
    }
    // Goes back to Follow, which decides afresh between another attack, more chasing and giving
    // up.
    if (state_timer > attack_duration) ChangeState(AnimalState::Follow);
}

void Animal::UpdateCustomMove() {
    if (!HasReachedTarget()) return;
    ChangeState(AnimalState::Wander);
    force_action = false;
    target.Reset();
}

// ---- Motion, each physics step ----

void Animal::FixedUpdate() {
    if (IsDead()) return;
    if (GamePaused() || ai_disabled) {
        // Physics goes on while the body is not steered: left with its velocity it would slide.
        Halt();
        return;
    }
    // Remembered before UpdateActivity overwrites it, to spot the one step in which the animal
    // goes to rest.
    const bool was_active = is_active;
    if (!UpdateActivity()) {
        // An animal at rest writes nothing each step; its last velocity is taken off once.
        if (was_active) Halt();
        return;
    }

    const float dt = Time::FixedDeltaTime();
    const Vec3 pos = GetTransform().Position();
    // Snapping the goal to the present position makes the wanted velocity zero, so the animal does
    // not jitter around its goal.
    if (HasReachedTarget()) move_target = pos;
    move_target_next = move_target;
    if (use_navmesh) FollowPath(pos);
    // Turns towards the facing that DesiredVelocity left in an earlier step; the facing set below
    // shows from the next step on.
    TurnBody(dt);
    Vec3 desired = DesiredVelocity(pos);
    DetectGrounded();
    DetectFronted();
    ApplyGround(desired, dt);
    // Blends towards the wanted velocity: with steps of 0.02 it closes a fifth of the gap each
    // time, which smooths starts and stops.
    moving = Math::Lerp(moving, desired, 10.f * dt);
    if (Rigidbody* body = rigid.Get()) body->SetVelocity(moving);
    UpdateAvoidance(dt);
}

void Animal::Halt() {
    moving = Vec3(0.f);
    if (Rigidbody* body = rigid.Get()) body->SetVelocity(Vec3(0.f));
}

bool Animal::UpdateActivity() {
    if (state == AnimalState::Wander) {
        // A wandering animal far from the character (or with none in the scene) rests.
        PlayerCharacter* player = PlayerCharacter::Get();
        // Twice the detection range but at least 20, so the animal is awake well before it can
        // notice anyone: a range of 5 gives 20, a range of 15 gives 30.
        const float range = std::max(2.f * detect_range, 20.f);
        is_active =
            player && Math::Distance(player->GetTransform().Position(), GetTransform().Position()) < range;
    } else {
        // A chase, flight, alert, attack or custom move goes on however far the character is.
        is_active = true;
    }
    return is_active;
}

void Animal::FollowPath(const Vec3& pos) {
    if (follow_path && path_index < static_cast<int32_t>(nav_paths.size())) {
        move_target_next = nav_paths[static_cast<size_t>(path_index)];
        // Waypoints are compared on the flat, so a height difference cannot keep one from being
        // reached. After the last one the animal heads straight for move_target.
        if (Math::FlatDistance(pos, move_target_next) < 0.2f) ++path_index;
    }
    const Vec3 to_dest = Math::Normalized(path_destination - pos);
    const Vec3 to_target = Math::Normalized(move_target - pos);
    // A new search is made only when the goal's direction has swung more than about 45 degrees
    // from that of the planned end, not for each small move of the target.
    if (glm::dot(to_dest, to_target) < 0.7f) CalculateNavmesh();
}

PhysicsWorld& Animal::Physics() {
    // A scene keeps its systems as long as it has components.
    if (!physics_) physics_ = &GetScene().GetSystem<PhysicsWorld>();
    return *physics_;
}

void Animal::TurnBody(float dt) {
    const Quat look = Math::LookRotation(facing, Math::kUp);
    // Limits the turn per step: a rotate_speed of 180 with steps of 0.02 allows 3.6 degrees.
    const float max_deg = rotate_speed * dt;
    if (Rigidbody* body = rigid.Get()) {
        body->MoveRotation(Math::RotateTowards(body->Rotation(), look, max_deg));
    } else {
        Transform& t = GetTransform();
        t.SetRotation(Math::RotateTowards(t.Rotation(), look, max_deg));
    }
}

Vec3 Animal::DesiredVelocity(const Vec3& pos) {
    // Direction comes from the next waypoint but pace from the final goal, so the animal does not
    // brake at corners and slows only in the last unit: half a unit away it goes at half speed.
    Vec3 v = Math::Normalized(move_target_next - pos) * std::min(glm::length(move_target - pos), 1.f);
    v.y = 0.f;
    const float speed = is_running ? run_speed : wander_speed;
    const float len = glm::length(v);
    const Vec3 desired = Math::Normalized(v) * std::min(len, 1.f) * speed;
    // Almost at the goal the direction is unreliable, so the facing is left alone.
    if (len > 0.1f) {
        const Vec3 flat = Math::Normalized(Math::Flat(desired));
        if (flat != Vec3(0.f)) facing = flat;
    }
    return desired;
}

void Animal::ApplyGround(Vec3& desired, float dt) {
    if (!is_grounded) {
        // Falling is added to the horizontal motion, so an animal that walks off an edge keeps
        // going forward.
        desired += Vec3(0.f, -fall_speed, 0.f);
        return;
    }
    // The average follows the measured distance by at most 5 units per second; it decides whether
    // to lift, while the measured distance sets how far.
    grounded_dist_average = Math::MoveTowards(grounded_dist_average, grounded_dist, 5.f * dt);
    desired.y = 0.f;
    if (grounded_dist_average > 0.01f) {
        // Sunk into the ground: climb out at most a unit per second.
        Transform& t = GetTransform();
        const Vec3 pos = t.Position();
        t.SetPosition(Math::MoveTowards(pos, pos + Vec3(0.f, grounded_dist, 0.f), dt));
    }
}

void Animal::UpdateAvoidance(float dt) {
    // An obstacle on one side alone chooses the other. With both sides or only the front blocked
    // the last choice holds, so the animal does not waver.
    if (is_fronted_left && !is_fronted_right) avoid_side = 1.f;
    if (is_fronted_right && !is_fronted_left) avoid_side = -1.f;
    const float goal = is_fronted ? avoid_side * 90.f : 0.f;
    // Swings 45 degrees per second, so a full 90 takes two seconds, and it unwinds at the same
    // pace once the way is clear.
    avoid_angle = Math::MoveTowards(avoid_angle, goal, 45.f * dt);
}

// ---- Sensing ----

void Animal::DetectGrounded() {
    Collider* c = collide.Get();
    is_grounded = false;
    if (!c) return;
    PhysicsWorld& physics = Physics();
    physics.Sync();
    GroundMemo& m = ground_memo_;
    // The stamp stands for the collider's placement; together with the scenery stamp and the two
    // ray settings it tells whether the last answer still holds.
    const uint64_t placement = c->GetTransform().ChangeStamp();
    if (m.valid && m.placement == placement && m.scenery == physics.SceneryStamp() && m.layer == ground_layer &&
        m.detect_dist == ground_detect_dist) {
        // Not moved, over unchanged scenery: the same ground (a body reaching under the rays
        // would have pushed the animal).
        is_grounded = m.grounded;
        if (is_grounded) grounded_dist = m.dist;
        return;
    }
    const Bounds b = c->GetBounds();
    const Vec3 e = b.Extents();
    const Vec3 centre = b.Center();
    const Vec3 pos = GetTransform().Position();
    const Vec3 o(centre.x, pos.y + e.y, centre.z);
    const float r = (e.x + e.z) * 0.5f;
    // The rays start e.y above the animal's position, so they reach ground_detect_dist below it.
    const float length = e.y + ground_detect_dist;
    const Vec3 origins[5] = {o, o - Math::kRight * r, o + Math::kRight * r, o + Math::kForward * r,
                             o - Math::kForward * r};
    // The animal's own colliders are never its ground.
    const QueryFilter filter{ground_layer, QueryTriggers::Ignore, &GetSceneObject()};
    // Starts with the position itself and adds it again for each miss, so the mean always has six
    // parts and a miss pulls the distance towards 0.
    Vec3 sum = pos;
    RaycastHit hit;
    for (const Vec3& origin : origins) {
        if (physics.Raycast(origin, Vec3(0.f, -1.f, 0.f), length, hit, filter)) {
            // One hit out of five is enough, so an animal standing partly over an edge does not
            // fall.
            is_grounded = true;
            sum += hit.point;
        } else {
            sum += pos;
        }
    }
    // With the position at height 0, five hits at 0.6 give 3 / 6 = 0.5, and three hits give 1.8 /
    // 6 = 0.3. A positive result means ground above the position.
    if (is_grounded) grounded_dist = sum.y / 6.f - pos.y;
    m = GroundMemo{true, placement, physics.SceneryStamp(), ground_layer, ground_detect_dist, is_grounded, grounded_dist};
}

bool Animal::FrontRay(Vec3& origin, Vec3& dir, float& reach) const {
    Destructible* d = destruct.Get();
    // Origin and reach come from the Destructible, so without one the animal senses no obstacles.
    if (!d) return false;
    dir = Math::Normalized(move_target_next - GetTransform().Position());
    if (dir == Vec3(0.f)) return false;
    origin = d->GetCenter();
    reach = 2.f * d->hit_range;
    return true;
}

void Animal::DetectFronted() {
    // Cleared first, so a step without a usable ray counts as a free way and lets the avoidance
    // angle unwind.
    is_fronted = is_fronted_left = is_fronted_right = false;
    Vec3 origin, f;
    float reach = 0.f;
    if (!FrontRay(origin, f, reach)) return;
    const QueryFilter filter{kAllLayers, QueryTriggers::Ignore, &GetSceneObject()};
    PhysicsWorld& physics = Physics();
    PlayerCharacter* chased = target.Get();
    auto blocked = [&](const Vec3& dir) {
        RaycastHit hit;
        if (!physics.Raycast(origin, dir, reach, hit, filter)) return false;
        Collider* c = hit.collider.Get();
        // The character is never an obstacle while it is the target.
        return !(c && chased && c->GetComponentInParent<PlayerCharacter>() == chased);
    };
    const bool ahead = blocked(f);
    // TurnRight counts right as positive, so -45 looks left; swapping the signs would steer the
    // animal into obstacles.
    is_fronted_left = blocked(TurnRight(f, -45.f));
    is_fronted_right = blocked(TurnRight(f, 45.f));
    is_fronted = ahead || is_fronted_left || is_fronted_right;
}

// ---- Navigation ----

void Animal::CalculateNavmesh() {
    // One search at a time; with navigation off the animal goes straight to move_target.
    if (!use_navmesh || calculating_path) return;
    const Vec3 from = GetTransform().Position();
    NavMesh* mesh = NavMeshTool::CurrentMesh();
    PathMemo& m = path_memo_;
    // Both ends must match exactly and the mesh must be unchanged. This spares a standing animal
    // the same search again and again.
    if (m.valid && mesh && m.mesh == mesh && m.revision == mesh->Revision() && m.from == from &&
        m.to == move_target) {
        // The same question of the same mesh: its answer, as the search would give it.
        follow_path = m.success;
        nav_paths = m.path;
        // The remembered path is walked from its start, because it was planned from this very
        // position.
        path_index = 0;
        path_destination = move_target;
        return;
    }
    calculating_path = true;
    path_index = 0;
    // Invalid until the search is done, so a half-written memo is not taken for an answer.
    m.valid = false;
    // A copy of the goal as asked, so the memo is filed under the question that was searched.
    const Vec3 to = move_target;
    // The search answers before it returns, so `this` is still there for the callback.
    NavMeshTool::CalculatePath(from, to, 1, [this](const NavMeshToolPath& path) {
        path_memo_.success = path.success;
        path_memo_.path = path.path;
        FinishCalculateNavmesh(path);
    });
    // Read after the search, which may have built the mesh first.
    if (mesh && mesh == NavMeshTool::CurrentMesh()) {
        m.valid = true;
        m.mesh = mesh;
        m.revision = mesh->Revision();
        m.from = from;
        m.to = to;
    }
    path_destination = move_target;
}

void Animal::FinishCalculateNavmesh(const NavMeshToolPath& path) {
    calculating_path = false;
    // A failed search leaves this false, and the animal then steers straight at move_target.
    follow_path = path.success;
    nav_paths = path.path;
    path_index = 0;
}

}  // namespace Tarnwick
