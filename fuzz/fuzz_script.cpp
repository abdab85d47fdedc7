// Scripts: any bytes either parse or give one "FILE:LINE: message"; what parses keeps its numbers
// within the documented bounds, and every number the parser accepts reads back from its own text.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "apps/velvetora/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    app::Script script;
    std::string error;
    if (!app::parseScript("fuzz.txt", text, &script, &error)) {
        if (error.rfind("fuzz.txt:", 0) != 0) std::abort();
        return 0;
    }
    for (const app::ScriptCommand& c : script.commands) {
        if (c.kind == app::ScriptCommand::Kind::Host) continue;  // NaN and infinities are for host alone
        for (double v : c.numbers) {
            if (!std::isfinite(v) || std::fabs(v) > 1e9) std::abort();
            const auto back = app::parseNumber(app::scriptNumber(v));
            if (!back || *back != v) std::abort();
        }
        if (c.touchId < 0 || c.touchId > app::kLargestTouchId) std::abort();
    }
    return 0;
}
