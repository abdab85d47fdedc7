// Values the game needs that belong to the app's configuration, not to the code: the ad
// providers' keys and the links the menus open. The app fills appConfig() from its configuration
// file before the launch hook; the defaults are example values of the right shape, so that a
// run without a file still hands the host well-formed values.
#pragma once

#include <string>
#include <string_view>

// The task a grown-up solves before a button takes the player out of the game (a link or the share
// sheet): none, holding a button for three seconds, or a multiplication written out in words.
enum class ParentalGateMode { Off, Hold, Sum };

struct AppConfig {
    // 86 characters of [A-Za-z0-9_]; handed to the host by applovinIdSet.
    std::string appLovinSdkKey;
    // 9 lower-case hexadecimal digits; handed to the host by ironSourceIdSet.
    std::string ironSourceAppKey;
    // The app's store page (shared by the main screen, opened by the rating popup).
    std::string storePageLink;
    // The developer's page of more games.
    std::string developerPageLink;
    // The privacy-policy page.
    std::string privacyPolicyLink;
    // Off unless a studio turns it on: every link and share leaves at once, as it always has.
    ParentalGateMode parentalGate = ParentalGateMode::Off;

    AppConfig();
};

// The process-wide configuration.
AppConfig& appConfig();

// Shape checks for the app's configuration reader.
bool isAppLovinSdkKey(std::string_view text);
bool isIronSourceAppKey(std::string_view text);
// "off", "hold" or "sum"; false for anything else.
bool parseParentalGateMode(std::string_view text, ParentalGateMode* mode);
// The word for the mode, as the configuration writes it.
const char* parentalGateModeName(ParentalGateMode mode);
// An absolute https link with a host name and no white space or control characters.
bool isHttpsLink(std::string_view text);
