// The game as a library that a platform host drives: the host owns the frame loop, the surface and
// the input, and calls in here. host/README.md has the contract (which thread, what when).
//
// One game at a time, made by create() and ended by end(). The thread that calls create is the
// frame thread until end: the game runs there and nowhere else, and calls its host only there.
// Input, lifecycle and host callbacks from any thread, before create and after end included, wait
// in one bounded queue and run in the order they came once a game runs (see handOver below).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/asset_source.h"
#include "engine/events.h"
#include "engine/geometry.h"

namespace embedded {

struct Setup {
    eng::Size frame;           // the view in pixels, e.g. 1080 x 2340
    std::string dataDir;       // the writable folder: the store and the photo
    std::string assetDir;      // the packaged pictures, sounds, particle definitions and the font
    std::string configFile;    // the app configuration; empty for the built-in defaults
    // The host's own assets, used when no asset folder is given (a phone's live in its package).
    std::shared_ptr<const eng::AssetSource> assets;
    // Opens the links the game asks for (store page, privacy policy ...); true when it did.
    std::function<bool(const std::string& url)> linkOpener;
};

// The asset a host's reader must have for create to take it: the game's font, which every screen needs.
inline constexpr const char* kProbeAsset = "fonts/arial.ttf";

// Makes the game and runs the launch hook; the calling thread becomes the frame thread. Then the
// work queued before (a banner's height, a pause, touches) runs, in order. False, with the reason
// in *error, for a frame that is not positive and finite, an asset folder that is not there, no
// asset folder and no host reader (or one without kProbeAsset), a configuration named that cannot
// be read or is not one, an unusable data folder, or while a game exists.
bool create(const Setup& setup, std::string* error);
bool exists();

// The host's frame at frameTimeNanos (a monotonic clock in nanoseconds: Choreographer's frame time
// or System.nanoTime()). The game runs the 1/60 s steps due since the last call to keep up with
// that clock (eng::FramePacer): none, one or more, at most 4 in one call; lag beyond a quarter of a
// second is dropped. Each step: work other threads handed over, input, actions and schedules, the
// scene swap; while paused only the time passes. A call that runs no step still runs the handed-over
// work. The first call (and the first after resume) only starts the clock; a time before the last
// one runs no step and starts the clock again from it. Frame thread only: called on any other thread while a game runs it does nothing (the JNI entry
// throws; see refusedHere). Answers the steps run.
int step(int64_t frameTimeNanos);

// Input in view pixels (origin top-left), from any thread: delivered at the next frame.
void touch(eng::TouchPhase phase, int id, eng::Vec2 viewPoint);
void backKey();

// The app leaves and returns to the foreground (any thread; runs at the next step, or at once on
// the frame thread).
void pause();
void resume();

// Saves the store and takes the game down. Frame thread only (elsewhere it does nothing). Work
// that still waits stays queued for the next create.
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

// What a host or its tests may look at, from any thread: the values published at the end of the
// last frame (and of create): the running scene's class ("" when none), its vertical scale (1
// when none).
std::string runningSceneName();
float viewScaleY();

// ---- the frame thread and the hand-over ---------------------------------------------------------

// Whether the calling thread is the frame thread of a running game.
bool onFrameThread();
// Whether a frame-thread-only entry (step, end) must be refused here: a game runs and this is not
// its frame thread.
bool refusedHere();

// How queued work is merged while it waits. Plain work and a finger's down, up or cancel always
// keep their place and run once; a move of a finger replaces that finger's move still waiting
// when nothing else of the same finger came after it; pause and resume collapse to what changes
// the state: a repeat of the last one waiting is dropped, and of pause-resume-pause waiting a
// further resume takes the last pause away (so at most three wait, the state always the last).
enum class Merge { Plain, Finger, FingerMove, Pause, Resume };

// Hands `work` to the frame thread: on it, with a game running, it runs at once; otherwise it
// waits for the next step (or create). The queue holds at most kQueueLimit pieces: a sender off
// the frame thread waits for the next frame to make room while a game runs; with none, work that
// finds the queue full is dropped (said once on stderr). `finger` matters for Finger and FingerMove only.
inline constexpr std::size_t kQueueLimit = 1024;
void handOver(std::function<void()> work, Merge merge = Merge::Plain, int finger = 0);
// Pieces of work waiting.
std::size_t queuedWork();
// Forgets what waits (a host that leaves for good; tests between games).
void dropQueuedWork();

// ---- the surface -------------------------------------------------------------------------------
// The surface's size changed (a phone turned, a window resized): the frame follows, as at a launch
// at that size; a size that is not positive and finite is ignored. Any thread: at once on the
// frame thread, else at the next step.
void surfaceChanged(eng::Size frame);

}  // namespace embedded
