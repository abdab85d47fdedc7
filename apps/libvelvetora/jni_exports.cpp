// What libvelvetora.so exports to a Java virtual machine: JNI_OnLoad, the native callbacks of the
// host activity class, and the frame-loop entry points of the engine's Java-facing class. The two
// class names are build settings; CMake passes them dotted (for FindClass) and in JNI's mangled
// form (for these function names: '_' becomes "_1", '.' becomes '_').
//
// Callbacks may arrive on any thread, before create and after end too: on the frame thread of a
// running game they run at once; otherwise they wait in the library's queue and run, in the order
// they came, at the start of the next frame (or at create). Text callbacks answer at once, from
// the values the launch hook fixed. docs/host-contract.md has the whole contract.
#include <jni.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "apps/libvelvetora/embedded_game.h"
#include "apps/libvelvetora/engine_class_host.h"
#include "engine/log.h"
#include "game/bridge/native_callbacks.h"
#include "host/host_interface.h"
#include "host/jni/jni_host.h"

#if !defined(VELVETORA_HOST_CLASS) || !defined(VELVETORA_HOST_CLASS_JNI) || !defined(VELVETORA_ENGINE_CLASS_JNI) || \
    !defined(VELVETORA_ENGINE_CLASS)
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

// A frame-thread-only entry called elsewhere while a game runs: refused with an exception, never run.
bool refuseOffFrameThread(JNIEnv* env, const char* entry) {
    if (!embedded::refusedHere()) return false;
    throwIllegalState(env, std::string(entry) + " must be called on the frame thread, the thread that called create");
    return true;
}

// ---- the engine class's host methods: assets, links and log lines -------------------------------

std::unique_ptr<embedded::jni::EngineClassHost> gEngineClass;

// What the host gives the game at create: its reader and its link opener, and the log lines while
// the game runs (stderr where the engine class has no log method).
void lendEngineClassHost(embedded::Setup& setup) {
    const embedded::jni::EngineClassHost* host = gEngineClass.get();
    if (!host) return;
    setup.assets = host->assetSource();
    if (host->hasOpenURL()) setup.linkOpener = [host](const std::string& url) { return host->openURL(url); };
    if (host->hasLog())
        eng::setLogSink([host](eng::LogLevel level, const std::string& line) {
            if (!host->log(level, line)) std::fprintf(stderr, "%s\n", line.c_str());
        });
}

void takeBackEngineClassHost() { eng::setLogSink(nullptr); }

}  // namespace

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    gVm = vm;
    JNIEnv* env = host::jni::threadEnv(vm);
    if (!env) return JNI_ERR;
    // Found here, with the loader that loaded the library; other threads could not see the class.
    gHost = std::make_unique<host::jni::JniHostActivity>(vm, env, VELVETORA_HOST_CLASS);
    host::setActivity(gHost.get());
    gHost->setLog([](const std::string& line) { eng::logLine(eng::LogLevel::Warn, "velvetora: " + line); });
    gEngineClass = std::make_unique<embedded::jni::EngineClassHost>(vm, env, VELVETORA_ENGINE_CLASS);
    return JNI_VERSION_1_6;
}

JNIEXPORT void JNICALL JNI_OnUnload(JavaVM*, void*) {
    host::setActivity(nullptr);
    takeBackEngineClassHost();
    gEngineClass.reset();
    gHost.reset();
    gVm = nullptr;
}

// ---- the host activity's native callbacks ------------------------------------------------------

JNIEXPORT void JNICALL HOST_CALLBACK(soundOn)(JNIEnv*, jclass) { embedded::handOver(&native::soundOn); }
JNIEXPORT void JNICALL HOST_CALLBACK(soundOff)(JNIEnv*, jclass) { embedded::handOver(&native::soundOff); }

JNIEXPORT void JNICALL HOST_CALLBACK(bannerAdScaleGet)(JNIEnv*, jclass, jint kind, jfloat height) {
    embedded::handOver([kind, height] { native::bannerAdScaleGet(kind, height); });
}
JNIEXPORT void JNICALL HOST_CALLBACK(bannerAdScaleFaild)(JNIEnv*, jclass) {
    embedded::handOver(&native::bannerAdScaleFaild);
}
JNIEXPORT void JNICALL HOST_CALLBACK(admobAdReceive)(JNIEnv*, jclass, jfloat kind) {
    embedded::handOver([kind] { native::admobAdReceive(kind); });
}
JNIEXPORT void JNICALL HOST_CALLBACK(adViewWillPresentScreen)(JNIEnv*, jclass, jfloat kind) {
    embedded::handOver([kind] { native::adViewWillPresentScreen(kind); });
}
JNIEXPORT void JNICALL HOST_CALLBACK(adViewDidDismissScreen)(JNIEnv*, jclass, jfloat kind) {
    embedded::handOver([kind] { native::adViewDidDismissScreen(kind); });
}
JNIEXPORT void JNICALL HOST_CALLBACK(fulladCloseAnroid)(JNIEnv*, jclass) {
    embedded::handOver(&native::fulladCloseAnroid);
}
JNIEXPORT void JNICALL HOST_CALLBACK(openadCloseAnroid)(JNIEnv*, jclass) {
    embedded::handOver(&native::openadCloseAnroid);
}
JNIEXPORT void JNICALL HOST_CALLBACK(applovinBannerClick)(JNIEnv*, jclass) {
    embedded::handOver(&native::applovinBannerClick);
}
JNIEXPORT void JNICALL HOST_CALLBACK(rewardAdShowDone)(JNIEnv*, jclass) {
    embedded::handOver(&native::rewardAdShowDone);
}
JNIEXPORT void JNICALL HOST_CALLBACK(rewardAdShowFailed)(JNIEnv*, jclass) {
    embedded::handOver(&native::rewardAdShowFailed);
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
    lendEngineClassHost(setup);
    std::string error;
    if (embedded::create(setup, &error)) return;
    if (!embedded::exists()) takeBackEngineClassHost();
    throwIllegalState(env, error);
}

JNIEXPORT void JNICALL ENGINE_ENTRY(step)(JNIEnv* env, jclass, jlong frameTimeNanos) {
    if (!refuseOffFrameThread(env, "step")) embedded::step(static_cast<int64_t>(frameTimeNanos));
}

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
JNIEXPORT void JNICALL ENGINE_ENTRY(end)(JNIEnv* env, jclass) {
    if (refuseOffFrameThread(env, "end")) return;
    embedded::end();
    takeBackEngineClassHost();
}

JNIEXPORT jstring JNICALL ENGINE_ENTRY(runningScene)(JNIEnv* env, jclass) {
    return host::jni::toJava(env, embedded::runningSceneName());
}
JNIEXPORT jfloat JNICALL ENGINE_ENTRY(viewScaleY)(JNIEnv*, jclass) { return embedded::viewScaleY(); }

// ---- the surface's size -------------------------------------------------------------------------

JNIEXPORT void JNICALL ENGINE_ENTRY(surfaceChanged)(JNIEnv*, jclass, jint width, jint height) {
    embedded::surfaceChanged({static_cast<float>(width), static_cast<float>(height)});
}

// ---- drawing: the surface the frames go into ------------------------------------------------------

JNIEXPORT void JNICALL ENGINE_ENTRY(surfaceCreated)(JNIEnv* env, jclass) {
    if (refuseOffFrameThread(env, "surfaceCreated")) return;
    std::string error;
    if (!embedded::surfaceCreated(&error)) throwIllegalState(env, error);
}

JNIEXPORT void JNICALL ENGINE_ENTRY(createOffscreenSurface)(JNIEnv* env, jclass, jint width, jint height) {
    if (refuseOffFrameThread(env, "createOffscreenSurface")) return;
    std::string error;
    if (!embedded::createOffscreenSurface(width, height, &error)) throwIllegalState(env, error);
}

JNIEXPORT jboolean JNICALL ENGINE_ENTRY(readFrame)(JNIEnv* env, jclass, jintArray argb) {
    if (refuseOffFrameThread(env, "readFrame")) return JNI_FALSE;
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
