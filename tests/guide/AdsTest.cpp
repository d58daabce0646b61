/*
 * Runs GoogleADSManager against the simulated ad service and checks the log lines, the visible ad
 * and the reward that follow. A scenario fixes how an ad unit behaves. PrepareVideoAd then starts
 * a load, and later frames deliver the queued events, whose handlers show the ad and log each
 * step. Scenarios therefore have to be set before the ad is prepared, and time has to pass before
 * results are read. Further tests cover the scenario parser and the text form of amounts.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "engine/platform/SimulatedAds.h"
#include "guide/GoogleADSManager.h"
#include "player/CharacterPack.h"
#include "support/TestWorld.h"

namespace Tarnwick {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// These are compared as whole lines, so they must match the manager's log text exactly.
const char* const kLoaded = "HandleRewardedAdLoaded event received";
const char* const kOpening = "HandleRewardedAdOpening event received";
const char* const kClosed = "HandleRewardedAdClosed event received";

SimulatedAds& Sim() {
    // The cast to a reference throws if another ad service is installed, so a test cannot go on
    // with the wrong one.
    return dynamic_cast<SimulatedAds&>(Ads::Get());
}

class AdsTest : public ::testing::Test {
protected:
    // Runs no frame, which leaves room to set a scenario before the manager's first one.
    GoogleADSManager* MakeManager() {
        SceneObject* o = world.GetScene().CreateObject("Ads");
        return o->AddComponent<GoogleADSManager>();
    }
    void Scenario(const std::string& unit, const std::string& text) {
        AdScenario s;
        std::string error;
        // A failed ASSERT leaves this helper but not the calling test, so after a bad text the
        // unit keeps its previous scenario.
        ASSERT_TRUE(AdScenario::Parse(text, s, error)) << error;
        Sim().SetScenario(unit, s);
    }
    TestWorld world;
};

// The name becomes part of the test's name, so it has to be unique and made of letters, digits and
// underscores. The lines are expected in this order, with none missing or extra.
struct ScenarioCase {
    const char* name;
    const char* scenario;
    std::vector<std::string> lines;
};

class AdsScenarioTest : public AdsTest, public ::testing::WithParamInterface<ScenarioCase> {};

TEST_P(AdsScenarioTest, a_prepared_video_raises_its_events_and_logs_them) {
    const ScenarioCase& c = GetParam();
    GoogleADSManager* ads = MakeManager();
    Scenario(ads->videoID, c.scenario);
    world.Frames(1);
    LogCapture log;
    ads->PrepareVideoAd();
    EXPECT_THAT(log.Lines(), IsEmpty()) << "events reach their handlers in a later frame step";
    // One second covers loading, showing and the 0.2 s of play that the cases ask for.
    world.Seconds(1.f);
    EXPECT_THAT(log.Lines(), ElementsAreArray(c.lines));
    EXPECT_EQ(Sim().ShowingAd(), 0u);
}

// A scenario that names no reward pays the default 10 coins. Closing early drops the reward line
// but keeps the closed line, a failed load never gets as far as opening, and a failed show ends
// after the loaded line.
INSTANTIATE_TEST_SUITE_P(
    Scenarios, AdsScenarioTest,
    ::testing::Values(
        ScenarioCase{"reward", "seconds:0.2", {kLoaded, kOpening, "HandleRewardedAdRewarded event received for 10 coins", kClosed}},
        ScenarioCase{"reward_of_another_kind", "reward:gems:2.5,seconds:0.2",
                     {kLoaded, kOpening, "HandleRewardedAdRewarded event received for 2.5 gems", kClosed}},
        ScenarioCase{"early_close", "close_early,seconds:0.2", {kLoaded, kOpening, kClosed}},
        ScenarioCase{"load_fails", "load_fails:No fill",
                     {"HandleRewardedAdFailedToLoad event received with message: No fill"}},
        ScenarioCase{"show_fails", "show_fails:Internal error",
                     {kLoaded, "HandleRewardedAdFailedToShow event received with message: Internal error"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsTest, handlers_run_on_the_main_thread) {
    GoogleADSManager* ads = MakeManager();
    Scenario(ads->videoID, "seconds:0");
    world.Frames(1);
    std::vector<std::thread::id> seen;
    RewardedAdEvents events;
    // Notes the thread the handler runs on. The single entry expected below also shows that the
    // event arrived once.
    events.onAdLoaded = [&](AdHandle) { seen.push_back(std::this_thread::get_id()); };
    AdHandle h = Sim().CreateRewardedAd(ads->videoID);
    // The handlers are attached before the load starts, so the loaded event finds them.
    Sim().Subscribe(h, events);
    Sim().LoadRewardedAd(h, AdRequest{});
    world.Frames(1);
    EXPECT_THAT(seen, ElementsAre(std::this_thread::get_id()));
}

// Goes through three refusals, each with its own message: an ad never loaded, one asked for while
// another plays, and one shown before. The first has handlers of its own, so it adds nothing to
// the manager's log.
TEST_F(AdsTest, showing_an_ad_that_cannot_show_reports_a_failure_to_show) {
    GoogleADSManager* ads = MakeManager();
    Scenario(ads->videoID, "seconds:5");
    world.Frames(1);
    LogCapture log;
    std::vector<std::string> refused;
    RewardedAdEvents events;
    events.onAdFailedToShow = [&](AdHandle, const std::string& m) { refused.push_back(m); };
    AdHandle early = Sim().CreateRewardedAd(ads->videoID);
    Sim().Subscribe(early, events);
    Ads::Get().ShowRewardedAd(early);  // never loaded
    world.Frames(1);
    EXPECT_THAT(refused, ElementsAre("The ad is not ready to be shown."));

    ads->PrepareVideoAd();  // loads, then shows; plays for 5 s
    world.Frames(2);
    ASSERT_NE(Sim().ShowingAd(), 0u);
    // The next PrepareVideoAd overwrites the stored handle, and the last step needs this one.
    const AdHandle first = ads->rewardedAd;
    ads->PrepareVideoAd();  // loads while the first plays: its show is refused
    world.Frames(2);
    EXPECT_THAT(log.Lines(), ElementsAre(kLoaded, kOpening, kLoaded,
                                         "HandleRewardedAdFailedToShow event received with message: "
                                         "Another ad is being shown."));
    // Outlasts the 5 s video, so the refusal below cannot come from an ad still on screen.
    world.Seconds(6.f);
    EXPECT_EQ(Sim().ShowingAd(), 0u);
    // Shown already.
    ads->rewardedAd = first;
    // The handler shows whichever ad is stored, so putting the old handle back and calling it
    // directly asks for a second showing.
    ads->HandleRewardedAdLoaded(first);
    world.Frames(1);
    EXPECT_EQ(log.Lines().back(),
              "HandleRewardedAdFailedToShow event received with message: The ad has already been shown.");
}

TEST_F(AdsTest, a_second_prepare_before_the_first_load_replaces_the_stored_ad) {
    GoogleADSManager* ads = MakeManager();
    Scenario(ads->videoID, "seconds:0.1");
    world.Frames(1);
    LogCapture log;
    ads->PrepareVideoAd();
    const AdHandle first = ads->rewardedAd;
    // No frame has run since the first call, so the first ad's loaded event is still to come when
    // its handle is replaced.
    ads->PrepareVideoAd();
    EXPECT_NE(ads->rewardedAd, first);
    world.Seconds(1.f);
    // Both loaded events show the stored (second) ad: at the first one it is still loading.
    EXPECT_THAT(log.Lines(), ElementsAre(kLoaded, kLoaded,
                                         "HandleRewardedAdFailedToShow event received with message: "
                                         "The ad is not ready to be shown.",
                                         kOpening, "HandleRewardedAdRewarded event received for 10 coins", kClosed));
}

TEST_F(AdsTest, the_banner_strip_shows_once_loaded_and_leaves_with_its_screen) {
    GoogleADSManager* ads = MakeManager();
    world.Frames(2);
    EXPECT_TRUE(Sim().BannerShown(ads->bannerView));
    ASSERT_NE(Sim().BannerStrip(), nullptr);
    EXPECT_EQ(Sim().VideoOverlay(), nullptr);
    EXPECT_EQ(Sim().InitializeCalls(), 1);
    world.GetScene().DestroyNow(&ads->GetSceneObject());
    // Delivers what is still queued without running a frame: no late event may bring the banner
    // back after its screen has gone.
    Ads::Get().DeliverEvents();
    EXPECT_EQ(Sim().BannersShown(), 0);
    EXPECT_EQ(Sim().BannerStrip(), nullptr);
}

TEST_F(AdsTest, a_banner_that_fails_to_load_shows_nothing) {
    // The banner loads without being asked once the manager starts, so its scenario goes in first.
    // The unit is written out because there is no manager yet to read it from.
    Scenario("tarnwick-banner", "load_fails");
    MakeManager();
    world.Frames(2);
    EXPECT_EQ(Sim().BannersShown(), 0);
    EXPECT_EQ(Sim().BannerStrip(), nullptr);
}

TEST_F(AdsTest, the_video_overlay_covers_the_screen_while_the_video_plays) {
    GoogleADSManager* ads = MakeManager();
    Scenario(ads->videoID, "seconds:1");
    world.Frames(1);
    ads->PrepareVideoAd();
    // Three frames are enough for the load and the opening and end well inside the 1 s of play.
    world.Frames(3);
    ASSERT_NE(Sim().VideoOverlay(), nullptr);
    world.Seconds(1.5f);
    EXPECT_EQ(Sim().VideoOverlay(), nullptr);
}

// One row of the parser test. When ok is false the remaining columns are not compared.
struct ParseCase {
    const char* text;
    bool ok;
    bool load_ok, show_ok, reward;
    double amount;
};

TEST(AdScenarioParse, words_change_the_defaults_and_unknown_words_are_refused) {
    const ParseCase cases[] = {
        {"", true, true, true, true, 10},
        {"load_fails", true, false, true, true, 10},
        {"show_fails:Timeout, close_early", true, true, false, false, 10},
        {"reward:coins:3", true, true, true, true, 3},
        {"reward:coins:lots", false, true, true, true, 10},
        {"seconds:-1", false, true, true, true, 10},
        {"load_okay", false, true, true, true, 10},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.text);
        AdScenario s;
        std::string error;
        EXPECT_EQ(AdScenario::Parse(c.text, s, error), c.ok) << error;
        if (!c.ok) {
            EXPECT_FALSE(error.empty());
            // For a refused text the test asks for an error message and leaves the contents of the
            // scenario open.
            continue;
        }
        EXPECT_EQ(s.load_ok, c.load_ok);
        EXPECT_EQ(s.show_ok, c.show_ok);
        EXPECT_EQ(s.reward, c.reward);
        EXPECT_EQ(s.reward_value.amount, c.amount);
    }
}

TEST(AdScenarioParse, a_settings_file_sets_units_and_names_the_bad_line) {
    TempDir dir;
    // The good file mixes a comment, a blank line and equals signs with and without spaces, all of
    // which must be accepted. In the bad file the second line has no equals sign.
    auto good = dir.Write("ads.txt", "# units\nbanner-a = load_fails\n\nvideo-b=show_fails:Busy\n");
    auto bad = dir.Write("bad.txt", "video-b = show_ok\nvideo-c load_fails\n");
    SimulatedAds sim;
    std::string error;
    ASSERT_TRUE(sim.LoadScenarioFile(good, error)) << error;
    EXPECT_FALSE(sim.ScenarioOf("banner-a").load_ok);
    EXPECT_EQ(sim.ScenarioOf("video-b").show_error, "Busy");
    // A unit the file does not mention keeps the default scenario.
    EXPECT_TRUE(sim.ScenarioOf("another").load_ok);
    EXPECT_FALSE(sim.LoadScenarioFile(bad, error));
    // The message starts its position with the file name and a line number counted from 1.
    EXPECT_THAT(error, HasSubstr("bad.txt:2: "));
}

TEST(AdAmount, amounts_read_as_short_decimals) {
    EXPECT_EQ(GoogleADSManager::AmountText(10), "10");
    EXPECT_EQ(GoogleADSManager::AmountText(2.5), "2.5");
    // 0.1 has no exact binary form, so printing with full precision would show a long tail of
    // digits.
    EXPECT_EQ(GoogleADSManager::AmountText(0.1), "0.1");
}

using AdsReward = CharacterPackTest;

TEST_F(AdsReward, an_earned_reward_refills_the_configured_character_only) {
    SceneObject* o = S().CreateObject("Ads");
    auto* ads = o->AddComponent<GoogleADSManager>();
    AdScenario quick;
    quick.seconds = 0.1f;
    Sim().SetScenario(ads->videoID, quick);
    world->Frames(1);
    Data().SetAttributeValue(AttributeType::Health, 10);
    Data().SetAttributeValue(AttributeType::Happiness, 20);
    ads->PrepareVideoAd();
    world->Seconds(1.f);
    // The video has played and paid out, but nobody was named to receive it. The tolerance allows
    // for small changes of the attribute during the second that passed.
    EXPECT_NEAR(Attr(AttributeType::Health), 10.f, 0.5f) << "no character configured";
    ads->PlayerCharacter = Ref<SceneObject>(&pc->GetSceneObject());
    ads->PrepareVideoAd();
    world->Seconds(1.f);
    // With the character set, health goes from about 10 to 100 and happiness from about 20 to 70,
    // a rise of 50.
    EXPECT_NEAR(Attr(AttributeType::Health), 100.f, 0.5f);
    EXPECT_NEAR(Attr(AttributeType::Happiness), 70.f, 0.5f);
}

}  // namespace
}  // namespace Tarnwick
