#pragma once
#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Tarnwick {

class Selectable;

// The marker over one world object (touch play): shows the selected item's icon and the title
// of its merge action while that item can be merged with the object, and goes with the object.
// Its visibility is worked out first and its group switched only when it changes, so a marker
// that stays hidden touches nothing of the renderer from frame to frame; it is placed over the
// object only while shown. Its object disables it while culled and removes it with itself.
class ItemMergeFX : public Component {
public:
    static void Describe(Fields<ItemMergeFX>& f) {
        f.Field("icon_group", &ItemMergeFX::icon_group)
            .Field("icon", &ItemMergeFX::icon)
            .Field("title", &ItemMergeFX::title);
    }

    Ref<SceneObject> icon_group;
    Ref<Image> icon;
    Ref<Text> title;
    Ref<Selectable> target;  // the world object marked

    // The last one created.
    static ItemMergeFX* Get() { return _instance.Get(); }

    bool IsShown() const;

protected:
    void OnCreate() override;
    void Update() override;
    void OnDisable() override;

private:
    void SetShown(bool shown);
    static inline Ref<ItemMergeFX> _instance;
    bool gone_ = false;
};

}  // namespace Tarnwick
