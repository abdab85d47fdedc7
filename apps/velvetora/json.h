// A small JSON writer for traces and dumps.
//
// Numbers: 32-bit floats as the shortest text that reads back as the same float (0.7, not
// 0.699999988), doubles likewise as doubles, integers (64-bit included) as integers. NaN and
// the infinities are not JSON numbers: they are written as the strings "nan", "inf" and "-inf".
// Text: UTF-8 passes through; quotes, backslashes and control characters are escaped, and a byte
// that is not part of valid UTF-8 is written as the code point of the same value (\u00XX), so the
// output is always valid JSON.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/host_interface.h"

namespace app {

std::string jsonQuote(std::string_view text);
std::string jsonFloat(float value);
std::string jsonDouble(double value);

// Whether text is one JSON value with nothing but white space around it; *errorAt (when given)
// gets the byte where the check failed.
bool isValidJson(std::string_view text, size_t* errorAt = nullptr);

class JsonWriter {
public:
    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    JsonWriter& endArray();
    // The name of the next member of the object being written.
    JsonWriter& key(std::string_view name);

    JsonWriter& null();
    JsonWriter& value(bool v);
    JsonWriter& value(int32_t v);
    JsonWriter& value(int64_t v);
    JsonWriter& value(uint64_t v);
    JsonWriter& value(float v);
    JsonWriter& value(double v);
    JsonWriter& value(std::string_view v);
    JsonWriter& value(const char* v) { return value(std::string_view(v)); }
    JsonWriter& value(const std::string& v) { return value(std::string_view(v)); }
    // A host argument or result: none is null.
    JsonWriter& value(const host::Value& v);
    // Pre-formatted JSON.
    JsonWriter& raw(std::string_view json);

    const std::string& str() const { return out_; }

private:
    void separate();

    std::string out_;
    std::vector<bool> first_;  // per open container: nothing written in it yet
    bool afterKey_ = false;
};

}  // namespace app
