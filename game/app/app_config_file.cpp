#include "game/app/app_config_file.h"

#include <algorithm>
#include <cstdio>

#include "engine/files.h"

namespace app {

namespace {

std::string_view trim(std::string_view s) {
    const char* ws = " \t\r\v\f";
    const size_t b = s.find_first_not_of(ws);
    if (b == std::string_view::npos) return {};
    const size_t e = s.find_last_not_of(ws);
    return s.substr(b, e - b + 1);
}

// The line without its comment: from a '#' that starts the line or follows white space.
std::string_view withoutComment(std::string_view line) {
    for (size_t i = 0; i < line.size(); ++i)
        if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) return line.substr(0, i);
    return line;
}

std::string printable(std::string_view s) {
    std::string out;
    for (char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", u);
            out += buf;
        } else {
            out += c;
        }
    }
    if (out.size() > 120) out = out.substr(0, 117) + "...";
    return out;
}

}  // namespace

const std::vector<std::string>& configKeys() {
    static const std::vector<std::string> keys = {"applovin_sdk_key", "ironsource_app_key", "store_page",
                                                  "developer_page", "privacy_policy", "parental_gate"};
    return keys;
}

bool isWebLink(std::string_view text) {
    constexpr std::string_view http = "http://";
    if (text.substr(0, http.size()) == http) return isHttpsLink("https://" + std::string(text.substr(http.size())));
    return isHttpsLink(text);
}

std::vector<std::string> parseConfig(const std::string& label, std::string_view text, AppConfig* config,
                                     std::vector<std::string>* keysGiven) {
    std::vector<std::string> messages;
    const AppConfig before = *config;
    bool malformed = false;
    int lineNo = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
        const size_t nl = text.find('\n', pos);
        const std::string_view raw = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        ++lineNo;
        const std::string where = label + ":" + std::to_string(lineNo) + ": ";
        const std::string_view line = trim(withoutComment(raw));
        if (!line.empty()) {
            const size_t eq = line.find('=');
            if (eq == std::string_view::npos) {
                messages.push_back(where + "expected 'key = value', got '" + printable(line) + "'");
                malformed = true;
            } else {
                const std::string key(trim(line.substr(0, eq)));
                const std::string value(trim(line.substr(eq + 1)));
                if (keysGiven) keysGiven->push_back(key);
                auto bad = [&](const char* shape) {
                    messages.push_back(where + "bad value for " + key + " (" + shape + "): '" + printable(value) +
                                       "'; the default is used");
                };
                if (key == "applovin_sdk_key") {
                    if (isAppLovinSdkKey(value)) config->appLovinSdkKey = value;
                    else bad("86 characters of A-Z, a-z, 0-9 and _");
                } else if (key == "ironsource_app_key") {
                    if (isIronSourceAppKey(value)) config->ironSourceAppKey = value;
                    else bad("9 lower-case hexadecimal digits");
                } else if (key == "store_page" || key == "developer_page" || key == "privacy_policy") {
                    std::string& slot = key == "store_page"       ? config->storePageLink
                                        : key == "developer_page" ? config->developerPageLink
                                                                  : config->privacyPolicyLink;
                    if (isWebLink(value)) slot = value;
                    else bad("an http or https link");
                } else if (key == "parental_gate") {
                    if (!parseParentalGateMode(value, &config->parentalGate)) bad("off, hold or sum");
                } else {
                    messages.push_back(where + "unknown key '" + printable(key) + "'; ignored");
                }
            }
        }
        if (nl == std::string_view::npos) break;
        pos = nl + 1;
    }
    if (malformed) {
        *config = before;
        messages.push_back(label + ": not a file of 'key = value' lines; every value keeps its default");
    }
    return messages;
}

std::vector<std::string> readConfigFile(const std::string& path, AppConfig* config, bool* refused) {
    if (refused) *refused = false;
    std::string text;
    const eng::FileRead r = eng::readRegularFile(path, kLargestConfigFile, text);
    if (r.result == eng::ReadResult::NotRegular || r.result == eng::ReadResult::TooLarge) {
        if (refused) *refused = true;
        return {path + ": not a configuration file: " + r.why};
    }
    if (r.result != eng::ReadResult::Ok) return {path + ": cannot read the configuration (" + r.why + "); the defaults are used"};
    if (text.empty()) return {path + ": the file is empty: no value for " + [] {
        std::string keys;
        for (const std::string& k : configKeys()) keys += (keys.empty() ? "" : ", ") + k;
        return keys;
    }() + "; the defaults are used"};
    std::vector<std::string> given;
    std::vector<std::string> messages = parseConfig(path, text, config, &given);
    // A malformed file has said that every value keeps its default.
    const bool malformed = !messages.empty() && messages.back().rfind(path + ": ", 0) == 0;
    if (!malformed)
        for (const std::string& k : configKeys())
            if (std::find(given.begin(), given.end(), k) == given.end())
                messages.push_back("no value for " + k + " in " + path + "; the default is used");
    return messages;
}

}  // namespace app
