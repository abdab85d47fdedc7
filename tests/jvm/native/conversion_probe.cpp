// The JNI host's conversions, checked against a real virtual machine: every argument and result
// kind, empty and non-ASCII strings, methods that are not there, signatures that cannot be
// converted, arguments that do not fit, a method that throws, many calls in a row (every local
// reference released) and a call from a thread the virtual machine did not start.
#include <jni.h>

#include <cmath>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/jni/jni_host.h"

namespace {

using host::Value;

std::string show(const Value& v) {
    std::ostringstream o;
    std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>) o << "(none)";
            else if constexpr (std::is_same_v<T, bool>) o << (x ? "true" : "false");
            else if constexpr (std::is_same_v<T, std::string>) o << '"' << x << '"';
            else o << x;
        },
        v);
    return o.str();
}

struct Case {
    const char* what;
    const char* name;
    const char* signature;
    std::vector<Value> args;
    bool found;
    Value result;
};

}  // namespace

extern "C" JNIEXPORT jstring JNICALL Java_ConversionProbe_run(JNIEnv* env, jclass) {
    JavaVM* vm = nullptr;
    env->GetJavaVM(&vm);
    std::vector<std::string> logged;
    host::jni::JniHostActivity host(vm, env, "ConversionProbe");
    host.setLog([&](const std::string& line) { logged.push_back(line); });
    std::ostringstream failures;
    if (!host.ok()) return host::jni::toJava(env, "the probe class was not found\n");

    const std::string snowman = "gr\xC3\xBC\xC3\x9F" "e \xE2\x98\x83 \xF0\x9F\x98\x80";  // grüße ☃ 😀
    const std::vector<Case> cases = {
        {"boolean", "flip", "(Z)Z", {true}, true, false},
        {"int", "twice", "(I)I", {int32_t{-21}}, true, int32_t{-42}},
        {"long", "next", "(J)J", {int64_t{1} << 40}, true, (int64_t{1} << 40) + 1},
        {"long from an int", "next", "(J)J", {int32_t{7}}, true, int64_t{8}},
        {"float", "half", "(F)F", {3.f}, true, 1.5f},
        {"double", "third", "(D)D", {3.0}, true, 1.0},
        {"string", "echo", "(Ljava/lang/String;)Ljava/lang/String;", {std::string("abc")}, true, std::string("<abc>")},
        {"empty string", "echo", "(Ljava/lang/String;)Ljava/lang/String;", {std::string()}, true, std::string("<>")},
        {"non-ASCII string", "echo", "(Ljava/lang/String;)Ljava/lang/String;", {snowman}, true, "<" + snowman + ">"},
        // Five letters, a space, a snowman, a space and a smiley that takes two UTF-16 units.
        {"non-ASCII length in UTF-16 units", "length", "(Ljava/lang/String;)I", {snowman}, true, int32_t{10}},
        {"a NUL inside a string", "length", "(Ljava/lang/String;)I", {std::string("a\0b", 3)}, true, int32_t{3}},
        {"null string result", "none", "()Ljava/lang/String;", {}, true, std::string()},
        {"every kind at once", "mix", "(ZIJFDLjava/lang/String;)Ljava/lang/String;",
         {false, int32_t{1}, int64_t{2}, 3.5f, 4.25, std::string("x")}, true, std::string("false 1 2 3.5 4.25 x")},
        {"void", "nothing", "()V", {}, true, {}},
        {"missing method", "absent", "()V", {}, false, {}},
        {"existing name, other signature", "twice", "(F)F", {1.f}, false, {}},
        {"signature not converted", "twice", "([I)V", {}, false, {}},
        {"malformed signature", "twice", "(I", {int32_t{1}}, false, {}},
        {"argument that does not fit", "twice", "(I)I", {std::string("1")}, false, {}},
        {"too few arguments", "twice", "(I)I", {}, false, {}},
        {"void method that throws", "fails", "()V", {}, false, {}},
        {"query that throws", "failsToo", "()Z", {}, false, {}},
    };
    for (const Case& c : cases) {
        for (int round = 0; round < 2; ++round) {  // twice: the cache and the once-only log
            const host::CallResult r = host.callStatic(c.name, c.signature, c.args);
            if (r.found != c.found || show(r.result) != show(c.result))
                failures << c.what << ": found " << r.found << " result " << show(r.result) << ", expected found "
                         << c.found << " result " << show(c.result) << "\n";
        }
    }
    // One log line per method that failed, however often it was asked for.
    const size_t failing = 7;  // absent, twice(F)F, twice([I)V, twice(I, twice(I)I, fails, failsToo
    if (logged.size() != failing) {
        failures << "expected " << failing << " log lines, got " << logged.size() << ":";
        for (const std::string& l : logged) failures << " [" << l << "]";
        failures << "\n";
    }
    // Many calls in a row: a leaked local reference per call would overflow the frame.
    for (int i = 0; i < 20000; ++i) host.callStatic("echo", "(Ljava/lang/String;)Ljava/lang/String;", {std::string("x")});
    // From a thread the virtual machine did not start: attached for the call, detached at its end.
    host::CallResult fromThread;
    std::thread t([&] { fromThread = host.callStatic("nothing", "()V", {}); });
    t.join();
    if (!fromThread.found) failures << "a call from a native thread was not made\n";
    const host::CallResult count = host.callStatic("nothingCount", "()I", {});
    if (show(count.result) != "3") failures << "nothing() ran " << show(count.result) << " times, expected 3\n";
    if (env->ExceptionCheck()) failures << "an exception was left pending\n";
    return host::jni::toJava(env, failures.str());
}
