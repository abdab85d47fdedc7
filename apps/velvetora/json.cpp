/*
 * Writes JSON text piece by piece and checks whether a given text is well-formed JSON. JsonWriter
 * appends straight to one string, and its scalar values pass through raw and separate, which
 * decides from the stack first_ and the flag afterKey_ whether a comma is due. The writer does not
 * verify that calls are balanced, so callers must pair begin with end and follow each key with one
 * value. JsonChecker is independent of it: a single forward pass over a view, whose stopping place
 * is reported as the error position.
 */
#include "apps/velvetora/json.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <system_error>

namespace app {

namespace {

// The length of the valid UTF-8 sequence at text[i], or 0.
size_t utf8Length(std::string_view text, size_t i) {
    // The cast matters where char is signed: byte 0xE2 would otherwise be negative and fail the
    // range tests below.
    const auto b = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = b(i);
    size_t n = 0;
    uint32_t cp = 0;
    if (c < 0x80) return 1;
    // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII, and the
    // last range stops at 0xF4 because higher lead bytes would exceed 0x10FFFF.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    // Must come before the loop, which reads up to text[i + n - 1]; a sequence cut off by the end
    // of the text counts as invalid.
    if (i + n > text.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits. For E2 82 AC, cp goes from 0x2 to 0x82 and then to
        // 0x20AC.
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF))) return 0;  // overlong, too big
    if (cp >= 0xD800 && cp <= 0xDFFF) return 0;                                          // surrogates
    return n;
}

// Called without a format or precision, to_chars gives the shortest text that reads back as the
// same T, whatever the locale. It writes no terminating zero, so the string is built from res.ptr.
template <class T>
std::string shortest(T v) {
    if (std::isnan(v)) return "\"nan\"";
    if (std::isinf(v)) return v > 0 ? "\"inf\"" : "\"-inf\"";
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

}  // namespace

std::string jsonQuote(std::string_view text) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const size_t n = utf8Length(text, i);
        if (n == 0 || c < 0x20 || c == 0x7F) {
            switch (c) {
                case '\n': out += "\\n"; break;
                case '\t': out += "\\t"; break;
                case '\r': out += "\\r"; break;
                default:
                    out += "\\u00";
                    out += hex[c >> 4];
                    out += hex[c & 0xF];
            }
            ++i;
            continue;
        }
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        out.append(text.substr(i, n));
        i += n;
    }
    out += '"';
    return out;
}

std::string jsonFloat(float value) { return shortest(value); }
std::string jsonDouble(double value) { return shortest(value); }

// Called before anything is written in a value or key position. For {"a":1,"b":2}, the key "a"
// finds first_ true and adds no comma, the 1 only clears afterKey_, and the key "b" then finds
// first_ false and writes the comma.
void JsonWriter::separate() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!first_.empty()) {
        if (!first_.back()) out_ += ',';
        first_.back() = false;
    }
}

JsonWriter& JsonWriter::beginObject() {
    // Has to run before the push: the comma belongs to the enclosing container, and pushing first
    // would consult the new container's flag instead.
    separate();
    out_ += '{';
    first_.push_back(true);
    return *this;
}

JsonWriter& JsonWriter::endObject() {
    out_ += '}';
    // The enclosing container needs no update, since separate already marked it as non-empty when
    // this one was opened. The test keeps a surplus end call from popping an empty vector.
    if (!first_.empty()) first_.pop_back();
    return *this;
}

JsonWriter& JsonWriter::beginArray() {
    separate();
    out_ += '[';
    first_.push_back(true);
    return *this;
}

JsonWriter& JsonWriter::endArray() {
    out_ += ']';
    if (!first_.empty()) first_.pop_back();
    return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
    separate();
    out_ += jsonQuote(name);
    out_ += ':';
    // Makes the next separate call skip its comma, so a value must follow before another key.
    afterKey_ = true;
    return *this;
}

// The text is appended without a check, so it must already be one complete JSON value.
JsonWriter& JsonWriter::raw(std::string_view json) {
    separate();
    out_.append(json);
    return *this;
}

JsonWriter& JsonWriter::null() { return raw("null"); }
JsonWriter& JsonWriter::value(bool v) { return raw(v ? "true" : "false"); }
JsonWriter& JsonWriter::value(int32_t v) { return raw(std::to_string(v)); }
JsonWriter& JsonWriter::value(int64_t v) { return raw(std::to_string(v)); }
JsonWriter& JsonWriter::value(uint64_t v) { return raw(std::to_string(v)); }
JsonWriter& JsonWriter::value(float v) { return raw(jsonFloat(v)); }
JsonWriter& JsonWriter::value(double v) { return raw(jsonDouble(v)); }
JsonWriter& JsonWriter::value(std::string_view v) { return raw(jsonQuote(v)); }

JsonWriter& JsonWriter::value(const host::Value& v) {
    std::visit(
        [this](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>) null();
            else value(x);
        },
        v);
    return *this;
}

}  // namespace app

namespace app {

namespace {

// A recursive-descent check of JSON's grammar (RFC 8259), nothing built.
class JsonChecker {
public:
    explicit JsonChecker(std::string_view s) : s_(s) {}
    // Requires the whole text to be used up: "1 2" is a valid value followed by a leftover, and
    // fails.
    bool document() {
        space();
        if (!value(0)) return false;
        space();
        return at_ == s_.size();
    }
    size_t where() const { return at_; }

private:
    bool more() const { return at_ < s_.size(); }
    // At the end of the text this gives '\0', which matches no token, so callers can compare
    // without testing for the end first.
    char peek() const { return more() ? s_[at_] : '\0'; }
    void space() {
        while (more() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) ++at_;
    }
    // value has already seen the first letter, so at_ lies inside the text, as substr requires.
    bool literal(std::string_view word) {
        if (s_.substr(at_, word.size()) != word) return false;
        at_ += word.size();
        return true;
    }
    bool digits() {
        const size_t start = at_;
        while (more() && peek() >= '0' && peek() <= '9') ++at_;
        return at_ > start;
    }
    bool number() {
        if (peek() == '-') ++at_;
        // After a leading 0 no further digits are taken. In "01" the number ends at the 0, and the
        // leftover 1 makes the caller fail.
        if (peek() == '0') ++at_;
        else if (!digits()) return false;
        if (peek() == '.') {
            ++at_;
            if (!digits()) return false;
        }
        if (peek() == 'e' || peek() == 'E') {
            ++at_;
            if (peek() == '+' || peek() == '-') ++at_;
            if (!digits()) return false;
        }
        return true;
    }
    bool string() {
        ++at_;  // the opening quote
        while (more()) {
            // at_ moves past the byte before it is judged, so on the closing quote it already
            // stands behind the string.
            const auto c = static_cast<unsigned char>(s_[at_++]);
            if (c == '"') return true;
            if (c < 0x20) return false;
            if (c != '\\') continue;
            const char e = peek();
            ++at_;
            if (e == 'u') {
                for (int i = 0; i < 4; ++i, ++at_)
                    if (!std::isxdigit(static_cast<unsigned char>(peek()))) return false;
            } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
                return false;
            }
        }
        return false;
    }
    bool value(int depth) {
        // Bounds the recursion, and with it the stack used by deeply nested input. The outermost
        // value has depth 0; one at depth 64 still passes and one at depth 65 is refused.
        if (depth > 64) return false;
        switch (peek()) {
            case '{': return members(depth, '}', true);
            case '[': return members(depth, ']', false);
            case '"': return string();
            case 't': return literal("true");
            case 'f': return literal("false");
            case 'n': return literal("null");
            default: return number();
        }
    }
    bool members(int depth, char close, bool named) {
        ++at_;
        space();
        // The empty container is settled here, outside the loop. Inside it a value is required
        // after each comma, so "[1,]" fails when value meets the ']'.
        if (peek() == close) {
            ++at_;
            return true;
        }
        while (true) {
            space();
            if (named) {
                // string expects to stand on the opening quote and skips it unseen, hence the test
                // before the call.
                if (peek() != '"' || !string()) return false;
                space();
                if (peek() != ':') return false;
                ++at_;
                space();
            }
            if (!value(depth + 1)) return false;
            space();
            if (peek() == ',') {
                ++at_;
                continue;
            }
            if (peek() != close) return false;
            ++at_;
            return true;
        }
    }

    std::string_view s_;
    size_t at_ = 0;
};

}  // namespace

bool isValidJson(std::string_view text, size_t* errorAt) {
    JsonChecker c(text);
    const bool ok = c.document();
    // *errorAt is written only on failure; on success it keeps the caller's value.
    if (!ok && errorAt) *errorAt = c.where();
    return ok;
}

}  // namespace app
