// A strict little JSON reader for the app tests: traces and dumps are read back with it, so a
// line that is not valid JSON fails the test that reads it. Numbers keep their text as written,
// so tests can check how a value was formatted.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testjson {

struct Value {
    enum class Type { Null, Bool, Number, String, Array, Object };
    Type type = Type::Null;
    bool boolean = false;
    double number = 0.0;
    std::string text;  // a string's value, or a number as written
    std::vector<Value> items;
    std::vector<std::pair<std::string, Value>> members;  // in the order written

    bool isNull() const { return type == Type::Null; }
    bool isNumber() const { return type == Type::Number; }
    bool isString() const { return type == Type::String; }
    bool isArray() const { return type == Type::Array; }
    bool isObject() const { return type == Type::Object; }
    bool isBool() const { return type == Type::Bool; }
    bool has(const std::string& key) const;
    // The member (a null value when missing).
    const Value& operator[](const std::string& key) const;
    const Value& operator[](size_t i) const { return items.at(i); }
    size_t size() const { return type == Type::Array ? items.size() : members.size(); }
};

// The value of the whole text, or nullopt (with the reason in *error) when it is not valid JSON.
std::optional<Value> parse(std::string_view text, std::string* error = nullptr);

}  // namespace testjson
