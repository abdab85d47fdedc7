// The game as a library that a platform host drives: the host owns the frame loop, the surface and
// the input, and calls in here. host/README.md has the contract (which thread, what when).
//
// One game at a time, made by create() and ended by end(); every other call does nothing while
// there is none.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

// One frame at the animation interval (1/60 s): work other threads handed over, input, actions and
// schedules, the scene swap; while paused only the time passes. Frame thread only.
void step();

// Input in view pixels (origin top-left), from any thread: delivered at the next frame.
void touch(eng::TouchPhase phase, int id, eng::Vec2 viewPoint);
void backKey();

// The app leaves and returns to the foreground (any thread; runs at the next step, or at once on
// the frame thread).
void pause();
void resume();

// Saves the store and takes the game down. Frame thread only.
void end();

// ---- drawing into the host's GL context (frame thread) ----
// The surface was created, with a new GL context current on the frame thread (a GLSurfaceView's
// onSurfaceCreated, also after the app was paused and its context lost): from the next step every
// frame is drawn into the context's surface, at the view's frame size; the pictures are uploaded
// again from memory. False (with *error) without a game or a usable GLES2 context.
bool surfaceCreated(std::string* error);
// Desktop JVM hosts and tests only (a phone host never calls it): an off-screen EGL context of
// width x height pixels of the library's own, made current, and surfaceCreated on it. Called again
// it destroys the last one first, as a lost surface would.
bool createOffscreenSurface(int width, int height, std::string* error);
// The last frame drawn as 0xAARRGGBB values, row 0 at the top, width x height of the surface;
// false when there is no surface.
bool readFrame(std::vector<uint32_t>& argb, int* width, int* height);

// What a host or its tests may look at (frame thread): the running scene's class, "" when none.
std::string runningSceneName();
float viewScaleY();

}  // namespace embedded
