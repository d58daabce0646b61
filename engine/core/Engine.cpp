#include "engine/core/Engine.h"

#include <atomic>

#include "engine/content/ContentStore.h"
#include "engine/content/FileSource.h"
#include "engine/content/SceneAsset.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/Platform.h"

namespace Tarnwick {
namespace {
Engine* g_current = nullptr;
}

size_t Engine::NewServiceIndex() {
    static std::atomic<size_t> next{0};
    return next++;
}

void Engine::DestroyServices() {
    // In reverse order of making: a service may read those made before it.
    while (!service_order_.empty()) {
        size_t i = service_order_.back();
        service_order_.pop_back();
        ServiceSlot slot = services_[i];
        services_[i] = {};
        slot.destroy(slot.object);
    }
}

Engine* Engine::Current() {
    return g_current;
}

Engine::Engine(EngineConfig config) : config_(std::move(config)) {
    g_current = this;
    Platform::KeepFreedMemory();
    files_ = std::make_shared<FileSource>();
    std::vector<std::string> mount_errors;
    std::vector<std::filesystem::path> mounts{config_.content_dir};
    mounts.insert(mounts.end(), config_.content_mounts.begin(), config_.content_mounts.end());
    for (auto& mount : mounts) {
        std::string error;
        if (!files_->Mount(mount, error)) mount_errors.push_back(mount.generic_string() + ":0: " + error);
    }
    content_ = std::make_unique<ContentStore>(files_);
    for (auto& e : mount_errors) content_->AddError(e);
    Platform::SetDataDir(config_.data_dir.empty() ? Platform::DefaultDataDir() : config_.data_dir);
    if (config_.seed) {
        Random::Seed(*config_.seed);
    } else {
        Random::SeedFromEntropy();
    }
    Time::SetFixedDeltaTime(config_.fixed_step);
    scene_ = std::make_unique<Scene>("");
}

Engine::~Engine() {
    // Teardown and the services' destructors see this engine's state, even if another is current.
    Engine* previous = g_current;
    g_current = this;
    ReplaceScene(nullptr);  // removal steps may still read the content
    next_content_.reset();
    content_.reset();
    DestroyServices();
    g_current = previous == this ? nullptr : previous;
}

bool Engine::LoadContent() {
    return content_->LoadAll();
}

bool Engine::ReloadContent(std::vector<std::string>* errors) {
    auto next = std::make_unique<ContentStore>(files_);
    next->SetObjectCap(content_->ObjectCap());
    if (!next->LoadAll()) {
        if (errors) *errors = next->Errors();
        return false;
    }
    if (errors) errors->clear();
    next_content_ = std::move(next);
    if (!in_frame_ && !changing_scene_) SwitchContent();
    return true;
}

void Engine::SwitchContent() {
    if (!next_content_) return;
    const std::string name = scene_ ? scene_->Name() : std::string();
    if (on_content_switch) on_content_switch();
    // The scene's removal steps still read the old store; it goes after them, and with it
    // everything that its unload handlers find keyed by its assets.
    ReplaceScene(std::make_unique<Scene>(""));
    content_ = std::move(next_content_);
    pending_scene_.clear();
    if (HasScene(name)) DoLoadScene(name);
}

static std::string SceneId(const std::string& name) {
    return "Scenes/" + name;
}

bool Engine::HasScene(const std::string& name) const {
    return !name.empty() && content_->Get<SceneAsset>(SceneId(name)) != nullptr;
}

bool Engine::LoadScene(const std::string& name) {
    if (!HasScene(name)) return false;
    if (in_frame_ || changing_scene_) {
        pending_scene_ = name;
    } else {
        DoLoadScene(name);
    }
    return true;
}

Scene& Engine::NewEmptyScene(const std::string& name) {
    ReplaceScene(std::make_unique<Scene>(name));
    return *scene_;
}

void Engine::ReplaceScene(std::unique_ptr<Scene> next) {
    bool was_changing = changing_scene_;
    changing_scene_ = true;
    // Removal steps may ask for the current scene: it must still be the one going away.
    if (scene_) scene_->Unload();
    scene_ = std::move(next);
    changing_scene_ = was_changing;
}

void Engine::DoLoadScene(const std::string& name) {
    const SceneAsset* asset = content_->Get<SceneAsset>(SceneId(name));
    if (!asset) return;
    changing_scene_ = true;
    // The old scene's removal steps run before the new scene's creation steps.
    ReplaceScene(std::make_unique<Scene>(name));
    asset->Build(*scene_);
    if (on_scene_loaded) on_scene_loaded(*scene_);
    changing_scene_ = false;
}

void Engine::Frame(float delta_time) {
    g_current = this;
    in_frame_ = true;
    now_ += delta_time;
    ++frame_count_;
    Time::SetFrame(delta_time, now_, frame_count_);
    Scene& scene = *scene_;

    fixed_accumulator_ += delta_time;
    int steps = 0;
    const double step = config_.fixed_step;
    while (fixed_accumulator_ + 1e-9 >= step && steps < config_.max_fixed_steps) {
        fixed_accumulator_ -= step;
        ++steps;
        scene.RunFixedStep(config_.fixed_step);
    }
    if (steps == config_.max_fixed_steps) fixed_accumulator_ = 0;  // drop what a slow frame cannot catch up

    scene.RunUpdate();
    scene.RunRoutines(now_);
    scene.RunLateUpdate();
    scene.EndFrame(now_);
    in_frame_ = false;

    if (next_content_) SwitchContent();
    if (!pending_scene_.empty()) {
        std::string name;
        name.swap(pending_scene_);
        DoLoadScene(name);
    }
    if (on_frame_end) on_frame_end();
}

void Engine::RunFrames(int count) {
    for (int i = 0; i < count; ++i) Frame();
}

}  // namespace Tarnwick
