#include "apps/velvetora/script.h"

#include <locale.h>

#include <cctype>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "game/app/app_config_file.h"
#include "engine/files.h"
#include "game/bridge/native_callbacks.h"

namespace app {

namespace {

// Built on the first call and kept for the life of the process. parseNumber hands it to strtod_l,
// so "1.5" reads the same even where the process locale uses a decimal comma.
locale_t cLocale() {
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

// quoted is kept beside the text because parseCommand accepts a command name only when it is bare:
// "wait" in quotes is an unknown command. An empty text can come only from a pair of quotes with
// nothing between them.
struct Word {
    std::string text;
    bool quoted = false;
};

// Splits a line into words; '#' outside quotes starts a comment. False on an open quote.
bool splitLine(std::string_view line, std::vector<Word>* words, std::string* error) {
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f') {
            ++i;
            continue;
        }
        if (c == '#') break;
        Word w;
        // A quote opens a quoted word only at the word's start: ab"c d" gives the two words ab"c
        // and d". After the closing quote no blank is needed, so "a"b gives a and b.
        if (c == '"') {
            w.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char d = line[i++];
                if (d == '"') {
                    closed = true;
                    break;
                }
                // A backslash is dropped only before a quote or another backslash; before anything
                // else it stays, so "a\b" keeps all three characters. The size test covers a
                // backslash that ends the line.
                if (d == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) d = line[i++];
                w.text += d;
            }
            if (!closed) {
                *error = "a quoted word is not closed";
                return false;
            }
        } else {
            // A '#' ends a bare word even without a blank before it: in wait 1#x the words are
            // wait and 1, and the outer loop then stops at the '#'.
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '#' &&
                   line[i] != '\v' && line[i] != '\f')
                w.text += line[i++];
        }
        words->push_back(std::move(w));
    }
    return true;
}

// The argument limits don't count the command word itself. parseCommand indexes its words by
// position on the strength of these limits, so widening a range here means checking the matching
// case there.
struct Syntax {
    const char* name;
    ScriptCommand::Kind kind;
    size_t minArgs;
    size_t maxArgs;
    const char* usage;
};

const Syntax kSyntax[] = {
    {"wait", ScriptCommand::Kind::Wait, 1, 1, "wait S"},
    {"tap", ScriptCommand::Kind::Tap, 2, 2, "tap X Y"},
    {"down", ScriptCommand::Kind::Down, 2, 3, "down X Y [ID]"},
    {"move", ScriptCommand::Kind::Move, 2, 3, "move X Y [ID]"},
    {"up", ScriptCommand::Kind::Up, 2, 3, "up X Y [ID]"},
    {"drag", ScriptCommand::Kind::Drag, 5, 5, "drag X1 Y1 X2 Y2 S"},
    {"tapnode", ScriptCommand::Kind::TapNode, 1, 2, "tapnode PICTURE [N]"},
    {"tapif", ScriptCommand::Kind::TapIf, 1, 1, "tapif PICTURE"},
    {"key", ScriptCommand::Kind::KeyBack, 1, 1, "key back"},
    {"background", ScriptCommand::Kind::Background, 0, 0, "background"},
    {"foreground", ScriptCommand::Kind::Foreground, 0, 0, "foreground"},
    {"host", ScriptCommand::Kind::Host, 1, 64, "host NAME [ARG ...]"},
    {"clock", ScriptCommand::Kind::Clock, 1, 1, "clock +S"},
    {"screenshot", ScriptCommand::Kind::Screenshot, 1, 1, "screenshot FILE"},
    {"dump", ScriptCommand::Kind::Dump, 1, 1, "dump FILE"},
    {"quit", ScriptCommand::Kind::Quit, 0, 0, "quit"},
    {"config", ScriptCommand::Kind::Config, 2, 2, "config KEY VALUE"},
};

// Coordinates, seconds and clock moves beyond this are nonsense (and would not fit the frame count).
constexpr double kNumberLimit = 1e9;

std::string quoteForMessage(const std::string& s) { return "'" + s + "'"; }

// Used for host arguments, where nan and inf are allowed and pass through the cast unchanged. A
// finite 1e39 is above FLT_MAX (about 3.4e38) and becomes plus infinity.
float toFloatArg(double d) {
    // Beyond the float range the value becomes the infinity of its sign (as IEEE rounding has it),
    // spelled out so that the conversion itself is never out of range.
    if (std::isfinite(d) && std::fabs(d) > static_cast<double>(FLT_MAX))
        return d > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    return static_cast<float>(d);
}

// One line's command; false with a message (without the location) on error.
bool parseCommand(const std::vector<Word>& words, ScriptCommand* cmd, std::string* error) {
    const std::string& name = words[0].text;
    const Syntax* syntax = nullptr;
    for (const Syntax& s : kSyntax)
        if (!words[0].quoted && name == s.name) syntax = &s;
    if (!syntax) {
        *error = "unknown command " + quoteForMessage(name);
        return false;
    }
    const size_t nargs = words.size() - 1;
    if (nargs < syntax->minArgs || nargs > syntax->maxArgs) {
        *error = std::string("wrong number of arguments for ") + syntax->name + ": expected " + syntax->usage +
                 ", got " + std::to_string(nargs);
        return false;
    }
    cmd->kind = syntax->kind;

    auto finite = [&](size_t i, double* out) {
        const auto v = parseNumber(words[i].text);
        if (!v) {
            *error = std::string(syntax->name) + ": " + quoteForMessage(words[i].text) + " is not a number";
            return false;
        }
        if (!std::isfinite(*v)) {
            *error = std::string(syntax->name) + ": " + quoteForMessage(words[i].text) +
                     " is not a finite number (only host takes those)";
            return false;
        }
        if (std::fabs(*v) > kNumberLimit) {
            *error = std::string(syntax->name) + ": " + quoteForMessage(words[i].text) + " is out of range (at most " +
                     scriptNumber(kNumberLimit) + " either way)";
            return false;
        }
        *out = *v;
        return true;
    };
    auto numbers = [&]() {
        for (size_t i = 1; i < words.size(); ++i) {
            double v = 0;
            if (!finite(i, &v)) return false;
            cmd->numbers.push_back(v);
        }
        return true;
    };
    auto notNegative = [&](double v, const char* what) {
        if (v < 0) {
            *error = std::string(syntax->name) + ": " + what + " must not be negative";
            return false;
        }
        return true;
    };

    switch (cmd->kind) {
        case ScriptCommand::Kind::Wait:
            return numbers() && notNegative(cmd->numbers[0], "the time");
        case ScriptCommand::Kind::Drag:
            return numbers() && notNegative(cmd->numbers[4], "the time");
        case ScriptCommand::Kind::Clock:  // the wall clock only moves on
            return numbers() && notNegative(cmd->numbers[0], "the time");
        case ScriptCommand::Kind::Tap:
            return numbers();
        case ScriptCommand::Kind::Down:
        case ScriptCommand::Kind::Move:
        case ScriptCommand::Kind::Up: {
            for (size_t i = 1; i <= 2; ++i) {
                double v = 0;
                if (!finite(i, &v)) return false;
                cmd->numbers.push_back(v);
            }
            if (words.size() == 4) {
                const auto id = parseInteger(words[3].text, 0, kLargestTouchId);
                if (!id) {
                    *error = std::string(syntax->name) + ": the finger ID must be a whole number from 0 to " +
                             std::to_string(kLargestTouchId) + ", got " + quoteForMessage(words[3].text);
                    return false;
                }
                cmd->touchId = static_cast<int>(*id);
            }
            return true;
        }
        case ScriptCommand::Kind::TapNode:
        case ScriptCommand::Kind::TapIf: {
            cmd->text = words[1].text;
            if (cmd->text.empty()) {
                *error = words[0].text + ": the picture name is empty";
                return false;
            }
            if (words.size() == 3) {
                const auto n = parseInteger(words[2].text, 1, std::numeric_limits<int32_t>::max());
                if (!n) {
                    *error = "tapnode: N must be an integer from 1, got " + quoteForMessage(words[2].text);
                    return false;
                }
                cmd->index = *n;
            }
            return true;
        }
        case ScriptCommand::Kind::KeyBack:
            if (words[1].text != "back") {
                *error = "unknown key " + quoteForMessage(words[1].text) + " (only back)";
                return false;
            }
            return true;
        case ScriptCommand::Kind::Host: {
            cmd->text = words[1].text;
            const NativeCallbackInfo* info = findNativeCallback(cmd->text);
            if (!info) {
                *error = "unknown callback " + quoteForMessage(cmd->text);
                return false;
            }
            const size_t given = words.size() - 2;
            if (given != info->args.size()) {
                *error = "wrong number of arguments for callback " + cmd->text + ": expected " +
                         std::to_string(info->args.size()) + ", got " + std::to_string(given);
                return false;
            }
            for (size_t k = 0; k < info->args.size(); ++k) {
                const std::string& w = words[k + 2].text;
                if (info->args[k] == CallbackArg::Int) {
                    const auto n = parseInteger(w, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
                    if (!n) {
                        *error = "callback " + cmd->text + ": argument " + std::to_string(k + 1) +
                                 " must be a 32-bit integer, got " + quoteForMessage(w);
                        return false;
                    }
                    cmd->args.emplace_back(static_cast<int32_t>(*n));
                } else {
                    const auto v = parseNumber(w);
                    if (!v) {
                        *error = "callback " + cmd->text + ": argument " + std::to_string(k + 1) + " " +
                                 quoteForMessage(w) + " is not a number";
                        return false;
                    }
                    cmd->args.emplace_back(toFloatArg(*v));
                }
            }
            return true;
        }
        case ScriptCommand::Kind::Screenshot:
        case ScriptCommand::Kind::Dump:
            cmd->text = words[1].text;
            if (cmd->text.empty()) {
                *error = std::string(syntax->name) + ": the file name is empty";
                return false;
            }
            return true;
        case ScriptCommand::Kind::Background:
        case ScriptCommand::Kind::Foreground:
        case ScriptCommand::Kind::Quit:
            return true;
        case ScriptCommand::Kind::Config: {
            // Checked now, against a configuration of its own, so that a bad line stops the script
            // before anything runs.
            cmd->text = words[1].text;
            cmd->value = words[2].text;
            AppConfig scratch;
            const std::vector<std::string> problems = parseConfig("config", cmd->text + " = " + cmd->value, &scratch);
            if (!problems.empty()) {
                const std::string& first = problems.front();
                const size_t colon = first.find(": ");
                *error = "config: " + (colon == std::string::npos ? first : first.substr(colon + 2));
                return false;
            }
            return true;
        }
    }
    return true;
}

}  // namespace

std::optional<double> parseNumber(std::string_view word) {
    // The length limit bounds the copy made below; a longer word counts as no number.
    if (word.empty() || word.size() > 512) return std::nullopt;
    // strtod_l needs a terminated string, which a string_view does not promise.
    const std::string s(word);
    // strtod skips leading blanks, so a quoted word such as " 5" would otherwise pass as a number.
    if (std::isspace(static_cast<unsigned char>(s[0]))) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const double v = strtod_l(s.c_str(), &end, cLocale());
    // The whole word must be used up: 1.5x stops at the x and is refused, as is a word in which no
    // number is found at all.
    if (end != s.c_str() + s.size()) return std::nullopt;
    return v;  // an overflow gives the infinity of its sign, an underflow a tiny value or 0, as strtod
}

std::optional<int64_t> parseInteger(std::string_view word, int64_t lo, int64_t hi) {
    std::string_view w = word;
    // from_chars takes a minus sign but no plus, so one leading plus is removed first: +7 gives 7,
    // and ++7 is refused by the next test.
    if (!w.empty() && w[0] == '+') w.remove_prefix(1);
    if (w.empty() || w[0] == '+') return std::nullopt;
    int64_t v = 0;
    const auto res = std::from_chars(w.data(), w.data() + w.size(), v, 10);
    // A value too big for 64 bits sets ec, and trailing characters leave ptr short of the end, as
    // in 12a; both are refused before the range is looked at.
    if (res.ec != std::errc() || res.ptr != w.data() + w.size()) return std::nullopt;
    if (v < lo || v > hi) return std::nullopt;
    return v;
}

bool parseScript(const std::string& fileLabel, std::string_view text, Script* out, std::string* error) {
    Script script;
    script.file = fileLabel;
    int lineNo = 0;
    size_t pos = 0;
    // The test is <= so that the empty piece after a final newline, or an empty text, is still
    // handled as one blank line; such a text gives a script without commands and no error.
    while (pos <= text.size()) {
        const size_t nl = text.find('\n', pos);
        const std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        ++lineNo;
        std::vector<Word> words;
        std::string message;
        // Tested before the line is split, so a NUL is refused even inside a comment.
        if (line.find('\0') != std::string_view::npos) {
            message = "a NUL byte in the line";
        } else if (splitLine(line, &words, &message) && !words.empty()) {
            ScriptCommand cmd;
            cmd.line = lineNo;
            if (parseCommand(words, &cmd, &message)) script.commands.push_back(std::move(cmd));
        }
        // An empty message is the only sign of success here. A blank line leaves it empty and adds
        // nothing, but a new failure path in splitLine or parseCommand that sets no message would
        // silently drop its line.
        if (!message.empty()) {
            if (error) *error = fileLabel + ":" + std::to_string(lineNo) + ": " + message;
            return false;
        }
        if (nl == std::string_view::npos) break;
        pos = nl + 1;
    }
    // Both out and error may be null, for a caller that wants only the verdict.
    if (out) *out = std::move(script);
    return true;
}

bool loadScript(const std::string& path, Script* out, std::string* error) {
    std::string text;
    const eng::FileRead r = eng::readRegularFile(path, kLargestScriptFile, text);
    if (r.result != eng::ReadResult::Ok) {
        // A read failure has no line to point at, so this message carries the path alone.
        if (error) *error = path + ": cannot read the script: " + r.why;
        return false;
    }
    return parseScript(path, text, out, error);
}

std::string scriptNumber(double v) {
    // The shortest form of a double takes at most 24 characters, so the buffer cannot run out and
    // res.ec needs no test. 0.1 gives 0.1, and 1e9 gives 1e+09.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

std::string scriptWord(const std::string& word) {
    // An empty word must be written as a pair of quotes, or it would vanish from the line and
    // shift the arguments after it.
    bool plain = !word.empty();
    // The cast to unsigned char keeps UTF-8 bytes from 0x80 up out of the control character test;
    // where char is signed they would be negative and force quotes.
    for (char c : word)
        if (c == ' ' || c == '\t' || c == '"' || c == '#' || c == '\\' || static_cast<unsigned char>(c) < 0x20)
            plain = false;
    if (plain) return word;
    std::string out = "\"";
    for (char c : word) {
        // Escapes the same two characters that splitLine unescapes, so a"b is written as "a\"b"
        // and reads back unchanged.
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

}  // namespace app
