// The game as a library that a platform host drives: the host owns the frame loop, the surface and
// the input, and calls in here. host/README.md has the contract (which thread, what when).
//
// One game at a time, made by create() and ended by end(); every other call does nothing while
// there is none.
#pragma once

#include <functional>
#include <memory>
#include <string>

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

// Makes the game and runs the launch hook; the calling thread becomes the frame thread. False,
// with the reason in *error, for a frame that is not positive and finite, an asset folder that is
// not there, no asset folder and no host reader (or one without kProbeAsset), a configuration named that cannot be read or is not one, an unusable data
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

// What a host or its tests may look at (frame thread): the running scene's class, "" when none.
std::string runningSceneName();
float viewScaleY();

}  // namespace embedded
