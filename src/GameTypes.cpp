#include "GameTypes.h"

#include "engine/EngineTypes.h"
#include "engine/content/Fields.h"

namespace Tarnwick {

void RegisterGameTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterEngineTypes();
    [[maybe_unused]] TypeRegistry& r = TypeRegistry::Get();
    // Assets

    // Components
}

}  // namespace Tarnwick
