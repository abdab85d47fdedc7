// Which frame is being run, and the count that repeats for ever; both shared by actions and
// schedules. Actions and schedules started during a frame first advance in the next one, whatever
// part of the frame started them (input, an action's callback, a schedule), so a 1 s delay started
// anywhere in frame N ends in frame N + 60.
#pragma once

#include <cstdint>

namespace eng {

// A repeat count meaning "for ever" (2^32 - 1): Repeat::create and Node::schedule take it.
inline constexpr unsigned kRepeatForever = 0xFFFFFFFFu;

// The number of the frame being run, or 0 between frames.
uint64_t currentFrameStamp();
void setCurrentFrameStamp(uint64_t frame);

}  // namespace eng
