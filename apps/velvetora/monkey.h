// The built-in monkey: `velvetora --headless --monkey SEED --events N` plays N random events drawn
// from SEED -- taps and drags on what the scene shows and anywhere (far off the screen too), several
// fingers at once, the back key, trips to the background, host callbacks with hostile arguments and
// jumps of the wall clock -- weighted so that every scene is reached: on the level map most taps go
// to where the levels are, so every level the map offers is played, those added later included.
//
// Every event is written as script lines (to --record, default DATA-DIR/monkey-SEED.script) before
// it runs, so the file replays the run up to any moment, even a crash. As it goes it checks:
//   - every node of the running scene and the overlay has a finite position, scale and rotation;
//   - no scene outlives its own timers: the splash and the loading scene leave by themselves, and
//     input switched off (the dispatcher) comes back on;
//   - every trace line is valid JSON with "t" and "frame" that never go back and a known "ev";
//   - every kDrawEvery-th frame of the foreground is drawn into the headless canvas (whatever
//     --renderer chose: software, or GLES2 where it is there): no corner handed to the renderer
//     is not a number, and after the splash the scene's frame is never all one colour (drawn in
//     turn with the overlay and without it).
// At the first problem it names the seed and the event and ends with exit code 1; otherwise it
// prints what it checked and the scenes and levels it reached.
#pragma once

#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/geometry.h"

namespace app {

class Session;

class Monkey {
public:
    // One frame step in this many is drawn and looked at (twice a second of game time): a scene
    // shown for five seconds is drawn ten times.
    static constexpr uint64_t kDrawEvery = 30;

    // Watches the trace from here on: make it before the session is set up.
    Monkey(Session& session, uint32_t seed, int64_t events);
    ~Monkey();
    Monkey(const Monkey&) = delete;
    Monkey& operator=(const Monkey&) = delete;

    // Plays the events; false at the first problem (already reported).
    bool run();

private:
    // ---- the events ------------------------------------------------------------------------------
    std::string nextEvent();
    std::string tapOnNode();
    std::string tapOnLevel();
    std::string dragSomewhere();
    std::string severalFingers();
    std::string hostCallback();
    std::string clockJump();
    eng::Vec2 pointOnScreen();
    eng::Vec2 pointAnywhere();
    std::vector<eng::Vec2> shownNodeCentres() const;

    // ---- the checks ------------------------------------------------------------------------------
    bool playEvent(const std::string& text);
    void checkFrame();
    void checkNodes();
    void checkDrawing();
    void checkTraceLine(const std::string& line);
    void problem(const std::string& what);
    void noteScene();
    void report() const;

    int pick(int n);
    double uniform(double lo, double hi);
    bool chance(double p);

    Session& session_;
    uint32_t seed_;
    int64_t events_;
    std::mt19937 rng_;

    int64_t event_ = 0;
    std::string problem_;
    // What was checked and reached.
    uint64_t framesChecked_ = 0;
    uint64_t nodesChecked_ = 0;
    uint64_t traceLines_ = 0;
    // The parental gate's events seen in the trace: shown, passed, refused.
    uint64_t gates_[3] = {0, 0, 0};
    uint64_t framesDrawn_ = 0;
    std::map<std::string, int64_t> sceneVisits_;
    std::set<int> levelsStarted_;
    // The running scene, how many frames of the foreground it has run, and for how many the
    // dispatcher has been off.
    const void* scene_ = nullptr;
    std::string sceneName_;
    int64_t sceneFrames_ = 0;
    int64_t inputOffFrames_ = 0;
    double lastTraceTime_ = -1.0;
    int64_t lastTraceFrame_ = -1;
};

}  // namespace app
