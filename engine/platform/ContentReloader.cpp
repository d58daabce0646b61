/*
 * Reloads the content between frames, on F5 or when the change stamp of the files differs from the
 * remembered one. Poll decides and calls Reload, which asks the engine to load the content and, on
 * errors, logs them and builds an overlay panel in the current scene. Without watching no stamp is
 * taken.
 */
#include "engine/platform/ContentReloader.h"

#include "engine/content/ContentStore.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Tarnwick {

ContentReloader::ContentReloader(Engine& engine, bool watch) : engine_(engine), watch_(watch) {
    if (!watch_) return;
    // The starting point for comparison; without it the first check would take the existing files
    // for a change.
    stamp_ = engine_.Files().ChangeStamp();
    Log::Info("watching the content for changes");
}

void ContentReloader::Poll(double now) {
    bool asked = Input::GetKeyDown(Key::F5);
    if (watch_ && now >= next_check_) {
        next_check_ = now + kCheckSeconds;
        uint64_t stamp = engine_.Files().ChangeStamp();
        if (stamp != stamp_) {
            // Remembered whether or not the reload succeeds, so broken content is tried once per
            // change and not at every check.
            stamp_ = stamp;
            asked = true;
        }
    }
    if (asked) Reload();
}

bool ContentReloader::Reload() {
    // Taken before loading: an edit saved during the load still differs at the next check, while
    // one already picked up by F5 does not reload twice.
    if (watch_) stamp_ = engine_.Files().ChangeStamp();
    if (!engine_.ReloadContent(&errors_)) {
        for (auto& e : errors_) Log::Error(e);
        ShowErrors(engine_, errors_);
        return false;
    }
    ++reloads_;
    Log::Info("content reloaded");
    return true;
}

void ContentReloader::ShowErrors(Engine& engine, const std::vector<std::string>& errors) {
    Scene& scene = engine.CurrentScene();
    if (SceneObject* old = scene.FindObject(kPanelName, true)) scene.DestroyNow(old);
    constexpr size_t kShown = 12;
    std::string text = "Content not reloaded: " + std::to_string(errors.size()) +
                       (errors.size() == 1 ? " error" : " errors") + " (F5 tries again)";
    for (size_t i = 0; i < errors.size() && i < kShown; ++i) text += "\n" + errors[i];
    // With 15 errors, 12 are listed and this line says "... and 3 more".
    if (errors.size() > kShown) text += "\n... and " + std::to_string(errors.size() - kShown) + " more";

    SceneObject* root = scene.CreateObject(kPanelName);
    Canvas* canvas = root->AddComponent<Canvas>();
    canvas->sort_order = 32000;  // above every layout of the pack
    SceneObject* back = scene.CreateObject("Panel", root);
    RectTransform* rect = back->AddComponent<RectTransform>();
    // The anchors span the full width and 40 percent of the height (0.6 to 1); the negative size
    // delta leaves a margin.
    rect->anchor_min = Vec2(0.f, 0.6f);
    rect->anchor_max = Vec2(1.f, 1.f);
    rect->size_delta = Vec2(-20.f, -20.f);
    Image* image = back->AddComponent<Image>();
    image->color = Color{0.1f, 0.f, 0.f, 0.85f};
    SceneObject* label = scene.CreateObject("Errors", back);
    RectTransform* text_rect = label->AddComponent<RectTransform>();
    text_rect->anchor_min = Vec2(0.f);
    text_rect->anchor_max = Vec2(1.f);
    text_rect->size_delta = Vec2(-24.f, -24.f);
    Text* label_text = label->AddComponent<Text>();
    label_text->text = text;
    label_text->font_size = 20.f;
    label_text->color = Color{1.f, 0.85f, 0.8f, 1.f};
}

}  // namespace Tarnwick
