/*
 * Sets up a screen of known size with one canvas, and builds elements under it for tests that feed
 * pointer events themselves. Screen size and input feed are global, so the constructor replaces
 * them and the destructor restores the defaults; two kits alive at once would disturb each other.
 */
#include "support/UITestKit.h"

namespace Tarnwick {

UITestKit::UITestKit(Scene& s, int width, int height) : scene(s) {
    UIScreen::Reset();
    UIScreen::SetSize(width, height);
    UIEventSystem::SetInputFeed({});
    canvas = MakeCanvas("Canvas");
}

UITestKit::~UITestKit() {
    UIEventSystem::SetInputFeed(UIEventSystem::DefaultInputFeed());
    UIScreen::Reset();
}

Canvas* UITestKit::MakeCanvas(const std::string& name, int sort_order) {
    SceneObject* o = scene.CreateObject(name);
    Canvas* c = o->AddComponent<Canvas>();
    c->sort_order = sort_order;
    return c;
}

RectTransform* UITestKit::MakeRect(const std::string& name, SceneObject* parent, const Vec2& pos,
                                   const Vec2& size, const Vec2& anchor) {
    // A null parent means the main canvas, so the constructor must have made that first.
    SceneObject* o = scene.CreateObject(name, parent ? parent : Root());
    RectTransform* r = o->AddComponent<RectTransform>();
    // Equal anchors pin the element to a single point of its parent.
    r->anchor_min = r->anchor_max = anchor;
    r->anchored_position = pos;
    r->size_delta = size;
    return r;
}

Image* UITestKit::MakeImage(const std::string& name, SceneObject* parent, const Vec2& pos, const Vec2& size,
                            const Vec2& anchor) {
    RectTransform* r = MakeRect(name, parent, pos, size, anchor);
    return r->GetSceneObject().AddComponent<Image>();
}

Button* UITestKit::MakeButton(const std::string& name, SceneObject* parent, const Vec2& pos,
                              const Vec2& size) {
    Image* image = MakeImage(name, parent, pos, size);
    // The button joins the image on the same object, so both share one rectangle.
    return image->GetSceneObject().AddComponent<Button>();
}

Vec2 UITestKit::Pixel(const Vec2& canvas_pos) const {
    Vec2 out(0.f);
    canvas->CanvasToScreen(canvas_pos, out);
    return out;
}

}  // namespace Tarnwick
