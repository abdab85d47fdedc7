// The spa, level 2 of the map. The girl sits on the right with dirty hair, a dirty face, pimples,
// stray eyebrow hairs, dark circles and a dusty nose; a tool panel of three pages slides in on the
// left. The player takes the lit tool from its slot, drags it over the girl until its work is done,
// and the next tool lights up; after the last tool a juice comes onto the panel, and drinking it
// ends the spa with its reward.
//
// Tool numbers run 1 to 15: there is no tool 7, tool 14 has a slot picture but is never taken,
// tools 3 and 11 are the same shower head and the towel (4) is used three times. 16 is the juice.
//
// State kept in opacities, never seen by the player:
//   slot         255 the tool that may be taken now, 150 dimmed (not reached yet or done);
//   face marker  255 not yet touched by the tool in use, 254 (or 0, or hidden) touched;
//   hair marker  255 not yet combed, 254 combed.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "game/app/layout_rows.h"
#include "game/app/scene_frame.h"

class SettingPanel;

class SpaView : public GameLayer {
public:
    static SpaView* create() { return createLayer<SpaView>(); }
    static eng::Scene* createScene() { return wrapInScene(create()); }

    bool init() override;
    std::string className() const override { return "SpaView"; }

    // Turns pages, takes tools and serves the popups; always claims the touch.
    bool onTouchesBegan(const eng::Touch& touch) override;
    // Drives the tool in hand (or what the open popup holds).
    void onTouchesMoved(const eng::Touch& touch) override;
    // Lets go of the tool in hand.
    void onTouchesEnded(const eng::Touch& touch) override;
    // The back key does nothing here.
    void onKeyReleased(eng::KeyCode) override {}

    // The girl blinks for 0.3 s every 5.3 s; stopping leaves her eyes shut.
    void Char_EyeBlink();
    void Char_StopEyeBlink();
    // Shows the page held in panelPage: its slots grow in one after the other.
    void SideNextPrev();
    // Dims the finished tool's slot and lights the next tool's.
    void EnableTool();
    // Moves the hint arrow to `position`, turned by `rotation` degrees, and starts its pulse.
    void ShowArrowIndication(float rotation, eng::Vec2 position);
    // Stops the hint arrow and parks it.
    void HideArrowIndication();
    // The praise of a finished tool: a voice, the burst at `position` and its sound; the current
    // tool is marked done.
    void ToolCompleteParticle(eng::Vec2 position);
    // Ends the rub sounds' throttle and every sound effect.
    void StopSound();
    // When every tool is done: the panel makes way for the juice.
    void ViewComplete();

    // The eyebrow popup: the girl's eyebrows close up, 24 stray hairs plucked one at a time.
    void Create_Eyebrow_Popup();
    void EyebrowPopupClose();
    void EyebrowPopup_Char_EyeBlink();
    void EyebrowPopup_Char_StopEyeBlink();
    // The juice popup: one of six juices dropped into the basket.
    void Create_Juice_Popup();
    void JuicePopupClose();

    // ---- tool numbers --------------------------------------------------------------------------
    static constexpr int kToolCount = 15;
    static constexpr int kJuice = 16;
    static constexpr int kComb = 1, kSoap = 2, kShower = 3, kTowel = 4, kPimpleTool = 5, kTweezers = 6,
                         kDarkCircleTool = 8, kMaskBrush = 9, kEyePatch = 10, kSecondShower = 11, kNoseStrip = 12,
                         kSteamer = 13, kSlotOnly = 14, kPowderPuff = 15;
    // Whether tool n has a slot that can ever be taken (not 7, not 14).
    static bool isTakable(int tool) { return tool >= 1 && tool <= kToolCount && tool != 7 && tool != kSlotOnly; }

    // ---- timing, in seconds --------------------------------------------------------------------
    static constexpr float kStartLock = 2.8f;      // no touch is served before
    static constexpr float kReleaseLock = 1.f;     // after a tool is let go
    static constexpr float kToolReturn = 0.6f;     // a released tool easing back home
    static constexpr float kPanelEntryDelay = 1.f;
    static constexpr float kEntryGrowDelay = 1.3f; // then 0.15 s more for each of the first page's slots
    static constexpr float kEntryGrowStep = 0.15f;
    static constexpr float kPageGrowStep = 0.11f;
    static constexpr float kPageTurnDelay = 0.7f;  // the automatic page turns after steps 5 and 11
    static constexpr float kCombThrottle = 0.48f;
    static constexpr float kSoapThrottle = 1.28f;
    static constexpr float kTowelThrottle = 0.79f;
    static constexpr float kDarkCircleThrottle = 0.74f;
    static constexpr float kMaskThrottle = 1.1f;
    static constexpr float kPluckThrottle = 0.22f;  // between two plucks in the eyebrow popup
    static constexpr float kViewCompleteDelay = 0.8f;
    static constexpr float kDrinkTime = 2.7f;
    // The glass set-up follows the drop when the juice popup has gone: 0.5 s into the basket,
    // 0.5 s of praise, then the popup's 0.4 s wait and 0.5 s slide.
    static constexpr float kGlassSetUpDelay = 1.9f;
    // Moves and taps are kept above this scene y.
    static constexpr float kLowestToolY = 150.f;

    // Where the towel waits between its uses, off screen to the right of the table.
    static eng::Vec2 TowelWaitingPlace();

    // ---- what tests and tours look at ------------------------------------------------------------
    SettingPanel* getSettingPanel() const { return settingPanel; }
    eng::Sprite* getPanelSlot(int tool) const { return inRange(tool) ? panelSlots[index(tool)] : nullptr; }
    eng::Sprite* getMoveTool(int tool) const { return inRange(tool) ? moveTools[index(tool)] : nullptr; }
    eng::Layer* getPanelLayer() const { return panelLayer; }
    eng::Layer* getCharacterLayer() const { return characterLayer; }
    eng::Sprite* getNextPageArrow() const { return nextPageArrow; }
    eng::Sprite* getPreviousPageArrow() const { return previousPageArrow; }
    eng::Sprite* getBackground() const { return background; }
    eng::Sprite* getToolProbe() const { return toolProbe; }
    eng::Sprite* getStreamProbe() const { return streamProbe; }
    eng::Sprite* getHintArrow() const { return hintArrow; }
    const std::array<eng::Sprite*, 16>& getFaceMarkers() const { return faceMarkers; }
    const std::array<eng::Sprite*, 16>& getWaterDrops() const { return waterDrops; }
    const std::array<eng::Sprite*, 8>& getHairMarkers() const { return hairMarkers; }
    const std::array<eng::Sprite*, 8>& getHairArrows() const { return hairArrows; }
    const std::array<eng::Sprite*, 4>& getPimples() const { return pimples; }
    eng::Vec2 getFacePoint(int k) const { return facePoints[static_cast<size_t>(k - 1)]; }
    eng::Vec2 getToolHome() const { return toolHome; }
    int getPanelPage() const { return panelPage; }
    int getToolInHand() const { return toolInHand; }
    int getCurrentTool() const { return currentTool; }
    int getStepCount() const { return stepCount; }
    int getTowelState() const { return towelState; }
    bool isToolDone(int tool) const { return tool >= 0 && tool <= kJuice && toolDone[static_cast<size_t>(tool)] == 1; }
    int getSpaComplete() const { return spaComplete; }
    int getPatchCount() const { return patchCount; }
    int getSteamDone() const { return steamDone; }
    int getRewardGiven() const { return rewardGiven; }
    const std::array<eng::Sprite*, 2>& getDarkCircles() const { return darkCircles; }
    const std::array<eng::Sprite*, 2>& getEyePatches() const { return eyePatches; }
    const std::array<eng::Sprite*, 10>& getEyebrowHairs() const { return eyebrowHairs; }
    eng::Sprite* getJuicePanel() const { return juicePanel; }
    eng::Layer* getGlassLayer() const { return glassLayer; }
    eng::Sprite* getGlassPicture1() const { return glassPicture1; }
    eng::ProgressTimer* getJuiceLevel() const { return juiceLevel; }
    // The popups' nodes, null while the popup is closed.
    bool isEyebrowPopupOpen() const { return eyebrowPopupOpen != 0; }
    eng::Layer* getEyebrowPopupLayer() const { return eyebrowPopupLayer; }
    eng::Sprite* getPopupTweezers() const { return popupTweezers; }
    eng::Sprite* getEyebrowCloseButton() const { return eyebrowCloseButton; }
    eng::Sprite* getPopupArrow() const { return popupArrow; }
    eng::Sprite* getPopupOpenEyes() const { return popupOpenEyes; }
    eng::Sprite* getPopupClosedEyes() const { return popupClosedEyes; }
    // 12 left hairs, then 12 right hairs.
    const std::array<eng::Sprite*, 24>& getPopupHairs() const { return popupHairs; }
    int getPluckSide() const { return pluckSide; }
    bool isJuicePopupOpen() const { return juicePopupOpen != 0; }
    eng::Layer* getJuicePopupLayer() const { return juicePopupLayer; }
    eng::Sprite* getJuiceCloseButton() const { return juiceCloseButton; }
    eng::Sprite* getBasketBack() const { return basketBack; }
    const std::array<eng::Sprite*, 6>& getJuiceChoices() const { return juiceChoices; }
    int getJuiceKind() const { return juiceKind; }
    int getChoiceInHand() const { return choiceInHand; }
    int getGlassState() const { return glassState; }

    // One row of the tool table: the tool's slot and moving picture, how it is held and what it
    // starts when taken.
    enum class StartAction : uint8_t { None, HairArrows, CloseEyes, Shower, Steam, Powder };
    struct ToolRow {
        const char* slotPicture;  // null: no slot (tool 7)
        Spot slotAt;             // in the panel layer
        const char* movePicture;  // null: never taken (tools 7 and 14)
        eng::Vec2 grip;           // design offset from the finger when taken
        eng::Vec2 dragGrip;       // and while dragged
        StartAction start;
    };
    static const ToolRow kTools[kToolCount];

private:
    // ---- building ------------------------------------------------------------------------------
    void BuildArrays();
    void StartEntry();
    void StartDrips();
    void GrowSlotIn(eng::Sprite* slot, float delay, int k);

    // ---- the panel and the protocol every tool follows -------------------------------------------
    bool TurnPage(eng::Vec2 panelPoint);
    bool TakeTowelFromTable();
    bool TakeToolFromSlot(eng::Vec2 panelPoint);
    void StartTool(int tool);
    void DragTool();
    // What onTouchesEnded does: the tool in hand goes home.
    void ReleaseTool();
    // A finished tool lets go and is praised at `at`.
    void FinishAt(eng::Vec2 at);
    void CloseEyes() { Char_StopEyeBlink(); }
    void ShowWaterDrops();
    void ResetFaceMarkers();
    eng::Sprite* slot(int tool) const { return getPanelSlot(tool); }
    eng::Sprite* moveTool(int tool) const { return getMoveTool(tool); }
    eng::Vec2 gripOffset(int tool, bool dragging) const;

    // ---- the first page's tools ------------------------------------------------------------------
    void CombHair();
    void SoapFace();
    bool CoverFacePoint(eng::Sprite* cover, const char* sound, float throttle);
    void RinseFace();
    void DryFace();
    void RemovePimples();
    // The towel after a use: a short wait, then off to the right where it waits for the next.
    void SendTowelAway();
    // The end of the towel's second or third use, taken from the table.
    void TowelUseOver();

    // ---- the second and third pages' tools --------------------------------------------------------
    void TouchEyebrowWithTweezers();
    void FadeDarkCircles();
    void SpreadMask();
    void PlaceEyePatch();
    void WashOffMaskAndPatches();
    void ApplyNoseStrip();
    void PeelNoseStrip();
    void SteamFace();
    void PowderFace();
    // The towel slides in from its waiting place onto the table, to be taken from there.
    void SlideTowelOntoTable();
    // The praise and the hand-on of the tool given (the nose strip's, known at its hit).
    void PraiseTool(eng::Vec2 position, int tool);
    void EnableToolAfter(int tool);

    // ---- the eyebrow popup -----------------------------------------------------------------------
    bool EyebrowPopupTouch(const eng::Touch& touch);
    void PluckEyebrows();
    void ReleasePopupTweezers();
    eng::Sprite* popupHair(int side, int k) const {
        return popupHairs[static_cast<size_t>((side == 0 ? 12 : 0) + k - 1)];
    }

    // ---- the juice and the drink -----------------------------------------------------------------
    bool TakeJuice(eng::Vec2 panelPoint, eng::Vec2 glassPoint);
    bool JuicePopupTouch(const eng::Touch& touch);
    void DragJuiceChoice();
    void DropJuice(eng::Sprite* choice);
    void ReleaseJuiceChoice();
    void SetUpGlass();
    void TakeGlass();
    void DragGlass();
    void EndOfDrink();
    void ReleaseGlass();
    eng::Sprite* juiceChoice(int k) const { return juiceChoices[static_cast<size_t>(k - 1)]; }

    static bool inRange(int tool) { return tool >= 1 && tool <= kToolCount; }
    static size_t index(int tool) { return static_cast<size_t>(tool - 1); }

    // ---- nodes (owned by the node tree) ----------------------------------------------------------
    SettingPanel* settingPanel = nullptr;
    eng::Sprite* background = nullptr;
    eng::Layer* panelLayer = nullptr;
    eng::Sprite* panelPicture = nullptr;
    std::array<eng::Sprite*, kToolCount> panelSlots{};  // entry 6 (tool 7) stays empty
    eng::Sprite* juicePanel = nullptr;
    eng::Sprite* nextPageArrow = nullptr;
    eng::Sprite* previousPageArrow = nullptr;
    eng::Layer* glassLayer = nullptr;
    eng::Sprite* glassPicture1 = nullptr;
    eng::Sprite* glassPicture3 = nullptr;
    eng::Sprite* glassPicture4 = nullptr;
    eng::ProgressTimer* juiceLevel = nullptr;

    // ---- state -----------------------------------------------------------------------------------
    int panelPage = 0;    // page shown: 0, 1 or 2
    int toolInHand = 0;   // 1 while a tool follows the finger
    int currentTool = 0;  // the tool taken last, 16 for the juice
    eng::Vec2 toolHome;   // where the tool in hand goes back to

    eng::Layer* characterLayer = nullptr;
    eng::Sprite* girlBack = nullptr;
    eng::Sprite* girl = nullptr;
    eng::Sprite* openEyes = nullptr;
    eng::Sprite* closedEyes = nullptr;
    eng::Sprite* hair = nullptr;
    eng::Sprite* backHair = nullptr;
    eng::Sprite* dirtyHair = nullptr;
    eng::Sprite* noseDust = nullptr;
    eng::Sprite* faceDirt = nullptr;
    eng::Sprite* mask1 = nullptr;
    eng::Sprite* mask2 = nullptr;  // the soap foam
    std::array<eng::Sprite*, 4> pimples{};
    std::array<eng::Sprite*, 2> darkCircles{};
    std::array<eng::Sprite*, 2> eyePatches{};
    std::array<eng::Sprite*, 10> eyebrowHairs{};

    std::array<eng::Sprite*, 16> faceMarkers{};
    std::array<eng::Sprite*, 16> waterDrops{};
    std::array<eng::Sprite*, 8> hairMarkers{};
    std::array<eng::Sprite*, kToolCount> moveTools{};  // entries 6 and 13 (tools 7 and 14) stay empty
    std::array<eng::Sprite*, 8> hairArrows{};
    eng::Sprite* toolProbe = nullptr;
    eng::Sprite* streamProbe = nullptr;
    eng::Sprite* hintArrow = nullptr;
    std::array<eng::Vec2, 16> facePoints{};

    eng::ParticleSystem* hairParticles = nullptr;
    eng::ParticleSystem* toolCompleteParticles = nullptr;
    eng::ParticleSystem* showerParticles = nullptr;
    eng::ParticleSystem* pimpleParticles = nullptr;
    eng::ParticleSystem* steamParticles = nullptr;
    eng::ParticleSystem* powderParticles = nullptr;
    eng::ParticleSystem* fullScreenParticles = nullptr;

    int stepCount = 0;   // progress of the tool in use
    int patchCount = 0;  // eye patches on, 0 to 2
    int towelState = 0;  // 0 no towel waiting, 1 lying on the table, 2 that use is over
    std::array<int, kJuice + 1> toolDone{};  // by tool number, 1 once the tool's step is done
    int spaComplete = 0;
    int rewardGiven = 0;
    int steamDone = 0;   // 2 once the steamer has finished

    // ---- the popups ------------------------------------------------------------------------------
    eng::Layer* eyebrowPopupLayer = nullptr;
    uint8_t eyebrowPopupOpen = 0;
    eng::Sprite* eyebrowBackdrop = nullptr;
    eng::Sprite* eyebrowBackground = nullptr;
    eng::Sprite* popupOpenEyes = nullptr;
    eng::Sprite* popupClosedEyes = nullptr;
    eng::Sprite* eyebrowCloseButton = nullptr;
    std::array<eng::Sprite*, 24> popupHairs{};
    eng::Sprite* popupTweezers = nullptr;
    eng::Sprite* popupArrow = nullptr;
    eng::Vec2 popupTouchPoint;
    int pluckSide = 0;  // 0 the right eyebrow, 1 the left

    eng::Layer* juicePopupLayer = nullptr;
    uint8_t juicePopupOpen = 0;
    eng::Sprite* juiceBackground = nullptr;
    eng::Sprite* juiceBackBackground = nullptr;
    eng::Sprite* juiceCloseButton = nullptr;
    eng::Sprite* basketBack = nullptr;
    eng::Sprite* basketFront = nullptr;
    std::array<eng::Sprite*, 6> juiceChoices{};
    eng::Sprite* finishedJuice = nullptr;
    eng::Vec2 juiceTouchPoint;
    int juiceKind = 1;     // the juice chosen, 1 to 6
    int choiceInHand = 0;  // 0 none, 1 a choice follows the finger, 2 dropped
    int glassState = 0;    // 0 waiting on the panel, 1 in hand, 2 drinking or going back

    using Row = NodeRow<SpaView>;
    // The single nodes in the order they are added: the panel, the girl, then the probes, the
    // emitters and the hint arrow; the rows of alike nodes come between the last two.
    static const Row kPanelLayout[];
    static const Row kCharacterLayout[];
    static const Row kToolLayout[];
    static const Row kEyebrowPopupLayout[];
    static const Row kJuicePopupLayout[];
};
