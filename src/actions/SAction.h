#pragma once
#include <string>

#include "engine/content/Asset.h"
#include "engine/content/Fields.h"

namespace Tarnwick {

// Base of every action asset: shared, configured once, holding no per-use state.
class SAction : public Asset {
public:
    static void Describe(Fields<SAction>& f) { f.Field("title", &SAction::title); }

    std::string title;  // label of the action's selector button
};

}  // namespace Tarnwick
