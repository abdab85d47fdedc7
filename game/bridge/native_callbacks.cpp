#include "game/bridge/native_callbacks.h"

#include <cfloat>
#include <cmath>
#include <limits>
#include <optional>

#include "game/app/config.h"
#include "game/app/globals.h"
#include "game/app/view_scale.h"
#include "game/bridge/AdNetwork.h"
#include "game/bridge/NativeBridge.h"

namespace {

// The host's float ad kinds. Only the exact values 1, 2 and 3 name a kind; anything else (0, 1.5,
// NaN, -1, 1e30) is no kind at all, and the callback that carries it does nothing.
const char* adKindText(float kind) {
    if (kind == 1.f) return kAdKindBanner;
    if (kind == 2.f) return kAdKindInterstitial;
    if (kind == 3.f) return kAdKindRewarded;
    return nullptr;
}

const char* keep(std::string& slot, const std::string& text) {
    slot = text;
    return slot.c_str();
}

std::optional<double> numberOf(const host::Value& v) {
    if (const auto* i = std::get_if<int32_t>(&v)) return static_cast<double>(*i);
    if (const auto* l = std::get_if<int64_t>(&v)) return static_cast<double>(*l);
    if (const auto* f = std::get_if<float>(&v)) return static_cast<double>(*f);
    if (const auto* d = std::get_if<double>(&v)) return *d;
    return std::nullopt;
}

int32_t toInt(const host::Value& v, double d) {
    if (const auto* i = std::get_if<int32_t>(&v)) return *i;
    if (std::isnan(d)) return 0;
    if (d <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    if (d >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(d);
}

float toFloat(double d) {
    // Beyond the float range a double becomes the infinity of its sign, as IEEE rounding has it;
    // spelled out so that no conversion is ever out of range.
    if (std::isfinite(d) && std::fabs(d) > static_cast<double>(FLT_MAX))
        return d > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    return static_cast<float>(d);
}

}  // namespace

// ---- the exported functions ------------------------------------------------------------------

extern "C" {

void VELVETORA_NATIVE(soundOn)(void*, void*) { NativeBridge::getInstance()->SoundOn(); }

void VELVETORA_NATIVE(soundOff)(void*, void*) { NativeBridge::getInstance()->SoundOff(); }

void VELVETORA_NATIVE(bannerAdScaleGet)(void*, void*, int32_t kind, float height) {
    AdNetwork* ads = AdNetwork::getInstance();
    if (kind == 1) {
        // Kept as reported; a nonsense height only ever yields a view scale that is ignored.
        ads->setBannerHeight(height);
        return;
    }
    NativeBridge::getInstance()->GameAdsScaleSet(viewScaleForBanner(height), 2);
}

void VELVETORA_NATIVE(bannerAdScaleFaild)(void*, void*) {
    AdNetwork::getInstance();
    NativeBridge* bridge = NativeBridge::getInstance();
    if (bridge->GetStoredFloat("AdScale") == 1.f) return;
    bridge->SetStoredFloat("AdScale", 1.f);
    bridge->resetGameAdsScale();
}

void VELVETORA_NATIVE(admobAdReceive)(void*, void*, float kind) {
    AdNetwork* ads = AdNetwork::getInstance();
    if (const char* text = adKindText(kind)) ads->AdmobAdReceiveAd(text);
}

void VELVETORA_NATIVE(adViewWillPresentScreen)(void*, void*, float kind) {
    AdNetwork* ads = AdNetwork::getInstance();
    if (const char* text = adKindText(kind)) ads->AdmobadViewWillPresentScreen(text);
}

void VELVETORA_NATIVE(adViewDidDismissScreen)(void*, void*, float kind) {
    AdNetwork* ads = AdNetwork::getInstance();
    if (const char* text = adKindText(kind)) ads->AdmobadViewDidDismissScreen(text);
}

void VELVETORA_NATIVE(fulladCloseAnroid)(void*, void*) { AdNetwork::getInstance()->FullAdComplateTapCloseBtn(); }

void VELVETORA_NATIVE(openadCloseAnroid)(void*, void*) { AdNetwork::getInstance()->OpenadComplateTapCloseBtn(); }

void VELVETORA_NATIVE(applovinBannerClick)(void*, void*) {
    AdNetwork::getInstance();
    IsAdsPlay = true;
}

void VELVETORA_NATIVE(rewardAdShowDone)(void*, void*) {
    AdNetwork::getInstance();
    NativeBridge::getInstance()->SetStoredBool("IsVideoComplated", true);
}

void VELVETORA_NATIVE(rewardAdShowFailed)(void*, void*) { AdNetwork::getInstance(); }

const char* VELVETORA_NATIVE(applovinIdSet)(void*, void*) {
    static std::string slot;
    AdNetwork::getInstance();
    return keep(slot, appConfig().appLovinSdkKey);
}

const char* VELVETORA_NATIVE(ironSourceIdSet)(void*, void*) {
    static std::string slot;
    AdNetwork::getInstance();
    return keep(slot, appConfig().ironSourceAppKey);
}

const char* VELVETORA_NATIVE(firebaseid)(void*, void*) {
    static std::string slot;
    AdNetwork::getInstance();
    return keep(slot, FireBaseIdString);
}

const char* VELVETORA_NATIVE(firebasename)(void*, void*) {
    static std::string slot;
    AdNetwork::getInstance();
    return keep(slot, FireBaseNameString);
}

const char* VELVETORA_NATIVE(firebasetype)(void*, void*) {
    static std::string slot;
    AdNetwork::getInstance();
    return keep(slot, FireBaseTypeString);
}

}  // extern "C"

// ---- by name ---------------------------------------------------------------------------------

bool NativeCallbackInfo::convertArgs(const std::vector<host::Value>& in, std::vector<host::Value>* out) const {
    if (in.size() != args.size()) return false;
    std::vector<host::Value> converted;
    converted.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        const std::optional<double> d = numberOf(in[i]);
        if (!d) return false;
        if (args[i] == CallbackArg::Int) converted.emplace_back(toInt(in[i], *d));
        else converted.emplace_back(toFloat(*d));
    }
    if (out) *out = std::move(converted);
    return true;
}

bool NativeCallbackInfo::invoke(const std::vector<host::Value>& in, host::Value* result) const {
    std::vector<host::Value> converted;
    if (!call || !convertArgs(in, &converted)) return false;
    host::Value answer;
    call(converted, &answer);
    if (result) *result = std::move(answer);
    return true;
}

namespace {

using V = std::vector<host::Value>;
int32_t intAt(const V& a, size_t i) { return std::get<int32_t>(a[i]); }
float floatAt(const V& a, size_t i) { return std::get<float>(a[i]); }

NativeCallbackInfo plain(const char* name, void (*fn)(void*, void*)) {
    return {name, {}, false, [fn](const V&, host::Value*) { fn(nullptr, nullptr); }};
}
NativeCallbackInfo withKind(const char* name, void (*fn)(void*, void*, float)) {
    return {name, {CallbackArg::Float}, false, [fn](const V& a, host::Value*) { fn(nullptr, nullptr, floatAt(a, 0)); }};
}
NativeCallbackInfo text(const char* name, const char* (*fn)(void*, void*)) {
    return {name, {}, true, [fn](const V&, host::Value* r) { *r = std::string(fn(nullptr, nullptr)); }};
}

}  // namespace

const std::vector<NativeCallbackInfo>& nativeCallbacks() {
    static const std::vector<NativeCallbackInfo> table = {
        plain("soundOn", &VELVETORA_NATIVE(soundOn)),
        plain("soundOff", &VELVETORA_NATIVE(soundOff)),
        {"bannerAdScaleGet", {CallbackArg::Int, CallbackArg::Float}, false,
         [](const V& a, host::Value*) { VELVETORA_NATIVE(bannerAdScaleGet)(nullptr, nullptr, intAt(a, 0), floatAt(a, 1)); }},
        plain("bannerAdScaleFaild", &VELVETORA_NATIVE(bannerAdScaleFaild)),
        withKind("admobAdReceive", &VELVETORA_NATIVE(admobAdReceive)),
        withKind("adViewWillPresentScreen", &VELVETORA_NATIVE(adViewWillPresentScreen)),
        withKind("adViewDidDismissScreen", &VELVETORA_NATIVE(adViewDidDismissScreen)),
        plain("fulladCloseAnroid", &VELVETORA_NATIVE(fulladCloseAnroid)),
        plain("openadCloseAnroid", &VELVETORA_NATIVE(openadCloseAnroid)),
        plain("applovinBannerClick", &VELVETORA_NATIVE(applovinBannerClick)),
        plain("rewardAdShowDone", &VELVETORA_NATIVE(rewardAdShowDone)),
        plain("rewardAdShowFailed", &VELVETORA_NATIVE(rewardAdShowFailed)),
        text("applovinIdSet", &VELVETORA_NATIVE(applovinIdSet)),
        text("ironSourceIdSet", &VELVETORA_NATIVE(ironSourceIdSet)),
        text("firebaseid", &VELVETORA_NATIVE(firebaseid)),
        text("firebasename", &VELVETORA_NATIVE(firebasename)),
        text("firebasetype", &VELVETORA_NATIVE(firebasetype)),
    };
    return table;
}

const NativeCallbackInfo* findNativeCallback(const std::string& name) {
    for (const NativeCallbackInfo& info : nativeCallbacks())
        if (info.name == name) return &info;
    return nullptr;
}

bool NativeCallbackSink::deliver(const std::string& name, const std::vector<host::Value>& args, host::Value* result) {
    const NativeCallbackInfo* info = findNativeCallback(name);
    if (!info || !info->convertArgs(args, nullptr)) return false;
    host::Value answer;
    if (!info->returnsText && observer_) observer_(name, args, answer);
    info->invoke(args, &answer);
    if (info->returnsText && observer_) observer_(name, args, answer);
    if (result) *result = std::move(answer);
    return true;
}
