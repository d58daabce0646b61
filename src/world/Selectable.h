#pragma once
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"

namespace Tarnwick {

// What makes a scene object part of the playable world. This holds the part that lighting,
// culling and the pointer need: the class lists, the hover state and the culling switch.
class Selectable : public Component {
public:
    static void Describe(Fields<Selectable>& f) {
        f.Field("use_range", &Selectable::use_range)
            .Field("surface", &Selectable::surface)
            .Field("active_range", &Selectable::active_range)
            .Field("always_run_scripts", &Selectable::always_run_scripts)
            .Field("dont_optimize", &Selectable::dont_optimize);
    }

    float use_range = 2.f;
    bool surface = false;
    float active_range = 40.f;
    bool always_run_scripts = false;
    bool dont_optimize = false;

    bool is_hovered = false;
    bool is_active = true;

    bool IsActive() const { return is_active && Enabled(); }
    bool AreScriptsActive() const { return is_active || always_run_scripts; }
    bool IsHovered() const { return is_hovered; }
    Vec3 GetPosition() const;

    // Culling switch: on or off by distance, the whole object too when turn_off_object.
    void SetActive(bool visible, bool turn_off_object);

    // Every live selectable in registration order, and the ones not culled. Owned by the
    // class; entries are handles, so walk a copy when the walk may destroy objects.
    static const std::vector<Ref<Selectable>>& GetAll() { return selectable_list; }
    static const std::vector<Ref<Selectable>>& GetAllActive() { return active_list; }

protected:
    void OnCreate() override;
    void Update() override;
    void OnRemove() override;

private:
    static inline std::vector<Ref<Selectable>> selectable_list;
    static inline std::vector<Ref<Selectable>> active_list;
    std::vector<Ref<Component>> scripts;
};

}  // namespace Tarnwick
