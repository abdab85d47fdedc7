#include "game/app/AppDelegate.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/audio.h"
#include "engine/sprite.h"
#include "engine/store.h"
#include "game/app/globals.h"
#include "game/app/log.h"
#include "game/app/layout.h"
#include "game/bridge/AdNetwork.h"
#include "game/bridge/NativeBridge.h"
#include "game/bridge/native_callbacks.h"
#include "game/scenes/ParentalGate.h"
#include "game/scenes/SplashScreen.h"

namespace {

// A stored decimal text as a 64-bit number; empty, absent or not a number gives 0.
int64_t storedMillis(const char* key) {
    const std::string text = eng::store().getString(key);
    return static_cast<int64_t>(std::strtoll(text.c_str(), nullptr, 10));
}

constexpr float kFirstLaunchEffectsVolume = 0.7f;
constexpr float kFirstLaunchMusicVolume = 0.1f;

// A stored volume; one that is not a number from 0 to 1 (NaN, an infinity, 5, -1: a file edited by
// hand or damaged) would mute or distort the sound until the app quits, so the first launch's value
// is used instead, with one log line. The stored value is left as it is.
float storedVolume(const char* key, float firstLaunchValue) {
    const float v = NativeBridge::getInstance()->GetStoredFloat(key);
    if (std::isfinite(v) && v >= 0.f && v <= 1.f) return v;
    gameLog(formatLine("stored \"%s\" = %g is not a volume from 0 to 1; %g is used", key, static_cast<double>(v),
                       static_cast<double>(firstLaunchValue)));
    return firstLaunchValue;
}

}  // namespace

AppDelegate::~AppDelegate() { eng::audio().end(); }

eng::SurfaceAttributes AppDelegate::surfaceAttributes() const {
    eng::SurfaceAttributes a;
    a.red = a.green = a.blue = a.alpha = 8;
    a.depth = 24;
    a.stencil = 8;
    a.multisamples = 0;
    return a;
}

bool AppDelegate::applicationDidFinishLaunching() {
    eng::Director& director = eng::Director::instance();
    NativeBridge* bridge = NativeBridge::getInstance();
    // The provider keys and analytics texts a host may ask for from its own thread, as they stand
    // now that the configuration has been read.
    native::fixTextAnswers();

    // 1. The device's frame, before the design resolution replaces it.
    CurscreenSize = director.getWinSize();
    if (!director.hasView()) director.createView(kViewName, kDefaultFrameSize, surfaceAttributes());
    const eng::Size frame = director.getWinSize();
    Win_SizeX = frame.width;
    Win_SizeY = frame.height;

    // 2.
    director.setDisplayStats(false);
    director.setAnimationInterval(1.0 / 60.0);

    // 3. Today, for the first launch's "PrvDate".
    const int32_t CurrentDate = bridge->getDate();

    // 4. Every launch starts at full view with no rewarded video watched.
    bridge->SetStoredFloat("AdScale", 1.f);
    bridge->SetStoredBool("IsVideoComplated", false);

    // 5. First launch: seed the settings, all in one write of the file, so that an app killed
    // half-way leaves none of them (the next launch seeds again), never the first-launch flag
    // without the volumes.
    if (!bridge->GetStoredBool("isGameLaunchFirstTime1")) {
        eng::KeyValueStore::Batch seeding(eng::store());
        bridge->SetStoredBool("isGamePlayFirstTime", true);
        bridge->SetStoredBool("isGamePlayFirstTimeStart", true);
        bridge->SetStoredBool("isGameLaunchFirstTime1", true);
        bridge->SetStoredBool("isSpinEnable", true);
        bridge->SetStoredBool("IsRivewDone", false);
        bridge->SetStoredInt("PrvDate", CurrentDate);
        bridge->SetStoredFloat("SFXSound", kFirstLaunchEffectsVolume);
        bridge->SetStoredFloat("MusicSound", kFirstLaunchMusicVolume);
        bridge->SetStoredBool("isMusicOn", true);
        bridge->SetStoredBool("isSoundOn", true);
        bridge->SetStoredBool("isAdmobEnable", true);
        seeding.end();
        isAdmobEnable = true;
    }

    // 6.
    bridge->SetStoredInt("GameStartNewDay", 0);

    // 7. The settings.
    isMusicOn = bridge->GetStoredBool("isMusicOn");
    isSoundOn = bridge->GetStoredBool("isSoundOn");
    bridge->GetStoredInt("PrvDate");  // read as the app always has; its value is not used
    SFXSound = storedVolume("SFXSound", kFirstLaunchEffectsVolume);
    MusicSound = storedVolume("MusicSound", kFirstLaunchMusicVolume);
    isAdmobEnable = bridge->GetStoredBool("isAdmobEnable");

    // 8. A banner suspension that may still be running.
    nextAdmobSeconds = storedMillis("nextAdmobSeconds");
    nextAdmobTime = storedMillis("nextAdmobTime");

    // 9. The first full-screen ad and the first app-open ad of every start are due at once.
    eng::store().setInt64("AdCounter", secondsBeforeNow(SECOND_AFTER_AD));
    eng::store().flush();
    eng::store().setInt64("OpenAdCounter", secondsBeforeNow(SECOND_AFTER_AD));
    eng::store().flush();

    // 10. The gap between full-screen ads.
    const int32_t storedGap = eng::store().getInt("SECOND_AFTER_AD");
    if (storedGap < 1) {
        SECOND_AFTER_AD = 60;
        eng::store().setInt("SECOND_AFTER_AD", SECOND_AFTER_AD);
        eng::store().flush();
    } else {
        SECOND_AFTER_AD = storedGap;
    }

    // 11. A suspension whose end passed while the app was closed ends now; one still ahead goes
    // on, and the scenes' per-frame check ends it.
    if (nextAdmobSeconds != 0 && nextAdmobTime != 0 && !isAdmobEnable) {
        isAdmobTimerStart = true;
        if (bridge->getCurrentTime() >= nextAdmobTime) {
            bridge->stopSpinTimer();
            isAdmobEnable = true;
            eng::store().setBool("isAdmobEnable", true);
            eng::store().flush();
        }
    }

    // 12. The design space: portrait unless the frame is wider than high.
    const bool landscape = Win_SizeX > Win_SizeY;
    director.setDesignResolutionSize(landscape ? kDesignHeight : kDesignWidth,
                                     landscape ? kDesignWidth : kDesignHeight, eng::ResolutionPolicy::ExactFit);

    // 13. The tall-screen layout on every device, and the character's starting look.
    isIphone5 = true;
    WhichMakeupApplyItem[1] = WhichMakeupApplyItem[2] = WhichMakeupApplyItem[3] = WhichMakeupApplyItem[6] = 1;
    DressupItemApply[1] = DressupItemApply[6] = 1;

    // 14.
    if (!landscape) I5_Height = 44;

    // 15.
    TiaraPosition = DesignPoint(360.f, 963.f);

    // 16.
    director.runWithScene(SplashScreen::createScene());
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    // A gate left open would greet whoever picks the phone up next: it closes, nothing leaves.
    ParentalGate::CloseForBackground();
    eng::Director::instance().stopAnimation();
    eng::audio().setBackgroundMusicVolume(0.f);
    eng::audio().setEffectsVolume(0.f);
}

void AppDelegate::applicationWillEnterForeground() {
    eng::Director::instance().startAnimation();
    NativeBridge* bridge = NativeBridge::getInstance();

    OpenAdDisplayTime = nowSeconds();
    OpenAdCounter = bridge->GetStoredTime("OpenAdCounter");
    const bool online = bridge->isInternetConnected();
    if (online && OpenAdDisplayTime - OpenAdCounter > SECOND_AFTER_AD && !IsAdsPlay)
        AdNetwork::getInstance()->showAdMobOpenAd();
    IsAdsPlay = false;

    if (isMusicOn) eng::audio().setBackgroundMusicVolume(MusicSound);
    if (isSoundOn) eng::audio().setEffectsVolume(SFXSound);
}

// ---- the frame's size changes ---------------------------------------------------------------------

void AppDelegate::frameSizeChanged(eng::Size frame) {
    if (!(frame.width > 0.f && frame.height > 0.f) || !std::isfinite(frame.width) || !std::isfinite(frame.height))
        return;
    eng::Director::instance().setFrameSize(frame);
    CurscreenSize = frame;
    Win_SizeX = frame.width;
    Win_SizeY = frame.height;
}
