// The native functions the host activity calls into the library, exported as C functions named
// the JNI way after the host activity class: Java_<class>_<method>, where the class (a build
// setting, VELVETORA_HOST_CLASS, dots written as '_') is pasted in by the preprocessor. Each takes
// the platform's environment and class pointers first (unused here) and plain C values after.
//
// The host is to call them on the engine's main thread; nothing here takes a lock.
//
// Text answers are returned as a C string that stays valid until the next call of the same
// function; a real JNI bridge wraps it in a platform string (NewStringUTF) before returning.
//
// Every function copes with nonsense: NaN, infinities, zero, negative or huge values and kinds
// nobody defined (see native_callbacks.cpp for what each does with them).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/host_interface.h"

#ifndef VELVETORA_HOST_CLASS
#error "VELVETORA_HOST_CLASS (the host activity class, e.g. org_velvetora_game_AppActivity) must be defined"
#endif

#define VELVETORA_PASTE3_(a, b, c) a##b##c
#define VELVETORA_PASTE3(a, b, c) VELVETORA_PASTE3_(a, b, c)
// VELVETORA_NATIVE(soundOn) -> Java_org_velvetora_game_AppActivity_soundOn
#define VELVETORA_NATIVE(method) VELVETORA_PASTE3(Java_, VELVETORA_HOST_CLASS, _##method)

extern "C" {
// Sound on and off, as the host asks (e.g. around its own full-screen content).
void VELVETORA_NATIVE(soundOn)(void* env, void* clazz);
void VELVETORA_NATIVE(soundOff)(void* env, void* clazz);

// Banner height report: kind 1 keeps the height for the next banner load; any other kind scales the
// view at once to 1 - height / screen height.
void VELVETORA_NATIVE(bannerAdScaleGet)(void* env, void* clazz, int32_t kind, float height);
// No banner could be loaded: the view returns to full size.
void VELVETORA_NATIVE(bannerAdScaleFaild)(void* env, void* clazz);
// Ad kinds as floats: 1 banner, 2 interstitial, 3 rewarded.
void VELVETORA_NATIVE(admobAdReceive)(void* env, void* clazz, float kind);
void VELVETORA_NATIVE(adViewWillPresentScreen)(void* env, void* clazz, float kind);
void VELVETORA_NATIVE(adViewDidDismissScreen)(void* env, void* clazz, float kind);
// A full-screen (interstitial) or app-open ad was closed.
void VELVETORA_NATIVE(fulladCloseAnroid)(void* env, void* clazz);
void VELVETORA_NATIVE(openadCloseAnroid)(void* env, void* clazz);
void VELVETORA_NATIVE(applovinBannerClick)(void* env, void* clazz);
void VELVETORA_NATIVE(rewardAdShowDone)(void* env, void* clazz);
void VELVETORA_NATIVE(rewardAdShowFailed)(void* env, void* clazz);

// Provider keys from the app configuration, and the analytics fields.
const char* VELVETORA_NATIVE(applovinIdSet)(void* env, void* clazz);
const char* VELVETORA_NATIVE(ironSourceIdSet)(void* env, void* clazz);
const char* VELVETORA_NATIVE(firebaseid)(void* env, void* clazz);
const char* VELVETORA_NATIVE(firebasename)(void* env, void* clazz);
const char* VELVETORA_NATIVE(firebasetype)(void* env, void* clazz);
}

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
