/*
 * Takes a buildable object from ghost to finished piece. OnCreate collects its parts, solid
 * colliders and private material copies; StartBuild makes those colliders triggers and disables
 * the usable parts; Update moves the ghost with the pointer, tests the spot and tints it.
 * SetBuildPosition ends the following, but the tests go on until FinishBuild restores the object
 * and runs onBuild. Update, CheckIfCanBuild and GetRefusal share the same three tests, so tint,
 * label and verdict follow the same rules.
 */
#include "world/Buildable.h"

#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/content/Template.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Text.h"
#include "fx/MaterialTool.h"
#include "game/TheCamera.h"
#include "game/TheGame.h"
#include "player/PlayerCharacter.h"
#include "player/PlayerControls.h"
#include "player/PlayerControlsMouse.h"
#include "state/UniqueID.h"
#include "world/Destructible.h"
#include "world/Selectable.h"

namespace Tarnwick {
namespace {

constexpr Color kRefusedTint{0.9f, 0.f, 0.f, 0.5f};
constexpr Color kValidTint{1.f, 1.f, 1.f, 0.5f};

// Works channel by channel: a slot colour of (0.8, 0.6, 0.4, 1) times kValidTint keeps its red,
// green and blue and gets alpha 0.5.
Color Multiply(const Color& a, const Color& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// The name a player knows the blocking thing by: its world object's, else its own.
std::string BlockerName(Collider* c) {
    if (Selectable* s = c->GetComponentInParent<Selectable>()) return s->GetSceneObject().Name();
    return c->GetSceneObject().Name();
}

}  // namespace

void Buildable::Describe(Fields<Buildable>& f) {
    f.Field("obstacle_layer", &Buildable::obstacle_layer)
        .Field("build_obstacle_radius", &Buildable::build_obstacle_radius)
        .Field("build_ground_dist", &Buildable::build_ground_dist)
        .Field("build_audio", &Buildable::build_audio)
        .Field("build_fx", &Buildable::build_fx)
        .Field("build_range", &Buildable::build_range)
        .Field("refusal_label", &Buildable::refusal_label)
        .Field("refusal_label_height", &Buildable::refusal_label_height);
}

void Buildable::OnCreate() {
    selectable_ = GetComponent<Selectable>();
    destruct_ = GetComponent<Destructible>();
    unique_id_ = GetComponent<UniqueID>();

    std::vector<MeshRenderer*> renders;
    GetSceneObject().GetComponentsInChildren<MeshRenderer>(renders, true);
    // The three material lists grow together, one entry per slot: a renderer with two slots
    // followed by one with a single slot fills indices 0, 1 and 2. SetModelColor finds its copies
    // by this order.
    for (MeshRenderer* r : renders) {
        renders_.emplace_back(r);
        // Copied once here: tinting only swaps these copies into the slots.
        for (int slot = 0; slot < r->MaterialCount(); ++slot) {
            const Material* shared = r->GetSharedMaterial(slot);
            // An empty slot gets a default material, so that it still takes up an index in the
            // lists.
            MaterialPtr opaque = shared ? MaterialPtr(shared->Clone()) : std::make_shared<Material>();
            MaterialPtr fading(opaque->Clone());
            MaterialTool::ChangeRenderMode(fading.get(), BlendMode::Fade);
            // Has to be read before the move below, which leaves opaque null.
            materials_color_.push_back(opaque->color);
            materials_.push_back(std::move(opaque));
            materials_transparent_.push_back(std::move(fading));
        }
    }

    std::vector<Collider*> colliders;
    GetSceneObject().GetComponentsInChildren<Collider>(colliders, true);
    // Colliders that are triggers by design, or disabled, are left out; otherwise FinishBuild
    // would turn those triggers solid.
    for (Collider* c : colliders)
        if (c->Enabled() && !c->IsTrigger()) colliders_.emplace_back(c);
}

void Buildable::OnRemove() {
    // The label is an object of its own, so it would stay in the scene after the ghost is gone.
    if (SceneObject* label = label_.Get()) GetScene().Destroy(label);
}

void Buildable::StartBuild() {
    building_mode = true;
    position_set = false;
    if (Selectable* s = selectable_.Get()) s->SetEnabled(false);
    if (Destructible* d = destruct_.Get()) d->SetEnabled(false);
    // As triggers the ghost's colliders do not push or stop anything while it is moved about.
    for (auto& ref : colliders_)
        if (Collider* c = ref.Get()) c->SetTrigger(true);
    // On mobile the ghost stays unseen until SetBuildPosition gives it a spot, or FinishBuild
    // shows it.
    if (TheGame::IsMobile()) SetRenderersEnabled(false);
}

void Buildable::Update() {
    if (!building_mode) return;
    if (!position_set) {
        PlayerControlsMouse* mouse = PlayerControlsMouse::Get();
        PlayerControls* keys = PlayerControls::Get();
        bool using_mouse = mouse && mouse->IsUsingMouse();
        // Turning the camera with the keys also moves the ghost, even when the mouse is not in
        // use, so that it keeps up with the view.
        bool rotating = keys && std::fabs(keys->GetRotateCam()) > 0.1f;
        if (mouse && (using_mouse || rotating)) {
            GetTransform().SetPosition(mouse->GetPointingPos());
            if (TheCamera* cam = TheCamera::Get()) GetTransform().SetRotation(cam->GetFacingRotation());
        }
    }
    Collider* blocker = FindBlocker();
    bool flat = CheckIfFlatGround();
    bool refused = blocker || !flat || IsTooFar();
    // A refused spot paints every slot plain red, while a valid one keeps each slot's own colour
    // and only makes it see-through.
    SetModelColor(refused ? kRefusedTint : kValidTint, refused);
    if (refusal_label) {
        std::string why;
        if (blocker) {
            why = "blocked by " + BlockerName(blocker);
        } else if (!flat) {
            why = "ground too steep";
        } else if (IsTooFar()) {
            why = "too far";
        }
        ShowRefusalLabel(why);
    }
}

void Buildable::SetBuildPosition(const Vec3& pos) {
    // The first position wins: later calls are ignored until StartBuild clears position_set.
    if (!building_mode || position_set) return;
    position_set = true;
    GetTransform().SetPosition(pos);
    SetRenderersEnabled(true);
}

bool Buildable::CheckIfCanBuild() const {
    return !CheckIfOverlap() && CheckIfFlatGround() && !IsTooFar();
}

bool Buildable::CheckIfOverlap() const {
    return FindBlocker() != nullptr;
}

Collider* Buildable::FindBlocker() const {
    PhysicsWorld* physics = GetScene().FindSystem<PhysicsWorld>();
    // Without a physics world nothing blocks, but CheckIfFlatGround then fails, so CheckIfCanBuild
    // still refuses the spot.
    if (!physics) return nullptr;
    const Vec3 pos = GetTransform().Position();
    // Triggers are part of the query because the sphere test counts them; the box test drops them
    // itself.
    const QueryFilter filter{obstacle_layer | LayerBit(GetSceneObject().Layer()), QueryTriggers::Include, nullptr};
    // Leaves out the character, who may stand at the spot, and the ghost's own colliders, which
    // are triggers while building and would otherwise block it in the sphere test.
    auto blocks = [this](Collider* c) {
        return c && !c->GetSceneObject().GetComponent<PlayerCharacter>() &&
               c->GetComponentInParent<Buildable>() != this;
    };
    for (auto& ref : colliders_) {
        Collider* own = ref.Get();
        if (!own) continue;
        // The box is centred on the object, not on the collider, and not turned with it.
        for (Collider* c : physics->OverlapBox(pos, own->GetBounds().Extents(), filter))
            if (!c->IsTrigger() && blocks(c)) return c;
    }
    // A radius of 0.01 or less switches the sphere test off; the box tests above still apply.
    if (build_obstacle_radius > 0.01f)
        for (Collider* c : physics->OverlapSphere(pos, build_obstacle_radius, filter))
            if (blocks(c)) return c;
    return nullptr;
}

bool Buildable::CheckIfFlatGround() const {
    PhysicsWorld* physics = GetScene().FindSystem<PhysicsWorld>();
    if (!physics) return false;
    // With the default distance of 0.4 each ray starts 0.4 above the object's position and is 0.8
    // long, so it ends 0.4 below it. The four rays stand build_obstacle_radius away from the
    // centre, and one miss is enough to refuse the spot.
    const Vec3 origin = GetTransform().Position() + Math::kUp * build_ground_dist;
    // World axes: the ghost's own turn does not move the probes.
    const Vec3 offsets[4] = {Math::kRight, -Math::kRight, Math::kForward, -Math::kForward};
    for (const Vec3& dir : offsets) {
        RaycastHit hit;
        if (!physics->Raycast(origin + dir * build_obstacle_radius, -Math::kUp, build_ground_dist * 2.f, hit,
                              kAllLayers, QueryTriggers::Ignore))
            return false;
    }
    return true;
}

bool Buildable::IsTooFar() const {
    if (build_range <= 0.f) return false;
    PlayerCharacter* pc = PlayerCharacter::Get();
    if (!pc) return false;
    // A spot at exactly build_range is still accepted.
    return Math::FlatDistance(GetTransform().Position(), pc->GetTransform().Position()) > build_range;
}

std::string Buildable::GetRefusal() const {
    // The order decides which reason is given when several apply: a blocked spot on a slope
    // reports the blocker. Update picks its label text in the same order.
    if (Collider* blocker = FindBlocker()) return "blocked by " + BlockerName(blocker);
    if (!CheckIfFlatGround()) return "ground too steep";
    if (IsTooFar()) return "too far";
    return {};
}

void Buildable::SetModelColor(const Color& color, bool replace) {
    // Update calls this every frame, so an unchanged tint must not touch the materials again.
    if (color == prev_color) {
        prev_color = color;
        return;
    }
    size_t index = 0;
    for (auto& ref : renders_) {
        MeshRenderer* r = ref.Get();
        if (!r) continue;
        const int count = r->MaterialCount();
        for (int slot = 0; slot < count; ++slot) {
            const size_t i = index + static_cast<size_t>(slot);
            // Slots added after creation have no copy and keep their material.
            if (i >= materials_.size()) continue;
            // Both building tints have alpha 0.5 and take the fading copy; the white of
            // FinishBuild has alpha 1 and takes the opaque one.
            const MaterialPtr& m = color.a < 0.99f ? materials_transparent_[i] : materials_[i];
            // Multiplies the colour stored at creation, not the material's current one, so
            // repeated tints do not build up: a slot alpha of 1 gives 0.5 each time, never 0.25.
            m->color = replace ? color : Multiply(materials_color_[i], color);
            r->SetMaterial(slot, m);
        }
        index += static_cast<size_t>(count);
    }
    prev_color = color;
}

void Buildable::FinishBuild() {
    GetSceneObject().SetActive(true);
    building_mode = false;
    position_set = true;
    for (auto& ref : colliders_)
        if (Collider* c = ref.Get()) c->SetTrigger(false);
    SetRenderersEnabled(true);
    if (Selectable* s = selectable_.Get()) s->SetEnabled(true);
    if (Destructible* d = destruct_.Get()) {
        d->SetEnabled(true);
        d->was_built = true;
    }
    // White leaves the stored colours as they are, which brings the creation look back on the
    // opaque copies.
    SetModelColor(Color::White(), false);
    // Empty text only hides the label; OnRemove destroys it.
    ShowRefusalLabel({});
    if (build_fx) build_fx->Instantiate(GetScene(), GetTransform().Position(), Math::kIdentity);
    // Comes last, so that its listeners find the object solid, enabled and marked as built.
    onBuild();
}

std::string Buildable::GetUID() const {
    UniqueID* uid = unique_id_.Get();
    return uid ? uid->unique_id : std::string();
}

void Buildable::SetRenderersEnabled(bool enabled) {
    for (auto& ref : renders_)
        if (MeshRenderer* r = ref.Get()) r->SetEnabled(enabled);
}

void Buildable::ShowRefusalLabel(const std::string& text) {
    SceneObject* label = label_.Get();
    // The label is made at the first refusal and then reused, so a ghost that is never refused
    // creates none.
    if (!label && !text.empty() && refusal_label) {
        label = refusal_label->Instantiate(GetScene(), GetTransform().Position(), refusal_label->Root().rotation);
        label_ = label;
        label_text_ = label ? label->GetComponentInChildren<Text>(true) : nullptr;
        label_shown_.clear();
    }
    if (!label) return;
    // A separate object, not a child: the ghost's colliders and renderers stay its own.
    label->GetTransform().SetPosition(GetTransform().Position() + Math::kUp * refusal_label_height);
    // State and text are written only when they differ, because Update calls this each frame; the
    // position is set every time to follow the ghost.
    if (label->ActiveSelf() != !text.empty()) label->SetActive(!text.empty());
    if (text != label_shown_) {
        label_shown_ = text;
        if (Text* t = label_text_.Get()) t->SetText(text);
    }
}

}  // namespace Tarnwick
