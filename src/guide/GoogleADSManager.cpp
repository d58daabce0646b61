/*
 * Drives banners and rewarded videos through the shared ads layer. A rewarded video runs as a
 * chain of events: PrepareVideoAd creates, subscribes and loads the ad, the loaded event shows it,
 * and the reward event refills the character. Those events arrive through DeliverEvents, which
 * Update calls each frame.
 */
#include "guide/GoogleADSManager.h"

#include <charconv>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "player/PlayerCharacter.h"

namespace Tarnwick {

void GoogleADSManager::Start() {
    Initialize();
    if (show_banner) RequestBanner();
}

void GoogleADSManager::Update() {
    Ads::Get().DeliverEvents();
}

void GoogleADSManager::OnRemove() {
    // Covers each banner this manager requested, not just the latest one in bannerView. Clearing
    // the list afterwards keeps a second call from destroying the same handles again.
    for (AdHandle banner : banners_) Ads::Get().DestroyBannerView(banner);
    banners_.clear();
}

void GoogleADSManager::Initialize() {
    // One shared completion serves every call; the layer is ready for the requests after it.
    static const std::function<void()> kOnInitialized = [] {};
    Ads::Get().Initialize(kOnInitialized);
}

void GoogleADSManager::RequestBanner() {
    AdsService& ads = Ads::Get();
    bannerView = ads.CreateBannerView(BannerID, AdSize::Banner, AdPosition::Bottom);
    banners_.push_back(bannerView);
    ads.LoadBanner(bannerView, AdRequest{});
}

void GoogleADSManager::PrepareVideoAd() {
    AdsService& ads = Ads::Get();
    // Only the handle is replaced; an earlier ad keeps its subscription, so its events can still
    // reach this manager.
    rewardedAd = ads.CreateRewardedAd(videoID);
    // Each handler runs only while this manager exists.
    Ref<GoogleADSManager> self(this);
    RewardedAdEvents events;
    events.onAdLoaded = [self](AdHandle h) {
        if (self) self->HandleRewardedAdLoaded(h);
    };
    events.onAdFailedToLoad = [self](AdHandle h, const std::string& m) {
        if (self) self->HandleRewardedAdFailedToLoad(h, m);
    };
    events.onAdOpening = [self](AdHandle h) {
        if (self) self->HandleRewardedAdOpening(h);
    };
    events.onAdFailedToShow = [self](AdHandle h, const std::string& m) {
        if (self) self->HandleRewardedAdFailedToShow(h, m);
    };
    events.onUserEarnedReward = [self](AdHandle h, const AdReward& r) {
        if (self) self->HandleUserEarnedReward(h, r);
    };
    events.onAdClosed = [self](AdHandle h) {
        if (self) self->HandleRewardedAdClosed(h);
    };
    // Subscribes before loading, so the handlers are in place for whatever the load raises.
    ads.Subscribe(rewardedAd, std::move(events));
    ads.LoadRewardedAd(rewardedAd, AdRequest{});
}

void GoogleADSManager::HandleRewardedAdLoaded(AdHandle) {
    Log::Info("HandleRewardedAdLoaded event received");
    // Whichever ad is stored now: a later PrepareVideoAd has replaced the one that loaded.
    Ads::Get().ShowRewardedAd(rewardedAd);
}

void GoogleADSManager::HandleRewardedAdFailedToLoad(AdHandle, const std::string& message) {
    Log::Info("HandleRewardedAdFailedToLoad event received with message: " + message);
}

void GoogleADSManager::HandleRewardedAdOpening(AdHandle) {
    Log::Info("HandleRewardedAdOpening event received");
}

void GoogleADSManager::HandleRewardedAdFailedToShow(AdHandle, const std::string& message) {
    Log::Info("HandleRewardedAdFailedToShow event received with message: " + message);
}

void GoogleADSManager::HandleRewardedAdClosed(AdHandle) {
    Log::Info("HandleRewardedAdClosed event received");
}

void GoogleADSManager::HandleUserEarnedReward(AdHandle, const AdReward& reward) {
    Log::Info("HandleRewardedAdRewarded event received for " + AmountText(reward.amount) + " " + reward.type);
    // Inside this class the plain name means the member reference, which hides the component type.
    // That is why the type is written with its full namespace below.
    SceneObject* target = PlayerCharacter.Get();
    if (!target) return;
    // A target without the character component is passed over, and the reward then leaves only its
    // log line.
    if (auto* character = target->GetComponent<::Tarnwick::PlayerCharacter>()) character->RefreshAllHealths();
}

std::string GoogleADSManager::AmountText(double amount) {
    char buf[64];
    // to_chars writes the shortest text that reads back as the same number, ignores the locale and
    // adds no terminating zero, so the string is built from the range up to `end`.
    auto [end, ec] = std::to_chars(buf, buf + sizeof(buf), amount);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

}  // namespace Tarnwick
