#pragma once
#include <vector>

#include "engine/content/Template.h"

namespace Tarnwick {

class Scene;

// A scene file: the objects and template instances that a scene starts with.
// Its name is its file name ("Scenes/Forest" is the scene "Forest").
class SceneAsset : public Asset {
public:
    static void Describe(Fields<SceneAsset>&) {}

    const std::string& SceneName() const { return scene_name_; }
    // Builds every object into scene as one batch of creation steps.
    void Build(Scene& scene) const;
    // The root objects as read, for content checks that look into settings.
    const std::vector<TemplateNode>& Objects() const { return objects_; }
    // The objects Build would make, instanced templates included.
    uint64_t ObjectCount() const;

    void Read(const JsonValue& root, ReadContext& ctx) override;
    void OnLoaded(ReadContext& ctx) override;

private:
    std::string scene_name_;
    std::vector<TemplateNode> objects_;
    // Counted once: the nodes and templates do not change after loading (a content reload
    // makes new assets).
    mutable uint64_t object_count_ = 0;
    mutable bool counted_ = false;
};

// Settings of the content pack as a whole ("Project").
class ProjectSettings : public Asset {
public:
    static void Describe(Fields<ProjectSettings>& f) {
        f.Field("title", &ProjectSettings::title).Field("first_scene", &ProjectSettings::first_scene);
    }
    std::string title = "Tarnwick";
    std::string first_scene;  // empty: the first scene of the "Scenes" folder
};

}  // namespace Tarnwick
