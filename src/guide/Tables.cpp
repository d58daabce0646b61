#include "guide/Tables.h"

#include "engine/core/Scene.h"

namespace Tarnwick {

void Tables::OnCreate() {
    if (Tables* other = instance_.Get(); other && other != this) {
        GetScene().Destroy(&GetSceneObject());
        return;
    }
    instance_ = Ref<Tables>(this);
    if (!DataTable::Loaded()) DataTable data;  // its constructor loads the table
}

}  // namespace Tarnwick
