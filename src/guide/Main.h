#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "guide/ExcelReader.h"

namespace Tarnwick {

class GoogleADSManager;
class Sprite;

// The guide viewer: one page at a time, texts of the guide table or the pictures of
// "Files/Images", a left and a right button, a banner. After five page turns the pages stop
// and a message asks for a video; a marker file in the data folder keeps that gate closed in
// every later run.
class Main : public Component {
public:
    enum class DataType { Texts = 0, Images = 1 };

    static void Describe(Fields<Main>& f);

    ExcelReader ExcelReaderManager;
    std::vector<std::string> AllDataToUse;
    std::vector<const Sprite*> ImagesToUse;
    int index = 0;
    Ref<SceneObject> goLeft, goRight;
    Ref<Text> DataToShow;
    Ref<GoogleADSManager> googleManager;  // none: one is added to this object at start
    Ref<SceneObject> WatchVideoMsg;
    Ref<Image> MainImage;
    DataType dataType = DataType::Texts;

    // Page turns of this run (all runs of one engine share it; a new engine starts at 0).
    static int& RewardedVideoCounter();
    // The page turns that close the gate.
    static constexpr int kTurnsBeforeVideo = 5;
    // <data folder>/needToshowVideo.
    static std::filesystem::path MarkerPath();
    static bool MarkerExists();

    void GoRight();
    void GoLeft();
    // Shows page `index`.
    void UpdateData();
    // Every sprite of "Files/Images", in content order; each name goes to the debug log.
    void GetAllImages();
    // Back to the scene the player left for the guide (the first scene when there is none).
    void BackToGame();
    int PageCount() const;

protected:
    void Start() override;
    void Update() override;

private:
    void Turn(int step);
    void CloseGate();
};
TW_ENUM_NAMES(Main::DataType, {"Texts", 0}, {"Images", 1})

}  // namespace Tarnwick
