/*
 * Opens the storage bar on the contents kept under the object's unique id; an object without an id
 * opens nothing.
 */
#include "actions/ActionStorage.h"

#include "ui/StorageBar.h"
#include "world/Selectable.h"

namespace Tarnwick {

void ActionStorage::DoAction(PlayerCharacter*, Selectable* select) const {
    const std::string uid = select ? select->GetUID() : std::string();
    StorageBar* bar = StorageBar::Get();
    if (!uid.empty() && bar) bar->ShowStorage(uid, max_storage);
}

}  // namespace Tarnwick
