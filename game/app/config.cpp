#include "game/app/config.h"

namespace {
constexpr std::string_view kDefaultAppLovinSdkKey =
    "ExampleSdkKey_NotForRelease_0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUV";
constexpr std::string_view kDefaultIronSourceAppKey = "1a2b3c4d5";
// An edited default of the wrong length stops the build; its characters are not tested here.
static_assert(kDefaultAppLovinSdkKey.size() == 86);
static_assert(kDefaultIronSourceAppKey.size() == 9);

bool isKeyChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
bool isLowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }
}  // namespace

AppConfig::AppConfig()
    : appLovinSdkKey(kDefaultAppLovinSdkKey),
      ironSourceAppKey(kDefaultIronSourceAppKey),
      storePageLink("https://store.example.com/apps/details?id=org.velvetora.game"),
      developerPageLink("https://store.example.com/apps/developer?id=Velvetora+Games"),
      privacyPolicyLink("https://www.example.com/velvetora/privacy-policy.html") {}

AppConfig& appConfig() {
    // Built on the first call, so static initialisers in other files can already use it.
    static AppConfig config;
    return config;
}

bool isAppLovinSdkKey(std::string_view text) {
    if (text.size() != 86) return false;
    for (char c : text)
        if (!isKeyChar(c)) return false;
    return true;
}

bool isIronSourceAppKey(std::string_view text) {
    if (text.size() != 9) return false;
    for (char c : text)
        if (!isLowerHex(c)) return false;
    return true;
}

bool isHttpsLink(std::string_view text) {
    constexpr std::string_view scheme = "https://";
    if (text.substr(0, scheme.size()) != scheme) return false;
    for (char c : text) {
        // Where char is signed, bytes from 0x80 up would be negative and count as control
        // characters without this cast.
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f) return false;
    }
    const std::string_view rest = text.substr(scheme.size());
    // A rest of "a.b/c?d" gives the host "a.b"; "/c" gives an empty host, refused below. With no
    // delimiter, end is npos and the whole rest is the host.
    const size_t end = rest.find_first_of("/?#");
    const std::string_view host = rest.substr(0, end);
    return !host.empty() && host.front() != '.' && host.find('@') == std::string_view::npos;
}

bool parseParentalGateMode(std::string_view text, ParentalGateMode* mode) {
    for (ParentalGateMode m : {ParentalGateMode::Off, ParentalGateMode::Hold, ParentalGateMode::Sum}) {
        if (text == parentalGateModeName(m)) {
            *mode = m;
            return true;
        }
    }
    return false;
}

const char* parentalGateModeName(ParentalGateMode mode) {
    switch (mode) {
        case ParentalGateMode::Off: return "off";
        case ParentalGateMode::Hold: return "hold";
        case ParentalGateMode::Sum: return "sum";
    }
    return "off";
}
