/*
 * Turns what the host reports into calls on the ad and bridge singletons, and offers the same
 * functions by name through one table. A named call passes from deliver to findNativeCallback,
 * then through convertArgs, which brings each number to int32_t or float, and on to the stored
 * function. Apart from the two sound functions, every callback fetches the AdNetwork instance
 * first, even where it makes no further use of it. The text answers can also be copied ahead of
 * time into a map behind a mutex, so that another thread reads the copies without running the
 * callbacks.
 */
#include "game/bridge/native_callbacks.h"

#include <cfloat>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>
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

// Widens whichever number type the value holds to double; a bool, a text or an empty value gives
// nullopt, which convertArgs turns into a refusal. An int64 beyond 2^53 may be rounded here, which
// does no harm because toInt clamps anything outside 32 bits.
std::optional<double> numberOf(const host::Value& v) {
    if (const auto* i = std::get_if<int32_t>(&v)) return static_cast<double>(*i);
    if (const auto* l = std::get_if<int64_t>(&v)) return static_cast<double>(*l);
    if (const auto* f = std::get_if<float>(&v)) return static_cast<double>(*f);
    if (const auto* d = std::get_if<double>(&v)) return *d;
    return std::nullopt;
}

// The range is checked before the cast because casting NaN or an out-of-range double to an integer
// is undefined. So 2.9 gives 2, -2.9 gives -2 and 3e9 gives 2147483647.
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

// ---- the callbacks ---------------------------------------------------------------------------

namespace native {

void soundOn() { NativeBridge::getInstance()->SoundOn(); }

void soundOff() { NativeBridge::getInstance()->SoundOff(); }

void bannerAdScaleGet(int32_t kind, float height) {
    AdNetwork* ads = AdNetwork::getInstance();
    if (kind == 1) {
        // Kept as reported; a nonsense height only ever yields a view scale that is ignored.
        ads->setBannerHeight(height);
        return;
    }
    // The 2 marks this scale as coming from the host's report. A height of kind 1 has returned
    // above, so it never moves the view from here.
    NativeBridge::getInstance()->GameAdsScaleSet(viewScaleForBanner(height), 2);
}

void bannerAdScaleFaild() {
    AdNetwork::getInstance();
    NativeBridge* bridge = NativeBridge::getInstance();
    // A stored 1 means the view is already full size, so nothing is written or animated. A key
    // never written reads 0, so the first failure does go on.
    if (bridge->GetStoredFloat("AdScale") == 1.f) return;
    // Must come before the reset, which takes its y target from the stored "AdScale".
    bridge->SetStoredFloat("AdScale", 1.f);
    bridge->resetGameAdsScale();
}

void admobAdReceive(float kind) {
    AdNetwork* ads = AdNetwork::getInstance();
    if (const char* text = adKindText(kind)) ads->AdmobAdReceiveAd(text);
}

void adViewWillPresentScreen(float kind) {
    AdNetwork* ads = AdNetwork::getInstance();
    if (const char* text = adKindText(kind)) ads->AdmobadViewWillPresentScreen(text);
}

void adViewDidDismissScreen(float kind) {
    AdNetwork* ads = AdNetwork::getInstance();
    if (const char* text = adKindText(kind)) ads->AdmobadViewDidDismissScreen(text);
}

void fulladCloseAnroid() { AdNetwork::getInstance()->FullAdComplateTapCloseBtn(); }

void openadCloseAnroid() { AdNetwork::getInstance()->OpenadComplateTapCloseBtn(); }

void applovinBannerClick() {
    AdNetwork::getInstance();
    IsAdsPlay = true;
}

void rewardAdShowDone() {
    AdNetwork::getInstance();
    // Recorded in the store rather than in memory, so the finished video is still known after a
    // restart.
    NativeBridge::getInstance()->SetStoredBool("IsVideoComplated", true);
}

void rewardAdShowFailed() { AdNetwork::getInstance(); }

std::string applovinIdSet() {
    AdNetwork::getInstance();
    return appConfig().appLovinSdkKey;
}

std::string ironSourceIdSet() {
    AdNetwork::getInstance();
    return appConfig().ironSourceAppKey;
}

std::string firebaseid() {
    AdNetwork::getInstance();
    return FireBaseIdString;
}

std::string firebasename() {
    AdNetwork::getInstance();
    return FireBaseNameString;
}

std::string firebasetype() {
    AdNetwork::getInstance();
    return FireBaseTypeString;
}

namespace {
// The lock guards answers, which one thread replaces while others may be reading it.
struct FixedTexts {
    std::mutex lock;
    std::map<std::string, std::string, std::less<>> answers;
};
FixedTexts& fixedTexts() {
    // A function-local static is set up on first use, and C++ makes that safe even when two
    // threads arrive together.
    static FixedTexts t;
    return t;
}
}  // namespace

// Runs the text callbacks on the calling thread and gathers their answers in a local map. The lock
// is held only for the final move, so a reader never waits while a callback runs. Another call
// replaces the whole map.
void fixTextAnswers() {
    std::map<std::string, std::string, std::less<>> answers;
    for (const NativeCallbackInfo& info : nativeCallbacks()) {
        if (!info.returnsText) continue;
        host::Value answer;
        // Text entries must take no arguments: with any, this empty list would be refused and
        // answer would hold no string for std::get.
        info.invoke({}, &answer);
        answers[info.name] = std::get<std::string>(answer);
    }
    FixedTexts& t = fixedTexts();
    std::lock_guard<std::mutex> hold(t.lock);
    t.answers = std::move(answers);
}

std::string fixedTextAnswer(const std::string& name) {
    FixedTexts& t = fixedTexts();
    std::lock_guard<std::mutex> hold(t.lock);
    const auto it = t.answers.find(name);
    // The answer is returned as a copy, so the caller keeps a valid string even if the map is
    // replaced afterwards.
    return it == t.answers.end() ? std::string() : it->second;
}

}  // namespace native

// ---- by name ---------------------------------------------------------------------------------

bool NativeCallbackInfo::convertArgs(const std::vector<host::Value>& in, std::vector<host::Value>* out) const {
    if (in.size() != args.size()) return false;
    // Results gather in a local vector, so a bad second argument cannot leave *out half filled.
    // For bannerAdScaleGet, an int64 2 and a double 50.5 become an int32_t 2 and a float 50.5.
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
    // A callback without text leaves this at its default, and that default still overwrites
    // *result.
    host::Value answer;
    call(converted, &answer);
    if (result) *result = std::move(answer);
    return true;
}

namespace {

using V = std::vector<host::Value>;
// std::get throws on the wrong type, so these two readers rely on convertArgs having matched each
// argument to its declared kind.
int32_t intAt(const V& a, size_t i) { return std::get<int32_t>(a[i]); }
float floatAt(const V& a, size_t i) { return std::get<float>(a[i]); }

// These three helpers wrap a plain function pointer in the common call form; the declared argument
// list is what convertArgs checks before the wrapper runs.
NativeCallbackInfo plain(const char* name, void (*fn)()) {
    return {name, {}, false, [fn](const V&, host::Value*) { fn(); }};
}
NativeCallbackInfo withKind(const char* name, void (*fn)(float)) {
    return {name, {CallbackArg::Float}, false, [fn](const V& a, host::Value*) { fn(floatAt(a, 0)); }};
}
NativeCallbackInfo text(const char* name, std::string (*fn)()) {
    return {name, {}, true, [fn](const V&, host::Value* r) { *r = fn(); }};
}

}  // namespace

const std::vector<NativeCallbackInfo>& nativeCallbacks() {
    using namespace native;
    // Built once and never changed, so pointers handed out by findNativeCallback stay valid. An
    // entry's argument kinds must match what its lambda reads, as with the Int and Float of
    // bannerAdScaleGet.
    static const std::vector<NativeCallbackInfo> table = {
        plain("soundOn", &soundOn),
        plain("soundOff", &soundOff),
        {"bannerAdScaleGet", {CallbackArg::Int, CallbackArg::Float}, false,
         [](const V& a, host::Value*) { bannerAdScaleGet(intAt(a, 0), floatAt(a, 1)); }},
        plain("bannerAdScaleFaild", &bannerAdScaleFaild),
        withKind("admobAdReceive", &admobAdReceive),
        withKind("adViewWillPresentScreen", &adViewWillPresentScreen),
        withKind("adViewDidDismissScreen", &adViewDidDismissScreen),
        plain("fulladCloseAnroid", &fulladCloseAnroid),
        plain("openadCloseAnroid", &openadCloseAnroid),
        plain("applovinBannerClick", &applovinBannerClick),
        plain("rewardAdShowDone", &rewardAdShowDone),
        plain("rewardAdShowFailed", &rewardAdShowFailed),
        text("applovinIdSet", &applovinIdSet),
        text("ironSourceIdSet", &ironSourceIdSet),
        text("firebaseid", &firebaseid),
        text("firebasename", &firebasename),
        text("firebasetype", &firebasetype),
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
    // A trial conversion with no output, so that a call about to be refused is never shown to the
    // observer. invoke converts the arguments again, while the observer gets them as the host sent
    // them.
    if (!info || !info->convertArgs(args, nullptr)) return false;
    host::Value answer;
    if (!info->returnsText && observer_) observer_(name, args, answer);
    info->invoke(args, &answer);
    if (info->returnsText && observer_) observer_(name, args, answer);
    if (result) *result = std::move(answer);
    return true;
}
