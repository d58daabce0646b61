#pragma once
#include <memory>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/render/Material.h"

namespace Tarnwick {

class MeshFilter;

// Draws the object's MeshFilter with one material per slot. Its own enabled flag hides it.
// Slots hold the content's shared materials until code asks for an own copy (GetMaterial),
// which from then on belongs to this renderer alone.
class MeshRenderer : public Component {
public:
    static void Describe(Fields<MeshRenderer>& f) {
        f.Field("materials", &MeshRenderer::materials)
            .Field("cast_shadows", &MeshRenderer::cast_shadows)
            .Field("receive_shadows", &MeshRenderer::receive_shadows);
    }

    std::vector<const Material*> materials;
    bool cast_shadows = true;
    bool receive_shadows = true;

    // Number of slots: the content's list, grown by SetMaterial.
    int MaterialCount() const;
    // What slot i draws with: its own copy, else the shared material; null when the slot is empty.
    const Material* GetSharedMaterial(int slot) const;
    // The slot's own copy, made from the shared material (or a plain white one) on first call.
    // Null for a negative slot.
    Material* GetMaterial(int slot);
    // Puts a material into a slot (shared by whoever else holds the pointer).
    void SetMaterial(int slot, MaterialPtr material);
    void SetSharedMaterial(int slot, const Material* material);

    // Where part `index` of the filter is drawn: `model` comes in as the object's world matrix
    // times the part's placement and may be changed; the result is the part's joint matrices
    // when it is skinned. Default: as it comes, rigid (nullptr).
    virtual const std::vector<Mat4>* PartPose(const MeshFilter& filter, size_t index, Mat4& model) const {
        return nullptr;
    }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class RenderWorld;
    std::vector<MaterialPtr> own_;
    int render_slot_ = -1;  // place in its scene's render list
};

}  // namespace Tarnwick
