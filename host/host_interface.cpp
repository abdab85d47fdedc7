#include "host/host_interface.h"

namespace host {

namespace {
HostActivity* gActivity = nullptr;
CallObserver& observer() {
    static CallObserver o;
    return o;
}
}  // namespace

void setActivity(HostActivity* a) { gActivity = a; }
HostActivity* activity() { return gActivity; }
void setCallObserver(CallObserver o) { observer() = std::move(o); }

CallResult callStaticMethod(const std::string& name, const std::string& signature, const std::vector<Value>& args) {
    CallResult r;
    if (gActivity) r = gActivity->callStatic(name, signature, args);
    if (observer()) observer()(name, signature, args, r);
    return r;
}

bool callStaticBool(const std::string& name, const std::vector<Value>& args) {
    CallResult r = callStaticMethod(name, "()Z", args);
    if (!r.found) return false;
    const bool* b = std::get_if<bool>(&r.result);
    return b && *b;
}

}  // namespace host
