#pragma once
#include <string>

#include "engine/content/Asset.h"
#include "engine/content/Fields.h"

namespace Tarnwick {

// A tag of definitions and world objects. Two groups are the same group only when they are
// the same asset: compare pointers, never titles.
class GroupData : public Asset {
public:
    static void Describe(Fields<GroupData>& f) {
        f.Field("title", &GroupData::title).Field("icon", &GroupData::icon);
    }

    std::string title;
    const Asset* icon = nullptr;  // sprite
};

}  // namespace Tarnwick
