// Make-up, level 3 of the map. The girl's face and shoulders fill the screen; a bottom panel shows
// one of seven tool pages, paged by two arrows:
//   page 0  the spray, which clears two dark spots from her cheeks;
//   page 1  hair style and eye colour;
//   page 2  eyelashes, 3 eyeshadow, 4 blush, 5 lipstick, each with an eraser for its make-up;
//   page 6  earrings and necklace.
// A category tool slides a side panel in from the right with that category's ten items; tapping an
// item puts it on the girl, tapping it again takes it off. The activity is complete once an item of
// each of the eight categories has been tapped.
//
// The look is kept in WhichMakeupApplyItem (entries 1 to 8, one per category, the item number 1 to
// 10 or 0 for none), which the next visit restores and the dress-up scene shows.
//
// Input lock: while the background runs an action (2 s at entry, 1 s after an arrow or a category
// tool, 0.4 s after an item), a touch's start only records where it began: no arrow, tool or pick-up
// answers. Item taps are taken at the touch's end and are not locked. Tools fade in and out and the
// chosen tool wobbles: a tool that runs an action cannot be chosen.
#pragma once

#include <array>
#include <string>

#include "engine/scroll_view.h"
#include "game/app/layout_rows.h"
#include "game/app/scene_frame.h"

class SettingPanel;

class MakeUpView : public GameLayer {
public:
    static MakeUpView* create() { return createLayer<MakeUpView>(); }
    static eng::Scene* createScene() { return wrapInScene(create()); }

    bool init() override;
    std::string className() const override { return "MakeUpView"; }

    // Arrows, category tools, and picking up the spray or the eraser.
    bool onTouchesBegan(const eng::Touch& touch) override;
    // The spray or the eraser follows the finger and does its work.
    void onTouchesMoved(const eng::Touch& touch) override;
    // Sends a held tool back, then takes a tap on a side-panel item. The spray and the eraser call it
    // themselves once their job is done.
    void onTouchesEnded(const eng::Touch& touch) override;
    // The back key does nothing here.
    void onKeyReleased(eng::KeyCode) override {}

    // Shows the page named by the page index (after an arrow has changed it).
    void NextPrev();
    void HideAllSidePanelItem();
    // The ten items of the selected category; nothing when no category is selected.
    void ShowSidePanelItem();
    // Every second: once each category has had an item tapped, the reward (once).
    void CheckViewComplete(float dt);
    // Puts item n (1 to 10) of a category (its tool number, 2 to 9, taken from the tapped item) on
    // the girl's layer, or takes it off when it is on already. The y offset (design units) shifts
    // the item's burst.
    void ApplyCharacterItem(int category, eng::Sprite* layer, const char* pattern, const char* defaultPicture, int n,
                            float yOffset);
    // The item-complete sound and sparkles of `category` (ear sparkles, hair stars or the burst at
    // `position`, in the character layer's space).
    void ShowToolCompletePar(eng::Vec2 position, int category);
    // One eraser step on a layer of the girl.
    void DownOpacity(eng::Sprite* layer, const char* defaultPicture, const eng::Touch& touch);

    SettingPanel* getSettingPanel() const { return settingPanel; }

    // ---- the categories --------------------------------------------------------------------------
    static constexpr int kCategoryCount = 8;
    static constexpr int kItemsPerCategory = 10;
    static constexpr int kItemSlots = 15;  // slots 1 to 10 hold items; the others are never used
    static constexpr int kPageCount = 7;
    static constexpr int kToolCount = 9;

    // One category of the side panel, in the order of its entry of WhichMakeupApplyItem.
    struct Category {
        int entry;                        // 1 to 8; its tool is entry + 1
        const char* what;
        const char* panelPattern;         // side-panel items, %d = 1 to 10
        const char* layerPattern;         // the girl's layer, %d = 1 to 10
        const char* defaultPicture;       // the layer when the item is taken off (or wiped)
        bool offHidesLayer;               // taking the item off hides the layer instead
        float itemLift;                   // added to the items' y in the list (unscaled)
        float burstLift;                  // design units above the layer where its burst appears
        int erasePage;                    // the page whose eraser wipes it, or -1
        eng::Sprite* MakeUpView::*layer;  // the girl's layer
        eng::Sprite* MakeUpView::*second; // the second layer that fades in while wiping, or null
    };
    static const Category kCategories[kCategoryCount];
    // The category of tool `tool` (2 to 9), or null.
    static const Category* CategoryOfTool(int tool);

    // Timing, in seconds.
    static constexpr float kStartLock = 2.f;
    static constexpr float kTapLock = 1.f;       // after an arrow or a category tool
    static constexpr float kItemLock = 0.4f;     // after an item is put on or taken off
    static constexpr float kSlide = 0.5f;        // the side panel in or out
    static constexpr float kSlideDistance = 500.f;
    static constexpr float kPanelInViewX = 690.f;  // design x of the side panel in view
    static constexpr float kListGlide = 2.f;     // the list gliding down to item 1
    static constexpr float kSprayBurst = 0.5f;   // at most one spray burst per this long
    static constexpr float kRubThrottle = 0.79f; // at most one rub sound per this long
    static constexpr float kToolReturn = 0.4f;
    static constexpr float kListHeight = 1700.f; // the side panel's content
    static constexpr float kTapSlop = 10.f;      // a finger moving this far scrolls instead of tapping

    // What a test needs to see of the state.
    int getPageIndex() const { return pageIndex; }
    int getSelectedCategory() const { return selectedCategory; }
    int getHandState() const { return handState; }
    int getEraseState() const { return eraseState; }
    int getClearedSpots() const { return clearedSpots; }
    bool isComplete() const { return complete != 0; }
    eng::Sprite* getToolIcon(int n) const { return n >= 1 && n <= kToolCount ? toolIcons[n] : nullptr; }
    eng::Sprite* getSidePanelItem(int entry, int n) const;
    eng::Sprite* getEraserIcon() const { return eraserIcon; }
    eng::Sprite* getSidePanel() const { return sidePanel; }
    eng::ScrollView* getScrollView() const { return scrollView; }
    eng::Node* getBottomPanelLayer() const { return bottomPanelLayer; }
    eng::Node* getCharacterLayer() const { return characterLayer; }
    eng::Sprite* getBackground() const { return background; }

private:
    // ---- building --------------------------------------------------------------------------------
    void BuildToolIcons();
    void BuildSidePanelList();
    void RestoreLook();

    // ---- the bottom panel (flow order) -----------------------------------------------------------
    void LockInput(float seconds);
    bool TapArrow(eng::Sprite* arrow, int step, eng::Vec2 panelPoint);
    void BringInPage();
    bool PickUpTool(eng::Vec2 panelPoint);
    bool ChooseCategoryTool(eng::Vec2 panelPoint);
    void SlideSidePanelIn();
    bool isSidePanelInView() const;

    // ---- the spray, the eraser and the items ---------------------------------------------------
    void MoveEraser(const eng::Touch& touch);
    void Spray(const eng::Touch& touch);
    void SendToolBack();
    bool TapSidePanelItem(const eng::Touch& touch);
    void PutOnTappedItem(const Category& category, int n);
    void ViewComplete();

    // ---- nodes (owned by the node tree) ----------------------------------------------------------
    SettingPanel* settingPanel = nullptr;
    eng::Sprite* background = nullptr;
    eng::ParticleSystem* backgroundSparkles = nullptr;
    eng::Sprite* spray = nullptr;
    eng::Sprite* eraser = nullptr;
    eng::Sprite* sprayProbe = nullptr;
    eng::Layer* bottomPanelLayer = nullptr;
    eng::Sprite* bottomPanel = nullptr;
    eng::Sprite* bottomPanelBack = nullptr;
    eng::Sprite* nextArrow = nullptr;
    eng::Sprite* prevArrow = nullptr;
    std::array<eng::Sprite*, kToolCount + 1> toolIcons{};  // 1 to 9; 0 holds nothing
    eng::Sprite* eraserBottle = nullptr;
    eng::Sprite* eraserIcon = nullptr;
    eng::Layer* sidePanelLayer = nullptr;
    eng::Sprite* sidePanel = nullptr;
    eng::ScrollView* scrollView = nullptr;
    // Per category (in table order), slots 1 to 10.
    std::array<std::array<eng::Sprite*, kItemSlots>, kCategoryCount> sidePanelItems{};
    eng::Layer* characterLayer = nullptr;
    eng::Sprite* girl = nullptr;
    eng::Sprite* darkSpot1 = nullptr;
    eng::Sprite* darkSpot2 = nullptr;
    eng::Sprite* eyePart = nullptr;
    eng::Sprite* eyeColourLayer = nullptr;
    eng::Sprite* lipstickLayer = nullptr;
    eng::Sprite* secondLipstickLayer = nullptr;
    eng::Sprite* hairLayer = nullptr;
    eng::Sprite* eyeliner = nullptr;
    eng::Sprite* eyelashLayer = nullptr;
    eng::Sprite* secondEyelashLayer = nullptr;
    eng::Sprite* eyeshadowLayer = nullptr;
    eng::Sprite* blushLayer = nullptr;
    eng::Sprite* earringLayer = nullptr;
    eng::Sprite* necklaceLayer = nullptr;
    eng::ParticleSystem* itemCompleteBurst = nullptr;
    eng::ParticleSystem* completionParticles = nullptr;
    eng::ParticleSystem* hairStars = nullptr;
    eng::ParticleSystem* earSparkles1 = nullptr;
    eng::ParticleSystem* earSparkles2 = nullptr;
    eng::ParticleSystem* sprayMist = nullptr;

    // ---- state -----------------------------------------------------------------------------------
    eng::Size viewSize;         // the scroll view's
    eng::Vec2 touchLocation;    // the last touch, scene layer space
    eng::Vec2 touchStart;       // where the touch began, scene layer space
    int pageIndex = 0;          // 0 to 6
    int selectedCategory = 0;   // 0 none, or the tool 2 to 9 chosen since the page was shown
    int heldTool = 0;           // 1 the spray, 11 the eraser
    int handState = 0;          // 0 free, 1 holding, 2 flying back
    int eraseState = 0;         // 0 nothing to erase, 1 the page's make-up may be wiped, 2 just wiped
    int clearedSpots = 0;
    std::array<int, kCategoryCount> categoryDone{};
    int complete = 0;

    using Row = NodeRow<MakeUpView>;
    static const Row kLayoutBack[];
    static const Row kLayoutBottomEnd[];
    static const Row kLayoutFront[];
};
