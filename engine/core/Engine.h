#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Tarnwick {

class ContentStore;
class FileSource;
class Scene;

struct EngineConfig {
    std::filesystem::path content_dir = "content";  // a folder or a .zip pack
    // More folders or packs mounted over content_dir in order, each overriding the files of
    // the same path before it (mods, patches).
    std::vector<std::filesystem::path> content_mounts;
    std::filesystem::path data_dir;  // empty: the platform default
    std::optional<uint64_t> seed;    // none: seeded from system entropy
    float frame_time = 1.f / 60.f;   // fixed frame time of headless runs
    float fixed_step = 0.02f;        // physics step
    int max_fixed_steps = 8;         // per frame, so a slow frame cannot spiral
};

// Owns the content, the current scene and the frame loop. One frame runs, in order:
// starts, physics steps (each: components, then systems), frame steps, timed routines,
// animation (the systems' step before the late step), late steps, end-of-frame destruction,
// then a requested scene change.
class Engine {
public:
    explicit Engine(EngineConfig config);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine being run, or nullptr.
    static Engine* Current();

    // The per-run state of an engine service (time, input, the screen, the random source, the
    // preferences, ...): made on first use and dropped with the engine, so nothing of one run
    // reaches the next. The services' static calls read the current engine's state.
    template <class T>
    T& Service();
    // The current engine's state of a service; with no engine, a state kept for code that runs
    // outside any engine (tools, tests of a single type).
    template <class T>
    static T& CurrentService();

    const EngineConfig& Config() const { return config_; }
    ContentStore& Content() { return *content_; }
    // The mounts the content is read from (folders and packs of the config).
    const FileSource& Files() const { return *files_; }
    // Loads the content folder; false when it had errors (they are in Content().Errors()).
    bool LoadContent();

    // Loads the content again from the same mounts into a new store beside the one in use.
    // With errors (copied to `errors`) the store in use stays and false is returned. Otherwise
    // the stores switch and the current scene is built again from the new one: at once outside
    // a frame, at the end of the frame inside one. on_content_switch runs just before the old
    // scene is torn down, while it and the old store are still whole.
    bool ReloadContent(std::vector<std::string>* errors = nullptr);
    std::function<void()> on_content_switch;

    Scene& CurrentScene() { return *scene_; }
    bool HasScene(const std::string& name) const;
    // Replaces the current scene by the named one: at once outside a frame, otherwise at the
    // end of the frame; asked while a scene is being built or torn down, at the end of the next
    // frame. False (and nothing happens) when there is no such scene.
    bool LoadScene(const std::string& name);
    // Replaces the current scene with an empty one of that name (tests, tools).
    Scene& NewEmptyScene(const std::string& name);

    void Frame(float delta_time);
    void Frame() { Frame(config_.frame_time); }
    void RunFrames(int count);
    uint64_t FrameCount() const { return frame_count_; }
    double Now() const { return now_; }

    // Called after each frame (the window layer presents there).
    std::function<void()> on_frame_end;
    // Called after a scene has been built, before its first frame.
    std::function<void(Scene&)> on_scene_loaded;

private:
    struct ServiceSlot {
        void* object = nullptr;
        void (*destroy)(void*) = nullptr;
    };
    static size_t NewServiceIndex();
    template <class T>
    static size_t ServiceIndex() {
        static const size_t index = NewServiceIndex();
        return index;
    }
    void DestroyServices();

    void DoLoadScene(const std::string& name);
    void SwitchContent();
    // Tears the current scene down while it is still the current one, then puts next in its place.
    void ReplaceScene(std::unique_ptr<Scene> next);

    EngineConfig config_;
    std::shared_ptr<FileSource> files_;
    std::unique_ptr<ContentStore> content_;
    std::unique_ptr<ContentStore> next_content_;  // loaded, waiting for the end of the frame
    std::unique_ptr<Scene> scene_;
    std::string pending_scene_;
    bool in_frame_ = false;
    bool changing_scene_ = false;  // a scene is being torn down or built
    double now_ = 0;
    double fixed_accumulator_ = 0;
    uint64_t frame_count_ = 0;
    std::vector<ServiceSlot> services_;  // by service index
    std::vector<size_t> service_order_;  // indices in order of making, dropped in reverse
};

template <class T>
T& Engine::Service() {
    const size_t i = ServiceIndex<T>();
    if (i < services_.size() && services_[i].object) return *static_cast<T*>(services_[i].object);
    T* made = new T();  // its constructor may ask for other services, which can grow the table
    if (i >= services_.size()) services_.resize(i + 1);
    services_[i] = {made, [](void* p) { delete static_cast<T*>(p); }};
    service_order_.push_back(i);
    return *made;
}

template <class T>
T& Engine::CurrentService() {
    if (Engine* engine = Current()) return engine->Service<T>();
    static T detached;
    return detached;
}

}  // namespace Tarnwick
