#include "engine/EngineTypes.h"

#include "engine/content/ContentStore.h"
#include "engine/content/Fields.h"
#include "engine/content/SceneAsset.h"
#include "engine/content/Template.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Font.h"
#include "engine/ui/GridLayout.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SafeArea.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"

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
    r.AddAsset<Sprite>("Sprite");
    r.AddAsset<Font>("Font");
    ContentStore::RegisterFileKind(".ttf", &Font::LoadFile);
    ContentStore::RegisterFileKind(".otf", &Font::LoadFile);
    // Components
    r.AddComponent<Camera>("Camera");
    // Interface
    r.AddComponent<RectTransform>("RectTransform");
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
