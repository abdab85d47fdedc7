// Work handed to the frame loop from other threads.
//
// Everything in the engine and the game runs on one thread, the one that steps the frames. A host
// that lives on other threads (a phone's UI thread delivering its callbacks and touches) hands its
// work over here: runOnFrameThread runs it at once when called on the frame thread, and otherwise
// queues it; the queue is emptied at the start of the next frame step (or idle step, so a call that
// arrives while the app is in the background still runs), in the order the calls arrived.
//
// The frame thread is the last one that created the view or stepped a frame; before that there is
// none, and all work waits. (The shared library binds its own frame thread to the thread that
// created the game: apps/libvelvetora/embedded_game.h.)
#pragma once

#include <cstddef>
#include <functional>

namespace eng {

// Makes the calling thread the frame thread (the director does this; tests and hosts may too).
void markFrameThread();
// Whether the calling thread is the frame thread.
bool onFrameThread();

// Runs `work` now on the frame thread; from any other thread queues it for the next frame.
void runOnFrameThread(std::function<void()> work);
// Queues `work` for the next frame from any thread, even the frame thread itself.
void postToFrameThread(std::function<void()> work);
// Runs what was queued before this call, in order (work it queues waits for the next call).
// Called by the director at the start of each step; does nothing off the frame thread.
void runQueuedWork();
// How many pieces of work wait.
size_t queuedWork();
// Drops what waits (the director's shutdown).
void clearQueuedWork();

}  // namespace eng
