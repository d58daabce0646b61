#pragma once
#include <cstdint>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"

namespace Tarnwick {

class Material;

// Grass over a large area: a grid of equal square patches (children of this object, centred on
// it) that all draw one shared grass mesh, so the renderer culls each patch against the view
// and draws the visible ones as instances of one batch.
class GrassField : public Component {
public:
    static void Describe(Fields<GrassField>& f);

    static constexpr uint64_t kMaxPatches = 4096;

    float width = 20.f;   // along x; rounded up to whole patches
    float height = 20.f;  // along z
    float patch_size = 10.f;
    float spacing = 1.f;  // of each patch's grid
    const Material* material = nullptr;
    bool cast_shadows = false;

    // Patches along x and along z; 0 when a size is below 0.01 or the field is above kMaxPatches.
    static uint64_t PatchCount(float width, float height, float patch_size);
    // Makes the patches again from the current settings (the old ones go at the end of the frame).
    void RefreshPatches();
    int PatchesMade() const { return static_cast<int>(patches_.size()); }

protected:
    void OnCreate() override;

private:
    std::vector<Ref<SceneObject>> patches_;
};

}  // namespace Tarnwick
