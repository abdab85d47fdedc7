// The engine's log: one line per message (without its newline), with a level. The lines go to a
// sink the program installs (the shared library hands them to its host, which a phone writes to
// its system log); without one, to stderr. The sink is the process's, not one engine's: worker
// threads log too, and lines may come before the first engine or after the last.
#pragma once

#include <functional>
#include <string>

namespace eng {

// The numbers are those of Android's log priorities.
enum class LogLevel { Debug = 3, Info = 4, Warn = 5, Error = 6 };

using LogSink = std::function<void(LogLevel level, const std::string& line)>;

// Any thread. The sink is called outside every lock of the log, so it may take its time.
void logLine(LogLevel level, const std::string& line);
// printf-style.
void logFormat(LogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Replaces the sink; an empty function goes back to stderr.
void setLogSink(LogSink sink);

}  // namespace eng
