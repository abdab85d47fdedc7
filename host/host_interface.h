// The library's one way to the host activity: static methods looked up by name and JNI signature,
// as a platform host offers them. A method that is not there does nothing; a query answers false.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace host {

// An argument or a result of a host call or a native callback.
using Value = std::variant<std::monostate, bool, int32_t, int64_t, float, double, std::string>;

struct CallResult {
    bool found = false;  // the method exists and was called
    Value result;        // monostate for a void method or one that was not found
};

// What a host activity offers the library.
class HostActivity {
public:
    virtual ~HostActivity() = default;
    // Calls the static method `name` whose JNI signature is `signature` (e.g. "()V", "()Z",
    // "(I)V", "(Ljava/lang/String;)V"). Returns found = false when there is no such method.
    virtual CallResult callStatic(const std::string& name, const std::string& signature,
                                  const std::vector<Value>& args) = 0;
};

// The activity the library talks to; none means every call does nothing.
void setActivity(HostActivity* activity);
HostActivity* activity();

// Sees every call the library makes, found or not (traces).
using CallObserver = std::function<void(const std::string& name, const std::string& signature,
                                        const std::vector<Value>& args, const CallResult& outcome)>;
void setCallObserver(CallObserver observer);

// The library's side: calls the method if the activity has it.
CallResult callStaticMethod(const std::string& name, const std::string& signature,
                            const std::vector<Value>& args = {});
// Convenience for "()Z" queries: false when missing or not a bool.
bool callStaticBool(const std::string& name, const std::vector<Value>& args = {});

// The host's side of the native callbacks: something that delivers a named callback with its
// arguments into the library (the app wires this to the library's exported functions). Returns
// false for an unknown name or unsuitable arguments.
class CallbackSink {
public:
    virtual ~CallbackSink() = default;
    virtual bool deliver(const std::string& name, const std::vector<Value>& args, Value* result = nullptr) = 0;
};

}  // namespace host
