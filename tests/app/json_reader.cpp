#include "tests/app/json_reader.h"

#include <cstdlib>

namespace testjson {

namespace {

const Value kNull;

class Reader {
public:
    explicit Reader(std::string_view t) : t_(t) {}

    bool document(Value* out) {
        space();
        if (!value(out, 0)) return false;
        space();
        if (i_ != t_.size()) return fail("text after the value");
        return true;
    }
    std::string error;

private:
    bool fail(const std::string& why) {
        error = why + " at " + std::to_string(i_);
        return false;
    }
    void space() {
        while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\n' || t_[i_] == '\r' || t_[i_] == '\t')) ++i_;
    }
    bool literal(std::string_view word) {
        if (t_.substr(i_, word.size()) != word) return fail("bad literal");
        i_ += word.size();
        return true;
    }
    bool value(Value* v, int depth) {
        if (depth > 200) return fail("too deep");
        if (i_ >= t_.size()) return fail("end of text");
        const char c = t_[i_];
        if (c == '{') return object(v, depth);
        if (c == '[') return array(v, depth);
        if (c == '"') {
            v->type = Value::Type::String;
            return string(&v->text);
        }
        if (c == 't') {
            v->type = Value::Type::Bool;
            v->boolean = true;
            return literal("true");
        }
        if (c == 'f') {
            v->type = Value::Type::Bool;
            return literal("false");
        }
        if (c == 'n') return literal("null");
        return number(v);
    }
    bool number(Value* v) {
        const size_t start = i_;
        if (i_ < t_.size() && t_[i_] == '-') ++i_;
        auto digits = [&] {
            const size_t s = i_;
            while (i_ < t_.size() && t_[i_] >= '0' && t_[i_] <= '9') ++i_;
            return i_ > s;
        };
        if (i_ < t_.size() && t_[i_] == '0') ++i_;
        else if (!digits()) return fail("bad number");
        if (i_ < t_.size() && t_[i_] == '.') {
            ++i_;
            if (!digits()) return fail("bad fraction");
        }
        if (i_ < t_.size() && (t_[i_] == 'e' || t_[i_] == 'E')) {
            ++i_;
            if (i_ < t_.size() && (t_[i_] == '+' || t_[i_] == '-')) ++i_;
            if (!digits()) return fail("bad exponent");
        }
        v->type = Value::Type::Number;
        v->text = std::string(t_.substr(start, i_ - start));
        v->number = std::strtod(v->text.c_str(), nullptr);
        return true;
    }
    bool hex4(unsigned* out) {
        if (i_ + 4 > t_.size()) return fail("short escape");
        unsigned v = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = t_[i_++];
            v <<= 4;
            if (c >= '0' && c <= '9') v |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f') v |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') v |= static_cast<unsigned>(c - 'A' + 10);
            else return fail("bad hex");
        }
        *out = v;
        return true;
    }
    static void utf8(unsigned cp, std::string* s) {
        if (cp < 0x80) {
            *s += static_cast<char>(cp);
        } else if (cp < 0x800) {
            *s += static_cast<char>(0xC0 | (cp >> 6));
            *s += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            *s += static_cast<char>(0xE0 | (cp >> 12));
            *s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *s += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            *s += static_cast<char>(0xF0 | (cp >> 18));
            *s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            *s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *s += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    bool string(std::string* out) {
        ++i_;  // the opening quote
        while (true) {
            if (i_ >= t_.size()) return fail("open string");
            const auto c = static_cast<unsigned char>(t_[i_++]);
            if (c == '"') return true;
            if (c < 0x20) return fail("control character in a string");
            if (c != '\\') {
                *out += static_cast<char>(c);
                continue;
            }
            if (i_ >= t_.size()) return fail("open escape");
            const char e = t_[i_++];
            switch (e) {
                case '"': *out += '"'; break;
                case '\\': *out += '\\'; break;
                case '/': *out += '/'; break;
                case 'b': *out += '\b'; break;
                case 'f': *out += '\f'; break;
                case 'n': *out += '\n'; break;
                case 'r': *out += '\r'; break;
                case 't': *out += '\t'; break;
                case 'u': {
                    unsigned cp = 0;
                    if (!hex4(&cp)) return false;
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        unsigned lo = 0;
                        if (t_.substr(i_, 2) != "\\u") return fail("lone surrogate");
                        i_ += 2;
                        if (!hex4(&lo) || lo < 0xDC00 || lo > 0xDFFF) return fail("bad surrogate pair");
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                        return fail("lone surrogate");
                    }
                    utf8(cp, out);
                    break;
                }
                default: return fail("bad escape");
            }
        }
    }
    bool array(Value* v, int depth) {
        v->type = Value::Type::Array;
        ++i_;
        space();
        if (i_ < t_.size() && t_[i_] == ']') {
            ++i_;
            return true;
        }
        while (true) {
            Value item;
            space();
            if (!value(&item, depth + 1)) return false;
            v->items.push_back(std::move(item));
            space();
            if (i_ >= t_.size()) return fail("open array");
            if (t_[i_] == ',') {
                ++i_;
                continue;
            }
            if (t_[i_] == ']') {
                ++i_;
                return true;
            }
            return fail("expected , or ]");
        }
    }
    bool object(Value* v, int depth) {
        v->type = Value::Type::Object;
        ++i_;
        space();
        if (i_ < t_.size() && t_[i_] == '}') {
            ++i_;
            return true;
        }
        while (true) {
            space();
            if (i_ >= t_.size() || t_[i_] != '"') return fail("expected a key");
            std::string key;
            if (!string(&key)) return false;
            space();
            if (i_ >= t_.size() || t_[i_] != ':') return fail("expected :");
            ++i_;
            space();
            Value item;
            if (!value(&item, depth + 1)) return false;
            v->members.emplace_back(std::move(key), std::move(item));
            space();
            if (i_ >= t_.size()) return fail("open object");
            if (t_[i_] == ',') {
                ++i_;
                continue;
            }
            if (t_[i_] == '}') {
                ++i_;
                return true;
            }
            return fail("expected , or }");
        }
    }

    std::string_view t_;
    size_t i_ = 0;
};

}  // namespace

bool Value::has(const std::string& key) const {
    for (const auto& m : members)
        if (m.first == key) return true;
    return false;
}

const Value& Value::operator[](const std::string& key) const {
    for (const auto& m : members)
        if (m.first == key) return m.second;
    return kNull;
}

std::optional<Value> parse(std::string_view text, std::string* error) {
    Reader r(text);
    Value v;
    if (!r.document(&v)) {
        if (error) *error = r.error;
        return std::nullopt;
    }
    return v;
}

}  // namespace testjson
