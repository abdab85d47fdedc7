// What libvelvetora.so exports to a Java virtual machine: JNI_OnLoad, the native callbacks of the
// host activity class, and the frame-loop entry points of the engine's Java-facing class. The two
// class names are build settings; CMake passes them dotted (for FindClass) and in JNI's mangled
// form (for these function names: '_' becomes "_1", '.' becomes '_').
//
// Callbacks may arrive on any thread: on the frame thread they run at once, from any other they
// run at the start of the next frame. Text callbacks answer at once, from the values the launch
// hook fixed.
#include <jni.h>

#include <memory>
#include <string>
#include <vector>

#include "apps/libvelvetora/embedded_game.h"
#include "engine/main_thread.h"
#include "game/bridge/native_callbacks.h"
#include "host/host_interface.h"
#include "host/jni/jni_host.h"

#if !defined(VELVETORA_HOST_CLASS) || !defined(VELVETORA_HOST_CLASS_JNI) || !defined(VELVETORA_ENGINE_CLASS_JNI)
#error "the host and engine class names must be set by the build"
#endif

#define VELVETORA_JNI_PASTE_(cls, method) Java_##cls##_##method
#define VELVETORA_JNI_PASTE(cls, method) VELVETORA_JNI_PASTE_(cls, method)
// HOST_CALLBACK(soundOn) -> Java_org_velvetora_game_AppActivity_soundOn
#define HOST_CALLBACK(method) VELVETORA_JNI_PASTE(VELVETORA_HOST_CLASS_JNI, method)
#define ENGINE_ENTRY(method) VELVETORA_JNI_PASTE(VELVETORA_ENGINE_CLASS_JNI, method)

namespace {

JavaVM* gVm = nullptr;
std::unique_ptr<host::jni::JniHostActivity> gHost;

jstring fixedText(JNIEnv* env, const char* name) { return host::jni::toJava(env, native::fixedTextAnswer(name)); }

void throwIllegalState(JNIEnv* env, const std::string& why) {
    if (jclass c = env->FindClass("java/lang/IllegalStateException")) env->ThrowNew(c, why.c_str());
}

}  // namespace

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    gVm = vm;
    JNIEnv* env = host::jni::threadEnv(vm);
    if (!env) return JNI_ERR;
    // Found here, with the loader that loaded the library; other threads could not see the class.
    gHost = std::make_unique<host::jni::JniHostActivity>(vm, env, VELVETORA_HOST_CLASS);
    host::setActivity(gHost.get());
    return JNI_VERSION_1_6;
}

JNIEXPORT void JNICALL JNI_OnUnload(JavaVM*, void*) {
    host::setActivity(nullptr);
    gHost.reset();
    gVm = nullptr;
}

// ---- the host activity's native callbacks ------------------------------------------------------

JNIEXPORT void JNICALL HOST_CALLBACK(soundOn)(JNIEnv*, jclass) { eng::runOnFrameThread(&native::soundOn); }
JNIEXPORT void JNICALL HOST_CALLBACK(soundOff)(JNIEnv*, jclass) { eng::runOnFrameThread(&native::soundOff); }

JNIEXPORT void JNICALL HOST_CALLBACK(bannerAdScaleGet)(JNIEnv*, jclass, jint kind, jfloat height) {
    eng::runOnFrameThread([kind, height] { native::bannerAdScaleGet(kind, height); });
}
JNIEXPORT void JNICALL HOST_CALLBACK(bannerAdScaleFaild)(JNIEnv*, jclass) {
    eng::runOnFrameThread(&native::bannerAdScaleFaild);
}
JNIEXPORT void JNICALL HOST_CALLBACK(admobAdReceive)(JNIEnv*, jclass, jfloat kind) {
    eng::runOnFrameThread([kind] { native::admobAdReceive(kind); });
}
JNIEXPORT void JNICALL HOST_CALLBACK(adViewWillPresentScreen)(JNIEnv*, jclass, jfloat kind) {
    eng::runOnFrameThread([kind] { native::adViewWillPresentScreen(kind); });
}
JNIEXPORT void JNICALL HOST_CALLBACK(adViewDidDismissScreen)(JNIEnv*, jclass, jfloat kind) {
    eng::runOnFrameThread([kind] { native::adViewDidDismissScreen(kind); });
}
JNIEXPORT void JNICALL HOST_CALLBACK(fulladCloseAnroid)(JNIEnv*, jclass) {
    eng::runOnFrameThread(&native::fulladCloseAnroid);
}
JNIEXPORT void JNICALL HOST_CALLBACK(openadCloseAnroid)(JNIEnv*, jclass) {
    eng::runOnFrameThread(&native::openadCloseAnroid);
}
JNIEXPORT void JNICALL HOST_CALLBACK(applovinBannerClick)(JNIEnv*, jclass) {
    eng::runOnFrameThread(&native::applovinBannerClick);
}
JNIEXPORT void JNICALL HOST_CALLBACK(rewardAdShowDone)(JNIEnv*, jclass) {
    eng::runOnFrameThread(&native::rewardAdShowDone);
}
JNIEXPORT void JNICALL HOST_CALLBACK(rewardAdShowFailed)(JNIEnv*, jclass) {
    eng::runOnFrameThread(&native::rewardAdShowFailed);
}

JNIEXPORT jstring JNICALL HOST_CALLBACK(applovinIdSet)(JNIEnv* env, jclass) { return fixedText(env, "applovinIdSet"); }
JNIEXPORT jstring JNICALL HOST_CALLBACK(ironSourceIdSet)(JNIEnv* env, jclass) { return fixedText(env, "ironSourceIdSet"); }
JNIEXPORT jstring JNICALL HOST_CALLBACK(firebaseid)(JNIEnv* env, jclass) { return fixedText(env, "firebaseid"); }
JNIEXPORT jstring JNICALL HOST_CALLBACK(firebasename)(JNIEnv* env, jclass) { return fixedText(env, "firebasename"); }
JNIEXPORT jstring JNICALL HOST_CALLBACK(firebasetype)(JNIEnv* env, jclass) { return fixedText(env, "firebasetype"); }

// ---- the engine's frame-loop entry points --------------------------------------------------------

JNIEXPORT void JNICALL ENGINE_ENTRY(create)(JNIEnv* env, jclass, jint width, jint height, jstring dataDir,
                                             jstring assetDir, jstring configFile) {
    embedded::Setup setup;
    setup.frame = {static_cast<float>(width), static_cast<float>(height)};
    setup.dataDir = host::jni::fromJava(env, dataDir);
    setup.assetDir = host::jni::fromJava(env, assetDir);
    setup.configFile = host::jni::fromJava(env, configFile);
    std::string error;
    if (!embedded::create(setup, &error)) throwIllegalState(env, error);
}

JNIEXPORT void JNICALL ENGINE_ENTRY(step)(JNIEnv*, jclass) { embedded::step(); }

JNIEXPORT void JNICALL ENGINE_ENTRY(touchDown)(JNIEnv*, jclass, jint id, jfloat x, jfloat y) {
    embedded::touch(eng::TouchPhase::Began, id, {x, y});
}
JNIEXPORT void JNICALL ENGINE_ENTRY(touchMove)(JNIEnv*, jclass, jint id, jfloat x, jfloat y) {
    embedded::touch(eng::TouchPhase::Moved, id, {x, y});
}
JNIEXPORT void JNICALL ENGINE_ENTRY(touchUp)(JNIEnv*, jclass, jint id, jfloat x, jfloat y) {
    embedded::touch(eng::TouchPhase::Ended, id, {x, y});
}
JNIEXPORT void JNICALL ENGINE_ENTRY(touchCancel)(JNIEnv*, jclass, jint id, jfloat x, jfloat y) {
    embedded::touch(eng::TouchPhase::Cancelled, id, {x, y});
}
JNIEXPORT void JNICALL ENGINE_ENTRY(backKey)(JNIEnv*, jclass) { embedded::backKey(); }
JNIEXPORT void JNICALL ENGINE_ENTRY(pause)(JNIEnv*, jclass) { embedded::pause(); }
JNIEXPORT void JNICALL ENGINE_ENTRY(resume)(JNIEnv*, jclass) { embedded::resume(); }
JNIEXPORT void JNICALL ENGINE_ENTRY(end)(JNIEnv*, jclass) { embedded::end(); }

JNIEXPORT jstring JNICALL ENGINE_ENTRY(runningScene)(JNIEnv* env, jclass) {
    return host::jni::toJava(env, embedded::runningSceneName());
}
JNIEXPORT jfloat JNICALL ENGINE_ENTRY(viewScaleY)(JNIEnv*, jclass) { return embedded::viewScaleY(); }

// ---- drawing: the surface the frames go into ------------------------------------------------------

JNIEXPORT void JNICALL ENGINE_ENTRY(surfaceCreated)(JNIEnv* env, jclass) {
    std::string error;
    if (!embedded::surfaceCreated(&error)) throwIllegalState(env, error);
}

JNIEXPORT void JNICALL ENGINE_ENTRY(createOffscreenSurface)(JNIEnv* env, jclass, jint width, jint height) {
    std::string error;
    if (!embedded::createOffscreenSurface(width, height, &error)) throwIllegalState(env, error);
}

JNIEXPORT jboolean JNICALL ENGINE_ENTRY(readFrame)(JNIEnv* env, jclass, jintArray argb) {
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    if (!argb || !embedded::readFrame(pixels, &w, &h)) return JNI_FALSE;
    if (env->GetArrayLength(argb) < static_cast<jsize>(pixels.size())) {
        throwIllegalState(env, "the array holds fewer than " + std::to_string(w) + " x " + std::to_string(h) + " pixels");
        return JNI_FALSE;
    }
    env->SetIntArrayRegion(argb, 0, static_cast<jsize>(pixels.size()), reinterpret_cast<const jint*>(pixels.data()));
    return JNI_TRUE;
}

}  // extern "C"
