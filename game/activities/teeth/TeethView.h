// Teeth brushing, reached through the setting panel's next button after bedtime. The girl's face is
// seen close up over a washbasin; a brush stand slides in on the left and a toothpaste stand on the
// right. One brushing is a cycle of three steps (`brushState`):
//   0  take a brush from the stand and lay it down by the basin (on the arrow);
//   1  take a tube and squeeze paste along the brush head (the arrow over the head);
//   2  take the prepared brush and scrub until the teeth dirt has faded away.
// The first clean-up rewards the player once (the background's opacity 254 records it); the
// player may brush again as often as liked.
//
// Stand brushes and tubes can be taken while their opacity is 255, not at 254.
#pragma once

#include <functional>
#include <string>

#include "game/app/layout_rows.h"
#include "game/app/scene_frame.h"

class SettingPanel;

class TeethView : public GameLayer {
public:
    static eng::Scene* createScene() { return makeScene<TeethView>(); }

    bool init() override;
    std::string className() const override { return "TeethView"; }

    // Takes a brush, a tube or the prepared brush.
    bool onTouchesBegan(const eng::Touch& touch) override;
    // Moves the eyeballs and the thing in hand, and does the step's work.
    void onTouchesMoved(const eng::Touch& touch) override;
    // Puts the thing in hand back; the brushing step calls it itself when the teeth are clean.
    void onTouchesEnded(const eng::Touch& touch) override;
    // The back key does nothing here.
    void onKeyReleased(eng::KeyCode) override {}

    // The girl blinks for 0.3 s every 5.3 s; stopping leaves her eyes shut.
    void Char_EyeBlink();
    void Char_StopEyeBlink();

    SettingPanel* getSettingPanel() const { return settingPanel; }

    // Added unscaled to the y of the girl's face pictures.
    static constexpr float kFaceRaise = 70.f;
    static constexpr float kStartLock = 2.2f;       // no touch is served before
    static constexpr float kReleaseLock = 0.5f;     // after letting go of a tool
    static constexpr float kToolReturn = 0.35f;     // a tool flying back to where it was taken
    static constexpr float kPasteFill = 2.f;        // the paste line filling the brush head
    static constexpr float kRubThrottle = 2.43f;    // at most one rub sound per this long
    static constexpr float kFoamGrowth = 0.005f;    // per brushing move on the teeth
    static constexpr float kEyeFollow = 0.02f;      // of the finger's movement

private:
    // ---- the flow, in order ----------------------------------------------------------------------
    void StartEntry();
    // Step 0: choose a brush and lay it down by the basin.
    bool TakeBrush(eng::Vec2 standPoint);
    void DragBrushToBasin();
    void LayBrushDown();
    // Step 1: squeeze a tube along the brush head.
    bool TakeTube(eng::Vec2 standPoint);
    void DragTubeToBrush();
    void SqueezePaste();
    void PasteOnBrush();
    // Step 2: brush the teeth.
    bool TakePreparedBrush();
    void BrushTeeth(const eng::Touch& touch);
    void TeethClean(const eng::Touch& touch);
    void ResetForNextBrushing();
    void RewardOnce();

    // Small pieces the steps share.
    eng::Sprite* standBrush(int n) const { return n == 1 ? brush1 : brush2; }
    eng::Sprite* standTube(int n) const { return n == 1 ? paste1 : paste2; }
    void ShowArrowAt(eng::Vec2 p);
    eng::Vec2 BelowMouth() const;
    eng::Vec2 EyeballsHome() const;
    void FlyBack(eng::Node* tool, eng::Vec2 home, bool park, std::function<void()> then);

    // ---- nodes (owned by the node tree) ----------------------------------------------------------
    SettingPanel* settingPanel = nullptr;
    eng::Sprite* background = nullptr;
    eng::Sprite* washbasin = nullptr;
    eng::Sprite* table = nullptr;
    eng::Sprite* girl = nullptr;
    eng::Sprite* mouth = nullptr;
    eng::Sprite* teethDirt = nullptr;
    eng::Sprite* hair = nullptr;
    eng::Sprite* eyeWhites = nullptr;
    eng::Sprite* eyeballs = nullptr;
    eng::Sprite* openEyes = nullptr;
    eng::Sprite* closedEyes = nullptr;
    eng::Sprite* leftPanel = nullptr;
    eng::Sprite* rightPanel = nullptr;
    eng::Sprite* brushStand = nullptr;
    eng::Sprite* brushStandBack = nullptr;
    eng::Sprite* brush1 = nullptr;
    eng::Sprite* brush2 = nullptr;
    eng::Sprite* pasteStand = nullptr;
    eng::Sprite* pasteStandBack = nullptr;
    eng::Sprite* paste1 = nullptr;
    eng::Sprite* paste2 = nullptr;
    eng::Sprite* movingBrush = nullptr;
    eng::ProgressTimer* pasteOnBrush = nullptr;
    eng::Sprite* movingTube = nullptr;
    eng::Sprite* arrow = nullptr;

    // ---- state -----------------------------------------------------------------------------------
    eng::Vec2 pasteHome;   // where the moving tube returns to
    eng::Vec2 brushHome;   // where the moving brush returns to
    int pasteNumber = 0;   // tube taken, 1 or 2
    int toolInHand = 0;    // 1 while the brush or the tube follows the finger
    int brushState = 0;    // 0 choose a brush, 1 put paste on it, 2 brush the teeth
    int brushNumber = 0;   // brush taken, 1 or 2
    float faceRaise = kFaceRaise;
    int brushingSound = 0;  // the last "brush_rub.mp3" started, to stop it

    eng::ParticleSystem* toolCompleteParticles = nullptr;
    eng::ParticleSystem* foamBubbles = nullptr;
    eng::ParticleSystem* fullScreenParticles = nullptr;

    using Row = NodeRow<TeethView>;
    static const Row kLayout[];
};
