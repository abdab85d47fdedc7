// The ad providers live in the host activity; this is where the game decides when to ask for
// ads and how it reacts to what the host reports: interstitial and app-open requests, the banner
// and its view scaling, and the three-tap suspension of AdMob banners.
#pragma once

#include <string>

#include "engine/sprite.h"

class AdNetwork : public eng::Layer {
public:
    // Made on first use and kept for the whole process (never part of a scene, never in the
    // autorelease pool).
    static AdNetwork* getInstance();

    // ---- requests to the host -------------------------------------------------------------
    void InitAllAdSdk();
    void IntloadSDKBox();
    void showAdMobFullAd();
    void DisplayAppLovinFullAd();
    void showUnityFullAd();
    void showAdMobOpenAd();
    // The per-frame check while AdMob is suspended: ends the suspension once its time is up.
    void IsAdmobDisableChack();

    // ---- reports from the host (kind texts "Benner", "interstitial", "rewarded") ----------
    void AdmobAdReceiveAd(const std::string& kind);
    void AdmobadViewWillPresentScreen(const std::string& kind);
    void AdmobadViewDidDismissScreen(const std::string& kind);
    void FullAdComplateTapCloseBtn();
    void OpenadComplateTapCloseBtn();

    // The last banner height the host reported for kind 1, device pixels.
    float bannerHeight() const { return bannerHeight_; }
    void setBannerHeight(float height) { bannerHeight_ = height; }

    std::string className() const override { return "AdNetwork"; }

private:
    AdNetwork() = default;
    float bannerHeight_ = 0.f;
};

// Ad kind texts, as the host's float kinds 1, 2 and 3 map to them.
inline constexpr const char* kAdKindBanner = "Benner";
inline constexpr const char* kAdKindInterstitial = "interstitial";
inline constexpr const char* kAdKindRewarded = "rewarded";

