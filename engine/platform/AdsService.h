#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Tarnwick {

// A banner view or a rewarded ad of the ads layer; 0 is none. Handles are never reused in a run.
using AdHandle = uint64_t;

// What a load asks for: no targeting and no extras are sent.
struct AdRequest {};

// What the user earned by watching a rewarded video.
struct AdReward {
    std::string type;
    double amount = 0.0;
};

enum class AdSize { Banner = 0 };           // the standard 320 x 50 banner
enum class AdPosition { Bottom = 0, Top = 1 };

// The six events of a rewarded ad. The ads layer raises them on its own threads and runs the
// handlers on the main thread, from DeliverEvents.
struct RewardedAdEvents {
    std::function<void(AdHandle)> onAdLoaded;
    std::function<void(AdHandle, const std::string& message)> onAdFailedToLoad;
    std::function<void(AdHandle)> onAdOpening;
    std::function<void(AdHandle, const std::string& message)> onAdFailedToShow;
    std::function<void(AdHandle, const AdReward&)> onUserEarnedReward;
    std::function<void(AdHandle)> onAdClosed;
};

// The mobile advertising layer, in the order a game calls it: initialise, banner views, then
// rewarded ads with their events. The simulated layer serves it everywhere; on Android a bridge
// to the vendor's SDK can serve it instead (Ads::Install).
class AdsService {
public:
    virtual ~AdsService() = default;

    virtual void Initialize(std::function<void()> on_complete) = 0;
    virtual AdHandle CreateBannerView(const std::string& unit_id, AdSize size, AdPosition position) = 0;
    // The banner shows itself once loaded.
    virtual void LoadBanner(AdHandle banner, const AdRequest& request) = 0;
    // Takes a banner off the screen for good.
    virtual void DestroyBannerView(AdHandle banner) = 0;
    virtual AdHandle CreateRewardedAd(const std::string& unit_id) = 0;
    // Replaces the handlers of an ad.
    virtual void Subscribe(AdHandle ad, RewardedAdEvents events) = 0;
    // Raises loaded or failed to load.
    virtual void LoadRewardedAd(AdHandle ad, const AdRequest& request) = 0;
    // Raises opening, then reward (when earned) and closed; or failed to show, also for an ad
    // that is not loaded, was shown already, or while another ad shows.
    virtual void ShowRewardedAd(AdHandle ad) = 0;

    // Main thread, once a frame: runs the handlers of the events raised since the last call.
    virtual void DeliverEvents() = 0;
};

// The ads layer of the current engine run (the simulated one unless another was installed).
class Ads {
public:
    static AdsService& Get();
    // Serves this run's ads through `service` from now on.
    static void Install(std::unique_ptr<AdsService> service);
};

}  // namespace Tarnwick
