// The parental gate: with the app configuration's `parental_gate` on, a button that would take the
// player out of the game (a link, the share sheet) first opens this popup over the running scene,
// and only a grown-up's answer lets it go on. The scene's touches and keys are held back while it
// is open; its own animations go on underneath, as under the other popups.
//
//   hold: press the round button and keep the finger on it for 3 s while the ring around it fills;
//         lifting that finger sooner closes the gate.
//   sum:  "What is seven times three?" written in words, with three answers to choose from; the
//         task and the order of the answers are drawn from the game's seeded random engine.
//
// The right answer closes the gate and runs what the button does without a gate (the same sounds,
// host call or link); a wrong answer, the close button, the back key and leaving for the background
// close it and nothing leaves. With the setting off a button goes straight on, as it always has.
//
//   else if (HitTest(rateButton, touchPoint)) ParentalGate::Ask(this, "rate", [this] { PressRate(); });
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/node.h"
#include "game/app/config.h"

class GameLayer;

namespace eng {
class Label;
class Layer;
class LayerColor;
class ProgressTimer;
class Sprite;
struct Touch;
}  // namespace eng

// What the gate did, for traces: shown (with its task), passed, or refused (and why).
struct ParentalGateEvent {
    enum class Kind { Shown, Passed, Refused };
    Kind kind = Kind::Shown;
    std::string task;    // "hold" or "sum"
    std::string button;  // which button asked, e.g. "rate"
    std::string scene;   // the asking scene's class
    std::string question;  // sum: the question as shown
    std::vector<int> choices;  // sum: the answers, left to right
    int answer = 0;            // sum: the right one
    std::string why;  // refused: "wrong", "close", "back", "released", "background"
};
using ParentalGateObserver = std::function<void(const ParentalGateEvent&)>;
// Sees every gate event (the app writes them to its trace); an empty function stops it.
void setParentalGateObserver(ParentalGateObserver observer);

class ParentalGate : public eng::Node {
public:
    // With the gate off runs `pass` at once. Otherwise opens the gate over the scene that `scene`
    // belongs to; `pass` runs only when the task is solved. A gate already open takes no second one
    // (nothing runs).
    static void Ask(GameLayer* scene, const char* button, std::function<void()> pass);
    // The gate open in the running scene, or null.
    static ParentalGate* open();
    // The app leaves for the background: an open gate closes and nothing leaves.
    static void CloseForBackground();

    std::string className() const override { return "ParentalGate"; }

    static constexpr float kHoldSeconds = 3.f;

    ParentalGateMode mode() const { return mode_; }
    eng::Node* getPanelLayer() const;
    eng::Sprite* getCloseButton() const { return closeButton; }
    eng::Sprite* getHoldButton() const { return holdButton; }
    eng::ProgressTimer* getRing() const { return ring; }
    eng::Label* getQuestionLabel() const { return questionLabel; }
    eng::Sprite* getAnswerButton(int i) const { return (i >= 0 && i < 3) ? answerButtons[static_cast<size_t>(i)] : nullptr; }
    int getChoice(int i) const { return (i >= 0 && i < 3) ? choices[static_cast<size_t>(i)] : 0; }
    int getAnswer() const { return answer; }
    // Every picture the gate shows.
    static std::vector<std::string> Pictures();

    void onEnter() override;
    void onExit() override;

    // Made by Ask.
    ParentalGate(ParentalGateMode mode, std::string button, std::string scene, std::function<void()> pass);
    void Build();
    void BuildHold();
    void BuildSum();
    void DrawTask();

    bool TouchBegan(const eng::Touch& touch);
    void TouchEnded(const eng::Touch& touch);
    void StartHolding(int touchId);
    void Pass();
    void Refuse(const char* why);
    // Takes the gate off the scene and gives the scene its input back.
    void Close();
    ParentalGateEvent Event(ParentalGateEvent::Kind kind) const;

    ParentalGateMode mode_;
    std::string button_;
    std::string scene_;
    std::function<void()> pass_;
    bool closed_ = false;

    eng::LayerColor* dim = nullptr;
    eng::Layer* panelLayer = nullptr;
    eng::Sprite* panel = nullptr;
    eng::Sprite* closeButton = nullptr;
    eng::Label* titleLabel = nullptr;
    // hold
    eng::Sprite* holdButton = nullptr;
    eng::Sprite* ringBack = nullptr;
    eng::ProgressTimer* ring = nullptr;
    eng::Label* hintLabel = nullptr;
    int holdingTouch = -1;  // the finger on the hold button, -1 for none
    // sum
    eng::Label* questionLabel = nullptr;
    std::array<eng::Sprite*, 3> answerButtons{};
    std::array<int, 3> choices{};
    int factorA = 7, factorB = 3, answer = 21;
    std::string question;
};
