#pragma once
#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "guide/DataTable.h"

namespace Tarnwick {

// Holder of the guide's text table. The first holder of a run loads the table; the table then
// stays for the whole run, so the holders of later scenes find it loaded.
class Tables : public Component {
public:
    static void Describe(Fields<Tables>&) {}

    static Tables* Instance() { return instance_.Get(); }

    // Before the viewer's creation step reads the table.
    int CreationOrder() const override { return -100; }

protected:
    // Creation: loads the table when this run has none yet. A second holder in the same scene
    // destroys its object.
    void OnCreate() override;

private:
    static inline Ref<Tables> instance_;
};

}  // namespace Tarnwick
