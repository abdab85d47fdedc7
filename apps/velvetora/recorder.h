// Writes input as a script: each event as its command, with the frames between events as waits,
// so that the script replays the session frame for frame. Every line is flushed at once, so the
// file is whole up to the last event even when the process dies on the next one.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/events.h"
#include "engine/geometry.h"

namespace app {

class Recorder {
public:
    Recorder() = default;
    ~Recorder() { close(); }
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    bool open(const std::string& path, const std::string& header, std::string* error);
    bool isOpen() const { return file_ != nullptr; }
    // One frame step ran.
    void frame() { ++pendingFrames_; }
    // A command, after the wait for the frames since the last one.
    void line(const std::string& text);
    // down / move / up, with the finger's id when it is not 0.
    void touch(eng::TouchPhase phase, int id, eng::Vec2 at);
    void close();

private:
    void writeWait();
    std::FILE* file_ = nullptr;
    int64_t pendingFrames_ = 0;
};

}  // namespace app
