/*
 * Spawns an icon at a world point and moves it each frame toward an inventory slot until it
 * arrives, times out or loses its target. DoTakeFX instantiates the template and hands over the
 * slot through SetItem; Update then asks SlotTarget afresh each frame, so the flight follows a
 * moving bar or camera. Start removes an effect whose slot is still negative.
 */
#include "fx/ItemTakeFX.h"

#include "data/GameData.h"
#include "data/ItemData.h"
#include "engine/content/Template.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "fx/FaceCamera.h"
#include "ui/InventoryBar.h"
#include "ui/ItemSlot.h"

namespace Tarnwick {

ItemTakeFX* ItemTakeFX::DoTakeFX(const Vec3& pos, const ItemData* item, int slot) {
    const GameData* game = GameData::Get();
    InventoryBar* bar = InventoryBar::Get();
    if (!game || !game->item_take_fx || !bar) return nullptr;
    SceneObject* o = game->item_take_fx->Instantiate(bar->GetScene(), pos, Math::kIdentity);
    ItemTakeFX* fx = o ? o->GetComponentInChildren<ItemTakeFX>(true) : nullptr;
    if (fx) fx->SetItem(item, slot);
    return fx;
}

void ItemTakeFX::SetItem(const ItemData* item, int slot) {
    slot_target = slot;
    if (Image* i = icon.Get(); i && item) i->sprite = dynamic_cast<const Sprite*>(item->icon);
}

std::optional<Vec3> ItemTakeFX::SlotTarget(int slot) {
    InventoryBar* bar = InventoryBar::Get();
    ItemSlot* s = bar ? bar->GetSlot(slot) : nullptr;
    if (!s || !s->IsActiveAndEnabled() || !s->GetRect()) return std::nullopt;
    const Vec3 p = bar->GetSlotWorldPosition(slot);
    Canvas* canvas = s->GetRect()->GetCanvas();
    // The render mode is read from the root canvas, so nested canvases are climbed through first.
    while (canvas && !canvas->IsRootCanvas())
        canvas = canvas->GetSceneObject().Parent()->GetComponentInParent<Canvas>();
    if (!canvas || canvas->render_mode != CanvasRenderMode::Overlay) return p;
    // Over the screen, world units are pixels: the icon flies to the point in front of the
    // camera that shows at that pixel.
    Camera* cam = FaceCamera::Current();
    if (!cam) return std::nullopt;
    // The depth stays 0.05 beyond the near plane: a near plane of 0.3 leaves it at 1, one of 2
    // pushes it to 2.05.
    return cam->ScreenToWorldPoint(Vec3(p.x, p.y, std::max(kScreenDepth, cam->near_plane + 0.05f)));
}

float ItemTakeFX::ScaleRatio(float remaining, float total) {
    // Written as a negation so that a NaN total also gives 0.
    if (!(total > kMinFlight)) return 0.f;
    return remaining / total;
}

void ItemTakeFX::OnCreate() {
    start_pos = GetTransform().Position();
    start_scale = GetTransform().LocalScale();
}

void ItemTakeFX::Start() {
    if (slot_target < 0) RemoveSelf();
}

void ItemTakeFX::RemoveSelf() {
    if (gone_) return;
    gone_ = true;
    GetScene().Destroy(&GetSceneObject());
}

void ItemTakeFX::Update() {
    if (gone_) return;
    const std::optional<Vec3> target = SlotTarget(slot_target);
    if (!target) {
        RemoveSelf();
        return;
    }
    Transform& t = GetTransform();
    const Vec3 d = *target - t.Position();
    const float dist = glm::length(d);
    const float total = glm::length(*target - start_pos);
    const float dt = Time::DeltaTime();
    // The step is capped at the distance left, so the icon cannot overshoot: at speed 10 and dt
    // 0.05 it moves 0.5, but with 0.2 left only 0.2. At distance 0 there is no direction to divide
    // out.
    if (dist > 0.f) t.SetPosition(t.Position() + d / dist * std::min(fx_speed * dt, dist));
    // Uses the distance before this frame's step: 2 left of 8 gives a quarter of the starting
    // size.
    t.SetLocalScale(start_scale * ScaleRatio(dist, total));
    FaceCamera::Apply(t);
    timer += dt;
    if (dist < kArriveDistance || timer > kMaxSeconds) RemoveSelf();
}

}  // namespace Tarnwick
