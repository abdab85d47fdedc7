// A host activity for tests: answers the methods it is told about and records every call the
// library makes, found or not.
#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "host/host_interface.h"

namespace testing_host {

struct HostCall {
    std::string name;
    std::string signature;
    std::vector<host::Value> args;
    bool found = false;
};

class FakeHost : public host::HostActivity {
public:
    using Handler = std::function<host::Value(const std::vector<host::Value>&)>;

    // Every method the library calls, with a phone host's answer: "()Z" queries true.
    static FakeHost withEveryMethod() {
        FakeHost h;
        for (const char* m : {"IntAllAds", "LoadAllAds", "showinterstitialAd", "ShowFullUnityAds", "showAdIfAvailable",
                              "showBannerAd", "hideBannerAd", "displayAppLovinBennerAd", "hideBannerAppLovin"})
            h.offer(m, "()V");
        h.offer("displayAppLovinFullAd", "()Z", [](const auto&) { return host::Value{true}; });
        h.offer("NetworkisConnected", "()Z", [](const auto&) { return host::Value{true}; });
        h.offer("QuitGame", "(I)V");
        h.offer("ShareGameLink", "(Ljava/lang/String;)V");
        return h;
    }

    // Offers a method; without a handler it answers nothing (a void method).
    void offer(const std::string& name, const std::string& signature, Handler handler = nullptr) {
        methods_[{name, signature}] = handler ? std::move(handler) : Handler([](const auto&) { return host::Value{}; });
    }
    void withdraw(const std::string& name) {
        std::erase_if(methods_, [&](const auto& kv) { return kv.first.first == name; });
    }
    void setOnline(bool online) {
        offer("NetworkisConnected", "()Z", [online](const auto&) { return host::Value{online}; });
    }

    host::CallResult callStatic(const std::string& name, const std::string& signature,
                                const std::vector<host::Value>& args) override {
        host::CallResult r;
        auto it = methods_.find({name, signature});
        if (it != methods_.end()) {
            r.found = true;
            r.result = it->second(args);
        }
        calls_.push_back({name, signature, args, r.found});
        return r;
    }

    const std::vector<HostCall>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }
    // How many times the method was asked for (found or not).
    int count(const std::string& name) const {
        return static_cast<int>(std::count_if(calls_.begin(), calls_.end(), [&](const HostCall& c) { return c.name == name; }));
    }
    // The names asked for, in order.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const HostCall& c : calls_) out.push_back(c.name);
        return out;
    }

private:
    std::map<std::pair<std::string, std::string>, Handler> methods_;
    std::vector<HostCall> calls_;
};

}  // namespace testing_host
