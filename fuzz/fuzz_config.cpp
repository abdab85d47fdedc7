// The app configuration: any bytes give messages and values of the documented shapes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "game/app/app_config_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    AppConfig config;
    // rfind with position 0 can match only at the start, so this checks that each message begins
    // with the file name passed in.
    for (const std::string& m : app::parseConfig("fuzz.conf", text, &config))
        if (m.rfind("fuzz.conf", 0) != 0) std::abort();
    // Reached even after messages, so a rejected value must still leave config in a valid shape.
    if (!isAppLovinSdkKey(config.appLovinSdkKey) || !isIronSourceAppKey(config.ironSourceAppKey)) std::abort();
    for (const std::string* link : {&config.storePageLink, &config.developerPageLink, &config.privacyPolicyLink})
        if (!app::isWebLink(*link)) std::abort();
    return 0;
}
