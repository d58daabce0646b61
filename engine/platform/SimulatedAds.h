#pragma once
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/core/Object.h"
#include "engine/platform/AdsService.h"

namespace Tarnwick {

class Image;
class SceneObject;
class Text;

// What the simulated ads layer does with one ad unit.
struct AdScenario {
    bool load_ok = true;
    std::string load_error = "No fill";
    bool show_ok = true;
    std::string show_error = "Internal error";
    bool reward = true;  // false: the user closes the video before the reward
    AdReward reward_value{"coins", 10.0};
    float seconds = 3.f;  // how long the video plays, in engine seconds

    // Comma-separated words, each changing the defaults above: load_ok, load_fails[:message],
    // show_ok, show_fails[:message], reward[:type[:amount]], close_early, seconds:N.
    static bool Parse(std::string_view text, AdScenario& out, std::string& error);
};

// Our own ads layer: no network, each unit plays its scenario. Requests are served on a worker
// thread, which raises the events; DeliverEvents waits for the requests made so far and runs
// the handlers on the main thread, so runs stay deterministic. A loaded banner is a strip at
// the bottom of the screen and a showing video a full-screen overlay, both on a canvas above
// every other.
class SimulatedAds : public AdsService {
public:
    SimulatedAds();
    ~SimulatedAds() override;

    void SetDefaultScenario(const AdScenario& scenario) { default_scenario_ = scenario; }
    void SetScenario(const std::string& unit_id, const AdScenario& scenario);
    // "UNIT=SCENARIO" (a command-line argument).
    bool AddScenario(std::string_view unit_equals_scenario, std::string& error);
    // A settings file: one "UNIT = SCENARIO" a line; blank lines and lines starting with '#'
    // are skipped. Errors are "file:line: message".
    bool LoadScenarioFile(const std::filesystem::path& file, std::string& error);
    const AdScenario& ScenarioOf(const std::string& unit_id) const;

    void Initialize(std::function<void()> on_complete) override;
    AdHandle CreateBannerView(const std::string& unit_id, AdSize size, AdPosition position) override;
    void LoadBanner(AdHandle banner, const AdRequest& request) override;
    AdHandle CreateRewardedAd(const std::string& unit_id) override;
    void Subscribe(AdHandle ad, RewardedAdEvents events) override;
    void LoadRewardedAd(AdHandle ad, const AdRequest& request) override;
    void ShowRewardedAd(AdHandle ad) override;
    void DeliverEvents() override;

    void DestroyBannerView(AdHandle banner) override;

    // What is on the screen, for the overlay and for tests.
    bool BannerShown(AdHandle banner) const;
    int BannersShown() const { return banners_shown_; }
    AdHandle ShowingAd() const { return showing_; }
    int InitializeCalls() const { return initialize_calls_; }
    // The overlay's objects in the current scene (none while nothing shows).
    SceneObject* BannerStrip() const;
    SceneObject* VideoOverlay() const;

private:
    enum class State { Idle, Loading, Loaded, Showing, Shown };
    struct Ad {
        std::string unit_id;
        bool banner = false;
        bool banner_loaded = false;
        AdPosition position = AdPosition::Bottom;
        RewardedAdEvents events;
        State state = State::Idle;
        AdScenario scenario;
        double show_end = 0.0;
        bool finishing = false;
    };
    using Event = std::function<void()>;

    // Runs work on the worker thread; what it raises reaches DeliverEvents.
    void Post(std::function<void()> work);
    void Raise(Event event);
    void WorkerLoop();
    Ad* Find(AdHandle h);
    void FinishVideo(AdHandle h);
    void SyncOverlay();
    void BuildOverlay();

    AdScenario default_scenario_;
    std::map<std::string, AdScenario> scenarios_;
    std::map<AdHandle, Ad> ads_;  // main thread only
    AdHandle next_handle_ = 1;
    AdHandle showing_ = 0;
    int initialize_calls_ = 0;
    int banners_shown_ = 0;  // loaded banners, kept so that each frame needs no walk over the ads

    std::mutex mutex_;
    std::condition_variable work_ready_, idle_;
    std::deque<std::function<void()>> jobs_;
    std::vector<Event> outbox_;
    bool busy_ = false;
    bool stop_ = false;
    std::thread worker_;

    Ref<SceneObject> overlay_;
    Ref<SceneObject> banner_strip_;
    Ref<SceneObject> video_;
    Ref<Text> video_text_;
    Ref<Image> video_fill_;
};

}  // namespace Tarnwick
