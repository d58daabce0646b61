/*
 * Turns finger and mouse states into pointer events on interface objects. FrameStart runs the
 * installed feed, which by default hands each pointer's position and buttons to ProcessPointer.
 * That raycasts the canvases, builds the chain from the topmost hit up to its canvas, and compares
 * chain and buttons with the PointerState kept from the last call. Objects that joined or left the
 * chain get enter and exit, while down, up and click go to the nearest object in it with an active
 * handler. A pointer that vanishes needs EndPointer, or it stays held and hovering.
 */
#include "engine/ui/UIEventSystem.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIScreen.h"

namespace Tarnwick {
namespace {
// One feed for the whole process, shared by the event systems of all scenes. It is created on
// first use, so it can be replaced at any time.
std::function<void(UIEventSystem&)>& Feed() {
    static std::function<void(UIEventSystem&)> feed = &UIEventSystem::FeedFromInput;
    return feed;
}

// Disabled handlers do not count, so a press on an object that has only those moves on to its
// parents.
bool HasHandler(SceneObject& o) {
    for (auto& c : o.Components())
        if (!c->IsRemoved() && c->IsActiveAndEnabled() && dynamic_cast<PointerHandler*>(c.get())) return true;
    return false;
}

bool Contains(const std::vector<Ref<SceneObject>>& chain, SceneObject* o) {
    for (auto& r : chain)
        if (r.Get() == o) return true;
    return false;
}
}  // namespace

UIEventSystem& UIEventSystem::Of(Scene& scene) {
    return scene.GetSystem<UIEventSystem>();
}

void UIEventSystem::SetInputFeed(std::function<void(UIEventSystem&)> feed) {
    Feed() = std::move(feed);
}

void UIEventSystem::FeedFromInput(UIEventSystem& events) {
    // Fingers are pointers of their own. The platform's mouse mirrors the first finger (its
    // position and left button), so while fingers are down, and afterwards until the mouse
    // really moves or clicks, the mouse is left out: one tap is one click, and no hover lingers.
    int count = Input::TouchCount();
    std::vector<int> down;
    for (int i = 0; i < count; ++i) {
        Touch t = Input::GetTouch(i);
        down.push_back(t.id);
        // Remembered so that a mouse still resting where the first finger was can be told from one
        // that has moved.
        if (i == 0) events.last_touch_ = t.position;
        events.ProcessPointer(t.id, t.position, 1u, true);
    }
    // The ids are collected first because EndPointer erases from pointers_, which would invalidate
    // the iterator of this loop.
    std::vector<int> gone;
    for (auto& [id, state] : events.pointers_)
        if (id != kMousePointer && std::find(down.begin(), down.end(), id) == down.end()) gone.push_back(id);
    for (int id : gone) events.EndPointer(id);
    // The frame in which the last finger lifts also ends here, so the mouse's copy of that tap is
    // not read as a second click.
    if (count > 0 || !gone.empty()) {
        events.mouse_mirrors_touch_ = true;
        events.EndPointer(kMousePointer);
        return;
    }
    // One bit per button: left and middle held together give 1 | 4 = 5.
    unsigned held = 0;
    for (int b = 0; b < 3; ++b)
        if (Input::GetMouseButton(b)) held |= 1u << b;
    Vec2 mouse = Input::MousePosition();
    if (events.mouse_mirrors_touch_) {
        if (held == 0 && mouse == events.last_touch_) return;
        events.mouse_mirrors_touch_ = false;
    }
    events.ProcessPointer(kMousePointer, mouse, held, false);
}

std::function<void(UIEventSystem&)> UIEventSystem::DefaultInputFeed() {
    return &UIEventSystem::FeedFromInput;
}

void UIEventSystem::FrameStart() {
    // Cleared before the feed because ProcessPointer only ever sets it. A finger lifted this frame
    // can still set it, since EndPointer runs ProcessPointer once more for a held pointer.
    any_over_ui_ = false;
    if (Feed()) Feed()(*this);
}

void UIEventSystem::AddCanvas(Canvas* canvas) {
    canvases_.emplace_back(canvas);
}

void UIEventSystem::RemoveCanvas(Canvas* canvas) {
    // Handles whose canvas is already gone are swept out along with the one asked for.
    canvases_.erase(std::remove_if(canvases_.begin(), canvases_.end(),
                                   [&](const Ref<Canvas>& r) { return !r || r.Get() == canvas; }),
                    canvases_.end());
}

std::vector<Canvas*> UIEventSystem::Canvases() {
    std::vector<Canvas*> out;
    out.reserve(canvases_.size());
    for (auto& r : canvases_)
        if (Canvas* c = r.Get(); c && !c->IsRemoved()) out.push_back(c);
    return out;
}

void UIEventSystem::UpdateLayout() {
    for (Canvas* c : Canvas::DrawOrder(GetScene())) c->UpdateLayout();
}

// Walks canvases and their items backwards through the drawing order, so what is drawn last comes
// first in the result. Layout is updated on the way, so the test uses current rectangles.
std::vector<UIHit> UIEventSystem::RaycastAll(const Vec2& screen) {
    std::vector<UIHit> hits;
    std::vector<Canvas*> canvases = Canvas::DrawOrder(GetScene());
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        Canvas* canvas = *it;
        std::vector<CanvasItem> items;
        canvas->UpdateLayout(&items);
        Vec2 canvas_point;
        if (!canvas->ScreenToCanvas(screen, canvas_point)) continue;
        const Mat4& canvas_to_world = canvas->GetTransform().LocalToWorld();
        for (auto g = items.rbegin(); g != items.rend(); ++g) {
            Graphic* graphic = g->graphic;
            if (!graphic->raycast_target || !g->blocks_raycasts) continue;
            SceneObject& object = graphic->GetSceneObject();
            // Canvas space to world, then into the element's own space, so moved, scaled or
            // rotated elements can be tested against an upright rectangle.
            Vec2 local(object.GetTransform().WorldToLocal() * canvas_to_world * Vec4(canvas_point, 0.f, 1.f));
            if (!g->local_rect.Contains(local) || !graphic->HitLocal(local)) continue;
            hits.push_back({Ref<SceneObject>(&object), Ref<Graphic>(graphic), Ref<Canvas>(canvas), local});
        }
    }
    return hits;
}

SceneObject* UIEventSystem::Raycast(const Vec2& screen) {
    std::vector<UIHit> hits = RaycastAll(screen);
    return hits.empty() ? nullptr : hits.front().object.Get();
}

SceneObject* UIEventSystem::HandlerObject(const std::vector<Ref<SceneObject>>& chain) const {
    for (auto& r : chain)
        if (SceneObject* o = r.Get(); o && HasHandler(*o)) return o;
    return nullptr;
}

void UIEventSystem::Send(SceneObject* object, void (*call)(PointerHandler&, const PointerEvent&),
                         PointerEvent e) {
    // A press with no handler under it arrives here as null and is dropped.
    if (!object) return;
    e.target = Ref<SceneObject>(object);
    // Handlers may add or destroy components, so hold handles to the ones there now.
    std::vector<Ref<Component>> targets;
    for (auto& c : object->Components())
        if (!c->IsRemoved() && dynamic_cast<PointerHandler*>(c.get())) targets.emplace_back(c.get());
    for (auto& t : targets) {
        // Looked up and checked again just before the call, as an earlier handler may have
        // destroyed or disabled this component.
        Component* c = t.Get();
        if (!c || !c->IsActiveAndEnabled()) continue;
        call(*dynamic_cast<PointerHandler*>(c), e);
    }
}

// Events go out in a fixed order: exits, enters, then the buttons from left to middle. For a
// lifted finger the exits come last.
void UIEventSystem::ProcessPointer(int pointer_id, const Vec2& position, unsigned held, bool is_touch) {
    // A new pointer starts with no buttons held, so a finger's first call already counts as a
    // press.
    PointerState& p = pointers_[pointer_id];
    unsigned prev = p.held;
    p.position = position;
    p.is_touch = is_touch;

    std::vector<Ref<SceneObject>> chain;
    std::vector<UIHit> hits = RaycastAll(position);
    if (!hits.empty()) {
        any_over_ui_ = true;
        SceneObject* root = hits.front().canvas ? &hits.front().canvas->GetSceneObject() : nullptr;
        for (Transform* t = &hits.front().object->GetTransform(); t; t = t->Parent()) {
            chain.emplace_back(&t->GetSceneObject());
            if (&t->GetSceneObject() == root) break;
        }
    }
    // A finger that is not down hovers nothing; its exits follow its release and click.
    bool lifted = is_touch && held == 0;
    // Only the hover list is emptied for a lifted finger; chain keeps the hit objects, which the
    // click test below still needs.
    std::vector<Ref<SceneObject>> hover = lifted ? std::vector<Ref<SceneObject>>() : chain;

    PointerEvent base;
    base.pointer_id = pointer_id;
    base.position = position;
    base.is_touch = is_touch;

    std::vector<Ref<SceneObject>> old = p.hovered;
    p.hovered = hover;
    auto send_exits = [&] {
        for (auto& o : old)
            if (o && !Contains(hover, o.Get()))
                Send(
                    o.Get(), [](PointerHandler& h, const PointerEvent& e) { h.OnPointerExit(e); }, base);
    };
    if (!lifted) send_exits();
    // Enters run from the outermost object inwards and exits the other way. For a label in a
    // button in a panel, the panel is entered first and the label left first.
    for (auto it = hover.rbegin(); it != hover.rend(); ++it)
        if (*it && !Contains(old, it->Get()))
            Send(
                it->Get(), [](PointerHandler& h, const PointerEvent& e) { h.OnPointerEnter(e); }, base);

    for (int b = 0; b < 3; ++b) {
        unsigned bit = 1u << b;
        PointerEvent e = base;
        e.button = b;
        // Only changes raise events. With prev 5 and held 4, the left button goes up and the
        // middle one, still down, raises nothing.
        if ((held & bit) && !(prev & bit)) {
            SceneObject* target = HandlerObject(chain);
            p.pressed[b] = Ref<SceneObject>(target);
            p.press_position[b] = position;
            e.press_position = position;
            Send(
                target, [](PointerHandler& h, const PointerEvent& ev) { h.OnPointerDown(ev); }, e);
        } else if (!(held & bit) && (prev & bit)) {
            // The release goes to the object that took the press, wherever the pointer is now. If
            // that object is gone, there is neither up nor click.
            SceneObject* pressed = p.pressed[b].Get();
            p.pressed[b].Reset();
            e.press_position = p.press_position[b];
            if (pressed) {
                Send(
                    pressed, [](PointerHandler& h, const PointerEvent& ev) { h.OnPointerUp(ev); }, e);
                // Released over the same element that took the press: a click.
                if (HandlerObject(chain) == pressed)
                    Send(
                        pressed, [](PointerHandler& h, const PointerEvent& ev) { h.OnPointerClick(ev); }, e);
            }
        }
    }
    if (lifted) send_exits();
    auto it = pointers_.find(pointer_id);
    // Stored after the events, since the button loop works on the change from the old value.
    if (it != pointers_.end()) it->second.held = held;
}

// A held pointer is first released through ProcessPointer, which can still produce a click at its
// last position. For a finger that call also sends the exits and leaves hovered empty, so the loop
// at the end has work only for a mouse or a pointer that held nothing.
void UIEventSystem::EndPointer(int pointer_id) {
    auto it = pointers_.find(pointer_id);
    if (it == pointers_.end()) return;
    PointerState& p = it->second;
    if (p.held) ProcessPointer(pointer_id, p.position, 0, p.is_touch);
    // Handlers run by the release may have ended this pointer themselves, so the old iterator
    // cannot be relied on.
    it = pointers_.find(pointer_id);
    if (it == pointers_.end()) return;
    std::vector<Ref<SceneObject>> old = it->second.hovered;
    PointerEvent e;
    e.pointer_id = pointer_id;
    e.position = it->second.position;
    e.is_touch = it->second.is_touch;
    // Erased before the exits go out, so handlers already see HasPointer return false; the loop
    // works on the copy in old.
    pointers_.erase(it);
    for (auto& o : old)
        if (o)
            Send(
                o.Get(), [](PointerHandler& h, const PointerEvent& ev) { h.OnPointerExit(ev); }, e);
}

}  // namespace Tarnwick
