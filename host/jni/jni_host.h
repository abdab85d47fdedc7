// The host activity in a Java virtual machine: the library's host calls become calls of the static
// methods of one Java class through JNI.
//
// A method is looked up once per name and signature (GetStaticMethodID) and cached. Arguments and
// results of the kinds Z, I, J, F, D and Ljava/lang/String; are converted; strings cross as UTF-16
// (GetStringChars / NewString), so every character, those outside the basic plane and NUL
// included, arrives as it was sent. Whatever goes wrong -- no such method, a signature this side
// cannot convert, arguments that do not fit it, an exception thrown by the method -- is cleared,
// logged once for that method, and answered as "not there" (nothing done, a query false): never an
// abort. Every local reference made for a call is released before it returns.
//
// Calls may come from any thread: one without a JNI environment is attached (as a daemon, so that
// it never holds the virtual machine open).
#pragma once

#include <jni.h>

#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "host/host_interface.h"

namespace host::jni {

// The calling thread's environment, attaching the thread when it has none; null when the virtual
// machine refuses.
JNIEnv* threadEnv(JavaVM* vm);

// Text between the library's UTF-8 and Java strings. Invalid UTF-8 bytes become U+FFFD.
jstring toJava(JNIEnv* env, const std::string& utf8);
std::string fromJava(JNIEnv* env, jstring text);
std::u16string utf8ToUtf16(const std::string& utf8);
std::string utf16ToUtf8(const std::u16string& utf16);

// "org.velvetora.game.AppActivity" -> "org/velvetora/game/AppActivity".
std::string slashedClassName(const std::string& dotted);

class JniHostActivity final : public HostActivity {
public:
    using Log = std::function<void(const std::string& line)>;

    // Finds `className` (slashes or dots) with `env`, which must be able to see it: JNI_OnLoad's
    // environment sees the classes of the loader that loaded the library, other threads may not.
    JniHostActivity(JavaVM* vm, JNIEnv* env, const std::string& className);
    ~JniHostActivity() override;
    JniHostActivity(const JniHostActivity&) = delete;
    JniHostActivity& operator=(const JniHostActivity&) = delete;

    // The class was found; without it every call is "not there".
    bool ok() const { return class_ != nullptr; }
    const std::string& className() const { return className_; }
    // Where the once-per-method messages go (stderr by default).
    void setLog(Log log);

    CallResult callStatic(const std::string& name, const std::string& signature,
                          const std::vector<Value>& args) override;

private:
    struct Method {
        jmethodID id = nullptr;  // null: not there or not callable
    };
    void logOnce(const std::string& name, const std::string& signature, const std::string& why);
    const Method& lookUp(JNIEnv* env, const std::string& name, const std::string& signature);

    JavaVM* vm_ = nullptr;
    jclass class_ = nullptr;  // a global reference
    std::string className_;
    std::mutex lock_;
    std::map<std::string, Method> methods_;  // by name + signature
    std::set<std::string> logged_;
    Log log_;
};

}  // namespace host::jni
