#include "engine/log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace eng {

namespace {

struct Log {
    std::mutex mutex;
    LogSink sink;
};

Log& theLog() {
    static Log* log = new Log;  // never destroyed: lines may come while statics end
    return *log;
}

}  // namespace

void logLine(LogLevel level, const std::string& line) {
    LogSink sink;
    {
        const std::lock_guard<std::mutex> lock(theLog().mutex);
        sink = theLog().sink;
    }
    if (sink) sink(level, line);
    else std::fprintf(stderr, "%s\n", line.c_str());
}

void logFormat(LogLevel level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string line;
    if (n > 0) {
        std::vector<char> buf(static_cast<size_t>(n) + 1);
        std::vsnprintf(buf.data(), buf.size(), format, args);
        line.assign(buf.data(), static_cast<size_t>(n));
    }
    va_end(args);
    logLine(level, line);
}

void setLogSink(LogSink sink) {
    const std::lock_guard<std::mutex> lock(theLog().mutex);
    theLog().sink = std::move(sink);
}

}  // namespace eng
