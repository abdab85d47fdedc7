// The game as a library that a platform host drives: the host owns the frame loop, the surface and
// the input, and calls in here. host/README.md has the contract (which thread, what when).
//
// One game at a time, made by create() and ended by end(); every other call does nothing while
// there is none.
#pragma once

#include <cstdint>
#include <string>

#include "engine/events.h"
#include "engine/geometry.h"

namespace embedded {

struct Setup {
    eng::Size frame;           // the view in pixels, e.g. 1080 x 2340
    std::string dataDir;       // the writable folder: the store and the photo
    std::string assetDir;      // the packaged pictures, sounds, particle definitions and the font
    std::string configFile;    // the app configuration; empty for the built-in defaults
};

// Makes the game and runs the launch hook; the calling thread becomes the frame thread. False,
// with the reason in *error, for a frame that is not positive and finite, no asset folder or one
// that is not there, a configuration named that cannot be read or is not one, an unusable data
// folder, or while a game exists.
bool create(const Setup& setup, std::string* error);
bool exists();

// The host's frame at frameTimeNanos (a monotonic clock in nanoseconds: Choreographer's frame time
// or System.nanoTime()). The game runs the 1/60 s steps due since the last call to keep up with
// that clock (eng::FramePacer): none, one or more, at most 4 in one call; lag beyond a quarter of a
// second is dropped. Each step: work other threads handed over, input, actions and schedules, the
// scene swap; while paused only the time passes. A call that runs no step still runs the handed-over
// work. The first call (and the first after resume) only starts the clock; a time before the last
// one runs no step and starts the clock again from it. Frame thread only. Answers the steps run.
int step(int64_t frameTimeNanos);

// Input in view pixels (origin top-left), from any thread: delivered at the next frame.
void touch(eng::TouchPhase phase, int id, eng::Vec2 viewPoint);
void backKey();

// The app leaves and returns to the foreground (any thread; runs at the next step, or at once on
// the frame thread).
void pause();
void resume();

// Saves the store and takes the game down. Frame thread only.
void end();

// What a host or its tests may look at (frame thread): the running scene's class, "" when none.
std::string runningSceneName();
float viewScaleY();

// ---- the surface -------------------------------------------------------------------------------
// The surface's size changed (a phone turned, a window resized): the frame follows, as at a launch
// at that size; a size that is not positive and finite is ignored. Any thread: at once on the
// frame thread, else at the next step.
void surfaceChanged(eng::Size frame);

}  // namespace embedded
