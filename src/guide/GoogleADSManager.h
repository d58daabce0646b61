#pragma once
#include <string>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/platform/AdsService.h"

namespace Tarnwick {

// Shows the application's advertisements through the ads layer: a banner at the bottom of the
// screen from start, and on request a rewarded video whose reward refills the survival
// attributes of the configured character. The layer's events reach the handlers on the main
// thread, in the frame step.
class GoogleADSManager : public Component {
public:
    static void Describe(Fields<GoogleADSManager>& f) {
        f.Field("videoID", &GoogleADSManager::videoID)
            .Field("BannerID", &GoogleADSManager::BannerID)
            .Field("PlayerCharacter", &GoogleADSManager::PlayerCharacter)
            .Field("show_banner", &GoogleADSManager::show_banner)
            .Method("PrepareVideoAd", &GoogleADSManager::PrepareVideoAd)
            .Method("Initialize", &GoogleADSManager::Initialize)
            .Method("RequestBanner", &GoogleADSManager::RequestBanner);
    }

    AdHandle bannerView = 0;
    AdHandle rewardedAd = 0;
    std::string videoID = "tarnwick-rewarded-video";
    std::string BannerID = "tarnwick-banner";
    // The object whose character the reward refills; none: the reward refills nothing.
    Ref<SceneObject> PlayerCharacter;
    // False: no banner at start; the manager only serves rewarded videos (the game screen's,
    // where a strip would lie over the item bars).
    bool show_banner = true;

    // Initialises the ads layer; its completion does nothing.
    void Initialize();
    // A banner view for BannerID at the bottom of the screen, loaded with an empty request.
    // An earlier banner view of this manager stays.
    void RequestBanner();
    // A rewarded ad for videoID replaces the stored one, gets the six handlers and loads.
    void PrepareVideoAd();

    // The six handlers: one log line each; a load shows the stored ad, a reward refills.
    void HandleRewardedAdLoaded(AdHandle sender);
    void HandleRewardedAdFailedToLoad(AdHandle sender, const std::string& message);
    void HandleRewardedAdOpening(AdHandle sender);
    void HandleRewardedAdFailedToShow(AdHandle sender, const std::string& message);
    void HandleRewardedAdClosed(AdHandle sender);
    void HandleUserEarnedReward(AdHandle sender, const AdReward& reward);

    // "10", "2.5": a reward amount as the log line writes it.
    static std::string AmountText(double amount);

protected:
    // Start: Initialize, then RequestBanner when show_banner.
    void Start() override;
    // Each frame: hands the events the ads layer raised to their handlers.
    void Update() override;
    // The banners of this manager leave with its screen.
    void OnRemove() override;

private:
    std::vector<AdHandle> banners_;
};

}  // namespace Tarnwick
