#include "game/bridge/AdNetwork.h"

#include "engine/director.h"
#include "game/app/globals.h"
#include "game/app/view_scale.h"
#include "game/bridge/NativeBridge.h"
#include "host/host_interface.h"

namespace {
void callHost(const char* method, const char* signature = "()V") { host::callStaticMethod(method, signature); }
}  // namespace

AdNetwork* AdNetwork::getInstance() {
    // As NativeBridge: made with new, outside the pool, reachable until the process ends.
    static AdNetwork* instance = new AdNetwork();
    return instance;
}

// ---- requests ----------------------------------------------------------------------------------

void AdNetwork::InitAllAdSdk() { callHost("IntAllAds"); }
void AdNetwork::IntloadSDKBox() { callHost("LoadAllAds"); }
void AdNetwork::showAdMobFullAd() { callHost("showinterstitialAd"); }
// The host answers whether it had an ad; nothing here depends on it.
void AdNetwork::DisplayAppLovinFullAd() { callHost("displayAppLovinFullAd", "()Z"); }
void AdNetwork::showUnityFullAd() { callHost("ShowFullUnityAds"); }
void AdNetwork::showAdMobOpenAd() { callHost("showAdIfAvailable"); }

void AdNetwork::IsAdmobDisableChack() {
    if (nextAdmobSeconds == 0 || nextAdmobTime == 0 || isAdmobEnable) return;
    isAdmobTimerStart = true;
    NativeBridge* bridge = NativeBridge::getInstance();
    if (bridge->getCurrentTime() < nextAdmobTime) return;
    bridge->stopSpinTimer();
    isAdmobEnable = true;
    bridge->SetStoredBool("isAdmobEnable", true);
    callHost("hideBannerAppLovin");
    restoreFullViewNow();
    callHost("showBannerAd");
}

// ---- reports -----------------------------------------------------------------------------------

void AdNetwork::AdmobAdReceiveAd(const std::string& kind) {
    if (kind != kAdKindBanner) return;
    if (isAdmobEnable) {
        NativeBridge::getInstance()->GameAdsScaleSet(viewScaleForBanner(bannerHeight_), 1);
        return;
    }
    // AdMob is suspended: its banner must not show; the AppLovin banner takes its place at full view.
    callHost("hideBannerAd");
    restoreFullViewNow();
    callHost("displayAppLovinBennerAd");
}

void AdNetwork::AdmobadViewWillPresentScreen(const std::string& kind) {
    NativeBridge* bridge = NativeBridge::getInstance();
    if (kind == kAdKindInterstitial) {
        bridge->SoundOff();
        return;
    }
    if (kind != kAdKindBanner) return;
    // A banner tap brings the next app-open ad within five seconds of being due.
    bridge->SetStoredTime("OpenAdCounter", secondsBeforeNow(55));
    IsAdsPlay = true;
    ++TapBannerAds;
    if (TapBannerAds < 3) return;
    TapBannerAds = 0;
    bridge->startSpinTimer(0.05f);
    isAdmobEnable = false;
    bridge->SetStoredBool("isAdmobEnable", false);
    callHost("hideBannerAd");
    restoreFullViewNow();
}

void AdNetwork::AdmobadViewDidDismissScreen(const std::string& kind) {
    IsAdsPlay = true;
    if (kind == kAdKindBanner && !isAdmobEnable) callHost("displayAppLovinBennerAd");
}

void AdNetwork::FullAdComplateTapCloseBtn() {
    NativeBridge* bridge = NativeBridge::getInstance();
    // A close reported while the app is in the background (its frame loop stopped) leaves the game
    // silent: the player is away, and the foreground hook turns the sound back up on return.
    if (eng::Director::instance().isAnimating()) bridge->SoundOn();
    const int64_t now = nowSeconds();
    bridge->SetStoredTime("AdDisplayTime", now);
    bridge->SetStoredTime("AdCounter", now);
}

void AdNetwork::OpenadComplateTapCloseBtn() {
    NativeBridge* bridge = NativeBridge::getInstance();
    const int64_t now = nowSeconds();
    bridge->SetStoredTime("OpenAdDisplayTime", now);
    bridge->SetStoredTime("OpenAdCounter", now);
}
