#include "apps/velvetora/trace.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

namespace app {

namespace {

// The members written into a writer that is already inside the event's object; returned
// without the leading comma the writer would not add for the first member.
template <class F>
std::string members(F&& f) {
    // Writing a complete object and cutting its braces off lets the writer place the commas. If f
    // writes nothing, the result is an empty string, which Trace::write takes as no extra fields.
    JsonWriter w;
    w.beginObject();
    f(w);
    w.endObject();
    const std::string& s = w.str();
    return s.substr(1, s.size() - 2);  // without the braces
}

void writeStoreValue(JsonWriter& w, const eng::StoreValue& v) {
    std::visit([&](const auto& x) { w.value(x); }, v);
}

}  // namespace

namespace trace_fields {

std::string scene(const std::string& name) {
    return members([&](JsonWriter& w) { w.key("name").value(name); });
}

std::string renderer(const std::string& name, const std::string& fallback) {
    return members([&](JsonWriter& w) {
        w.key("name").value(name);
        if (!fallback.empty()) w.key("fallback").value(fallback);
    });
}

std::string hostCall(const std::string& method, const std::string& signature, const std::vector<host::Value>& args,
                     const host::CallResult& outcome) {
    return members([&](JsonWriter& w) {
        w.key("method").value(method).key("sig").value(signature).key("args").beginArray();
        for (const host::Value& a : args) w.value(a);
        w.endArray().key("found").value(outcome.found);
        // A found call whose result holds monostate gets no "result" member, so "found" alone
        // tells it apart from a call that was not found.
        if (outcome.found && !std::holds_alternative<std::monostate>(outcome.result))
            w.key("result").value(outcome.result);
    });
}

std::string callback(const std::string& name, const std::vector<host::Value>& args, const host::Value& result) {
    return members([&](JsonWriter& w) {
        w.key("name").value(name).key("args").beginArray();
        for (const host::Value& a : args) w.value(a);
        w.endArray();
        if (!std::holds_alternative<std::monostate>(result)) w.key("result").value(result);
    });
}

std::string audio(const eng::AudioEvent& event, std::string* evName) {
    std::string ev;
    std::string fields;
    // There is no final else: an alternative without a branch leaves ev empty, and Trace::audio
    // then writes no line.
    std::visit(
        [&](const auto& e) {
            using T = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<T, eng::EffectPlayed>) {
                ev = "sound";
                fields = members([&](JsonWriter& w) {
                    // The braces in int32_t{e.id} forbid narrowing, so a wider id type would stop
                    // the build instead of being cut short.
                    w.key("file").value(e.file).key("id").value(int32_t{e.id}).key("loop").value(e.loop);
                });
            } else if constexpr (std::is_same_v<T, eng::EffectStopped>) {
                ev = "sound_stop";
                fields = members([&](JsonWriter& w) { w.key("id").value(int32_t{e.id}); });
            } else if constexpr (std::is_same_v<T, eng::AllEffectsStopped>) {
                // The fields stay empty here but ev is set, so the line is still written and ends
                // after "ev".
                ev = "sound_stop_all";
            } else if constexpr (std::is_same_v<T, eng::MusicPlayed>) {
                ev = "music";
                fields = members([&](JsonWriter& w) { w.key("file").value(e.file).key("loop").value(e.loop); });
            } else if constexpr (std::is_same_v<T, eng::VolumeChanged>) {
                ev = "volume";
                fields = members([&](JsonWriter& w) { w.key("music").value(e.music).key("effects").value(e.effects); });
            }
        },
        event);
    if (evName) *evName = ev;
    return fields;
}

std::string store(const std::string& key, const eng::StoreValue& value) {
    return members([&](JsonWriter& w) {
        // The writer is left waiting after key("value"); writeStoreValue must follow at once to
        // supply the value.
        w.key("key").value(key).key("type").value(eng::valueTypeName(eng::valueTypeOf(value))).key("value");
        writeStoreValue(w, value);
    });
}

std::string link(const std::string& url) {
    return members([&](JsonWriter& w) { w.key("url").value(url); });
}

std::string log(const std::string& text) {
    return members([&](JsonWriter& w) { w.key("text").value(text); });
}

std::string gate(const ParentalGateEvent& event) {
    return members([&](JsonWriter& w) {
        using K = ParentalGateEvent::Kind;
        w.key("state").value(event.kind == K::Shown ? "shown" : event.kind == K::Passed ? "passed" : "refused");
        w.key("task").value(event.task).key("button").value(event.button).key("scene").value(event.scene);
        if (event.kind == K::Shown && !event.question.empty()) {
            w.key("question").value(event.question).key("choices").beginArray();
            for (int c : event.choices) w.value(static_cast<int32_t>(c));
            w.endArray().key("answer").value(static_cast<int32_t>(event.answer));
        }
        if (event.kind == K::Refused) w.key("why").value(event.why);
    });
}

}  // namespace trace_fields

std::string formatTraceTime(double seconds) {
    // to_chars would give a bare inf or nan, which is not valid JSON.
    if (!std::isfinite(seconds)) return jsonDouble(seconds);
    char buf[64];
    // to_chars ignores the locale, so the decimal sign is a point: 1.5 becomes "1.500".
    const auto res = std::to_chars(buf, buf + sizeof buf, seconds, std::chars_format::fixed, 3);
    return std::string(buf, res.ptr);
}

Trace::~Trace() { close(); }

bool Trace::open(const std::string& path, std::string* error) {
    // Closing first keeps a second open from leaking the earlier handle, and leaves the trace
    // closed if the new file cannot be opened.
    close();
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) {
        if (error) *error = std::strerror(errno);
        return false;
    }
    return true;
}

void Trace::close() {
    if (file_) std::fclose(file_);
    // Clearing the handle makes a second close harmless, which the destructor relies on after an
    // explicit close.
    file_ = nullptr;
}

void Trace::setClock(Clock t, FrameCounter frames) {
    clock_ = std::move(t);
    frames_ = std::move(frames);
}

void Trace::write(std::string_view ev, const std::string& fields) {
    if (!isActive()) return;
    std::string line = "{\"t\":";
    // Without a clock or a counter the line still has both members, as 0.000 and 0.
    line += formatTraceTime(clock_ ? clock_() : 0.0);
    line += ",\"frame\":";
    line += std::to_string(frames_ ? frames_() : 0);
    line += ",\"ev\":";
    line += jsonQuote(ev);
    // The comma is added only when something follows, as JSON allows no trailing comma.
    if (!fields.empty()) {
        line += ',';
        line += fields;
    }
    line += "}\n";
    if (lineObserver_) lineObserver_(line);
    if (!file_) return;
    std::fwrite(line.data(), 1, line.size(), file_);
    // Flushing hands the line to the system at once, so lines already written outlive a crash of
    // the process.
    std::fflush(file_);
}

void Trace::audio(const eng::AudioEvent& event) {
    std::string ev;
    const std::string fields = trace_fields::audio(event, &ev);
    if (!ev.empty()) write(ev, fields);
}

}  // namespace app
