#pragma once
#include <string>

#include "engine/content/Asset.h"
#include "engine/content/Fields.h"

namespace Tarnwick {

// A tag that definitions and world objects carry and that actions, recipes and queries test.
// Two groups are the same group only when they are the same asset.
class GroupData : public Asset {
public:
    std::string title;
    const Asset* icon = nullptr;  // sprite

    static void Describe(Fields<GroupData>& f) { f.Field("title", &GroupData::title).Field("icon", &GroupData::icon); }
};

}  // namespace Tarnwick
