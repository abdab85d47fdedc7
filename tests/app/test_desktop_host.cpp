// The desktop host: its methods and signatures, and its simulated providers, which act in the
// order a phone's host does.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "apps/velvetora/json.h"
#include "engine/director.h"
#include "engine/engine.h"
#include "engine/sprite.h"
#include "host/desktop/desktop_host.h"

namespace {

using host::DesktopHost;
using host::DesktopHostOptions;
using Screen = DesktopHost::Screen;

// Writes down every callback and lifecycle hook in one list: "name(arg,arg)", "background".
class Log : public host::CallbackSink {
public:
    // Turns one callback into "name(arg,arg)": an int32_t through to_string, a float through
    // jsonFloat, so a height of 137.f reads "137". A value of another type becomes "?", which
    // makes an unexpected type visible in the comparison. The call is reported as delivered
    // whatever its name.
    bool deliver(const std::string& name, const std::vector<host::Value>& args, host::Value* result) override {
        std::string s = name + "(";
        for (size_t i = 0; i < args.size(); ++i) {
            if (i) s += ",";
            if (const auto* n = std::get_if<int32_t>(&args[i])) s += std::to_string(*n);
            else if (const auto* f = std::get_if<float>(&args[i])) s += app::jsonFloat(*f);
            else s += "?";
        }
        entries.push_back(s + ")");
        // Only the two id requests get an answer, and only when the caller passed somewhere to put
        // it; the other callbacks leave the result untouched.
        if (result && (name == "applovinIdSet" || name == "ironSourceIdSet")) *result = std::string("key");
        return true;
    }
    // Hands over the entries since the last take and starts afresh, so each check covers just its
    // own step. The clear is needed because a moved-from vector has no guaranteed contents.
    std::vector<std::string> take() {
        auto out = std::move(entries);
        entries.clear();
        return out;
    }
    // The sink, the lifecycle hooks and the quit handler all append here, which is what lets a
    // test check the order between a callback and a hook.
    std::vector<std::string> entries;
};

class DesktopHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& d = eng::Director::instance();
        d.createView("test", {1080.f, 2340.f});
        d.setDesignResolutionSize(768.f, 1024.f, eng::ResolutionPolicy::ExactFit);
        // The game: a scene that counts every touch and key that reaches it.
        eng::Scene* scene = eng::Scene::create();
        auto touches = eng::TouchListener::create();
        touches->onBegan = [this](const eng::Touch&) { return ++gameHeard_ > 0; };
        touches->onEnded = [this](const eng::Touch&) { ++gameHeard_; };
        scene->addTouchListener(touches);
        auto keys = eng::KeyListener::create();
        keys->onReleased = [this](eng::KeyCode) { ++gameHeard_; };
        scene->addKeyListener(keys);
        d.runWithScene(scene);
    }
    void TearDown() override {
        host_.reset();
        eng::Engine::current().reset();
    }
    DesktopHost& make(DesktopHostOptions o) {
        host_.reset();  // one host at a time: each installs the director's input filter
        host_ = std::make_unique<DesktopHost>(o);
        host_->setCallbackSink(&log_);
        host_->setLifecycleHooks(
            [this] {
                log_.entries.push_back("background");
                eng::Director::instance().stopAnimation();
            },
            [this] {
                log_.entries.push_back("foreground");
                eng::Director::instance().startAnimation();
            });
        host_->setQuitHandler([this](int32_t code) { log_.entries.push_back("quit " + std::to_string(code)); });
        return *host_;
    }
    DesktopHost& autoHost() {
        DesktopHostOptions o;
        o.mode = DesktopHostOptions::Mode::Auto;
        return make(o);
    }
    host::CallResult call(const std::string& name, const std::string& sig, std::vector<host::Value> args = {}) {
        return host_->callStatic(name, sig, args);
    }
    // Runs the host for `seconds` of frame steps, pumping before each.
    void run(double seconds) {
        const int steps = static_cast<int>(std::lround(seconds * 60.0));
        for (int i = 0; i < steps; ++i) {
            host_->pump();
            host_->tick(1.0 / 60.0);
        }
    }
    // A finger down and up at p, each delivered by a frame step as a window's or a script's touch
    // is; true when the game heard neither (the host took them).
    bool hostTakesTap(eng::Vec2 p) {
        eng::Director& d = eng::Director::instance();
        const int before = gameHeard_;
        d.queueTouch(eng::TouchPhase::Began, 0, p);
        d.stepFrame();
        d.queueTouch(eng::TouchPhase::Ended, 0, p);
        d.stepFrame();
        return gameHeard_ == before;
    }
    void tap(eng::Vec2 p) { EXPECT_TRUE(hostTakesTap(p)); }
    // The back key's release, delivered by a frame step; true when the game did not hear it.
    bool hostTakesBack() {
        const int before = gameHeard_;
        eng::Director::instance().queueKey(false, eng::KeyCode::Back);
        eng::Director::instance().stepFrame();
        return gameHeard_ == before;
    }

    std::unique_ptr<DesktopHost> host_;
    Log log_;
    int gameHeard_ = 0;
};

}  // namespace

TEST_F(DesktopHostTest, EveryMethodIsFoundOnlyUnderItsSignature) {
    DesktopHostOptions o;
    // An omitted method stays in the methods() table, so it still counts towards the 13 below, but
    // calling it must report not found.
    o.omitted = {"ShowFullUnityAds"};
    make(o);
    ASSERT_EQ(DesktopHost::methods().size(), 13u);
    for (const auto& m : DesktopHost::methods()) {
        SCOPED_TRACE(m.name);
        std::vector<host::Value> args;
        // The arguments follow the signature, so a correct call is never turned down for lacking
        // them; the signatures without parameters get an empty list.
        if (std::string(m.signature) == "(I)V") args.emplace_back(int32_t{0});
        if (std::string(m.signature) == "(Ljava/lang/String;)V") args.emplace_back(std::string("https://a.example"));
        EXPECT_EQ(call(m.name, m.signature, args).found, std::string(m.name) != "ShowFullUnityAds");
        // Any other signature is another method, which the host does not have.
        for (const char* other : {"()V", "()Z", "(I)V", "(Ljava/lang/String;)V", "(F)V", ""})
            if (std::string(other) != m.signature) {
                // The return type counts too: a "()Z" method asked for as "()V" is not found.
                EXPECT_FALSE(call(m.name, other, args).found) << other;
            }
    }
    // Names are matched by exact case, and an empty name matches nothing.
    EXPECT_FALSE(call("networkisconnected", "()Z").found);
    EXPECT_FALSE(call("", "()V").found);
}

TEST_F(DesktopHostTest, QueriesAndNonAdMethodsInBothModes) {
    for (bool offline : {false, true}) {
        DesktopHostOptions o;
        o.offline = offline;
        make(o);
        const auto r = call("NetworkisConnected", "()Z");
        // Checked first because std::get throws when the variant holds another type.
        ASSERT_TRUE(std::holds_alternative<bool>(r.result));
        EXPECT_EQ(std::get<bool>(r.result), !offline);
        // Manual mode: no ad is shown, but the answer says whether one could be.
        const auto ad = call("displayAppLovinFullAd", "()Z");
        EXPECT_EQ(std::get<bool>(ad.result), !offline);
        // Even a true answer leaves nothing queued and no screen up in this mode.
        EXPECT_EQ(host_->pendingCount(), 0u);
        EXPECT_EQ(host_->screen(), Screen::None);
    }
    call("QuitGame", "(I)V", {int32_t{0}});
    // The quit handler runs inside the call, with no pump. As the log was not taken before, this
    // also shows that neither pass of the loop wrote anything.
    EXPECT_EQ(log_.take(), std::vector<std::string>{"quit 0"});
    // Arguments of the wrong kind: the method is there, nothing happens.
    EXPECT_TRUE(call("QuitGame", "(I)V", {std::string("0")}).found);
    EXPECT_TRUE(call("ShareGameLink", "(Ljava/lang/String;)V", {}).found);
    EXPECT_TRUE(log_.take().empty());
}

TEST_F(DesktopHostTest, LoadAllAdsReportsThePhoneBannerThenShowsIt) {
    DesktopHost& h = autoHost();
    call("IntAllAds", "()V");
    call("LoadAllAds", "()V");
    EXPECT_TRUE(log_.entries.empty());  // nothing while the library is calling
    h.pump();
    // 137 pixels on a 2340-pixel-high frame.
    EXPECT_EQ(log_.take(), (std::vector<std::string>{"applovinIdSet()", "ironSourceIdSet()", "bannerAdScaleGet(1,137)",
                                                     "admobAdReceive(1)"}));
    EXPECT_TRUE(h.admobBannerShown());
    const eng::Rect banner = h.bannerRect();
    EXPECT_FALSE(banner.isEmpty());
    EXPECT_EQ(banner.origin.y, 0.f);
    // The banner spans the whole design width.
    EXPECT_EQ(banner.size.width, 768.f);

    // Hiding and showing act on the rectangle at once; only the callbacks wait for a pump.
    call("hideBannerAd", "()V");
    EXPECT_TRUE(h.bannerRect().isEmpty());
    call("displayAppLovinBennerAd", "()V");
    EXPECT_TRUE(h.appLovinBannerShown());
    EXPECT_FALSE(h.bannerRect().isEmpty());
    call("hideBannerAppLovin", "()V");
    EXPECT_TRUE(h.bannerRect().isEmpty());
    // Shown again, the AdMob banner loads again.
    call("showBannerAd", "()V");
    h.pump();
    // Just the load is repeated: the ids are not asked for again, and the AppLovin banner shown in
    // between added no entry.
    EXPECT_EQ(log_.take(), (std::vector<std::string>{"bannerAdScaleGet(1,137)", "admobAdReceive(1)"}));
}

TEST_F(DesktopHostTest, EachInterstitialPresentsGoesBackgroundAndReturnsAfterItsClose) {
    struct Case {
        const char* method;
        const char* sig;
        const char* provider;
        bool closeByTap;
    };
    const Case cases[] = {
        {"showinterstitialAd", "()V", "AdMob", false},
        {"displayAppLovinFullAd", "()Z", "AppLovin", true},
        {"ShowFullUnityAds", "()V", "Unity Ads", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        DesktopHost& h = autoHost();
        log_.take();
        const auto r = call(c.method, c.sig);
        if (std::string(c.sig) == "()Z") {
            EXPECT_TRUE(std::get<bool>(r.result));
        }
        EXPECT_EQ(h.screen(), Screen::Interstitial);
        // Another full-screen request while one is up is refused.
        EXPECT_FALSE(std::get<bool>(call("displayAppLovinFullAd", "()Z").result));
        h.pump();
        EXPECT_EQ(log_.take(), (std::vector<std::string>{"adViewWillPresentScreen(2)", "background"}));
        EXPECT_EQ(h.screenProvider(), c.provider);
        // Taps off the close button are the ad's: nothing happens.
        tap({384.f, 512.f});
        run(1.0);
        EXPECT_TRUE(log_.entries.empty());
        if (c.closeByTap) {
            const eng::Rect close = h.closeButtonRect();
            ASSERT_FALSE(close.isEmpty());
            tap(close.center());
            h.pump();
        } else {
            run(4.0);
            EXPECT_TRUE(log_.entries.empty()) << "closed before 5 s";
            run(0.05);
        }
        EXPECT_EQ(log_.take(), (std::vector<std::string>{"fulladCloseAnroid()", "adViewDidDismissScreen(2)", "foreground"}));
        EXPECT_EQ(h.screen(), Screen::None);
        EXPECT_FALSE(hostTakesTap({384.f, 512.f}));  // the game's again
    }
}

TEST_F(DesktopHostTest, AppOpenAdReportsItsCloseBeforeTheForeground) {
    DesktopHost& h = autoHost();
    call("showAdIfAvailable", "()V");
    h.pump();
    EXPECT_EQ(log_.take(), std::vector<std::string>{"background"});
    EXPECT_EQ(h.screen(), Screen::AppOpen);
    // The back key does not close an ad; it is the host's while the ad is up.
    EXPECT_TRUE(hostTakesBack());
    run(5.1);
    EXPECT_EQ(log_.take(), (std::vector<std::string>{"openadCloseAnroid()", "foreground"}));
}

TEST_F(DesktopHostTest, BannerTapsOpenThePageOrReportTheClick) {
    DesktopHost& h = autoHost();
    call("LoadAllAds", "()V");
    h.pump();
    log_.take();
    const eng::Rect banner = h.bannerRect();
    // A touch off the banner is the game's.
    EXPECT_FALSE(hostTakesTap({384.f, 512.f}));
    tap(banner.center());
    h.pump();
    EXPECT_EQ(log_.take(), (std::vector<std::string>{"adViewWillPresentScreen(1)", "background"}));
    EXPECT_EQ(h.screen(), Screen::AdvertiserPage);
    run(10.0);
    EXPECT_TRUE(log_.entries.empty()) << "the page waits for the back key";
    EXPECT_TRUE(hostTakesBack());
    h.pump();
    EXPECT_EQ(log_.take(), (std::vector<std::string>{"foreground", "adViewDidDismissScreen(1)"}));

    // The AppLovin banner only reports its click.
    call("hideBannerAd", "()V");
    call("displayAppLovinBennerAd", "()V");
    tap(h.bannerRect().center());
    h.pump();
    EXPECT_EQ(log_.take(), std::vector<std::string>{"applovinBannerClick()"});
    EXPECT_EQ(h.screen(), Screen::None);
}

TEST_F(DesktopHostTest, WithoutAdsNothingShows) {
    for (bool offline : {false, true}) {
        // The conditional below picks one of two fields to set: noFill on the first pass, offline
        // on the second, never both.
        DesktopHostOptions o;
        o.mode = DesktopHostOptions::Mode::Auto;
        (offline ? o.offline : o.noFill) = true;
        DesktopHost& h = make(o);
        log_.take();
        call("LoadAllAds", "()V");
        call("showinterstitialAd", "()V");
        call("showAdIfAvailable", "()V");
        EXPECT_FALSE(std::get<bool>(call("displayAppLovinFullAd", "()Z").result));
        call("displayAppLovinBennerAd", "()V");
        // Longer than the 5 s an ad stays up, so one shown by mistake would also have logged its
        // close.
        run(6.0);
        // Of all these requests only the AdMob banner reports its failure; the full-screen ones
        // and the AppLovin banner fail silently.
        EXPECT_EQ(log_.take(), std::vector<std::string>{"bannerAdScaleFaild()"});
        EXPECT_EQ(h.screen(), Screen::None);
        EXPECT_TRUE(h.bannerRect().isEmpty());
    }
}
