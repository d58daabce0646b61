/*
 * Tests the guide screen, which turns text or picture pages, counts the turns and after the fifth
 * shows a message instead of turning. Closing this gate also writes a marker file into the data
 * folder, and a later run that finds it starts with the gate closed. GuideRun builds one engine
 * and its screen, so two of them in turn over the same folders act as a restart. Page tables and
 * markers live in temporary folders owned by the fixture, which outlast each run.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "engine/core/Engine.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "guide/DataTable.h"
#include "guide/Main.h"
#include "guide/Tables.h"
#include "support/TestWorld.h"

namespace Tarnwick {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

std::string Table(const std::vector<std::string>& pages) {
    std::string s(4, '\0');
    uint32_t n = static_cast<uint32_t>(pages.size());
    // Writes the page count low byte first, the order the table reader expects: 3 pages give 03 00
    // 00 00.
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(n >> (8 * i) & 0xFF);
    for (auto& p : pages) s += static_cast<char>(p.size()) + p;  // pages under 128 bytes
    return s;
}

// One run of the application: an engine over the content and the data folder given, with a
// guide screen built as the content would build it.
class GuideRun {
public:
    GuideRun(const fs::path& content, const fs::path& data) {
        EngineConfig config;
        config.content_dir = content;
        config.data_dir = data;
        config.seed = 7;
        engine.emplace(config);
        engine->LoadContent();
        Scene& scene = engine->CurrentScene();
        SceneObject* root = scene.CreateObject("Guide");
        // Adding this component reads the table, so the content must be loaded by now, and the
        // pages are ready before Main starts.
        root->AddComponent<Tables>();
        left = scene.CreateObject("Left", root);
        right = scene.CreateObject("Right", root);
        message = scene.CreateObject("WatchVideo", root);
        // Starts hidden, so a visible message later means that Main switched it on.
        message->SetActive(false);
        SceneObject* text_object = scene.CreateObject("Text", root);
        text_object->AddComponent<RectTransform>();
        text = text_object->AddComponent<Text>();
        SceneObject* picture = scene.CreateObject("Picture", root);
        picture->AddComponent<RectTransform>();
        Image* image = picture->AddComponent<Image>();
        main = root->AddComponent<Main>();
        main->goLeft = Ref<SceneObject>(left);
        main->goRight = Ref<SceneObject>(right);
        main->WatchVideoMsg = Ref<SceneObject>(message);
        main->DataToShow = Ref<Text>(text);
        main->MainImage = Ref<Image>(image);
        // The first frame starts Main, so its references have to be filled in above.
        engine->Frame();
    }
    std::string Page() const { return text->GetText(); }
    // Makes all turns within one frame; each accepted call still counts as its own turn.
    void Right(int times = 1) {
        for (int i = 0; i < times; ++i) main->GoRight();
        engine->Frame();
    }
    void Left(int times = 1) {
        for (int i = 0; i < times; ++i) main->GoLeft();
        engine->Frame();
    }

    // Owns the scene. The pointers below lead into it and are valid for as long as this engine
    // exists.
    std::optional<Engine> engine;
    SceneObject *left = nullptr, *right = nullptr, *message = nullptr;
    Text* text = nullptr;
    Main* main = nullptr;
};

class GuideTest : public ::testing::Test {
protected:
    void Pages(const std::vector<std::string>& pages) { content.Write("Tables/Data.bytes", Table(pages)); }
    // The file name has to match Main's spelling, including its capitals.
    fs::path Marker() const { return data.Path() / "needToshowVideo"; }
    TempDir content, data;
};

TEST_F(GuideTest, pages_turn_both_ways_and_stop_at_the_ends) {
    Pages({"one", "two", "three"});
    GuideRun run(content.Path(), data.Path());
    EXPECT_EQ(run.Page(), "one");
    EXPECT_FALSE(run.left->ActiveSelf());
    EXPECT_TRUE(run.right->ActiveSelf());
    run.Left();  // refused at the first page: not counted
    EXPECT_EQ(run.Page(), "one");
    run.Right(2);
    EXPECT_EQ(run.Page(), "three");
    EXPECT_TRUE(run.left->ActiveSelf());
    EXPECT_FALSE(run.right->ActiveSelf());
    run.Right();  // refused at the last page
    EXPECT_EQ(run.Page(), "three");
    // Four calls went to the right or left, or more, but the two that moved a page are the ones
    // counted.
    EXPECT_EQ(Main::RewardedVideoCounter(), 2);
    EXPECT_FALSE(fs::exists(Marker()));
}

TEST_F(GuideTest, button_visibility_with_no_page_and_with_one_page) {
    struct Case {
        std::vector<std::string> pages;
        bool left, right;
    };
    // With no page at all the right button stays visible, yet pressing it must neither move the
    // index nor count a turn. Each round writes a new table and starts a new run.
    for (const Case& c : {Case{{}, false, true}, Case{{"only"}, false, false}}) {
        SCOPED_TRACE(c.pages.size());
        Pages(c.pages);
        GuideRun run(content.Path(), data.Path());
        EXPECT_EQ(run.left->ActiveSelf(), c.left);
        EXPECT_EQ(run.right->ActiveSelf(), c.right);
        run.Right();
        EXPECT_EQ(run.main->index, 0);
        EXPECT_EQ(Main::RewardedVideoCounter(), 0);
    }
}

TEST_F(GuideTest, the_fifth_turn_closes_the_gate_and_writes_the_marker) {
    Pages({"p1", "p2", "p3", "p4"});
    GuideRun run(content.Path(), data.Path());
    // Three turns reach p4 and the next goes back to p3. That makes four, one short of closing the
    // gate.
    run.Right(3);
    run.Left();
    EXPECT_FALSE(run.message->ActiveSelf());
    EXPECT_FALSE(fs::exists(Marker()));
    run.Left();  // the fifth turn still turns
    EXPECT_EQ(run.Page(), "p2");
    EXPECT_TRUE(run.message->ActiveSelf());
    ASSERT_TRUE(fs::exists(Marker()));
    std::string marker;
    ASSERT_TRUE(Platform::ReadFile(Marker(), marker));
    EXPECT_EQ(marker, " ");
    run.Right();  // the sixth only shows the message
    EXPECT_EQ(run.Page(), "p2");
    EXPECT_TRUE(run.message->ActiveSelf());
}

TEST_F(GuideTest, after_a_restart_with_the_marker_no_button_turns_a_page) {
    Pages({"p1", "p2", "p3"});
    {
        GuideRun first(content.Path(), data.Path());
        for (int i = 0; i < 5; ++i) {
            // Going right from the first page and left otherwise moves between two pages, so each
            // of the five calls is a real turn and none is refused at an end.
            first.main->index == 0 ? first.Right() : first.Left();
        }
        ASSERT_TRUE(fs::exists(Marker()));
    }
    GuideRun second(content.Path(), data.Path());
    EXPECT_TRUE(second.message->ActiveSelf());
    // The marker sets the counter straight to its limit, so the first press is already refused.
    EXPECT_EQ(Main::RewardedVideoCounter(), Main::kTurnsBeforeVideo);
    second.Right();
    second.Left();
    EXPECT_EQ(second.Page(), "p1");
    EXPECT_TRUE(second.message->ActiveSelf());
}

TEST_F(GuideTest, a_new_run_without_the_marker_counts_from_zero) {
    Pages({"p1", "p2", "p3"});
    {
        GuideRun first(content.Path(), data.Path());
        first.Right(2);
        EXPECT_EQ(Main::RewardedVideoCounter(), 2);
    }
    GuideRun second(content.Path(), data.Path());
    // The counter is static and outlives the first engine in this process, so a new run has to
    // reset it.
    EXPECT_EQ(Main::RewardedVideoCounter(), 0);
    EXPECT_FALSE(second.message->ActiveSelf());
}

TEST_F(GuideTest, a_marker_that_cannot_be_written_still_closes_the_gate_and_is_logged) {
    Pages({"p1", "p2", "p3"});
    GuideRun run(content.Path(), data.Path());
    // Makes every file write fail until the hook is cleared, as on a full or locked disk.
    Platform::SetWriteFault([](const fs::path&, size_t) { return false; });
    LogCapture log;
    for (int i = 0; i < 5; ++i) run.main->index == 0 ? run.Right() : run.Left();
    // The hook is global, so it is cleared before an ASSERT can leave the test early and pass it
    // on to the next one.
    Platform::SetWriteFault({});
    EXPECT_FALSE(fs::exists(Marker()));
    // Five turns but a single line: the marker is tried at the fifth turn, not at each one.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_THAT(log.Lines()[0], HasSubstr("needToshowVideo"));
    const int page = run.main->index;
    run.Right();
    run.Left();
    EXPECT_EQ(run.main->index, page);
    EXPECT_TRUE(run.message->ActiveSelf());
}

TEST_F(GuideTest, the_marker_goes_into_a_data_folder_that_does_not_exist_yet) {
    Pages({"p1", "p2"});
    // Neither of the two folders exists, so writing the marker has to create the parents too.
    const fs::path nested = data.Path() / "not" / "made";
    GuideRun run(content.Path(), nested);
    for (int i = 0; i < 5; ++i) run.main->index == 0 ? run.Right() : run.Left();
    EXPECT_TRUE(fs::exists(nested / "needToshowVideo"));
}

TEST_F(GuideTest, picture_pages_come_from_the_sprites_of_the_images_folder) {
    // The files are written in reverse order of name, so finding a_first at the front shows that
    // the sprites are sorted and not taken as they come.
    content.Write("Files/Images/b_second.json", R"({"$type": "Sprite"})");
    content.Write("Files/Images/a_first.json", R"({"$type": "Sprite"})");
    EngineConfig config;
    config.content_dir = content.Path();
    config.data_dir = data.Path();
    Engine engine(config);
    engine.LoadContent();
    SceneObject* root = engine.CurrentScene().CreateObject("Guide");
    SceneObject* picture = engine.CurrentScene().CreateObject("Picture", root);
    picture->SetActive(false);
    picture->AddComponent<RectTransform>();
    Image* image = picture->AddComponent<Image>();
    Main* main = root->AddComponent<Main>();
    // Chosen before the first frame, since Main collects the sprites when it starts. The button
    // and text references stay unset here, and Main must cope without them.
    main->dataType = Main::DataType::Images;
    main->MainImage = Ref<Image>(image);
    // Begins before the frame, so it catches the line naming the first picture.
    LogCapture log;
    engine.Frame();
    ASSERT_EQ(main->ImagesToUse.size(), 2u);
    EXPECT_TRUE(picture->ActiveSelf());
    EXPECT_EQ(image->sprite, main->ImagesToUse[0]);
    EXPECT_EQ(image->sprite->AssetId(), "Files/Images/a_first");
    EXPECT_TRUE(log.Contains("a_first"));
    // The picture changes within the call itself; no frame is needed.
    main->GoRight();
    EXPECT_EQ(image->sprite->AssetId(), "Files/Images/b_second");
}

}  // namespace
}  // namespace Tarnwick
