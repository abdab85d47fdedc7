#include "apps/libvelvetora/engine_class_host.h"

#include <cstdio>

#include "host/jni/jni_host.h"

namespace embedded::jni {

namespace {

// A static method, or null (the lookup's NoSuchMethodError cleared).
jmethodID staticMethod(JNIEnv* env, jclass c, const char* name, const char* signature) {
    if (!c) return nullptr;
    jmethodID id = env->GetStaticMethodID(c, name, signature);
    if (!id) env->ExceptionClear();
    return id;
}

// The assets through readAsset. A name is located by reading it; the bytes wait for the read that
// follows (one asset at a time), so that each asset crosses from Java once.
class HostAssets final : public eng::AssetSource {
public:
    explicit HostAssets(const EngineClassHost& host) : host_(host) {}

    std::string locate(const std::string& name) const override {
        std::vector<std::uint8_t> bytes;
        std::string why;
        if (!host_.readAsset(name, bytes, why)) return {};
        const std::lock_guard<std::mutex> lock(mutex_);
        lastName_ = name;
        last_ = std::move(bytes);
        return name;
    }

    bool read(const std::string& location, std::vector<std::uint8_t>& out, std::string& why) const override {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (!lastName_.empty() && lastName_ == location) {
                out = std::move(last_);
                last_.clear();
                lastName_.clear();
                return true;
            }
        }
        return host_.readAsset(location, out, why);
    }

private:
    const EngineClassHost& host_;  // lives as long as the library is loaded
    mutable std::mutex mutex_;
    mutable std::string lastName_;
    mutable std::vector<std::uint8_t> last_;
};

// Drops the local references a call made, on every way out.
class LocalFrame {
public:
    explicit LocalFrame(JNIEnv* env) : env_(env), ok_(env->PushLocalFrame(8) == 0) {
        if (!ok_) env_->ExceptionClear();
    }
    ~LocalFrame() {
        if (ok_) env_->PopLocalFrame(nullptr);
    }
    LocalFrame(const LocalFrame&) = delete;
    LocalFrame& operator=(const LocalFrame&) = delete;
    bool ok() const { return ok_; }

private:
    JNIEnv* env_;
    bool ok_;
};

}  // namespace

EngineClassHost::EngineClassHost(JavaVM* vm, JNIEnv* env, const std::string& dottedClass) : vm_(vm) {
    jclass local = env->FindClass(host::jni::slashedClassName(dottedClass).c_str());
    if (!local) {
        env->ExceptionClear();
        return;
    }
    class_ = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    readAsset_ = staticMethod(env, class_, "readAsset", "(Ljava/lang/String;)[B");
    openURL_ = staticMethod(env, class_, "openURL", "(Ljava/lang/String;)V");
    log_ = staticMethod(env, class_, "log", "(ILjava/lang/String;)V");
}

EngineClassHost::~EngineClassHost() {
    if (!class_) return;
    if (JNIEnv* env = host::jni::threadEnv(vm_)) env->DeleteGlobalRef(class_);
}

bool EngineClassHost::readAsset(const std::string& path, std::vector<std::uint8_t>& out, std::string& why) const {
    out.clear();
    JNIEnv* env = readAsset_ ? host::jni::threadEnv(vm_) : nullptr;
    if (!env) {
        why = readAsset_ ? "this thread cannot reach Java" : "the host has no readAsset";
        return false;
    }
    if (env->ExceptionCheck()) {
        why = "a Java exception is pending";
        return false;
    }
    LocalFrame frame(env);
    if (!frame.ok()) {
        why = "Java is out of local references";
        return false;
    }
    jstring name = host::jni::toJava(env, path);
    if (!name) {
        env->ExceptionClear();
        why = "the name cannot be made a Java string";
        return false;
    }
    jobject got = env->CallStaticObjectMethod(class_, readAsset_, name);
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        why = "readAsset threw an exception";
        return false;
    }
    if (!got) {
        why = "readAsset has no such asset";
        return false;
    }
    const auto bytes = static_cast<jbyteArray>(got);
    const jsize n = env->GetArrayLength(bytes);
    out.resize(static_cast<size_t>(n));
    if (n > 0) env->GetByteArrayRegion(bytes, 0, n, reinterpret_cast<jbyte*>(out.data()));
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        out.clear();
        why = "the bytes cannot be copied";
        return false;
    }
    return true;
}

bool EngineClassHost::openURL(const std::string& url) const {
    JNIEnv* env = openURL_ ? host::jni::threadEnv(vm_) : nullptr;
    if (!env || env->ExceptionCheck()) return false;
    LocalFrame frame(env);
    if (!frame.ok()) return false;
    jstring text = host::jni::toJava(env, url);
    if (!text) {
        env->ExceptionClear();
        return false;
    }
    env->CallStaticVoidMethod(class_, openURL_, text);
    if (!env->ExceptionCheck()) return true;
    env->ExceptionClear();
    return false;
}

bool EngineClassHost::log(eng::LogLevel level, const std::string& line) const {
    JNIEnv* env = log_ ? host::jni::threadEnv(vm_) : nullptr;
    if (!env || env->ExceptionCheck()) return false;  // never clears an exception of its caller
    LocalFrame frame(env);
    if (!frame.ok()) return false;
    jstring text = host::jni::toJava(env, line);
    if (!text) {
        env->ExceptionClear();
        return false;
    }
    env->CallStaticVoidMethod(class_, log_, static_cast<jint>(level), text);
    if (!env->ExceptionCheck()) return true;
    env->ExceptionClear();
    return false;
}

std::shared_ptr<const eng::AssetSource> EngineClassHost::assetSource() const {
    if (!readAsset_) return nullptr;
    return std::make_shared<HostAssets>(*this);
}

}  // namespace embedded::jni
