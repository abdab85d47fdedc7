// The game library's own log: the view-scaling lines and the notice of a stored volume out of
// range. Lines go to a sink that the app may replace (traces); by default to the engine's log (info).
#pragma once

#include <functional>
#include <string>

using GameLogSink = std::function<void(const std::string& line)>;

// Writes one line (without its newline) to the sink.
void gameLog(const std::string& line);
// Replaces the sink; an empty function restores the default (the engine's log, at info).
void setGameLogSink(GameLogSink sink);

// printf-style formatting into a std::string, for the log lines.
std::string formatLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
