/*
 * Plays out ad requests by scenario, with no network. A request made on the main thread posts a
 * job to a worker thread, the job puts events in an outbox, and DeliverEvents runs them on the
 * caller's thread, where they change the ads and call the handlers. The mutex guards just the job
 * queue, the outbox and their flags; ads and scenarios are left to the main thread, so jobs carry
 * copies of what they need. DeliverEvents must be called regularly, since it also ends videos and
 * refreshes the overlay.
 */
#include "engine/platform/SimulatedAds.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <fstream>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Tarnwick {

namespace {
constexpr int kOverlaySortOrder = 2000;  // above the game's overlay canvas
constexpr float kBannerHeight = 150.f;   // canvas units: a 50-point banner on a phone

// Also strips '\r', so files with Windows line ends parse alike. The result is a view into the
// caller's text and must not outlive it.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// The text after the first ':' of a word, or none.
bool Argument(std::string_view word, std::string_view& arg) {
    // Splits at the first colon alone, so a message may hold more of them: "load_fails:code:3"
    // gives "code:3". Without a colon, arg is left as it was.
    size_t colon = word.find(':');
    if (colon == std::string_view::npos) return false;
    arg = word.substr(colon + 1);
    return true;
}

bool ParseNumber(std::string_view text, double& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // The whole text must be used up, so "5x" is refused. from_chars also accepts "inf" and "nan",
    // which isfinite turns away.
    return ec == std::errc() && end == text.data() + text.size() && std::isfinite(out);
}

RectTransform* AddRect(SceneObject& o, Vec2 anchor_min, Vec2 anchor_max, Vec2 pos, Vec2 size, Vec2 pivot) {
    auto* r = o.AddComponent<RectTransform>();
    r->anchor_min = anchor_min;
    r->anchor_max = anchor_max;
    r->anchored_position = pos;
    r->size_delta = size;
    r->pivot = pivot;
    return r;
}

Text* AddLabel(Scene& scene, SceneObject* parent, const std::string& name, const std::string& text, float size) {
    SceneObject* o = scene.CreateObject(name, parent);
    AddRect(*o, Vec2(0.f), Vec2(1.f), Vec2(0.f), Vec2(0.f), Vec2(0.5f));
    Text* t = o->AddComponent<Text>();
    t->text = text;
    t->font_size = size;
    t->alignment = TextAnchor::MiddleCenter;
    t->raycast_target = false;
    return t;
}
}  // namespace

bool AdScenario::Parse(std::string_view text, AdScenario& out, std::string& error) {
    // Works on a copy, so a bad word leaves out untouched. Settings that no word mentions keep the
    // values the caller passed in.
    AdScenario s = out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        std::string_view word = Trim(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        // After the last word, start goes one past the size to end the loop. A trailing comma
        // leaves start equal to the size, which gives one more, empty word that is skipped.
        start = comma == std::string_view::npos ? text.size() + 1 : comma + 1;
        if (word.empty()) continue;
        std::string_view name = word.substr(0, word.find(':'));
        std::string_view arg;
        bool has_arg = Argument(word, arg);
        if (name == "load_ok" && !has_arg) {
            s.load_ok = true;
        } else if (name == "load_fails") {
            s.load_ok = false;
            if (has_arg) s.load_error = std::string(arg);
        } else if (name == "show_ok" && !has_arg) {
            s.show_ok = true;
        } else if (name == "show_fails") {
            s.show_ok = false;
            if (has_arg) s.show_error = std::string(arg);
        } else if (name == "reward") {
            s.reward = true;
            if (has_arg) {
                std::string_view amount;
                // For "reward:gems:5", arg is "gems:5" and amount is "5"; arg is then cut back to
                // "gems". "reward:gems" changes the type and keeps the amount.
                if (Argument(arg, amount)) {
                    double value = 0;
                    if (!ParseNumber(amount, value)) {
                        error = "reward amount '" + std::string(amount) + "' is not a number";
                        return false;
                    }
                    s.reward_value.amount = value;
                    arg = arg.substr(0, arg.find(':'));
                }
                s.reward_value.type = std::string(arg);
            }
        } else if (name == "close_early" && !has_arg) {
            // Sets the same flag as "reward", so the later of the two words wins.
            s.reward = false;
        } else if (name == "seconds" && has_arg) {
            double value = 0;
            if (!ParseNumber(arg, value) || value < 0 || value > 600) {
                error = "seconds '" + std::string(arg) + "' is not a number from 0 to 600";
                return false;
            }
            s.seconds = static_cast<float>(value);
        } else {
            error = "unknown scenario word '" + std::string(word) +
                    "' (load_ok, load_fails[:message], show_ok, show_fails[:message], "
                    "reward[:type[:amount]], close_early, seconds:N)";
            return false;
        }
    }
    out = s;
    return true;
}

SimulatedAds::SimulatedAds() = default;

SimulatedAds::~SimulatedAds() {
    {
        // The flag is set under the lock so the worker cannot miss it between testing its
        // condition and going to sleep.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    work_ready_.notify_all();
    // The jobs use this object, so the thread must end before the members go. Jobs still queued
    // are dropped. The thread is not joinable if nothing was ever posted.
    if (worker_.joinable()) worker_.join();
}

void SimulatedAds::SetScenario(const std::string& unit_id, const AdScenario& scenario) {
    scenarios_[unit_id] = scenario;
}

const AdScenario& SimulatedAds::ScenarioOf(const std::string& unit_id) const {
    auto it = scenarios_.find(unit_id);
    return it == scenarios_.end() ? default_scenario_ : it->second;
}

bool SimulatedAds::AddScenario(std::string_view unit_equals_scenario, std::string& error) {
    size_t eq = unit_equals_scenario.find('=');
    // Without '=', eq is npos and substr takes the whole text; the check below then refuses it.
    std::string unit(Trim(unit_equals_scenario.substr(0, eq)));
    if (eq == std::string_view::npos || unit.empty()) {
        error = std::string("'").append(unit_equals_scenario) + "' is not UNIT=SCENARIO";
        return false;
    }
    // Starts from the default scenario as it is now, so a later SetDefaultScenario does not reach
    // this unit. A second entry for the same unit replaces the first instead of adding to it.
    AdScenario s = default_scenario_;
    if (!AdScenario::Parse(unit_equals_scenario.substr(eq + 1), s, error)) return false;
    SetScenario(unit, s);
    return true;
}

bool SimulatedAds::LoadScenarioFile(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = file.string() + ": cannot read the file";
        return false;
    }
    std::string line;
    int number = 0;
    // Each line's own check: a line longer than this is not a scenario.
    constexpr size_t kMaxLine = 4096;
    while (std::getline(in, line)) {
        // Counts blank and comment lines too, so the number in an error matches the line in the
        // file.
        ++number;
        std::string_view text = Trim(line);
        if (text.empty() || text.front() == '#') continue;
        std::string reason;
        if (text.size() > kMaxLine) {
            reason = "line longer than " + std::to_string(kMaxLine) + " characters";
        } else {
            // The result shows in reason, which stays empty on success. Reading stops at the first
            // bad line, but scenarios from the lines before it remain set.
            AddScenario(text, reason);
        }
        if (!reason.empty()) {
            error = file.string() + ":" + std::to_string(number) + ": " + reason;
            return false;
        }
    }
    return true;
}

void SimulatedAds::Post(std::function<void()> work) {
    {
        std::lock_guard lock(mutex_);
        // The thread starts with the first job, so a run without ads has none. WorkerLoop begins
        // by taking this mutex and so cannot look at the queue before the job is in it.
        if (!worker_.joinable()) worker_ = std::thread([this] { WorkerLoop(); });
        jobs_.push_back(std::move(work));
    }
    work_ready_.notify_one();
}

void SimulatedAds::Raise(Event event) {
    // The mutex is not recursive, so this must not be called while holding it.
    std::lock_guard lock(mutex_);
    outbox_.push_back(std::move(event));
}

void SimulatedAds::WorkerLoop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        work_ready_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
        // Tested before the queue, so stopping does not wait for the remaining jobs.
        if (stop_) return;
        auto job = std::move(jobs_.front());
        jobs_.pop_front();
        // Tells DeliverEvents that work is still under way when the queue is already empty.
        busy_ = true;
        // Released while the job runs, because the job calls Raise, which takes the same mutex.
        lock.unlock();
        job();
        lock.lock();
        busy_ = false;
        if (jobs_.empty()) idle_.notify_all();
    }
}

// The pointer stays good while other ads are added, and until this one is erased. Handles start at
// 1, so looking up 0, the value of showing_ when no video plays, gives nullptr.
SimulatedAds::Ad* SimulatedAds::Find(AdHandle h) {
    auto it = ads_.find(h);
    return it == ads_.end() ? nullptr : &it->second;
}

void SimulatedAds::Initialize(std::function<void()> on_complete) {
    ++initialize_calls_;
    // The job raises an event instead of calling on_complete itself, which would run it on the
    // worker thread.
    Post([this, on_complete] {
        Raise([on_complete] {
            if (on_complete) on_complete();
        });
    });
}

AdHandle SimulatedAds::CreateBannerView(const std::string& unit_id, AdSize, AdPosition position) {
    AdHandle h = next_handle_++;
    Ad& ad = ads_[h];
    ad.unit_id = unit_id;
    ad.banner = true;
    ad.position = position;
    return h;
}

void SimulatedAds::LoadBanner(AdHandle banner, const AdRequest&) {
    Ad* ad = Find(banner);
    if (!ad || !ad->banner) return;
    // Read here, on the main thread, since the worker must not touch the scenarios or the ads.
    const bool ok = ScenarioOf(ad->unit_id).load_ok;
    Post([this, banner, ok] {
        Raise([this, banner, ok] {
            Ad* a = Find(banner);
            // The banner may have been destroyed since the request. If its state does not change,
            // the count is already right: loading a loaded banner again adds nothing, while a
            // failed reload takes one away.
            if (!a || a->banner_loaded == ok) return;
            a->banner_loaded = ok;
            banners_shown_ += ok ? 1 : -1;
        });
    });
}

void SimulatedAds::DestroyBannerView(AdHandle banner) {
    if (Ad* ad = Find(banner); ad && ad->banner) {
        // An unloaded banner was never counted, so it must not be subtracted.
        if (ad->banner_loaded) --banners_shown_;
        ads_.erase(banner);
    }
    // Hides the strip at once if this was the last loaded banner, without waiting for
    // DeliverEvents.
    SyncOverlay();
}

AdHandle SimulatedAds::CreateRewardedAd(const std::string& unit_id) {
    AdHandle h = next_handle_++;
    ads_[h].unit_id = unit_id;
    return h;
}

void SimulatedAds::Subscribe(AdHandle h, RewardedAdEvents events) {
    // Replaces all the handlers of the ad at once. Banners and unknown handles are ignored.
    if (Ad* ad = Find(h); ad && !ad->banner) ad->events = std::move(events);
}

void SimulatedAds::LoadRewardedAd(AdHandle h, const AdRequest&) {
    Ad* ad = Find(h);
    // Repeated loads are ignored while one is pending or the ad is ready. An ad that has finished
    // playing stays in Shown, so another video needs a new ad.
    if (!ad || ad->banner || ad->state != State::Idle) return;
    ad->state = State::Loading;
    // The ad keeps this copy for its later show and reward, so changing the unit's scenario after
    // the load does not affect it.
    ad->scenario = ScenarioOf(ad->unit_id);
    const bool ok = ad->scenario.load_ok;
    const std::string message = ad->scenario.load_error;
    Post([this, h, ok, message] {
        Raise([this, h, ok, message] {
            Ad* a = Find(h);
            if (!a) return;
            // Set before the handlers run, so onAdLoaded can show the ad and onAdFailedToLoad can
            // request another load.
            a->state = ok ? State::Loaded : State::Idle;
            auto events = a->events;  // a handler may change the ad
            if (ok && events.onAdLoaded) events.onAdLoaded(h);
            if (!ok && events.onAdFailedToLoad) events.onAdFailedToLoad(h, message);
        });
    });
}

void SimulatedAds::ShowRewardedAd(AdHandle h) {
    Ad* ad = Find(h);
    if (!ad || ad->banner) return;
    std::string failure;
    if (ad->state == State::Shown) {
        failure = "The ad has already been shown.";
    } else if (ad->state != State::Loaded) {
        // Covers an ad that was never loaded, one still loading and one that is playing now.
        failure = "The ad is not ready to be shown.";
    } else if (showing_ != 0) {
        failure = "Another ad is being shown.";
    } else if (!ad->scenario.show_ok) {
        failure = ad->scenario.show_error;
        // A show failure from the scenario uses up the load, so the ad must be loaded again. The
        // refusals above leave the state as it is.
        ad->state = State::Idle;
    }
    if (!failure.empty()) {
        // The refusal arrives as an event from DeliverEvents, so onAdFailedToShow does not run
        // inside the caller's own ShowRewardedAd call.
        Post([this, h, failure] {
            Raise([this, h, failure] {
                Ad* a = Find(h);
                if (!a) return;
                auto events = a->events;
                if (events.onAdFailedToShow) events.onAdFailedToShow(h, failure);
            });
        });
        return;
    }
    ad->state = State::Showing;
    showing_ = h;
    // An early close comes halfway through the video.
    ad->show_end = Time::Now() + (ad->scenario.reward ? ad->scenario.seconds : ad->scenario.seconds * 0.5f);
    Post([this, h] {
        Raise([this, h] {
            Ad* a = Find(h);
            if (!a) return;
            auto events = a->events;
            if (events.onAdOpening) events.onAdOpening(h);
        });
    });
    SyncOverlay();
}

void SimulatedAds::FinishVideo(AdHandle h) {
    Ad* ad = Find(h);
    if (!ad || ad->finishing) return;
    // DeliverEvents finds the video over its time again until the close event has run; this flag
    // keeps the reward and the close from being raised twice.
    ad->finishing = true;
    const bool reward = ad->scenario.reward;
    const AdReward value = ad->scenario.reward_value;
    Post([this, h, reward, value] {
        // Raised before the close event, and the outbox keeps that order, so a handler has its
        // reward by the time onAdClosed runs.
        if (reward)
            Raise([this, h, value] {
                Ad* a = Find(h);
                if (!a) return;
                auto events = a->events;
                if (events.onUserEarnedReward) events.onUserEarnedReward(h, value);
            });
        Raise([this, h] {
            Ad* a = Find(h);
            if (!a) return;
            a->state = State::Shown;
            a->finishing = false;
            // Cleared before onAdClosed, so that handler can start another loaded ad straight
            // away.
            if (showing_ == h) showing_ = 0;
            auto events = a->events;
            if (events.onAdClosed) events.onAdClosed(h);
        });
    });
}

void SimulatedAds::DeliverEvents() {
    std::vector<Event> events;
    {
        std::unique_lock lock(mutex_);
        // The requests made so far are answered first: the simulated network is instant, and
        // waiting for it keeps every run of a scenario the same frame by frame.
        idle_.wait_for(lock, std::chrono::seconds(2), [this] { return jobs_.empty() && !busy_; });
        // Takes the events out so they run without the lock; handlers make new requests, which
        // lock it again. What those requests raise is left for a later call.
        events.swap(outbox_);
    }
    for (auto& e : events) e();
    // Looked up after the events, since they may have closed or started a video. The close event
    // raised here runs in a later call, so the overlay stays up until then.
    if (Ad* ad = Find(showing_); ad && Time::Now() >= ad->show_end) FinishVideo(showing_);
    SyncOverlay();
}

bool SimulatedAds::BannerShown(AdHandle banner) const {
    auto it = ads_.find(banner);
    return it != ads_.end() && it->second.banner && it->second.banner_loaded;
}

SceneObject* SimulatedAds::BannerStrip() const {
    SceneObject* o = banner_strip_.Get();
    // The strip is kept but inactive when no banner is loaded, and that counts as not shown.
    return o && o->ActiveSelf() ? o : nullptr;
}

SceneObject* SimulatedAds::VideoOverlay() const {
    SceneObject* o = video_.Get();
    return o && o->ActiveSelf() ? o : nullptr;
}

void SimulatedAds::BuildOverlay() {
    Engine* engine = Engine::Current();
    // Without an engine there is no scene to build in; overlay_ is left unchanged and SyncOverlay
    // checks it afterwards.
    if (!engine) return;
    Scene& scene = engine->CurrentScene();
    SceneObject* root = scene.CreateObject("SimulatedAdsOverlay");
    auto* canvas = root->AddComponent<Canvas>();
    canvas->sort_order = kOverlaySortOrder;
    overlay_ = Ref<SceneObject>(root);

    SceneObject* strip = scene.CreateObject("Banner", root);
    AddRect(*strip, Vec2(0.f, 0.f), Vec2(1.f, 0.f), Vec2(0.f), Vec2(0.f, kBannerHeight), Vec2(0.5f, 0.f));
    strip->AddComponent<Image>()->color = Color{0.93f, 0.93f, 0.9f, 1.f};
    SceneObject* tag = scene.CreateObject("Tag", strip);
    AddRect(*tag, Vec2(0.f, 0.f), Vec2(0.f, 1.f), Vec2(0.f), Vec2(110.f, 0.f), Vec2(0.f, 0.5f));
    tag->AddComponent<Image>()->color = Color{0.95f, 0.75f, 0.2f, 1.f};
    AddLabel(scene, tag, "Label", "Ad", 44.f)->color = Color{0.1f, 0.1f, 0.1f, 1.f};
    AddLabel(scene, strip, "Label", "Advertisement (simulated banner)", 44.f)->color =
        Color{0.2f, 0.2f, 0.25f, 1.f};
    banner_strip_ = Ref<SceneObject>(strip);

    SceneObject* video = scene.CreateObject("Video", root);
    AddRect(*video, Vec2(0.f), Vec2(1.f), Vec2(0.f), Vec2(0.f), Vec2(0.5f));
    video->AddComponent<Image>()->color = Color{0.03f, 0.03f, 0.06f, 0.97f};
    // Left empty here because SyncOverlay writes the unit and the remaining seconds while a video
    // plays.
    video_text_ = Ref<Text>(AddLabel(scene, video, "Label", "", 64.f));
    SceneObject* track = scene.CreateObject("Track", video);
    AddRect(*track, Vec2(0.1f, 0.f), Vec2(0.9f, 0.f), Vec2(0.f, 200.f), Vec2(0.f, 24.f), Vec2(0.5f, 0.f));
    track->AddComponent<Image>()->color = Color{0.25f, 0.25f, 0.3f, 1.f};
    SceneObject* fill = scene.CreateObject("Fill", track);
    AddRect(*fill, Vec2(0.f), Vec2(1.f), Vec2(0.f), Vec2(0.f), Vec2(0.5f));
    Image* fill_image = fill->AddComponent<Image>();
    fill_image->color = Color{0.95f, 0.75f, 0.2f, 1.f};
    fill_image->image_type = ImageType::Filled;
    fill_image->fill_method = FillMethod::Horizontal;
    video_fill_ = Ref<Image>(fill_image);
    video_ = Ref<SceneObject>(video);
}

void SimulatedAds::SyncOverlay() {
    const bool banner = BannersShown() > 0;
    Ad* showing = Find(showing_);
    // A run that never shows an ad gets no overlay objects. Once built, the overlay goes on to the
    // code below, which hides the parts not in use.
    if (!banner && !showing && !overlay_) return;
    Engine* engine = Engine::Current();
    // A scene change took the overlay with it: it is made again in the new scene.
    if (!overlay_ || &overlay_->GetScene() != (engine ? &engine->CurrentScene() : nullptr)) BuildOverlay();
    if (!overlay_) return;
    if (SceneObject* strip = banner_strip_.Get()) strip->SetActive(banner);
    if (SceneObject* video = video_.Get()) video->SetActive(showing != nullptr);
    if (showing) {
        // The floor keeps the division below valid for "seconds:0".
        const float length = std::max(showing->scenario.seconds, 1e-3f);
        const double left = std::max(0.0, showing->show_end - Time::Now());
        // With a 3 second video and 0.75 seconds left, the label rounds up to "1 s" and the bar is
        // filled to 0.75.
        if (Text* t = video_text_.Get())
            t->SetText("Rewarded video (simulated)\n" + showing->unit_id + "\n" +
                       std::to_string(static_cast<int>(std::ceil(left))) + " s");
        if (Image* fill = video_fill_.Get())
            fill->SetFillAmount(1.f - static_cast<float>(left) / length);
    }
}

namespace {
// The run's ads layer: an engine service, so each run starts with fresh ads.
struct AdsSlot {
    std::unique_ptr<AdsService> service = std::make_unique<SimulatedAds>();
};
}  // namespace

AdsService& Ads::Get() {
    // The reference is good until Install replaces the service, so fetch it anew rather than keep
    // it.
    return *Engine::CurrentService<AdsSlot>().service;
}

void Ads::Install(std::unique_ptr<AdsService> service) {
    // A null service is ignored, because Get dereferences the pointer unchecked. Otherwise the old
    // service is destroyed here, along with its ads and handlers.
    if (service) Engine::CurrentService<AdsSlot>().service = std::move(service);
}

}  // namespace Tarnwick
