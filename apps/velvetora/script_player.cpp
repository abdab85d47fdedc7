#include "apps/velvetora/script_player.h"

#include <cmath>
#include <cstdio>

#include "game/app/app_config_file.h"
#include "apps/velvetora/dump.h"
#include "apps/velvetora/options.h"
#include "engine/director.h"
#include "engine/sprite.h"

namespace app {

namespace {

// Rounds to the nearest frame: 0.5 s gives 30 frames, 0.01 s (0.6 frames) gives 1 and 0.005 s
// (0.3) gives 0. The parser's limit of 1e9 s gives 6e10 frames, hence the 64-bit result.
int64_t framesFor(double seconds) { return static_cast<int64_t>(std::llround(seconds * 60.0)); }

// i is the index of the x value, with y right after it: a drag starts at point(c, 0) and ends at
// point(c, 2).
eng::Vec2 point(const ScriptCommand& c, size_t i) {
    return {static_cast<float>(c.numbers[i]), static_cast<float>(c.numbers[i + 1])};
}

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

}  // namespace

// The file is stored with each command, because commands from several sources can wait in the same
// queue and a failure must name its own.
void ScriptPlayer::append(const std::string& file, std::vector<ScriptCommand> commands) {
    for (ScriptCommand& c : commands) commands_.push_back({std::move(c), file});
}

void ScriptPlayer::fail(const Placed& p, const std::string& message, int code, bool stopRun) {
    std::fprintf(stderr, "%s:%d: %s\n", p.file.c_str(), p.command.line, message.c_str());
    // The highest code wins, so a later failure with 1 does not hide an earlier 2. With stopRun
    // false the script plays on and only the exit code remembers the failure.
    if (code > exitCode_) exitCode_ = code;
    if (stopRun) stop_ = true;
}

void ScriptPlayer::addTap(eng::Vec2 p) {
    ops_.push_back({0, nullptr, [this, p] { target_.touch(eng::TouchPhase::Began, 0, p); }});
    // One frame between the two puts press and release in different frames. No frame follows the
    // release, which stays queued until something else runs one.
    ops_.push_back({1, nullptr, nullptr});
    ops_.push_back({0, nullptr, [this, p] { target_.touch(eng::TouchPhase::Ended, 0, p); }});
}

// Turns one command into operations; false when the run must end here.
bool ScriptPlayer::expand(const Placed& placed) {
    using K = ScriptCommand::Kind;
    const ScriptCommand& c = placed.command;
    auto act = [this](std::function<void()> f) { ops_.push_back({0, nullptr, std::move(f)}); };
    auto finger = [&](eng::TouchPhase phase) {
        act([this, phase, p = point(c, 0), id = c.touchId] { target_.touch(phase, id, p); });
    };
    switch (c.kind) {
        case K::Wait:
            if (const int64_t n = framesFor(c.numbers[0]); n > 0) ops_.push_back({n, nullptr, nullptr});
            return true;
        case K::Tap: addTap(point(c, 0)); return true;
        case K::Down: finger(eng::TouchPhase::Began); return true;
        case K::Move: finger(eng::TouchPhase::Moved); return true;
        case K::Up: finger(eng::TouchPhase::Ended); return true;
        case K::Drag: {
            const eng::Vec2 from = point(c, 0), to = point(c, 2);
            const int64_t n = framesFor(c.numbers[4]);
            act([this, from] { target_.touch(eng::TouchPhase::Began, 0, from); });
            ops_.push_back({1, nullptr, nullptr});
            if (n > 0) {
                ops_.push_back({n,
                                [this, from, to, n](int64_t k) {
                                    const float f = static_cast<float>(static_cast<double>(k + 1) / static_cast<double>(n));
                                    target_.touch(eng::TouchPhase::Moved, 0, from + (to - from) * f);
                                },
                                nullptr});
            }
            act([this, to] { target_.touch(eng::TouchPhase::Ended, 0, to); });
            return true;
        }
        case K::TapNode:
        case K::TapIf: {
            eng::Director& d = eng::Director::instance();
            std::vector<const eng::Node*> nodes = nodesShowingPicture(d.getRunningScene(), c.text);
            for (const eng::Node* n : nodesShowingPicture(d.overlay(), c.text)) nodes.push_back(n);
            if (c.kind == K::TapIf && nodes.empty()) return true;
            if (c.index > static_cast<int64_t>(nodes.size())) {
                // The rest of the script would act on a game it no longer matches: the run ends.
                fail(placed,
                     "tapnode: " + std::to_string(nodes.size()) + " node(s) show \"" + c.text +
                         "\", so there is no number " + std::to_string(c.index),
                     kExitFailure, true);
                return false;
            }
            addTap(nodes[static_cast<size_t>(c.index - 1)]->getWorldBoundingBox().center());
            return true;
        }
        case K::KeyBack: act([this] { target_.backKey(); }); return true;
        case K::Background: act([this] { target_.setPlayerAway(true); }); return true;
        case K::Foreground: act([this] { target_.setPlayerAway(false); }); return true;
        case K::Host:
            act([this, placed] {
                if (!target_.deliverCallback(placed.command.text, placed.command.args))
                    fail(placed, "the library refused the callback " + placed.command.text, kExitFailure, false);
            });
            return true;
        case K::Clock:
            act([this, placed] {
                // The same bound as --clock: the wall clock stays below 2^31 s.
                const int64_t ms = static_cast<int64_t>(std::llround(placed.command.numbers[0] * 1000.0));
                if (target_.wallClockMs() + ms >= kClockLimitMs) {
                    fail(placed,
                         "clock +" + scriptNumber(placed.command.numbers[0]) +
                             " would move the wall clock to 2^31 s or beyond, the bound --clock keeps too",
                         kExitUsage, true);
                    return;
                }
                target_.moveWallClock(ms);
            });
            return true;
        case K::Screenshot:
        case K::Dump:
            act([this, placed] {
                std::string error;
                const bool shot = placed.command.kind == K::Screenshot;
                if (!(shot ? target_.screenshot(placed.command.text, &error) : target_.dump(placed.command.text, &error)))
                    fail(placed, std::string(shot ? "screenshot " : "dump ") + placed.command.text + ": " + error,
                         kExitFailure, false);
            });
            return true;
        case K::Quit: act([this] { stop_ = true; }); return true;
        case K::Config:
            act([placed] { parseConfig("config", placed.command.text + " = " + placed.command.value, &appConfig()); });
            return true;
    }
    return true;
}

// Returns only at a frame step or at an end. stop_ is tested first in every round, so after a quit
// or a stopping failure whatever is still queued is not played.
ScriptPlayer::Next ScriptPlayer::advance() {
    while (true) {
        if (stop_) return Next::Stop;
        if (ops_.empty()) {
            if (commands_.empty()) return Next::Done;
            const Placed placed = std::move(commands_.front());
            commands_.pop_front();
            if (!expand(placed)) return Next::Stop;
            continue;
        }
        Op& op = ops_.front();
        if (op.frames > 0) {
            if (op.beforeFrame) op.beforeFrame(op.done);
            // The operation stays at the front until its last frame: one with 3 frames returns
            // Frame three times and is removed on the third. op must not be touched after the pop.
            if (++op.done >= op.frames) ops_.pop_front();
            return Next::Frame;
        }
        // The action is moved out and its entry removed before the call, so the function object
        // stays alive whatever the call does to the queue.
        std::function<void()> f = std::move(op.act);
        ops_.pop_front();
        if (f) f();
    }
}

}  // namespace app
