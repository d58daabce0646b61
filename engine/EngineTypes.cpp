#include "engine/EngineTypes.h"

#include "engine/content/Fields.h"
#include "engine/content/SceneAsset.h"
#include "engine/content/Template.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"

namespace Tarnwick {

void RegisterEngineTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    TypeRegistry& r = TypeRegistry::Get();
    // Assets
    r.AddAsset<Template>("Template");
    r.AddAsset<SceneAsset>("Scene");
    r.AddAsset<ProjectSettings>("ProjectSettings");
    // Components
    r.AddComponent<Camera>("Camera");
    r.AddComponent<BoxCollider>("BoxCollider");
    r.AddComponent<SphereCollider>("SphereCollider");
    r.AddComponent<CapsuleCollider>("CapsuleCollider");
    r.AddComponent<MeshCollider>("MeshCollider");
    r.AddComponent<Rigidbody>("Rigidbody");
    r.AddComponent<NavMeshSettings>("NavMeshSettings");
}

}  // namespace Tarnwick
