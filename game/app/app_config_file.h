// The app configuration file: the ad providers' keys and the links the menus open.
//
//   # comment lines start with '#'; a '#' after white space starts a comment too
//   applovin_sdk_key   = <86 characters of A-Z a-z 0-9 _>
//   ironsource_app_key = <9 lower-case hexadecimal digits>
//   store_page         = https://...
//   developer_page     = https://...
//   privacy_policy     = https://...
//   parental_gate      = off | hold | sum      (off by default)
//
// Every problem is reported (a key without a line and an empty file too), and only a path that is no file at all fails the app. A file that cannot be read, or a
// malformed one (a line that is not `key = value`), leaves every value at its default; in a file
// of the right form an unknown key is ignored and a value of the wrong shape keeps its default.
// Links must be absolute http or https URLs with a host name and no white space.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/app/config.h"

namespace app {

// The keys of the file, in the order above.
const std::vector<std::string>& configKeys();

// An absolute http:// or https:// link with a host name and no white space or control characters.
bool isWebLink(std::string_view text);

// Applies `text` (named `label` in messages) to *config; returns one message per problem
// ("LABEL:LINE: ..."), empty when all is well. A malformed text leaves *config as it was and
// ends with one more message ("LABEL: ...") that says so. The keys of the lines read, known or
// not, go to *keysGiven in the order found.
std::vector<std::string> parseConfig(const std::string& label, std::string_view text, AppConfig* config,
                                     std::vector<std::string>* keysGiven = nullptr);
// The largest configuration file read; ours is a few hundred bytes.
inline constexpr std::uint64_t kLargestConfigFile = std::uint64_t{1} << 20;

// Reads the file; a file that cannot be read gives one message and leaves *config as it was. In a
// file of the right form each key of configKeys() that has no line gets one message naming it
// ("no value for KEY in PATH; the default is used"); a file of zero length gets one message
// naming every key. A
// path that is no regular file (a folder, /dev/zero) or a file over kLargestConfigFile is never
// read: one message, *config as it was, and *refused set (the app then ends with exit code 2).
std::vector<std::string> readConfigFile(const std::string& path, AppConfig* config, bool* refused = nullptr);

}  // namespace app
