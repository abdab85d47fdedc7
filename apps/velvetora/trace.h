// The trace: what the game did, as JSON Lines, written in the order things happen and flushed
// line by line. Every line has "t" (game seconds since the launch hook, 3 decimals), "frame"
// (frames run so far) and "ev":
//
//   {"ev":"renderer","name":"gles2"}     the first line: what draws (gles2, gl, software; "none" in a
//                                        build without drawing), with "fallback" when auto settled
//                                        for less than GLES2 and why
//   {"ev":"scene","name":"MainScreen"}                       a scene swap (name: its layer class)
//   {"ev":"host","method":"NetworkisConnected","sig":"()Z","args":[],"found":true,"result":true}
//                                                  (every call, found or not; "result" when one came back)
//   {"ev":"callback","name":"bannerAdScaleGet","args":[2,137]}   ("result" for the text ones)
//   {"ev":"sound","file":"bubble pop.mp3","id":3,"loop":false}
//   {"ev":"sound_stop","id":3}   {"ev":"sound_stop_all"}
//   {"ev":"music","file":"MAIN SCREEN.mp3","loop":true}
//   {"ev":"volume","music":0.7,"effects":1}
//   {"ev":"store","key":"AdCounter","type":"int","value":1766400000}
//   {"ev":"link","url":"https://..."}
//   {"ev":"log","text":"Cur View Scale 1.000000"}
//   {"ev":"gate","state":"shown","task":"sum","button":"rate","scene":"MainScreen",
//    "question":"What is seven times three?","choices":[24,21,18],"answer":21}
//                                        the parental gate opened (question, choices and answer
//                                        for the sum only); then "passed", or "refused" with
//                                        "why": wrong, close, back, released or background
//
// Numbers follow json.h: floats as the shortest text of the 32-bit value, NaN and infinities
// as the strings "nan", "inf", "-inf".
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "apps/velvetora/json.h"
#include "engine/audio.h"
#include "engine/store.h"
#include "game/scenes/ParentalGate.h"
#include "host/host_interface.h"

namespace app {

// The fields of each event after "ev" (without braces), for the trace and for tests.
namespace trace_fields {
std::string scene(const std::string& name);
std::string renderer(const std::string& name, const std::string& fallback);
std::string hostCall(const std::string& method, const std::string& signature, const std::vector<host::Value>& args,
                     const host::CallResult& outcome);
std::string callback(const std::string& name, const std::vector<host::Value>& args, const host::Value& result);
// Empty for audio events the trace does not show (music stopped).
std::string audio(const eng::AudioEvent& event, std::string* evName);
std::string store(const std::string& key, const eng::StoreValue& value);
std::string link(const std::string& url);
std::string log(const std::string& text);
std::string gate(const ParentalGateEvent& event);
}  // namespace trace_fields

// "t" as written: the seconds with exactly 3 decimals.
std::string formatTraceTime(double seconds);

class Trace {
public:
    using Clock = std::function<double()>;
    using FrameCounter = std::function<uint64_t()>;

    Trace() = default;
    ~Trace();
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

    // Creates (or truncates) the file. False with the reason in *error.
    bool open(const std::string& path, std::string* error);
    bool isOpen() const { return file_ != nullptr; }
    // Sees every line (with its newline) as it is written, with or without a file: the monkey
    // checks them. Events are only made while a file or an observer takes them.
    void setLineObserver(std::function<void(const std::string& line)> observer) { lineObserver_ = std::move(observer); }
    bool isActive() const { return file_ != nullptr || lineObserver_ != nullptr; }
    void close();
    void setClock(Clock t, FrameCounter frames);

    // One line: {"t":...,"frame":...,"ev":ev<,fields>}; flushed at once. Nothing when inactive.
    void write(std::string_view ev, const std::string& fields);

    void scene(const std::string& name) { write("scene", trace_fields::scene(name)); }
    void renderer(const std::string& name, const std::string& fallback) {
        write("renderer", trace_fields::renderer(name, fallback));
    }
    void hostCall(const std::string& method, const std::string& signature, const std::vector<host::Value>& args,
                  const host::CallResult& outcome) {
        write("host", trace_fields::hostCall(method, signature, args, outcome));
    }
    void callback(const std::string& name, const std::vector<host::Value>& args, const host::Value& result) {
        write("callback", trace_fields::callback(name, args, result));
    }
    void audio(const eng::AudioEvent& event);
    void store(const std::string& key, const eng::StoreValue& value) { write("store", trace_fields::store(key, value)); }
    void link(const std::string& url) { write("link", trace_fields::link(url)); }
    void log(const std::string& text) { write("log", trace_fields::log(text)); }
    void gate(const ParentalGateEvent& event) { write("gate", trace_fields::gate(event)); }

private:
    std::FILE* file_ = nullptr;
    Clock clock_;
    FrameCounter frames_;
    std::function<void(const std::string&)> lineObserver_;
};

}  // namespace app
