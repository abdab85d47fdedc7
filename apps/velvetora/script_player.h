// Plays a script's commands against the running game, one frame step at a time: a command becomes
// operations (input to queue, frames to run, an instant action), and advance() runs the instant
// ones up to the next frame step. Scripts from a file, the tour and the monkey all go through here.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "apps/velvetora/script.h"
#include "engine/events.h"
#include "engine/geometry.h"
#include "host/host_interface.h"

namespace app {

// What a script acts on: the session of the game.
class ScriptTarget {
public:
    virtual ~ScriptTarget() = default;
    virtual void touch(eng::TouchPhase phase, int id, eng::Vec2 at) = 0;
    virtual void backKey() = 0;
    virtual void setPlayerAway(bool away) = 0;
    // False when the library refused the callback.
    virtual bool deliverCallback(const std::string& name, const std::vector<host::Value>& args) = 0;
    virtual int64_t wallClockMs() const = 0;
    virtual void moveWallClock(int64_t ms) = 0;
    virtual bool screenshot(const std::string& file, std::string* error) = 0;
    virtual bool dump(const std::string& file, std::string* error) = 0;
};

class ScriptPlayer {
public:
    enum class Next { Frame, Done, Stop };

    explicit ScriptPlayer(ScriptTarget& target) : target_(target) {}

    // The commands to play, after any still waiting (their file names the place in messages).
    void append(const std::string& file, std::vector<ScriptCommand> commands);
    // Runs the instant actions up to the next frame step: Frame (run one step, then call again),
    // Done (nothing left) or Stop (quit, or a failure that ends the run).
    Next advance();
    // Input the last command queued that no frame has delivered yet is for the caller to flush.
    bool finished() const { return commands_.empty() && ops_.empty(); }

    // 0, or the exit code the failures so far ask for (1; 2 for a clock move out of bounds).
    int exitCode() const { return exitCode_; }
    bool stopped() const { return stop_; }
    void stop() { stop_ = true; }

private:
    struct Op {
        int64_t frames = 0;                        // frame steps to run (with beforeFrame before each)
        std::function<void(int64_t)> beforeFrame;  // gets the index of the frame within the op
        std::function<void()> act;                 // an instant action (when frames is 0)
        int64_t done = 0;
    };
    struct Placed {
        ScriptCommand command;
        std::string file;
    };

    bool expand(const Placed& p);
    void fail(const Placed& p, const std::string& message, int code, bool stopRun);
    void addTap(eng::Vec2 at);

    ScriptTarget& target_;
    std::deque<Placed> commands_;  // not yet expanded
    std::deque<Op> ops_;
    int exitCode_ = 0;
    bool stop_ = false;
};

}  // namespace app
