#include "world/Selectable.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "player/PlayerControlsMouse.h"

namespace Tarnwick {
namespace {

// Behaviour components switch off with culling; the engine's drawing, sound and physics
// parts of the object stay as they are.
bool IsBehaviour(Component* c) {
    return !dynamic_cast<MeshRenderer*>(c) && !dynamic_cast<MeshFilter*>(c) &&
           !dynamic_cast<SpriteRenderer*>(c) && !dynamic_cast<Light*>(c) && !dynamic_cast<Camera*>(c) &&
           !dynamic_cast<Collider*>(c) && !dynamic_cast<Rigidbody*>(c) && !dynamic_cast<AudioSource*>(c);
}

void Unlist(std::vector<Ref<Selectable>>& list, const Selectable* s) {
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const Ref<Selectable>& r) { return !r || r.Get() == s; }),
               list.end());
}

}  // namespace

Vec3 Selectable::GetPosition() const {
    return GetTransform().Position();
}

void Selectable::OnCreate() {
    selectable_list.emplace_back(this);
    active_list.emplace_back(this);
    is_active = true;
    for (auto& c : GetSceneObject().Components())
        if (!c->IsRemoved() && IsBehaviour(c.get())) scripts.emplace_back(c.get());
}

void Selectable::Update() {
    PlayerControlsMouse* mouse = PlayerControlsMouse::Get();
    is_hovered = mouse && mouse->IsInRaycast(&GetSceneObject());
}

void Selectable::OnRemove() {
    Unlist(selectable_list, this);
    Unlist(active_list, this);
}

void Selectable::SetActive(bool visible, bool turn_off_object) {
    if (is_active == visible) return;
    if (dont_optimize && !visible) return;
    if (turn_off_object) {
        if (!always_run_scripts) GetSceneObject().SetActive(visible);
        SetEnabled(visible);
        is_active = visible;
        is_hovered = false;
    } else {
        SetEnabled(visible);
        is_active = visible;
        is_hovered = false;
        if (!always_run_scripts)
            for (auto& s : scripts)
                if (Component* c = s.Get()) c->SetEnabled(visible);
    }
    if (visible) {
        active_list.emplace_back(this);
    } else {
        Unlist(active_list, this);
    }
}

}  // namespace Tarnwick
