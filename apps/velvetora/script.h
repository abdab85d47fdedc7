// Scripts: recorded player input and host callbacks, one command a line.
//
//   # a comment runs to the end of the line
//   wait S                      round(S x 60) frames (in the background: that much idle time)
//   tap X Y                     down, one frame, up (the up is delivered by the next frame; at the
//                               end of a script one more frame runs for input still queued)
//   down X Y [ID] | move X Y [ID] | up X Y [ID]
//                               one finger's touch: ID (0 by default, up to 1000) tells fingers
//                               apart, so two or more can press at once
//   drag X1 Y1 X2 Y2 S          down, then round(S x 60) frames each with one linear move, then up
//   tapnode PICTURE [N]         tap the centre of the world box of the N-th (from 1, draw order)
//                               node showing that picture
//   tapif PICTURE               tap the first node showing that picture if one does; nothing
//                               otherwise (a popup that shows only on some runs)
//   key back                    a release of the back key
//   background | foreground     the app leaves or returns to the foreground
//   host NAME [ARG ...]         deliver that native callback with those arguments
//   clock +S                    move only the wall clock on by S seconds (S not negative)
//   config KEY VALUE            from here on the app configuration's KEY is VALUE (a key and a
//                               value of the configuration file's, e.g. config parental_gate hold)
//   screenshot FILE | dump FILE
//   quit
//
// Coordinates are the director's design (world) coordinates, origin bottom-left. Input is queued
// and delivered at the start of the next frame, each event on its own; only wait, tap, tapnode,
// tapif (when it taps) and drag run frames. A word may be written in double quotes (for pictures and paths with
// spaces; \" and \\ inside). Numbers are read as C's strtod reads them in the C locale whatever
// the process locale is; nan and inf are accepted only as arguments of host, and other numbers
// must lie within +-1e9 (coordinates, seconds, clock moves). The whole script is
// parsed before anything runs; the first error is reported as "FILE:LINE: message".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/host_interface.h"

namespace app {

struct ScriptCommand {
    enum class Kind { Wait, Tap, Down, Move, Up, Drag, TapNode, TapIf, KeyBack, Background, Foreground, Host, Clock,
                      Screenshot, Dump, Quit, Config };
    Kind kind = Kind::Wait;
    int line = 0;
    std::vector<double> numbers;   // coordinates and seconds, in the order written
    std::string text;              // picture, callback name or file; config: the key
    std::string value;             // config: the value
    int64_t index = 1;             // tapnode's N
    int touchId = 0;               // down, move, up: the finger
    std::vector<host::Value> args; // host: the arguments as the callback takes them (int32_t, float)
};

inline constexpr int kLargestTouchId = 1000;

struct Script {
    std::string file;  // as named, for messages
    std::vector<ScriptCommand> commands;
};

// strtod in the C locale over the whole word; nullopt when the word is not entirely a number.
std::optional<double> parseNumber(std::string_view word);
// A decimal integer (optional sign, digits only) within [lo, hi]; nullopt otherwise.
std::optional<int64_t> parseInteger(std::string_view word, int64_t lo, int64_t hi);

// Parses a whole script. On error returns false with "FILE:LINE: message" in *error.
bool parseScript(const std::string& fileLabel, std::string_view text, Script* out, std::string* error);
// The largest script read: about eight million commands.
inline constexpr std::uint64_t kLargestScriptFile = std::uint64_t{256} << 20;
// Reads and parses a file; a file that cannot be read, is no regular file (a folder, /dev/zero)
// or is larger than kLargestScriptFile is an error too ("FILE: reason"), and is never read whole.
bool loadScript(const std::string& path, Script* out, std::string* error);

// Formats a number so that parseNumber gives it back exactly (shortest round trip).
std::string scriptNumber(double v);
// Quotes a word when it needs it.
std::string scriptWord(const std::string& word);

}  // namespace app
