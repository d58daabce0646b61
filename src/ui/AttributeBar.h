#pragma once
#include "data/DataEnums.h"
#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "ui/ProgressBar.h"

namespace Tarnwick {

// One survival attribute of the character as a bar: every frame the bar jumps to the value.
class AttributeBar : public Component {
public:
    static void Describe(Fields<AttributeBar>& f) { f.Field("attribute", &AttributeBar::attribute); }

    AttributeType attribute = AttributeType::Health;
    Ref<ProgressBar> bar;  // on the same object, looked up at creation

protected:
    void OnCreate() override;
    void Update() override;
};

}  // namespace Tarnwick
