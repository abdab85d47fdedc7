/*
 * Counts frames until the next event, then writes them as one wait line ahead of that event's
 * command. Closing writes the last wait too, so idle frames at the end are kept.
 */
#include "apps/velvetora/recorder.h"

#include <cerrno>
#include <cstring>

#include "apps/velvetora/script.h"

namespace app {

bool Recorder::open(const std::string& path, const std::string& header, std::string* error) {
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) {
        *error = std::strerror(errno);
        return false;
    }
    std::fputs(header.c_str(), file_);
    std::fflush(file_);
    return true;
}

void Recorder::line(const std::string& text) {
    // Without an open file commands are dropped, so callers need not ask isOpen() first.
    if (!file_) return;
    writeWait();
    std::fprintf(file_, "%s\n", text.c_str());
    std::fflush(file_);
}

void Recorder::touch(eng::TouchPhase phase, int id, eng::Vec2 p) {
    const char* cmd = phase == eng::TouchPhase::Began ? "down" : phase == eng::TouchPhase::Moved ? "move" : "up";
    std::string text = std::string(cmd) + " " + scriptNumber(p.x) + " " + scriptNumber(p.y);
    if (id != 0) text += " " + std::to_string(id);
    line(text);
}

void Recorder::close() {
    if (!file_) return;
    writeWait();
    std::fclose(file_);
    file_ = nullptr;
}

void Recorder::writeWait() {
    if (pendingFrames_ == 0) return;
    // Waits are in seconds at 60 frames each: 90 pending frames become 1.5.
    std::fprintf(file_, "wait %s\n", scriptNumber(static_cast<double>(pendingFrames_) / 60.0).c_str());
    pendingFrames_ = 0;
}

}  // namespace app
