#include "game/app/log.h"

#include "engine/log.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {
GameLogSink& sink() {
    static GameLogSink s;
    return s;
}
}  // namespace

void gameLog(const std::string& line) {
    if (sink()) {
        sink()(line);
        return;
    }
    eng::logLine(eng::LogLevel::Info, line);
}

void setGameLogSink(GameLogSink s) { sink() = std::move(s); }

std::string formatLine(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string out;
    if (n > 0) {
        std::vector<char> buf(static_cast<size_t>(n) + 1);
        std::vsnprintf(buf.data(), buf.size(), format, args);
        out.assign(buf.data(), static_cast<size_t>(n));
    }
    va_end(args);
    return out;
}
