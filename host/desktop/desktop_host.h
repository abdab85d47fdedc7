// The desktop stand-in for the phone's host activity: every host method the library calls, with
// simulated ad providers drawn from engine nodes in the director's overlay.
//
// Modes
// - Auto: the providers act as on a phone. LoadAllAds reports a banner of
//   round(frame height x 137 / 2340) pixels (bannerAdScaleGet(1, h), then admobAdReceive(1)) and
//   shows it in the band the shrunk scene leaves free at the bottom; the three interstitials and
//   the app-open ad cover the game until the player closes them (or 5 s pass); a tap on the AdMob
//   banner opens an advertiser page that the back key closes; a tap on the AppLovin banner reports
//   applovinBannerClick. IntAllAds asks the library for the two provider keys, as the SDKs'
//   start-up does.
// - Manual: the providers do nothing by themselves and nothing is drawn; only a script delivers
//   callbacks. Queries are still answered.
// In both modes NetworkisConnected answers true unless offline, QuitGame ends the app and
// ShareGameLink is written to stderr. Offline also means the providers have nothing to show, like
// no-fill: no banner loads (bannerAdScaleFaild), no full-screen ad shows, displayAppLovinFullAd
// answers false.
//
// Threading and timing. Everything runs on the main thread. A host method never calls back into
// the library while the library is calling it: what it causes (native callbacks, the background
// and foreground hooks, showing or hiding an overlay) is queued and delivered by pump(), which the
// app calls at the start of every frame step, before the director's frame -- also while the
// frame loop is stopped. Work queued by what pump() delivers waits for the next pump(). tick()
// advances the host's own clock (the 5 s auto-close runs on it, also while the game is in the
// background).
//
// Input. The host installs the director's input filter (Director::setInputFilter) while it lives,
// so every touch and key is offered to it as the director delivers it, whoever queued it (a window,
// a script, a phone's host). While a full-screen ad or the advertiser page is up the host takes
// all of them (the game sits in the background and would not see them anyway); a touch that
// begins on a shown banner is taken too. Taken input is acted upon at the next pump().
#pragma once

#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/events.h"
#include "engine/geometry.h"
#include "host/host_interface.h"

namespace eng {
class Node;
class LayerColor;
}  // namespace eng

namespace host {

struct DesktopHostOptions {
    enum class Mode { Auto, Manual };
    Mode mode = Mode::Manual;
    bool offline = false;           // NetworkisConnected answers false (and nothing loads)
    bool noFill = false;            // the providers have no ad to show
    std::set<std::string> omitted;  // host methods that are missing
    double autoCloseSeconds = 5.0;  // a full-screen ad closes by itself after this long
};

class DesktopHost : public HostActivity {
public:
    struct Method {
        const char* name;
        const char* signature;
    };
    // Every host method, with its JNI signature.
    static const std::vector<Method>& methods();
    static bool isMethodName(const std::string& name);

    // Installs the director's input filter.
    explicit DesktopHost(DesktopHostOptions options = {});
    // Takes its nodes out of the overlay and its filter out of the director; destroy the host
    // before the engine ends.
    ~DesktopHost() override;
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    CallResult callStatic(const std::string& name, const std::string& signature,
                          const std::vector<Value>& args) override;

    // Where native callbacks go (the app's sink into the library); none drops them.
    void setCallbackSink(CallbackSink* sink) { sink_ = sink; }
    // The app's lifecycle hooks, as a phone's host triggers them around its own full-screen content.
    void setLifecycleHooks(std::function<void()> toBackground, std::function<void()> toForeground);
    // Asked to end the app (QuitGame); the argument is the code the library passed.
    void setQuitHandler(std::function<void(int32_t code)> quit) { quit_ = std::move(quit); }

    // ---- the app's loop ---------------------------------------------------------------------
    // Delivers what was queued before this call, in order (see the top of this file).
    void pump();
    // The host's clock moves on (the app calls it once per frame step, with the step).
    void tick(double seconds);

    // ---- what the host shows (tests, traces) ----------------------------------------------------
    enum class Screen { None, Interstitial, AppOpen, AdvertiserPage };
    Screen screen() const { return screen_; }
    // The provider of the full-screen ad that is up ("AdMob", "AppLovin", "Unity Ads"), or "".
    const std::string& screenProvider() const { return provider_; }
    bool admobBannerShown() const { return admobBanner_; }
    bool appLovinBannerShown() const { return appLovinBanner_; }
    // Where the banner is drawn (design coordinates); empty when no banner is drawn.
    eng::Rect bannerRect() const;
    // The close button of the full-screen ad that is up; empty otherwise.
    eng::Rect closeButtonRect() const;
    size_t pendingCount() const { return pending_.size(); }

private:
    // The input filter: true when the host takes this input (see the top of this file).
    bool takesTouch(eng::TouchPhase phase, int id, eng::Vec2 designPoint);
    bool takesKey(bool pressed, eng::KeyCode key);
    bool isAuto() const { return options_.mode == DesktopHostOptions::Mode::Auto; }
    bool hasAds() const { return !options_.noFill && !options_.offline; }
    void queue(std::function<void()> step) { pending_.push_back(std::move(step)); }
    void queueCallback(const std::string& name, std::vector<Value> args);
    void queueBackground();
    void queueForeground();

    // The providers' behaviour.
    void loadBanner();
    bool requestFullScreen(Screen screen, const std::string& provider);
    void closeScreen();
    void bannerClicked(bool admob);

    // Drawing.
    void showScreenNodes();
    void hideScreenNodes();
    void refreshBanner();
    eng::Node* overlayRoot();

    DesktopHostOptions options_;
    CallbackSink* sink_ = nullptr;
    std::function<void()> toBackground_;
    std::function<void()> toForeground_;
    std::function<void(int32_t)> quit_;
    std::deque<std::function<void()>> pending_;

    Screen screen_ = Screen::None;  // set when asked for, so a second request is refused
    bool screenShown_ = false;      // the overlay is up (from the pump after the request)
    bool closing_ = false;          // the close sequence is queued
    std::string provider_;
    double screenTime_ = 0.0;
    bool closeArmed_ = false;
    int closeTouchId_ = -1;

    bool admobBanner_ = false;
    bool appLovinBanner_ = false;
    int bannerTouchId_ = -1;
    bool bannerTouchAdmob_ = false;

    // Nodes in the director's overlay (the overlay owns them).
    eng::Node* root_ = nullptr;
    eng::LayerColor* banner_ = nullptr;
    eng::Node* screenNode_ = nullptr;
    eng::LayerColor* closeButton_ = nullptr;
};

}  // namespace host
