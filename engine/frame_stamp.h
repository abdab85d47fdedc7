// Which frame is being run. Actions and schedules started during a frame first advance in the
// next one, whatever part of the frame started them (input, an action's callback, a schedule),
// so a 1 s delay started anywhere in frame N ends in frame N + 60.
#pragma once

#include <cstdint>

namespace eng {

// The number of the frame being run, or 0 between frames.
uint64_t currentFrameStamp();
void setCurrentFrameStamp(uint64_t frame);

}  // namespace eng
