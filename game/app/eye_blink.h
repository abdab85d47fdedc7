// The girl's blinking, shared by the activities that show her awake (teeth brushing, the spa): two
// endless loops on the open and the closed eyes, so that she shuts her eyes for 0.3 s every 5.3 s.
#pragma once

namespace eng {
class Node;
}

// Timing of one blink cycle: open for 1 s, shut for 0.3 s, open for 4 s, again and again.
inline constexpr float kBlinkWaitBefore = 1.f;
inline constexpr float kBlinkShut = 0.3f;
inline constexpr float kBlinkWaitAfter = 4.f;

// Shows the open eyes, hides the closed ones, ends whatever both were doing and starts the two
// loops (repeat count 2^32 - 1): the closed eyes wait 1 s, show, wait 0.3 s, hide, wait 4 s; the
// open eyes wait 1 s, hide, wait 0.3 s, show, wait 4 s. Null eyes are left alone.
void Char_EyeBlink(eng::Node* closedEyes, eng::Node* openEyes);
// Ends both loops and leaves the eyes shut: closed eyes shown, open eyes hidden. Scenes also use it
// to close the eyes while a tool works on the face.
void Char_StopEyeBlink(eng::Node* closedEyes, eng::Node* openEyes);
