// Dress-up, level 7 of the map. The girl stands in the middle wearing the look chosen in the
// make-up activity (hair, eye colour, lashes, eyeshadow, blush, lipstick, earrings, necklace) and
// her own dress, tiara and shoes. A left panel brings six category buttons; choosing one slides in
// the item panel on the right with that category's ten items, and tapping an item dresses her. A
// worn tiara can be turned, moved and resized with an eight-button pad. The activity is complete
// once an item of each category has been chosen in this visit.
//
// The camera takes a photo of the girl without the panels and buttons, writes it to
// "Dressup_VLMRA.png" in the writable folder and shows it in a framed preview (DressupPhoto.cpp).
//
// Hair, earrings and necklace are the make-up activity's own choices (WhichMakeupApplyItem 1, 7,
// 8): choosing them here changes them there too. Dress, tiara and shoes live in DressupItemApply
// (1, 2, 3), the tiara's place, size and turn in TiaraPosition, TiaraScale and TiaraRotation.
#pragma once

#include <array>
#include <string>

#include "engine/render_texture.h"
#include "engine/scroll_view.h"
#include "game/app/layout_rows.h"
#include "game/app/scene_frame.h"

class SettingPanel;

class DressupView : public GameLayer {
public:
    static eng::Scene* createScene() { return makeScene<DressupView>(); }

    bool init() override;
    std::string className() const override { return "DressupView"; }
    // A preview left open when the scene goes (a home press in the frame it opened) would leave
    // every later setting panel deaf: its flag is cleared on the way out.
    void onExit() override;

    // The preview's buttons while it is open; otherwise the tiara pad and the camera.
    bool onTouchesBegan(const eng::Touch& touch) override;
    // Category and item taps (a touch that moved less than 10 from where it began).
    void onTouchesEnded(const eng::Touch& touch) override;
    // The back key does nothing here.
    void onKeyReleased(eng::KeyCode) override {}

    // The categories, in the order of the buttons (numbers 1 to 6).
    enum Category { kNone = 0, kHair = 1, kDress, kEarrings, kNecklace, kTiara, kShoes };
    static constexpr int kCategoryCount = 6;
    static constexpr int kItemsPerCategory = 10;
    using ItemList = std::array<eng::Sprite*, kItemsPerCategory>;  // item n at index n - 1

    // The tiara pad's buttons, numbered as SidePanelFunctionaltiy takes them.
    enum PadButton { kTurnRight = 2, kTurnLeft, kMoveLeft, kGrow, kShrink, kMoveRight, kMoveUp, kMoveDown };

    // After a category is chosen: the pad goes out, the category's items show, the item panel comes in.
    void ShowLeftPanel2();
    // The selected category's items (and, for the tiara, the pad when a tiara is worn).
    void ShowScrollItem();
    // Every item at scale 0, then the ten given ones at the uniform design scale.
    void ShowUiButtonsInpanel(const ItemList& items);
    // One tiara adjustment, button 2 to 9.
    void SidePanelFunctionaltiy(int button);
    // A random praise voice of the dress-up's own (the previous one stops).
    void PlayVocal();
    // The completion test, every second.
    void CheckViewComplete(float dt);

    // The photo: renders the scene without its buttons and panels into a new capture and writes
    // the picture file; then the preview shows the capture.
    void CaptureScreenShot();
    void ShowSaveImage();

    // The photo's file in the writable folder.
    static constexpr const char* kPhotoFile = "Dressup_VLMRA.png";
    // The pad's limits: growing stops once the x scale is above 1.5; shrinking once it is 0.15 or
    // less, so that the tiara never vanishes or turns over.
    static constexpr float kTiaraGrowLimit = 1.5f;
    static constexpr float kTiaraShrinkFloor = 0.15f;
    // The x of the pad's layer while in view, and how far it goes to leave.
    static constexpr float kPadInView = -100.f;
    static constexpr float kPadAway = 5000.f;

    SettingPanel* getSettingPanel() const { return settingPanel; }
    eng::Layer* getCharacterLayer() const { return characterLayer; }
    eng::Layer* getAdjustmentLayer() const { return adjustmentLayer; }
    eng::Layer* getLeftPanelLayer() const { return leftPanelLayer; }
    eng::Layer* getItemPanelLayer() const { return itemPanelLayer; }
    eng::ScrollView* getCategoryList() const { return categoryList; }
    eng::ScrollView* getItemList() const { return itemList; }
    eng::Sprite* getCategoryButton(int category) const;
    eng::Sprite* getItem(int category, int n) const;
    eng::Sprite* getPadButton(int button) const;
    eng::Sprite* getCameraButton() const { return cameraButton; }
    eng::Sprite* getTiara() const { return tiara; }
    eng::RenderTexture* getCapture() const { return capture; }
    eng::Sprite* getCloseButton() const { return closeButton; }
    eng::Sprite* getDoneButton() const { return doneButton; }
    int getSelectedCategory() const { return selectedCategory; }
    bool isComplete() const { return completed != 0; }
    bool isPadInView() const;

private:
    // ---- the flow, in order ----------------------------------------------------------------------
    void BuildCategoryList();
    void BuildItemList();
    void PlaceTiara();
    void ShowStoredLook();
    void StartEntry();
    bool PadTap(eng::Vec2 padPoint);
    bool CameraTap();
    bool CategoryTap(const eng::Touch& touch);
    bool ItemTap(const eng::Touch& touch);
    void ApplyItem(int category, int n);
    void BringPadIn();
    // The photo preview's buttons and its closing.
    bool PopupTap();
    void ClosePreview();
    void SetPhotoNodesShown(bool shown);

    ItemList& itemsOf(int category) { return items[static_cast<size_t>(category - 1)]; }

    // ---- nodes (owned by the node tree) ----------------------------------------------------------
    SettingPanel* settingPanel = nullptr;
    eng::Sprite* background = nullptr;
    eng::ParticleSystem* backgroundSparkles = nullptr;
    eng::Sprite* cameraButton = nullptr;
    eng::Layer* adjustmentLayer = nullptr;
    eng::Sprite* adjustmentPanel = nullptr;
    eng::Sprite* turnRightButton = nullptr;
    eng::Sprite* turnLeftButton = nullptr;
    eng::Sprite* moveLeftButton = nullptr;
    eng::Sprite* growButton = nullptr;
    eng::Sprite* shrinkButton = nullptr;
    eng::Sprite* moveRightButton = nullptr;
    eng::Sprite* moveUpButton = nullptr;
    eng::Sprite* moveDownButton = nullptr;
    eng::Layer* characterLayer = nullptr;
    eng::Sprite* body = nullptr;
    eng::Sprite* facePart = nullptr;
    eng::Sprite* eyes = nullptr;
    eng::Sprite* lips = nullptr;
    eng::Sprite* eyeshadow = nullptr;
    eng::Sprite* eyelashes = nullptr;
    eng::Sprite* blush = nullptr;
    eng::Sprite* shoes = nullptr;
    eng::Sprite* dress = nullptr;
    eng::Sprite* hand = nullptr;
    eng::Sprite* necklace = nullptr;
    eng::Sprite* hair = nullptr;
    eng::Sprite* earrings = nullptr;
    eng::Sprite* tiara = nullptr;
    eng::Layer* leftPanelLayer = nullptr;
    eng::Sprite* leftPanel = nullptr;
    eng::ScrollView* categoryList = nullptr;
    std::array<eng::Sprite*, kCategoryCount> categoryButtons{};
    std::array<eng::Color3B, kCategoryCount> categoryColours{};
    eng::Layer* itemPanelLayer = nullptr;
    eng::Sprite* itemPanel = nullptr;
    eng::ScrollView* itemList = nullptr;
    std::array<ItemList, kCategoryCount> items{};
    eng::ParticleSystem* hairStars = nullptr;
    eng::ParticleSystem* dressStars = nullptr;
    eng::ParticleSystem* earSparkles1 = nullptr;
    eng::ParticleSystem* earSparkles2 = nullptr;
    eng::ParticleSystem* shoeSparkles = nullptr;
    eng::ParticleSystem* tiaraStars = nullptr;
    eng::ParticleSystem* necklaceStars = nullptr;
    eng::ParticleSystem* completionParticles = nullptr;
    // The photo and its preview.
    eng::RenderTexture* capture = nullptr;
    eng::Sprite* backdrop = nullptr;
    eng::Sprite* frameBack = nullptr;
    eng::Sprite* frameFront = nullptr;
    eng::Sprite* closeButton = nullptr;
    eng::Sprite* doneButton = nullptr;

    // ---- state -----------------------------------------------------------------------------------
    eng::Size categoryViewSize;
    eng::Size itemViewSize;
    eng::Vec2 touchStart;  // where the touch began, in the scene layer's space
    int selectedCategory = kNone;
    unsigned voiceId = 0;
    std::array<int, kCategoryCount> categoryDone{};
    int completed = 0;
    bool previewSetPopupFlag = false;

    using Row = NodeRow<DressupView>;
    static const Row kLayout[];
    static const Row kItemPanelLayout[];
    static const Row kEffectsLayout[];

    struct LookPart;
    struct CategoryRow;
    static const LookPart kLook[];
    static const CategoryRow kCategories[];
};
