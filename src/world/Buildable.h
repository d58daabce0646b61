#pragma once
#include <string>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Hook.h"
#include "engine/core/MathUtil.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Material.h"

namespace Tarnwick {

class AudioClip;
class Collider;
class Destructible;
class MeshRenderer;
class Selectable;
class Template;
class Text;
class UniqueID;

// Placement of a construction or plant: while building, the object is a see-through ghost that
// follows the pointer, tinted red where it cannot stand and white where it can; finishing makes
// it solid and usable and runs onBuild, where the object records itself.
class Buildable : public Component {
public:
    static void Describe(Fields<Buildable>& f);

    LayerMask obstacle_layer = 1;  // with the object's own layer: what blocks a spot
    float build_obstacle_radius = 0.4f;
    float build_ground_dist = 0.4f;
    const AudioClip* build_audio = nullptr;
    const Template* build_fx = nullptr;
    // Beyond this distance from the character a spot is refused ("too far"); 0: no limit.
    float build_range = 0.f;
    // A world-space label copied above the ghost while a spot is refused; its first Text
    // shows the reason. None: no label.
    const Template* refusal_label = nullptr;
    float refusal_label_height = 2.f;

    Hook<> onBuild;

    bool building_mode = false;
    bool position_set = false;
    Color prev_color = Color::White();

    void StartBuild();
    void SetBuildPosition(const Vec3& pos);
    bool CheckIfCanBuild() const;
    bool CheckIfOverlap() const;
    bool CheckIfFlatGround() const;
    // Why the spot is refused, from the same tests as CheckIfCanBuild: "blocked by <name>",
    // "ground too steep" or "too far"; empty when the spot is valid.
    std::string GetRefusal() const;
    void SetModelColor(const Color& color, bool replace);
    void FinishBuild();

    bool IsBuilding() const { return building_mode; }
    Destructible* GetDestructible() const { return destruct_.Get(); }
    Selectable* GetSelectable() const { return selectable_.Get(); }
    std::string GetUID() const;

    // What creation collected, in renderer order then slot order (for tests and tools).
    int MaterialSlotCount() const { return static_cast<int>(materials_.size()); }
    const std::vector<Ref<Collider>>& Colliders() const { return colliders_; }
    const std::vector<Ref<MeshRenderer>>& Renders() const { return renders_; }
    // The label over the ghost that says why a spot is refused, or none.
    Text* GetRefusalLabel() const { return label_text_.Get(); }

protected:
    void OnCreate() override;
    void Update() override;
    void OnRemove() override;

private:
    // The collider that blocks the spot, or none: the overlap test.
    Collider* FindBlocker() const;
    bool IsTooFar() const;
    void SetRenderersEnabled(bool enabled);
    void ShowRefusalLabel(const std::string& text);

    Ref<Selectable> selectable_;
    Ref<Destructible> destruct_;
    Ref<UniqueID> unique_id_;
    std::vector<Ref<Collider>> colliders_;
    std::vector<Ref<MeshRenderer>> renders_;
    // Owned copies per material slot: opaque, fading, and the slot's own colour at creation.
    std::vector<MaterialPtr> materials_;
    std::vector<MaterialPtr> materials_transparent_;
    std::vector<Color> materials_color_;
    Ref<SceneObject> label_;
    Ref<Text> label_text_;
    std::string label_shown_;
};

}  // namespace Tarnwick
