#include "GameTypes.h"

#include "actions/AAction.h"
#include "actions/MAction.h"
#include "actions/SAction.h"
#include "data/GroupData.h"
#include "engine/EngineTypes.h"
#include "engine/content/Fields.h"
#include "game/TheCamera.h"
#include "player/PlayerCharacter.h"

namespace Tarnwick {

void RegisterGameTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterEngineTypes();
    TypeRegistry& r = TypeRegistry::Get();
    // Assets
    r.AddAsset<GroupData>("GroupData");
    r.AddAsset<SAction>("SAction");
    r.AddAsset<MAction>("MAction", "SAction");
    r.AddAsset<AAction>("AAction", "SAction");

    // Components
    r.AddComponent<TheCamera>("TheCamera");
    r.AddComponent<PlayerCharacter>("PlayerCharacter");
}

}  // namespace Tarnwick
