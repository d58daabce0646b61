/*
 * Checks that the HUD's video button plays a rewarded advert and refills the character only if the
 * reward is earned. A simulated advert service follows a scenario set for the manager's video id,
 * the click goes through the real button, and the outcome is read from the log and the character's
 * attributes. A last test loads the game scenes themselves to check how their ads manager is
 * wired.
 */
#include <gtest/gtest.h>

#include "engine/platform/SimulatedAds.h"
#include "guide/GoogleADSManager.h"
#include "tests/ui/HudFixture.h"

namespace Tarnwick {
namespace {

SimulatedAds& Sim() {
    // Casting to a reference throws std::bad_cast if another advert service is active, so a test
    // cannot go on against it.
    return dynamic_cast<SimulatedAds&>(Ads::Get());
}

// The game screen's rewarded video: the HUD's video button, the scene's ads manager (no banner)
// and the character it refills.
class HudAdsTest : public HudTest {
protected:
    GoogleADSManager* Manager() {
        SceneObject* o = S().FindObject("Ads", true);
        return o ? o->GetComponent<GoogleADSManager>() : nullptr;
    }
    float Attr(AttributeType t) { return pc->GetAttributeValue(t); }
    void Low() {
        Data().SetAttributeValue(AttributeType::Health, 10);
        Data().SetAttributeValue(AttributeType::Hunger, 15);
        Data().SetAttributeValue(AttributeType::Thirst, 20);
    }
    void ClickVideo() {
        SceneObject* button = S().FindObject("Video", true);
        ASSERT_TRUE(button);
        Click(PixelOf(button->GetComponent<RectTransform>()));
    }
};

TEST_F(HudAdsTest, the_video_button_refills_the_character_only_when_the_reward_is_earned) {
    struct Case {
        const char* scenario;
        bool refilled;
        const char* last_line;
    };
    const Case cases[] = {
        {"seconds:0.3", true, "HandleRewardedAdClosed event received"},
        {"close_early,seconds:0.3", false, "HandleRewardedAdClosed event received"},
        {"show_fails:Busy", false, "HandleRewardedAdFailedToShow event received with message: Busy"},
        {"load_fails:No fill", false, "HandleRewardedAdFailedToLoad event received with message: No fill"},
    };
    GoogleADSManager* ads = Manager();
    ASSERT_TRUE(ads);
    // The fixture creates its character in code, so the manager has to be pointed at it by hand.
    ads->PlayerCharacter = Ref<SceneObject>(&pc->GetSceneObject());
    EXPECT_EQ(Sim().BannersShown(), 0) << "the game screen shows no banner";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        AdScenario s;
        std::string error;
        ASSERT_TRUE(AdScenario::Parse(c.scenario, s, error)) << error;
        Sim().SetScenario(ads->videoID, s);
        // Lowered again for each case; otherwise the refill of the first would still show in the
        // later ones.
        Low();
        // Capturing starts after the setup, so the lines checked below come from the click
        // onwards.
        LogCapture log;
        ClickVideo();
        world->Seconds(1.f);
        ASSERT_FALSE(log.Lines().empty());
        // A finished and an abandoned video both end with the closed event, so only the attributes
        // below tell them apart.
        EXPECT_EQ(log.Lines().back(), c.last_line);
        EXPECT_EQ(Sim().ShowingAd(), 0u);
        if (c.refilled) {
            EXPECT_NEAR(Attr(AttributeType::Health), pc->GetAttributeMax(AttributeType::Health), 0.5f);
            EXPECT_NEAR(Attr(AttributeType::Hunger), pc->GetAttributeMax(AttributeType::Hunger), 0.5f);
            EXPECT_NEAR(Attr(AttributeType::Thirst), pc->GetAttributeMax(AttributeType::Thirst), 0.5f);
        } else {
            // The margin of 0.5 leaves room for the attributes to drift during the second that was
            // run.
            EXPECT_NEAR(Attr(AttributeType::Health), 10.f, 0.5f);
            EXPECT_NEAR(Attr(AttributeType::Hunger), 15.f, 0.5f);
        }
    }
}

TEST_F(HudAdsTest, the_game_over_panel_covers_the_video_button) {
    GoogleADSManager* ads = Manager();
    ASSERT_TRUE(ads);
    ads->PlayerCharacter = Ref<SceneObject>(&pc->GetSceneObject());
    TheUI::Get()->ShowGameOver();
    // Gives the panel time to come up before the click.
    world->Seconds(0.6f);
    LogCapture log;
    ClickVideo();
    world->Seconds(1.f);
    // An empty log is the proof here, since each outcome in the test above leaves at least one
    // line.
    EXPECT_TRUE(log.Lines().empty()) << "a video started under the game-over panel";
}

TEST(SceneAds, each_game_scene_points_its_ads_manager_at_its_character) {
    for (const char* scene : {"Meadow", "Shore"}) {
        SCOPED_TRACE(scene);
        TestWorld world(TestWorld::DefaultContent());
        ASSERT_TRUE(world.LoadContent());
        ASSERT_TRUE(world.GetEngine().LoadScene(scene));
        world.Frames(1);
        SceneObject* o = world.GetScene().FindObject("Ads", true);
        ASSERT_TRUE(o);
        auto* ads = o->GetComponent<GoogleADSManager>();
        ASSERT_TRUE(ads);
        EXPECT_FALSE(ads->show_banner);
        ASSERT_TRUE(ads->PlayerCharacter);
        EXPECT_TRUE(ads->PlayerCharacter->GetComponent<PlayerCharacter>());
        // The player's record is global, so it is dropped before the next scene loads.
        PlayerData::Unload();
    }
}

}  // namespace
}  // namespace Tarnwick
