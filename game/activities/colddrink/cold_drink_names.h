// The file names the cold drink's three source files share.
#pragma once

#include <string>

#include "game/app/sounds.h"

namespace colddrink {

inline constexpr const char* kStepBurstSound = "PARTICLE1.mp3";
inline constexpr const char* kCheerSound = "cheer.mp3";
inline constexpr const char* kPourSound = "add_water.mp3";
inline constexpr const char* kSparkleSound = "Sparkle68.mp3";
inline constexpr const char* kDoorSound = "fridge_Door.mp3";
inline constexpr const char* kRingPicture = "RoundIndication.png";
inline constexpr const char* kCapPicture = "Soda_Dhakan.png";

}  // namespace colddrink
