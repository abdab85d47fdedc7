// The effects more than one scene plays, by what they mean. An effect only one scene plays keeps
// its name in that scene's file.
#pragma once

inline constexpr const char* kTapSound = "Tap Button.mp3";                 // a tool or an item taken
inline constexpr const char* kButtonSound = "bubble pop.mp3";              // buttons, arrows, the camera
inline constexpr const char* kRewardSound = "particle 2.mp3";              // a look or a level finished
inline constexpr const char* kToolCompleteSound = "particle 1.mp3";        // a tool's step finished
inline constexpr const char* kPanelSound = "Panel Entry.mp3";              // a panel sliding in
inline constexpr const char* kToolEntrySound = "Tool Entry & Exit 1.mp3";  // tools, stands, slots coming in
inline constexpr const char* kPopupOpenSound = "pop up Window open.mp3";
inline constexpr const char* kPopupCloseSound = "pop up Window close.mp3";
inline constexpr const char* kCombSound = "comb.mp3";
inline constexpr const char* kSpraySound = "spray single.mp3";
inline constexpr const char* kTowelRubSound = "towel rub.mp3";
