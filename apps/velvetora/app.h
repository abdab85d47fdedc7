// The velvetora executable as a library: the game in a window or headless, scripts, traces,
// dumps and recordings. main() only hands its arguments to runMain.
//
// One frame step (the same in a window, at real speed, and headless, as fast as it goes):
//   1. the desktop host delivers what it queued (native callbacks, lifecycle hooks, its overlay);
//   2. the director runs a frame (queued input first) -- or, while the frame loop is stopped
//      (the app in the background), no frame runs but 1/60 s of game time and wall clock passes;
//   3. the host's clock moves on by the step.
// The wall clock is --clock (default: now) + game time + every `clock +S` of a script.
#pragma once

#include <string>
#include <vector>

#include "apps/velvetora/options.h"

namespace app {

// Exit codes.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// Parses the arguments (without argv[0]) and runs; returns the exit code.
int runMain(const std::vector<std::string>& args);
int run(const Options& options);

}  // namespace app
