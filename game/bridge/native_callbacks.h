// The native callbacks the host activity calls into the library: ad events, provider keys and
// sound on and off. Here they are plain functions of the frame thread; the JNI exports of the
// shared library (apps/libvelvetora) and the by-name table below, which the desktop host, scripts
// and tests use, both call these same functions.
//
// Every function copes with nonsense: NaN, infinities, zero, negative or huge values and kinds
// nobody defined (see native_callbacks.cpp for what each does with them).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/host_interface.h"

namespace native {

// Sound on and off, as the host asks (e.g. around its own full-screen content).
void soundOn();
void soundOff();

// Banner height report: kind 1 keeps the height for the next banner load; any other kind scales the
// view at once to 1 - height / screen height.
void bannerAdScaleGet(int32_t kind, float height);
// No banner could be loaded: the view returns to full size.
void bannerAdScaleFaild();
// Ad kinds as floats: 1 banner, 2 interstitial, 3 rewarded.
void admobAdReceive(float kind);
void adViewWillPresentScreen(float kind);
void adViewDidDismissScreen(float kind);
// A full-screen (interstitial) or app-open ad was closed.
void fulladCloseAnroid();
void openadCloseAnroid();
void applovinBannerClick();
void rewardAdShowDone();
void rewardAdShowFailed();

// Provider keys from the app configuration, and the analytics fields.
std::string applovinIdSet();
std::string ironSourceIdSet();
std::string firebaseid();
std::string firebasename();
std::string firebasetype();

// The text answers for hosts that ask from another thread than the frame thread: the values the
// launch hook fixed (empty before it ran). `name` is the callback's name; an unknown one answers "".
void fixTextAnswers();
std::string fixedTextAnswer(const std::string& name);

}  // namespace native

// ---- the same callbacks by name, for hosts, scripts and tests --------------------------------

enum class CallbackArg { Int, Float };

struct NativeCallbackInfo {
    using Call = std::function<void(const std::vector<host::Value>& converted, host::Value* result)>;

    std::string name;               // the method name, e.g. "bannerAdScaleGet"
    std::vector<CallbackArg> args;  // the kinds of its arguments, in order
    bool returnsText = false;       // answers with text (set into *result as std::string)
    Call call;                      // gets the arguments converted to int32_t / float

    // Converts the arguments and calls the function. An Int takes any number (int32, int64, float,
    // double: truncated toward zero, NaN gives 0, beyond the 32-bit range gives its nearest end);
    // a Float takes any number (NaN, infinities and values beyond the float range pass through as
    // NaN or an infinity -- the function copes). False, and nothing called, for a wrong number of
    // arguments or one that is not a number (bool, text, none). result may be null.
    bool invoke(const std::vector<host::Value>& args, host::Value* result) const;
    // The conversion alone: false (out untouched) where invoke would refuse.
    bool convertArgs(const std::vector<host::Value>& args, std::vector<host::Value>* out) const;
};

// Every native callback, in the order above.
const std::vector<NativeCallbackInfo>& nativeCallbacks();
// The entry of that name, or null.
const NativeCallbackInfo* findNativeCallback(const std::string& name);

// Delivers host callbacks by name (the desktop host and scripts hold one). The observer sees every
// callback that is delivered: a void callback before it runs (so what it causes comes after it in a
// trace), a text callback after, with its answer (such callbacks cause nothing else).
class NativeCallbackSink : public host::CallbackSink {
public:
    using Observer = std::function<void(const std::string& name, const std::vector<host::Value>& args,
                                        const host::Value& result)>;

    NativeCallbackSink() = default;
    explicit NativeCallbackSink(Observer observer) : observer_(std::move(observer)) {}
    void setObserver(Observer observer) { observer_ = std::move(observer); }

    // False for an unknown name or unsuitable arguments (nothing is called or observed then).
    bool deliver(const std::string& name, const std::vector<host::Value>& args, host::Value* result = nullptr) override;

private:
    Observer observer_;
};
