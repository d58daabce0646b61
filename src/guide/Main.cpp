/*
 * Pages through guide texts or pictures and blocks further turns once a set number has been made.
 * Start fills the page list that matches dataType, and both buttons go through Turn, which moves
 * the index, redraws and counts. The gate has two parts: a counter shared across the engine run
 * and a marker file on disk. Start copies the marker's state into the counter, and Update hides
 * the message whenever the counter is not at its limit.
 */
#include "guide/Main.h"

#include <system_error>

#include "engine/content/ContentStore.h"
#include "engine/content/SceneAsset.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Sprite.h"
#include "game/SceneNav.h"
#include "guide/GoogleADSManager.h"
#include "state/PlayerData.h"

namespace Tarnwick {

namespace {
const char* const kImagesFolder = "Files/Images";
const char* const kMarkerFile = "needToshowVideo";

struct GuideRunState {
    int rewarded_video_counter = 0;
};

void SetActive(const Ref<SceneObject>& object, bool active) {
    // Switches only on a real change, since Update calls this every frame; an empty reference is
    // ignored.
    if (SceneObject* o = object.Get(); o && o->ActiveSelf() != active) o->SetActive(active);
}
}  // namespace

void Main::Describe(Fields<Main>& f) {
    f.Field("goLeft", &Main::goLeft)
        .Field("goRight", &Main::goRight)
        .Field("DataToShow", &Main::DataToShow)
        .Field("googleManager", &Main::googleManager)
        .Field("WatchVideoMsg", &Main::WatchVideoMsg)
        .Field("MainImage", &Main::MainImage)
        .Field("dataType", &Main::dataType)
        .Method("GoRight", &Main::GoRight)
        .Method("GoLeft", &Main::GoLeft)
        .Method("BackToGame", &Main::BackToGame);
}

int& Main::RewardedVideoCounter() {
    return Engine::CurrentService<GuideRunState>().rewarded_video_counter;
}

std::filesystem::path Main::MarkerPath() {
    return Platform::DataDir() / kMarkerFile;
}

bool Main::MarkerExists() {
    std::error_code ec;
    // The error_code form does not throw; a failed check reads as no marker.
    return std::filesystem::exists(MarkerPath(), ec);
}

int Main::PageCount() const {
    return static_cast<int>(dataType == DataType::Images ? ImagesToUse.size() : AllDataToUse.size());
}

void Main::Start() {
    if (!googleManager) googleManager = Ref<GoogleADSManager>(GetSceneObject().AddComponent<GoogleADSManager>());
    if (GoogleADSManager* ads = googleManager.Get()) {
        ads->Initialize();
        ads->RequestBanner();
    }
    bool known = true;
    switch (dataType) {
        case DataType::Images:
            if (Image* image = MainImage.Get()) image->GetSceneObject().SetActive(true);
            GetAllImages();
            break;
        case DataType::Texts:
            if (Image* image = MainImage.Get()) image->GetSceneObject().SetActive(false);
            // Copies the keys, so the pages do not depend on the table's storage afterwards.
            for (auto& [key, info] : ExcelReaderManager.GetAllData()) AllDataToUse.push_back(key);
            break;
        default:
            known = false;
    }
    if (known && PageCount() > 0) UpdateData();
    if (MarkerExists()) {
        // Without this the counter would differ from the limit and the next Update would hide the
        // message shown below.
        RewardedVideoCounter() = kTurnsBeforeVideo;
        SetActive(WatchVideoMsg, true);
    }
}

void Main::Update() {
    // With 3 pages, index 0 shows only the right button, index 1 both, and index 2 only the left.
    SetActive(goLeft, index >= 1);
    SetActive(goRight, index + 1 != PageCount());
    if (RewardedVideoCounter() != kTurnsBeforeVideo) SetActive(WatchVideoMsg, false);
}

void Main::GetAllImages() {
    Engine* engine = Engine::Current();
    if (!engine) return;
    for (const Sprite* sprite : engine->Content().LoadFolder<Sprite>(kImagesFolder)) {
        const std::string& id = sprite->AssetId();
        // Logs the part after the last slash. With no slash, npos + 1 wraps to 0 and the whole id
        // is logged.
        Log::Info(id.substr(id.find_last_of('/') + 1));
        ImagesToUse.push_back(sprite);
    }
}

void Main::UpdateData() {
    // Keeps both list accesses below in range, including when there are no pages.
    if (index < 0 || index >= PageCount()) return;
    if (dataType == DataType::Images) {
        if (Image* image = MainImage.Get()) image->sprite = ImagesToUse[index];
    } else if (dataType == DataType::Texts) {
        if (Text* text = DataToShow.Get()) text->SetText(AllDataToUse[index]);
    }
}

void Main::GoRight() {
    Turn(+1);
}

void Main::GoLeft() {
    Turn(-1);
}

void Main::Turn(int step) {
    // The counter closes the gate too: a marker that could not be written must not open it.
    if (MarkerExists() || RewardedVideoCounter() >= kTurnsBeforeVideo) {
        SetActive(WatchVideoMsg, true);
        return;
    }
    if (dataType != DataType::Texts && dataType != DataType::Images) return;
    // A press at either end returns before the counter moves, so only turns that change the page
    // count toward the gate.
    if (step > 0 ? index + 1 >= PageCount() : index <= 0) return;
    index += step;
    UpdateData();
    // With the counter at 4, this turn still shows its page, then the counter reaches 5 and the
    // gate closes. Later presses stop at the check above, so the marker is written once.
    if (++RewardedVideoCounter() == kTurnsBeforeVideo) CloseGate();
}

void Main::CloseGate() {
    SetActive(WatchVideoMsg, true);
    const std::filesystem::path dir = Platform::DataDir();
    std::error_code ec;
    // The folder must exist before the marker can be written; if creating it fails, the write is
    // skipped and the reason is logged.
    std::filesystem::create_directories(dir, ec);
    std::string error;
    if (ec) {
        error = ec.message();
    } else {
        // The content is a single space because MarkerExists tests only that the file is there.
        Platform::WriteFileAtomic(MarkerPath(), " ", &error);
    }
    if (!error.empty() || !MarkerExists())
        Log::Error(MarkerPath().string() + ": cannot write the video gate marker: " +
                   (error.empty() ? std::string("the file is not there after writing") : error));
}

void Main::BackToGame() {
    PlayerData* pdata = PlayerData::Get();
    std::string scene = pdata ? pdata->current_scene : std::string();
    // A stored scene equal to the current one would lead straight back here, so it is treated like
    // an empty one and replaced by the project's first scene. Without project settings, GoTo
    // receives an empty name.
    if (scene.empty() || scene == SceneNav::GetCurrentScene()) {
        Engine* engine = Engine::Current();
        if (!engine) return;
        auto* project = engine->Content().Get<ProjectSettings>("Project");
        scene = project ? project->first_scene : std::string();
    }
    SceneNav::GoTo(scene);
}

}  // namespace Tarnwick
