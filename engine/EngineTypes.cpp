/*
 * Binds the names used in content files to C++ asset and component types, and file extensions to
 * the functions that load them. A single function does it all: types go into the shared
 * TypeRegistry, loaders into ContentStore through a static call. It has to run before content that
 * uses these names is read. A new engine type needs its header included here and a line in the
 * matching group.
 */
#include "engine/EngineTypes.h"

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/ContentStore.h"
#include "engine/content/Fields.h"
#include "engine/content/SceneAsset.h"
#include "engine/content/Template.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Model.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Font.h"
#include "engine/ui/GridLayout.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SafeArea.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"

namespace Tarnwick {

void RegisterEngineTypes() {
    // The flag is set before the work starts, so a later call, or one made during registration,
    // returns at once and nothing is added twice.
    static bool done = false;
    if (done) return;
    done = true;
    TypeRegistry& r = TypeRegistry::Get();
    // Assets
    r.AddAsset<Template>("Template");
    // The content name differs from the C++ type here: scene files carry "Scene" in their "$type",
    // so the string must stay as it is even if SceneAsset is renamed.
    r.AddAsset<SceneAsset>("Scene");
    r.AddAsset<ProjectSettings>("ProjectSettings");
    r.AddAsset<Material>("Material");
    r.AddAsset<Sprite>("Sprite");
    r.AddAsset<AnimationClip>("AnimationClip");
    r.AddAsset<AnimatorController>("AnimatorController");
    // Files of other kinds, by extension
    ContentStore::RegisterFileKind(".png", Texture::LoadFile);
    // Extensions include the dot and are in lower case. Formats that one loader can read share it,
    // as .png and .jpg do; the two audio formats each have their own.
    ContentStore::RegisterFileKind(".jpg", Texture::LoadFile);
    ContentStore::RegisterFileKind(".gltf", Model::LoadFile);
    ContentStore::RegisterFileKind(".glb", Model::LoadFile);
    ContentStore::RegisterFileKind(".wav", AudioClip::LoadWav);
    ContentStore::RegisterFileKind(".ogg", AudioClip::LoadOgg);
    ContentStore::RegisterFileKind(".ttf", Font::LoadFile);
    ContentStore::RegisterFileKind(".otf", Font::LoadFile);
    ContentStore::RegisterFileKind(".ttc", Font::LoadFile);
    // Components
    r.AddComponent<Camera>("Camera");
    r.AddComponent<MeshFilter>("MeshFilter");
    r.AddComponent<MeshRenderer>("MeshRenderer");
    // The second argument names MeshRenderer, which the line above has already registered; keep
    // the two in this order.
    r.AddComponent<SkinnedMeshRenderer>("SkinnedMeshRenderer", "MeshRenderer");
    r.AddComponent<SpriteRenderer>("SpriteRenderer");
    r.AddComponent<ParticleEmitter>("ParticleEmitter");
    r.AddComponent<Light>("Light");
    r.AddComponent<SceneLighting>("SceneLighting");
    r.AddComponent<AudioSource>("AudioSource");
    r.AddComponent<Animator>("Animator");
    // No include above is named after the four collider types, nor after a few others such as
    // OrientationLayout. They come in through the headers listed, so an include that seems to
    // match no line here may still be needed.
    r.AddComponent<BoxCollider>("BoxCollider");
    r.AddComponent<SphereCollider>("SphereCollider");
    r.AddComponent<CapsuleCollider>("CapsuleCollider");
    r.AddComponent<MeshCollider>("MeshCollider");
    r.AddComponent<Rigidbody>("Rigidbody");
    r.AddComponent<NavMeshSettings>("NavMeshSettings");
    r.AddComponent<NavMeshSource>("NavMeshSource");
    r.AddComponent<NavMeshObstacle>("NavMeshObstacle");
    // Interface
    r.AddComponent<RectTransform>("RectTransform");
    r.AddComponent<RectMask>("RectMask");
    r.AddComponent<Canvas>("Canvas");
    r.AddComponent<CanvasGroup>("CanvasGroup");
    r.AddComponent<Image>("Image");
    r.AddComponent<Text>("Text");
    r.AddComponent<Button>("Button");
    r.AddComponent<PointerEvents>("PointerEvents");
    r.AddComponent<SafeArea>("SafeArea");
    r.AddComponent<OrientationLayout>("OrientationLayout");
    r.AddComponent<GridLayout>("GridLayout");
}

}  // namespace Tarnwick
