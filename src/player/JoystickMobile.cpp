#include "player/JoystickMobile.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "game/TheGame.h"
#include "player/PlayerControlsMouse.h"
#include "ui/TheUI.h"

namespace Tarnwick {

void JoystickMobile::OnCreate() {
    CanvasGroup* group = GetComponent<CanvasGroup>();
    if (!group) group = GetSceneObject().AddComponent<CanvasGroup>();
    canvas = Ref<CanvasGroup>(group);
    rect = Ref<RectTransform>(GetComponent<RectTransform>());
    group->alpha = 0.f;
    // The stick is a picture only: it must never take the finger from the controls.
    group->blocks_raycasts = false;
    if (!TheGame::IsMobile()) SetEnabled(false);
}

void JoystickMobile::Update() {
    PlayerControlsMouse* controls = PlayerControlsMouse::Get();
    bool active = controls && controls->IsJoystickActive();
    if (CanvasGroup* group = canvas.Get())
        group->alpha = Math::MoveTowards(group->alpha, active ? 1.f : 0.f, kFadeSpeed * Time::DeltaTime());
    if (!controls) return;
    if (RectTransform* r = rect.Get()) {
        // The stick's anchors sit at the canvas centre, where canvas positions start.
        if (TheUI* ui = TheUI::Get()) {
            r->anchored_position = ui->ScreenPointToCanvasPos(controls->GetJoystickPos());
        } else {
            r->PlacePivotAtScreenPoint(controls->GetJoystickPos());
        }
    }
    if (RectTransform* p = pin.Get()) p->anchored_position = controls->GetJoystickDir() * kPinTravel;
}

}  // namespace Tarnwick
