#include "host/jni/jni_host.h"

#include <cstdio>
#include <optional>

namespace host::jni {

namespace {

// The kinds of values a signature names that this side converts.
enum class Kind { Void, Bool, Int, Long, Float, Double, String };

struct Signature {
    std::vector<Kind> args;
    Kind result = Kind::Void;
};

// One type at `at`; advances past it. Nothing for a type this side does not convert.
std::optional<Kind> parseType(const std::string& s, size_t& at, bool allowVoid) {
    if (at >= s.size()) return std::nullopt;
    const char c = s[at++];
    switch (c) {
    case 'V': return allowVoid ? std::optional<Kind>(Kind::Void) : std::nullopt;
    case 'Z': return Kind::Bool;
    case 'I': return Kind::Int;
    case 'J': return Kind::Long;
    case 'F': return Kind::Float;
    case 'D': return Kind::Double;
    case 'L': {
        static const std::string kString = "java/lang/String;";
        if (s.compare(at, kString.size(), kString) != 0) return std::nullopt;
        at += kString.size();
        return Kind::String;
    }
    default: return std::nullopt;
    }
}

std::optional<Signature> parseSignature(const std::string& s) {
    if (s.empty() || s[0] != '(') return std::nullopt;
    Signature sig;
    size_t at = 1;
    while (at < s.size() && s[at] != ')') {
        const std::optional<Kind> k = parseType(s, at, false);
        if (!k) return std::nullopt;
        sig.args.push_back(*k);
    }
    if (at >= s.size()) return std::nullopt;
    ++at;  // ')'
    const std::optional<Kind> r = parseType(s, at, true);
    if (!r || at != s.size()) return std::nullopt;
    sig.result = *r;
    return sig;
}

// One argument as JNI wants it; false when the value does not fit the kind.
bool toJValue(JNIEnv* env, Kind kind, const Value& v, jvalue* out) {
    switch (kind) {
    case Kind::Bool:
        if (const bool* b = std::get_if<bool>(&v)) return out->z = *b ? JNI_TRUE : JNI_FALSE, true;
        return false;
    case Kind::Int:
        if (const int32_t* i = std::get_if<int32_t>(&v)) return out->i = *i, true;
        return false;
    case Kind::Long:
        if (const int64_t* l = std::get_if<int64_t>(&v)) return out->j = *l, true;
        if (const int32_t* i = std::get_if<int32_t>(&v)) return out->j = *i, true;
        return false;
    case Kind::Float:
        if (const float* f = std::get_if<float>(&v)) return out->f = *f, true;
        return false;
    case Kind::Double:
        if (const double* d = std::get_if<double>(&v)) return out->d = *d, true;
        if (const float* f = std::get_if<float>(&v)) return out->d = *f, true;
        return false;
    case Kind::String:
        if (const std::string* s = std::get_if<std::string>(&v)) {
            out->l = toJava(env, *s);
            return out->l != nullptr;
        }
        return false;
    case Kind::Void: return false;
    }
    return false;
}

// Appends one code point as UTF-8.
void putUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

JNIEnv* threadEnv(JavaVM* vm) {
    if (!vm) return nullptr;
    void* env = nullptr;
    const jint got = vm->GetEnv(&env, JNI_VERSION_1_6);
    if (got == JNI_OK) return static_cast<JNIEnv*>(env);
    if (got != JNI_EDETACHED) return nullptr;
    JNIEnv* attached = nullptr;
    if (vm->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(&attached), nullptr) != JNI_OK) return nullptr;
    // A thread the virtual machine did not start must leave it before it ends.
    struct Detach {
        JavaVM* vm = nullptr;
        ~Detach() {
            if (vm) vm->DetachCurrentThread();
        }
    };
    thread_local Detach detach;
    detach.vm = vm;
    return attached;
}

std::u16string utf8ToUtf16(const std::string& in) {
    std::u16string out;
    out.reserve(in.size());
    size_t i = 0;
    while (i < in.size()) {
        const auto b = static_cast<unsigned char>(in[i]);
        char32_t c = kReplacement;
        size_t len = 1;
        if (b < 0x80) {
            c = b;
        } else {
            const size_t need = b >= 0xF0 && b < 0xF5 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 0;
            if (need && i + need <= in.size()) {
                char32_t v = b & (need == 2 ? 0x1F : need == 3 ? 0x0F : 0x07);
                bool good = true;
                for (size_t k = 1; k < need; ++k) {
                    const auto cont = static_cast<unsigned char>(in[i + k]);
                    if ((cont & 0xC0) != 0x80) good = false;
                    v = (v << 6) | (cont & 0x3F);
                }
                const bool overlong = (need == 3 && v < 0x800) || (need == 4 && v < 0x10000);
                if (good && !overlong && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) {
                    c = v;
                    len = need;
                }
            }
        }
        i += len;
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

std::string utf16ToUtf8(const std::u16string& in) {
    std::string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        char32_t c = in[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (in[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = kReplacement;  // a lone surrogate
        }
        putUtf8(out, c);
    }
    return out;
}

jstring toJava(JNIEnv* env, const std::string& utf8) {
    const std::u16string units = utf8ToUtf16(utf8);
    return env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
}

std::string fromJava(JNIEnv* env, jstring text) {
    if (!text) return {};
    const jsize n = env->GetStringLength(text);
    std::u16string units(static_cast<size_t>(n), u'\0');
    if (n > 0) env->GetStringRegion(text, 0, n, reinterpret_cast<jchar*>(units.data()));
    return utf16ToUtf8(units);
}

std::string slashedClassName(const std::string& dotted) {
    std::string s = dotted;
    for (char& c : s)
        if (c == '.') c = '/';
    return s;
}

JniHostActivity::JniHostActivity(JavaVM* vm, JNIEnv* env, const std::string& className)
    : vm_(vm), className_(slashedClassName(className)) {
    if (!env) return;
    jclass local = env->FindClass(className_.c_str());
    if (!local) {
        env->ExceptionClear();
        std::fprintf(stderr, "velvetora: the host activity class %s is not there; host calls do nothing\n",
                     className_.c_str());
        return;
    }
    class_ = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
}

JniHostActivity::~JniHostActivity() {
    if (!class_) return;
    if (JNIEnv* env = threadEnv(vm_)) env->DeleteGlobalRef(class_);
}

void JniHostActivity::setLog(Log log) {
    std::lock_guard<std::mutex> hold(lock_);
    log_ = std::move(log);
}

void JniHostActivity::logOnce(const std::string& name, const std::string& signature, const std::string& why) {
    Log log;
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (!logged_.insert(name + signature).second) return;
        log = log_;
    }
    const std::string line = "host method " + name + signature + " " + why;
    if (log) log(line);
    else std::fprintf(stderr, "velvetora: %s\n", line.c_str());
}

const JniHostActivity::Method& JniHostActivity::lookUp(JNIEnv* env, const std::string& name,
                                                       const std::string& signature) {
    const std::string key = name + signature;
    {
        std::lock_guard<std::mutex> hold(lock_);
        const auto it = methods_.find(key);
        if (it != methods_.end()) return it->second;
    }
    Method m;
    m.id = env->GetStaticMethodID(class_, name.c_str(), signature.c_str());
    if (!m.id) env->ExceptionClear();  // NoSuchMethodError
    std::lock_guard<std::mutex> hold(lock_);
    return methods_.emplace(key, m).first->second;  // map nodes stay where they are
}

CallResult JniHostActivity::callStatic(const std::string& name, const std::string& signature,
                                       const std::vector<Value>& args) {
    CallResult r;
    if (!class_) return r;
    const std::optional<Signature> sig = parseSignature(signature);
    if (!sig) {
        logOnce(name, signature, "has a signature the library cannot convert; not called");
        return r;
    }
    if (sig->args.size() != args.size()) {
        logOnce(name, signature, "was asked for with " + std::to_string(args.size()) + " arguments; not called");
        return r;
    }
    JNIEnv* env = threadEnv(vm_);
    if (!env) return r;
    const Method& method = lookUp(env, name, signature);
    if (!method.id) {
        logOnce(name, signature, "is not there");
        return r;
    }
    // Every local reference of this call (argument strings, the result) goes with this frame.
    if (env->PushLocalFrame(static_cast<jint>(args.size()) + 4) != JNI_OK) {
        env->ExceptionClear();
        return r;
    }
    std::vector<jvalue> jargs(args.size());
    for (size_t i = 0; i < args.size(); ++i) {
        if (!toJValue(env, sig->args[i], args[i], &jargs[i])) {
            env->ExceptionClear();
            env->PopLocalFrame(nullptr);
            logOnce(name, signature, "got an argument " + std::to_string(i + 1) + " that does not fit; not called");
            return r;
        }
    }
    const jvalue* a = jargs.data();
    Value result;
    switch (sig->result) {
    case Kind::Void: env->CallStaticVoidMethodA(class_, method.id, a); break;
    case Kind::Bool: result = env->CallStaticBooleanMethodA(class_, method.id, a) == JNI_TRUE; break;
    case Kind::Int: result = static_cast<int32_t>(env->CallStaticIntMethodA(class_, method.id, a)); break;
    case Kind::Long: result = static_cast<int64_t>(env->CallStaticLongMethodA(class_, method.id, a)); break;
    case Kind::Float: result = static_cast<float>(env->CallStaticFloatMethodA(class_, method.id, a)); break;
    case Kind::Double: result = static_cast<double>(env->CallStaticDoubleMethodA(class_, method.id, a)); break;
    case Kind::String: {
        auto text = static_cast<jstring>(env->CallStaticObjectMethodA(class_, method.id, a));
        if (!env->ExceptionCheck()) result = fromJava(env, text);
        break;
    }
    }
    const bool threw = env->ExceptionCheck() == JNI_TRUE;
    if (threw) env->ExceptionClear();
    env->PopLocalFrame(nullptr);
    if (threw) {
        logOnce(name, signature, "threw an exception; taken as not there");
        return r;
    }
    r.found = true;
    r.result = std::move(result);
    return r;
}

}  // namespace host::jni
