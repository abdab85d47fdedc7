// The file names the cold drink's three source files share, and the numbered picture names.
#pragma once

#include <cstdio>
#include <string>

namespace colddrink {

inline constexpr const char* kTapSound = "Tap Button.mp3";
inline constexpr const char* kPanelSound = "Panel Entry.mp3";
inline constexpr const char* kStandSound = "Tool Entry & Exit 1.mp3";
inline constexpr const char* kStepBurstSound = "PARTICLE1.mp3";
inline constexpr const char* kCheerSound = "cheer.mp3";
inline constexpr const char* kPourSound = "add_water.mp3";
inline constexpr const char* kSparkleSound = "Sparkle68.mp3";
inline constexpr const char* kDoorSound = "fridge_Door.mp3";
inline constexpr const char* kRingPicture = "RoundIndication.png";
inline constexpr const char* kCapPicture = "Soda_Dhakan.png";

// printf(pattern, a) or printf(pattern, a, b): "Soda_FlavourBottl_%d.png", "Soda_Use_Plat_%d_Ice_%d.png".
inline std::string Numbered(const char* pattern, int a) {
    char name[96];
    std::snprintf(name, sizeof name, pattern, a);
    return name;
}
inline std::string Numbered(const char* pattern, int a, int b) {
    char name[96];
    std::snprintf(name, sizeof name, pattern, a, b);
    return name;
}

}  // namespace colddrink
