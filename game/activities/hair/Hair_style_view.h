// The hair styling activity for the style in which_hairstyle (1 to 4; any other number styles the
// chooser's first). The girl sits with loose hair; a comb slides in from the right. The player
// drags the comb over a pulsing pointer: every 50 strokes over it make one styling step (a hair
// layer changes picture, fades or turns; stars, a praise voice), and the comb flies back to be
// picked up again where the pointer shows next. After the style's last step the comb leaves, a
// spray slides in, and 100 sprays over the pointer finish the hairdo; the spray leaves and the
// activity completes (counted once per visit from the level map). The back button returns to a new
// chooser. Style 1 has seven steps, style 2 thirteen, style 3 ten, style 4 three.
//
// Markers in opacities: the comb at 100 has done its work (and takes no pick-up any more); the
// spray at 254 is in use or finished, at 255 ready.
#pragma once

#include <cstdint>
#include <string>

#include "game/app/layout_rows.h"
#include "game/app/scene_frame.h"

class SettingPanel;

class Hair_style_view : public GameLayer {
public:
    static eng::Scene* createScene() { return makeScene<Hair_style_view>(); }

    bool init() override;
    std::string className() const override { return "Hair_style_view"; }

    // Picks up the comb or the spray, or presses the back button.
    bool onTouchesBegan(const eng::Touch& touch) override;
    // Moves the tool in hand and counts its strokes over the pointer; runs the styling steps.
    void onTouchesMoved(const eng::Touch& touch) override;
    // Sends the tool in hand back to its place; a styling step calls it itself.
    void onTouchesEnded(const eng::Touch& touch) override;
    // The back key does nothing here.
    void onKeyReleased(eng::KeyCode) override {}

    // Brings the spray in, once the comb has left.
    void spray_come();
    // Sends the spray away, then completes the activity.
    void spray_exit();
    // The completion: the burst, and LevelRateCount raised once per visit from the level map.
    void view_done();

    // The hair layers by role: the base hair and the overlays L2 to L5 (null where a style has none).
    enum class Hair : uint8_t { Base, L2, L3, L4, L5 };
    eng::Sprite* getHair(Hair role) const;
    eng::Sprite* getPiece(int n) const { return n >= 1 && n <= kPieceCount ? pieces[n - 1] : nullptr; }
    eng::Sprite* getComb() const { return comb; }
    eng::Sprite* getSpray() const { return spray; }
    eng::Sprite* getPointer() const { return pointer; }
    eng::Sprite* getSecondPointer() const { return secondPointer; }
    eng::Sprite* getBackButton() const { return backButton; }
    eng::Sprite* getBackground() const { return background; }
    eng::ParticleSystem* getSprayMist() const { return sprayMist; }
    eng::ParticleSystem* getStars() const { return stars; }
    eng::ParticleSystem* getCompletionParticles() const { return completionParticles; }
    SettingPanel* getSettingPanel() const { return settingPanel; }
    int getStyle() const { return style; }
    int getStage() const { return stage; }
    int getSubStep() const { return subStep; }
    int getStrokeCount() const { return strokeCount; }
    int getSprayCount() const { return sprayCount; }
    bool isToolInHand() const { return toolInHand != 0; }
    bool isCombDone() const { return combDone; }

    static constexpr int kStyleCount = 4;
    static constexpr int kPieceCount = 6;       // style 3's extra pieces
    static constexpr int kStrokeThreshold = 50;  // comb strokes a step
    static constexpr int kSprayStrokes = 100;
    static constexpr int kSprayFinished = 300;   // the spray count once done: never 100 again
    static constexpr float kStartLock = 1.5f;    // no touch is served before
    static constexpr float kCombThrottle = 0.48f;  // at most one comb sound per this long
    static constexpr float kSprayThrottle = 0.5f;
    static constexpr uint8_t kCombDone = 100;      // the comb's opacity once its work is done
    // The tools' resting place (design), and how far right of it they wait off screen.
    static constexpr float kToolX = 669.f, kToolY = 315.f, kToolAway = 1024.f;
    static constexpr float kMinTouchY = 150.f;     // a held tool stays above the bottom

private:
    // ---- construction ----------------------------------------------------------------------------
    void BuildHair();
    void BuildStyleThreePieces();
    void StartCombEntry();

    // ---- the tools, in flow order ----------------------------------------------------------------
    bool TakeComb();
    bool TakeSpray();
    bool PressBack();
    void CombStroke(const eng::Touch& touch);
    void SprayStroke();
    void ReleaseComb();
    void ReleaseSpray();

    // ---- the styling steps (Hair_style_steps.cpp) ------------------------------------------------
    void NextStep(const eng::Touch& touch);
    void StyleOneStep(const eng::Touch& touch);
    void StyleTwoStep(const eng::Touch& touch);
    void StyleThreeStep(const eng::Touch& touch);
    void StyleFourStep(const eng::Touch& touch);
    void PlaceStyleThreePointers();
    void Praise(eng::Vec2 starsAt);
    void PraiseAndRelease(const eng::Touch& touch);
    void LastStepExit();

    // Small pieces the steps share.
    eng::Vec2 ToolHome() const;
    void SlideIn(eng::Sprite* tool);
    void ReturnToPlace(eng::Sprite* tool);
    eng::FiniteTimeAction* ToolPulse() const;

    // ---- nodes (owned by the node tree) ----------------------------------------------------------
    SettingPanel* settingPanel = nullptr;
    eng::Sprite* background = nullptr;
    eng::Sprite* backButton = nullptr;
    eng::Layer* hairLayer = nullptr;
    eng::Sprite* girl = nullptr;
    eng::Sprite* cutPart = nullptr;
    eng::Sprite* baseHair = nullptr;
    eng::Sprite* hairL2 = nullptr;
    eng::Sprite* hairL3 = nullptr;
    eng::Sprite* hairL4 = nullptr;
    eng::Sprite* hairL5 = nullptr;
    eng::Sprite* pieces[kPieceCount] = {};
    eng::Sprite* comb = nullptr;
    eng::Sprite* spray = nullptr;
    eng::ParticleSystem* sprayMist = nullptr;
    eng::Sprite* pointer = nullptr;
    eng::Sprite* secondPointer = nullptr;
    eng::ParticleSystem* stars = nullptr;
    eng::ParticleSystem* completionParticles = nullptr;

    // ---- state -----------------------------------------------------------------------------------
    int style = 1;          // which_hairstyle as built (1 to 4)
    int strokeCount = 0;    // comb strokes over the pointer in the current step
    int strokeThreshold = kStrokeThreshold;
    int stage = 1;          // the next comb step of styles 1, 2 and 4
    int subStep = 0;        // the next step of style 3 (0 to 9)
    int sprayCount = 0;
    int heldTool = 0;       // 1 comb, 2 spray
    uint8_t toolInHand = 0; // set while the comb or the spray follows the finger
    bool combDone = false;  // the last step has run: the comb takes no pick-up
    int effectId = 0;       // the comb or spray sound last started

    using Row = NodeRow<Hair_style_view>;
    // A row of the hair-layer table: the style it belongs to and the row that makes the layer.
    struct HairRow {
        int style;
        Row row;
    };
    static const Row kLayout[];
    static const Row kGirlRows[2];
    static const HairRow kHairLayers[];
    static const Row kCutPartRows[2];
    static const Row kTools[];
};
