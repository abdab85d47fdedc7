#include "host/desktop/desktop_host.h"

#include <cmath>
#include <cstdio>

#include "engine/director.h"
#include "engine/files.h"
#include "engine/graphics.h"
#include "engine/label.h"
#include "engine/sprite.h"

namespace host {

namespace {

constexpr const char* kVoid = "()V";
constexpr const char* kBool = "()Z";
constexpr const char* kInt = "(I)V";
constexpr const char* kString = "(Ljava/lang/String;)V";
constexpr const char* kFont = "fonts/arial.ttf";

// The banner a phone reports: 137 pixels on a 2340-pixel-high screen, scaled to this frame.
constexpr float kBannerPixels = 137.f;
constexpr float kBannerScreenPixels = 2340.f;

// The full-screen layer lies above the banner and covers it.
constexpr int kZBanner = 1;
constexpr int kZScreen = 10;

// callStatic relies on this check before it reads args[0] with std::get, which throws on the wrong
// type. The void and boolean signatures both take no arguments and share the last line.
bool argsFit(const std::string& signature, const std::vector<Value>& args) {
    if (signature == kInt) return args.size() == 1 && std::holds_alternative<int32_t>(args[0]);
    if (signature == kString) return args.size() == 1 && std::holds_alternative<std::string>(args[0]);
    return args.empty();
}

// Text on the simulated ads, when the engine can draw text and the game's font is there.
void addCaption(eng::Node* parent, const std::string& text, eng::Vec2 at, float size, eng::Color3B color) {
    if (!eng::graphicsServices() || !eng::files().isFileExist(kFont)) return;
    eng::Label* label = eng::Label::create(text, kFont, size);
    label->setColor(color);  // multiplies the white text
    label->setPosition(at);
    parent->addChild(label, 1);
}

// Rounded to whole pixels, halves upwards: a frame 1170 high gives 1170 x 137 / 2340 = 68.5, so
// 69.
float bannerPixelsFor(float frameHeight) { return std::round(frameHeight * kBannerPixels / kBannerScreenPixels); }

}  // namespace

// An entry added here also needs a branch in callStatic; without one the call counts as found but
// does nothing.
const std::vector<DesktopHost::Method>& DesktopHost::methods() {
    static const std::vector<Method> table = {
        {"NetworkisConnected", kBool},  {"QuitGame", kInt},
        {"ShareGameLink", kString},     {"IntAllAds", kVoid},
        {"LoadAllAds", kVoid},          {"showinterstitialAd", kVoid},
        {"displayAppLovinFullAd", kBool}, {"ShowFullUnityAds", kVoid},
        {"showAdIfAvailable", kVoid},   {"showBannerAd", kVoid},
        {"hideBannerAd", kVoid},        {"displayAppLovinBennerAd", kVoid},
        {"hideBannerAppLovin", kVoid},
    };
    return table;
}

bool DesktopHost::isMethodName(const std::string& name) {
    for (const Method& m : methods())
        if (name == m.name) return true;
    return false;
}

DesktopHost::DesktopHost(DesktopHostOptions options) : options_(std::move(options)) {
    eng::Director::instance().setInputFilter(
        {[this](eng::TouchPhase phase, int id, eng::Vec2 p) { return takesTouch(phase, id, p); },
         [this](bool pressed, eng::KeyCode key) { return takesKey(pressed, key); }});
}

DesktopHost::~DesktopHost() {
    eng::Director::instance().setInputFilter({});
    if (root_) root_->removeFromParent();
}

void DesktopHost::setLifecycleHooks(std::function<void()> toBackground, std::function<void()> toForeground) {
    toBackground_ = std::move(toBackground);
    toForeground_ = std::move(toForeground);
}

CallResult DesktopHost::callStatic(const std::string& name, const std::string& signature,
                                   const std::vector<Value>& args) {
    CallResult r;
    const Method* method = nullptr;
    for (const Method& m : methods())
        if (name == m.name && signature == m.signature) method = &m;
    // Name and signature must both match, so a known name with another signature is reported as
    // not found, just like an omitted one.
    if (!method || options_.omitted.count(name)) return r;  // no such method: not found
    r.found = true;
    const bool query = signature == kBool;
    // A query has an answer from here on, even if its arguments turn out unsuitable.
    if (query) r.result = false;
    if (!argsFit(signature, args)) {
        std::fprintf(stderr, "desktop host: %s%s called with unsuitable arguments; ignored\n", name.c_str(),
                     signature.c_str());
        return r;
    }

    if (name == "NetworkisConnected") {
        r.result = !options_.offline;
    } else if (name == "QuitGame") {
        // The quit handler runs right away, inside the library's call, and not through the queue.
        if (quit_) quit_(std::get<int32_t>(args[0]));
    } else if (name == "ShareGameLink") {
        std::fprintf(stderr, "desktop host: share sheet offers \"%s\"\n", std::get<std::string>(args[0]).c_str());
    } else if (name == "IntAllAds") {
        // The providers' start-up asks the library for their keys.
        if (isAuto()) {
            queueCallback("applovinIdSet", {});
            queueCallback("ironSourceIdSet", {});
        }
    } else if (name == "LoadAllAds") {
        if (isAuto()) loadBanner();
    } else if (name == "showinterstitialAd") {
        requestFullScreen(Screen::Interstitial, "AdMob");
    } else if (name == "displayAppLovinFullAd") {
        // The answer says whether an ad is shown; in manual mode whether one could be.
        r.result = isAuto() ? requestFullScreen(Screen::Interstitial, "AppLovin") : hasAds();
    } else if (name == "ShowFullUnityAds") {
        requestFullScreen(Screen::Interstitial, "Unity Ads");
    } else if (name == "showAdIfAvailable") {
        requestFullScreen(Screen::AppOpen, "AdMob");
    } else if (name == "showBannerAd") {
        // A banner that is asked for again loads again (and so reports its height again).
        if (isAuto() && !admobBanner_) loadBanner();
    } else if (name == "hideBannerAd") {
        admobBanner_ = false;
        refreshBanner();
    } else if (name == "displayAppLovinBennerAd") {
        // This banner reports no height to the library, so nothing is queued and the flag changes
        // at once. In manual mode it stays as it was.
        if (isAuto()) appLovinBanner_ = hasAds();
        refreshBanner();
    } else if (name == "hideBannerAppLovin") {
        appLovinBanner_ = false;
        refreshBanner();
    }
    return r;
}

// ---- the queue -------------------------------------------------------------------------------

void DesktopHost::queueCallback(const std::string& name, std::vector<Value> args) {
    // The step owns its copy of the name and arguments, since it runs after the caller has
    // returned. The sink is looked up on delivery, so the one set at that moment gets the
    // callback; the two lifecycle hooks below work the same way.
    queue([this, name, args = std::move(args)] {
        if (!sink_) return;
        Value result;
        if (!sink_->deliver(name, args, &result))
            std::fprintf(stderr, "desktop host: the library refused the callback %s\n", name.c_str());
    });
}

void DesktopHost::queueBackground() {
    queue([this] {
        if (toBackground_) toBackground_();
    });
}

void DesktopHost::queueForeground() {
    queue([this] {
        if (toForeground_) toForeground_();
    });
}

void DesktopHost::pump() {
    // Only what was queued before this call: what the delivered steps cause waits for the next one.
    size_t n = pending_.size();
    // The test for an empty queue matters if a step pumps again itself and drains what this loop
    // had counted.
    while (n-- > 0 && !pending_.empty()) {
        // Each step leaves the queue before it runs, so a nested pump cannot run it a second time.
        std::function<void()> step = std::move(pending_.front());
        pending_.pop_front();
        step();
    }
    // The steps may have changed the banner flags or the scene's scale, and the banner depends on
    // both.
    refreshBanner();
}

void DesktopHost::tick(double seconds) {
    // The advertiser page is left out: it has no time limit and waits for the back key. Zero,
    // negative, infinite and NaN steps do not move the clock. With the default 5 s and steps of
    // 0.5 s, the tenth step closes the ad.
    if (screenShown_ && !closing_ && (screen_ == Screen::Interstitial || screen_ == Screen::AppOpen) &&
        std::isfinite(seconds) && seconds > 0.0) {
        screenTime_ += seconds;
        if (screenTime_ >= options_.autoCloseSeconds) closeScreen();
    }
    refreshBanner();
}

// ---- the providers -----------------------------------------------------------------------------

void DesktopHost::loadBanner() {
    if (!hasAds()) {
        // Having no ad still produces a callback, so the library hears that the load failed.
        queueCallback("bannerAdScaleFaild", {});
        return;
    }
    const float h = bannerPixelsFor(eng::Director::instance().getFrameSize().height);
    // Shown first: the library may answer the report by hiding it again (AdMob suspended).
    queue([this] {
        admobBanner_ = true;
        refreshBanner();
    });
    // These callbacks are queued together with the step above, so one pump shows the banner,
    // reports its height and then its arrival.
    queueCallback("bannerAdScaleGet", {int32_t{1}, h});
    queueCallback("admobAdReceive", {1.f});
}

bool DesktopHost::requestFullScreen(Screen screen, const std::string& provider) {
    // A refused request leaves no trace but the return value, which just displayAppLovinFullAd
    // passes on.
    if (!isAuto() || !hasAds() || screen_ != Screen::None) return false;
    screen_ = screen;
    provider_ = provider;
    closing_ = false;
    // The library hears of an interstitial before the game goes to the background and the ad
    // appears. An app-open ad sends no such notice.
    if (screen == Screen::Interstitial) queueCallback("adViewWillPresentScreen", {2.f});
    queueBackground();
    queue([this] { showScreenNodes(); });
    return true;
}

void DesktopHost::bannerClicked(bool admob) {
    // A tap on the AppLovin banner is just reported; no page opens and the game stays in front.
    if (!admob) {
        queueCallback("applovinBannerClick", {});
        return;
    }
    if (screen_ != Screen::None) return;
    screen_ = Screen::AdvertiserPage;
    provider_ = "AdMob";
    closing_ = false;
    queueCallback("adViewWillPresentScreen", {1.f});
    queueBackground();
    queue([this] { showScreenNodes(); });
}

void DesktopHost::closeScreen() {
    if (closing_ || screen_ == Screen::None) return;
    // Set at once, so that the timer and the close button cannot both queue the ending. screen_
    // keeps its value until the step below runs, so input stays taken and new requests are refused
    // until then.
    closing_ = true;
    const Screen closed = screen_;
    // This step goes first so that the callbacks after it find screen_ at None. A library that
    // asks for another ad from its close callback is then accepted, and that ad's steps wait for
    // the next pump.
    queue([this] {
        hideScreenNodes();
        screen_ = Screen::None;
        provider_.clear();
        closing_ = false;
    });
    switch (closed) {
        case Screen::Interstitial:
            queueCallback("fulladCloseAnroid", {});
            queueCallback("adViewDidDismissScreen", {2.f});
            queueForeground();
            break;
        case Screen::AppOpen:
            // The close is reported before the game returns, so its foreground hook sees the new gap.
            queueCallback("openadCloseAnroid", {});
            queueForeground();
            break;
        case Screen::AdvertiserPage:
            // The reverse of the interstitial's order: the game is in the foreground again before
            // the dismissal is reported.
            queueForeground();
            queueCallback("adViewDidDismissScreen", {1.f});
            break;
        case Screen::None: break;
    }
}

// ---- input ---------------------------------------------------------------------------------------

bool DesktopHost::takesTouch(eng::TouchPhase phase, int id, eng::Vec2 p) {
    if (screen_ != Screen::None) {
        const bool closable = screenShown_ && !closing_ && screen_ != Screen::AdvertiserPage;
        switch (phase) {
            case eng::TouchPhase::Began:
                closeArmed_ = closable && closeButtonRect().containsPoint(p);
                closeTouchId_ = id;
                break;
            case eng::TouchPhase::Moved: break;
            case eng::TouchPhase::Ended:
                if (closable && closeArmed_ && closeTouchId_ == id && closeButtonRect().containsPoint(p)) closeScreen();
                closeArmed_ = false;
                break;
            case eng::TouchPhase::Cancelled: closeArmed_ = false; break;
        }
        return true;
    }
    if (phase == eng::TouchPhase::Began) {
        const eng::Rect banner = bannerRect();
        if (!banner.containsPoint(p)) return false;
        bannerTouchId_ = id;
        bannerTouchAdmob_ = admobBanner_;
        return true;
    }
    if (bannerTouchId_ < 0 || id != bannerTouchId_) return false;
    if (phase == eng::TouchPhase::Ended) {
        if (bannerRect().containsPoint(p)) bannerClicked(bannerTouchAdmob_);
        bannerTouchId_ = -1;
    } else if (phase == eng::TouchPhase::Cancelled) {
        bannerTouchId_ = -1;
    }
    return true;
}

bool DesktopHost::takesKey(bool pressed, eng::KeyCode key) {
    if (screen_ == Screen::None) return false;
    if (screen_ == Screen::AdvertiserPage && screenShown_ && !pressed && key == eng::KeyCode::Back) closeScreen();
    return true;
}

// ---- drawing ---------------------------------------------------------------------------------------

eng::Node* DesktopHost::overlayRoot() {
    // Made on first use, so a host that never draws adds nothing to the overlay.
    if (!root_) {
        root_ = eng::Node::create();
        eng::Director::instance().overlay()->addChild(root_, 0);
    }
    return root_;
}

eng::Rect DesktopHost::bannerRect() const {
    if (!isAuto() || (!admobBanner_ && !appLovinBanner_)) return {};
    const eng::Director& d = eng::Director::instance();
    const eng::Size win = d.getWinSize();
    float band = 0.f;
    const eng::Node* scene = d.getRunningScene();
    const float sy = scene ? scene->getScaleY() : 1.f;
    // A scene shrunk to 0.9 in a window 1000 high frees 100 units, half of them at the bottom, so
    // the band is 50. Without a running scene the scale counts as 1.
    if (sy > 0.f && sy < 1.f) {
        // The band the shrunk scene leaves free at the bottom.
        band = (1.f - sy) * win.height * 0.5f;
    } else {
        // At full size (the AppLovin banner) the banner covers the same height of the game.
        const float frameH = d.getFrameSize().height;
        // The fixed ratio stands in when the frame has no height, which avoids a division by zero.
        // A frame 2340 high has a share of about 0.0585, so a window 1024 high gets a band of
        // about 30.
        const float share = frameH > 0.f ? bannerPixelsFor(frameH) / frameH : kBannerPixels / kBannerScreenPixels;
        band = share * win.height * 0.5f;
    }
    // Written as a negation so that a NaN band also gives an empty rectangle.
    if (!(band > 0.f)) return {};
    return {0.f, 0.f, win.width, band};
}

eng::Rect DesktopHost::closeButtonRect() const {
    if (!screenShown_ || screen_ == Screen::AdvertiserPage || screen_ == Screen::None) return {};
    const eng::Size win = eng::Director::instance().getWinSize();
    const float side = 72.f;
    const float margin = 24.f;
    // Measured from the top-right corner, with y pointing up: a 768 x 1024 window puts the origin
    // at (672, 928). Drawing and hit test both use this rectangle, so they agree.
    return {win.width - side - margin, win.height - side - margin, side, side};
}

void DesktopHost::refreshBanner() {
    const eng::Rect r = bannerRect();
    if (r.isEmpty()) {
        // The node is hidden, not removed, and used again for the next banner.
        if (banner_) banner_->setVisible(false);
        return;
    }
    if (!banner_) {
        banner_ = eng::LayerColor::create({255, 255, 255, 255}, r.size.width, r.size.height);
        overlayRoot()->addChild(banner_, kZBanner);
        addCaption(banner_, "Test banner", {r.size.width * 0.5f, r.size.height * 0.5f}, 18.f, {255, 255, 255});
    }
    // One node serves both providers, and its colour tells them apart: blue for AdMob, green for
    // AppLovin.
    const bool admob = admobBanner_;
    banner_->setColor(admob ? eng::Color3B{66, 133, 244} : eng::Color3B{0, 150, 110});
    banner_->setPosition(r.origin);
    banner_->setContentSize(r.size);
    // The caption was placed for the size the banner had when it was made, so it is centred again
    // for the present one.
    for (eng::Node* child : banner_->getChildren()) child->setPosition(r.size.width * 0.5f, r.size.height * 0.5f);
    banner_->setVisible(true);
}

void DesktopHost::showScreenNodes() {
    hideScreenNodes();
    const eng::Size win = eng::Director::instance().getWinSize();
    const eng::Vec2 middle{win.width * 0.5f, win.height * 0.5f};
    screenShown_ = true;
    screenTime_ = 0.0;
    closeArmed_ = false;

    if (screen_ == Screen::AdvertiserPage) {
        eng::LayerColor* page = eng::LayerColor::create({245, 245, 245, 255}, win.width, win.height);
        eng::LayerColor* bar = eng::LayerColor::create({66, 133, 244, 255}, win.width, 96.f);
        bar->setPosition(0.f, win.height - 96.f);
        page->addChild(bar, 0);
        addCaption(page, "Advertiser page", {middle.x, middle.y + 40.f}, 40.f, {40, 40, 40});
        addCaption(page, "Back returns to the game", {middle.x, middle.y - 40.f}, 28.f, {90, 90, 90});
        screenNode_ = page;
    } else {
        const bool openAd = screen_ == Screen::AppOpen;
        eng::LayerColor* shade = eng::LayerColor::create({20, 20, 30, 235}, win.width, win.height);
        eng::LayerColor* card = eng::LayerColor::create(
            openAd ? eng::Color4B{250, 190, 60, 255} : eng::Color4B{120, 80, 200, 255}, win.width * 0.8f,
            win.height * 0.6f);
        card->setPosition(win.width * 0.1f, win.height * 0.2f);
        shade->addChild(card, 0);
        addCaption(shade, provider_ + (openAd ? " app-open ad" : " interstitial"), middle, 40.f, {255, 255, 255});
        const eng::Rect c = closeButtonRect();
        closeButton_ = eng::LayerColor::create({230, 230, 230, 255}, c.size.width, c.size.height);
        closeButton_->setPosition(c.origin);
        addCaption(closeButton_, "X", {c.size.width * 0.5f, c.size.height * 0.5f}, 40.f, {30, 30, 30});
        shade->addChild(closeButton_, 2);
        screenNode_ = shade;
    }
    overlayRoot()->addChild(screenNode_, kZScreen);
}

void DesktopHost::hideScreenNodes() {
    if (screenNode_) screenNode_->removeFromParent();
    screenNode_ = nullptr;
    closeButton_ = nullptr;
    screenShown_ = false;
    closeArmed_ = false;
}

}  // namespace host
