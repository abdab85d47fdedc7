// The cold drink, level 6 of the map. The player makes a fizzy drink station by station, in a fixed
// order: choose one of ten flavours in a scroller, pop the bottle's cap with an opener, pour the
// flavour into an empty bottle, carbonate it at the soda machine, pour it into a glass, choose an
// ice tray, fill it from the water jug, freeze it, tip the ice into the glass, decorate the glass in
// six stages (four decorations, two of stickers) and drink it by holding the drink spot.
//
// Every station lives on one main layer and slides in and out sideways by 800; nothing is made
// later but the two flavour streams, the flying cap, the flying ice cubes and the stickers.
//
// State kept in nodes:
//   tag 1 on the opener, flavour bottle, soda bottle, jug or chosen tray: it follows the finger;
//   opacity 255 on a draggable or tappable node: ready; 254 (which looks the same): busy or done;
//   the soda machine at 254: its button is pressed or the bottle is not in yet;
//   a flavour choice or decoration item at 254 (and tinted): the one chosen.
//
// The scene is split by concern: this header and ColdDrinksView.cpp (layout, hints, praise, the
// station changes and the order of the touch checks), ColdDrinksMaking.cpp (the drink's making)
// and ColdDrinksDecoration.cpp (decorating and drinking).
#pragma once

#include <array>
#include <string>

#include "game/app/layout_rows.h"
#include "game/app/scene_frame.h"

class SettingPanel;

class ColdDrinksView : public GameLayer {
public:
    static ColdDrinksView* create() { return createLayer<ColdDrinksView>(); }
    static eng::Scene* createScene() { return wrapInScene(create()); }

    bool init() override;
    std::string className() const override { return "ColdDrinksView"; }

    bool onTouchesBegan(const eng::Touch& touch) override;
    void onTouchesMoved(const eng::Touch& touch) override;
    void onTouchesEnded(const eng::Touch& touch) override;
    // The back key does nothing here.
    void onKeyReleased(eng::KeyCode) override {}

    // ---- shared routines -------------------------------------------------------------------------
    // Hint `type` 1..12 (the ring on a spot, or the hand playing a gesture); others do nothing. It
    // only adds a motion: the caller hides the hint before.
    void CallIndication(int type);
    // The ring and the hand off screen; the hand's motion stops (the ring turns on off screen).
    void HideIndication();
    // The ten rings over the tray choices stop and hide.
    void Hide_Round_Indication();
    // One praise voice from the shared random engine, stopping the one still playing.
    void Random_Vocal();
    // The step burst at `position` (main layer) with this scene's sound, or, when `celebrate`, the
    // cheer and the full-screen burst where it stands.
    void Tool_Complete_Particle(eng::Vec2 position, bool celebrate);
    // Station changes.
    void EnterIcePlat();
    void EnterFreezer();
    void FreezOutside();
    // Decoration category `category` onto the ten items, scrolled out of view, scroller touch off.
    void changeDecorationPnlItem(int category);

    SettingPanel* getSettingPanel() const { return settingPanel; }

    // ---- what a test or a tour may look at ------------------------------------------------------
    int getChosenFlavour() const { return chosenFlavour; }
    int getChosenPlate() const { return chosenPlate; }
    int getDecorationStep() const { return decorationStep; }
    int getStickerCount() const { return stickerCount; }
    bool getIsBottleFilled() const { return isBottleFilled; }
    bool getIsIceFrozen() const { return isIceFrozen; }
    bool getIsDrinkArmed() const { return isDrinkArmed; }
    bool getIsDrinking() const { return isDrinking; }
    bool getIsStickerMode() const { return isStickerMode; }
    bool getIsFreezerArmed() const { return isFreezerArmed; }
    bool getIsOpenerOnCap() const { return isOpenerOnCap; }
    bool getIsOpenerTouched() const { return isOpenerTouched; }
    eng::Layer* getMainLayer() const { return mainLayer; }
    eng::ScrollView* getFlavourScroller() const { return flavourScroller; }
    eng::ScrollView* getDecorationScroller() const { return decorationScroller; }
    eng::Sprite* getFlavourChoice(int i) const { return flavourChoices[i - 1]; }
    eng::Sprite* getDecorationItem(int i) const { return decorationItems[i - 1]; }
    eng::Sprite* getTrayChoice(int i) const { return trayChoices[i - 1]; }
    eng::Sprite* getTray(int k) const { return trays[k - 1]; }
    eng::Sprite* getTrayCube(int k, int j) const { return trayCubes[k - 1][j - 1]; }
    eng::Sprite* getGlassIce(int j) const { return glassIce[j - 1]; }
    eng::Sprite* getGlassDecoration(int k) const { return glassDecorations[k - 1]; }
    eng::Sprite* getRingIndicator(int i) const { return ringIndicators[i - 1]; }
    eng::Sprite* getTargetRing() const { return targetRing; }
    eng::Sprite* getHand() const { return hand; }

    // The scene's vertical offset: "lowered" design points are this much below the design point.
    static constexpr int kVerticalOffset = 150;
    // A station waiting beside its working place.
    static constexpr float kAside = 800.f;
    // The opening animation's lock on the background: 0.3 s + 1.05 s of delays around the glide.
    static constexpr float kOpeningDelay = 0.3f;
    static constexpr float kScrollerGlide = 1.f;
    static constexpr float kScrollerSettle = 1.05f;
    // Taps and swipes, by the distance from the touch's start.
    static constexpr float kTapDistance = 10.f;
    static constexpr float kSwipeDistance = 50.f;
    // Dragged things never go below this y (plus their offset).
    static constexpr float kDragFloor = 150.f;
    // Timing of the stations.
    static constexpr float kPourFill = 5.f;      // the soda bottle and the glass fill
    static constexpr float kGasTime = 3.f;       // the machine's carbonation
    static constexpr float kFreezeTime = 10.f;   // the frost growing on the freezer door
    static constexpr float kDrinkTime = 10.f;    // the glass emptied from full

private:
    // Lowered design (x, y), read now.
    eng::Vec2 Lowered(float x, float y) const;
    // The chosen tray and its cubes.
    eng::Sprite* chosenTray() const { return trays[chosenPlate - 1]; }

    // ---- building (ColdDrinksView.cpp) ----------------------------------------------------------
    void StartIdleAnimations();
    void StartOpeningAnimation();
    // Slides a scroller's items in over 1 s after `wait`, then lets the finger scroll it.
    void GlideScrollerIn(eng::ScrollView* scroller, float wait);

    // ---- making the drink (ColdDrinksMaking.cpp), in flow order --------------------------------
    bool PickUp(eng::Sprite* item);
    // A tap on a scroller: short, inside its view, the background not busy; then the first of
    // `items` under the touch (in the content) at opacity 255, 1..10, or 0 for none.
    int ScrollerTap(const eng::Touch& touch, eng::ScrollView* scroller, const std::array<eng::Sprite*, 10>& items) const;
    // Every item back to 255 and white; `chosen` (1..10, 0 none) at 254 and tinted.
    static void MarkChosen(const std::array<eng::Sprite*, 10>& items, int chosen);
    void ChooseFlavour(const eng::Touch& touch);  // step 1
    void PressNext();                           // step 2 (and the decoration's stages)
    void TakeOpener();                          // step 3
    void DragOpener();
    void OpenerOnCap();
    void ReleaseOpener();
    void TouchCap();
    void SwipeCap();
    void DragFlavourBottle();                   // step 4
    void PourFlavour();
    void ReleaseFlavourBottle();
    void DragSodaBottle();                      // steps 5 and 6
    void IntoSodaMachine();
    void PressMachineButton();
    void ReleaseSodaBottle();
    void PourIntoGlass();
    void ChooseTray();                          // step 7
    void DragWaterJug();                        // step 8
    void PourWater();
    void ReleaseWaterJug();
    void DragTray();                            // steps 9 and 10
    void IntoFreezer();
    void PressFreezerButton();
    void IceIntoGlass();
    void ReleaseTray();
    // Places a dragged item at the clamped touch point plus `offset`; true when its box meets `drop`.
    bool FollowFinger(eng::Node* item, eng::Vec2 offset, const eng::Rect& drop);
    // A dropped item: tag 0, opacity 254 (busy until its step ends).
    static void Dropped(eng::Node* item);
    // An item let go early flies back, then shows its hint (0: none).
    void SendBack(eng::Node* item, eng::Vec2 home, float seconds, int hint);

    // ---- decoration and drinking (ColdDrinksDecoration.cpp) ------------------------------------
    void StartDecoration();
    void NextDecorationStage();
    void ChooseDecorationItem(const eng::Touch& touch);
    void PlaceSticker(const eng::Touch& touch);
    void SquashGlass();
    void StartDrinking();
    void PauseDrinking();
    void FinishDrink();

    // ---- nodes (owned by the node tree) ----------------------------------------------------------
    SettingPanel* settingPanel = nullptr;
    eng::Layer* mainLayer = nullptr;
    eng::Sprite* background = nullptr;
    std::array<eng::Sprite*, 10> ringIndicators{};
    eng::Sprite* hand = nullptr;
    eng::Sprite* targetRing = nullptr;
    eng::Sprite* nextButton = nullptr;
    eng::ParticleSystem* nextParticles = nullptr;
    eng::ParticleSystem* gardenParticles = nullptr;
    eng::Sprite* flower = nullptr;
    eng::ParticleSystem* butterflies = nullptr;
    std::array<eng::Sprite*, 3> leaves{};
    eng::Sprite* bottomPanel = nullptr;
    eng::Sprite* flavourPanel = nullptr;
    eng::ScrollView* flavourScroller = nullptr;
    std::array<eng::Sprite*, 10> flavourChoices{};
    std::array<eng::Sprite*, 10> choiceCaps{};
    eng::Sprite* tick = nullptr;
    eng::Sprite* flavourBottle = nullptr;
    eng::Sprite* bottleCap = nullptr;
    eng::Sprite* opener = nullptr;
    eng::Sprite* sodaBottle = nullptr;
    eng::Sprite* sodaBottleFront = nullptr;
    eng::ProgressTimer* bottleFill = nullptr;
    eng::ParticleSystem* gasParticles = nullptr;
    eng::Sprite* sodaMachine = nullptr;
    eng::Sprite* machineButton = nullptr;
    eng::Sprite* glass = nullptr;
    eng::Sprite* glassShadow = nullptr;
    eng::ProgressTimer* glassFill = nullptr;
    eng::ParticleSystem* bubbleAirParticles = nullptr;
    std::array<eng::Sprite*, 6> glassIce{};
    eng::ParticleSystem* bubbleParticles = nullptr;
    std::array<eng::Sprite*, 4> glassDecorations{};
    eng::Sprite* glassFront = nullptr;
    eng::Sprite* freezer = nullptr;
    eng::ParticleSystem* freezerMist = nullptr;
    eng::Sprite* frost = nullptr;
    eng::Sprite* freezerDoor = nullptr;
    eng::Sprite* freezerButton = nullptr;
    std::array<eng::Sprite*, 3> trayChoices{};
    std::array<eng::Sprite*, 3> trays{};
    std::array<std::array<eng::Sprite*, 6>, 3> trayCubes{};
    eng::Sprite* waterJug = nullptr;
    eng::ParticleSystem* waterStream = nullptr;
    eng::Sprite* decorationPanel = nullptr;
    eng::ScrollView* decorationScroller = nullptr;
    std::array<eng::Sprite*, 10> decorationItems{};
    eng::ParticleSystem* stepParticles = nullptr;
    eng::ParticleSystem* celebrationParticles = nullptr;
    eng::ParticleSystem* sodaSpray = nullptr;

    // ---- state -----------------------------------------------------------------------------------
    int chosenFlavour = 1;
    int verticalOffset = kVerticalOffset;
    int chosenPlate = 1;
    bool isOpenerOnCap = false;
    bool isOpenerTouched = false;
    bool isBottleFilled = false;
    bool isFreezerArmed = false;
    bool isIceFrozen = false;
    bool isDrinkArmed = false;
    bool isDrinking = false;
    bool isStickerMode = false;
    int decorationStep = 0;
    int nextPressCount = 0;
    int chosenDecoItem = 0;
    int stickerCount = 0;
    int decoChoiceCount = 0;
    unsigned lastPraiseEffect = 0;
    eng::Vec2 tapStart;
    eng::Vec2 mainPoint;  // the touch in the main layer, rewritten by every touch callback
    eng::Vec2 openerHome;
    eng::Vec2 jugHome;

    // The six ice cubes inside each tray, in the tray's own space.
    static const eng::Vec2 kTrayIcePoints[3][6];

    using Row = NodeRow<ColdDrinksView>;
    static const Row kBackdropRows[];
    static const Row kHintAndGardenRows[];
    static const Row kFlavourPanelRows[];
    static const Row kStationRows[];
    static const Row kBubbleRows[];
    static const Row kGlassFrontAndFreezerRows[];
    static const Row kJugAndDecorationPanelRows[];
    static const Row kEffectRows[];
};
