#include "game/activities/dressup/DressupView.h"

#include <cmath>

#include "engine/action.h"
#include "engine/audio.h"
#include "engine/random.h"
#include "game/app/globals.h"
#include "game/app/layout.h"
#include "game/app/scene_idioms.h"
#include "game/scenes/SettingPanel.h"

namespace {
constexpr const char* kPadArrow = "dressup_leftbtn.png";

// The girl's pictures by item number.
constexpr const char* kHairPattern = "dressup_charhair_%d.png";
constexpr const char* kDressPattern = "dressup_applydress_%d.png";
constexpr const char* kEarringsPattern = "dressup_charearing_%d.png";
constexpr const char* kNecklacePattern = "dressup_charNecklash_%d.png";
constexpr const char* kTiaraPattern = "dressup_charTiara_%d.png";
constexpr const char* kShoesPattern = "dressup_charshose_%d.png";

// The dress-up's praise voices, tried in this order; the last draw picks between the final two.
constexpr SettingPanel::PraiseVoice kVoices[] = {
    {"amzing.mp3", 2, true},
    {"nice.mp3", 3, true},
    {"owsome.mp3", 4, true},
    {"MV FANTASTIC .mp3", 5, true},
    {"MV IT'S BEAUTIFUL .mp3", 6, true},
};
constexpr const char* kLastVoice = "Excellent.mp3";

// The lists: the category buttons' content is 930 high, the items' 1650; both start at their top.
constexpr float kCategoryContentHeight = 930.f;
constexpr float kItemContentHeight = 1650.f;
constexpr float kListGlide = 2.f;  // the list's offset gliding to (0, 0)
constexpr float kTapSlop = 10.f;   // a touch that moved this far is a scroll, not a tap
constexpr float kTiaraStep = 0.1f;
constexpr float kScaleTolerance = 1e-4f;  // far below a step, far above the steps' float error

// The offset that shows the top of a list's content.
eng::Vec2 TopOf(const eng::ScrollView* list) {
    return {0.f, -(list->getContentSize().height - list->getViewSize().height)};
}
// A vertical list in a panel, at `at` in the panel's own space, 20 narrower and lower than the
// panel, the content as wide as the view; it shows the top of its content.
eng::ScrollView* AddList(eng::Node* panel, eng::Vec2 at, float contentHeight) {
    const eng::Size size = panel->getContentSize();
    eng::ScrollView* list = eng::ScrollView::create({size.width - 20.f, size.height - 20.f});
    list->setDirection(eng::ScrollView::Direction::Vertical);
    list->setContentSize({size.width - 20.f, contentHeight});
    list->setPosition(at);
    list->setTouchEnabled(true);
    panel->addChild(list, 4);
    list->setContentOffset(TopOf(list));
    return list;
}
void GlideToStart(eng::ScrollView* list) { list->setContentOffsetInDuration({0.f, 0.f}, kListGlide); }

// The list's rectangle in its panel's space holds the touch: the list is hit, not the panel's rim.
bool ListHolds(const eng::ScrollView* list, const eng::Node* panel, eng::Size view, const eng::Touch& touch) {
    return eng::Rect(list->getPosition(), view).containsPoint(panel->convertToNodeSpace(touch.getLocation()));
}
// The touch in the list's content coordinates.
eng::Vec2 ContentPoint(const eng::ScrollView* list, const eng::Touch& touch) {
    return list->convertToNodeSpace(touch.getLocation()) - list->getContentOffset();
}
}  // namespace

// What the girl wears on entry: a part shows the picture of the stored choice when it is 1 or
// more; the parts marked hidden stay hidden until something is chosen.
struct DressupView::LookPart {
    eng::Sprite* DressupView::*part;
    const char* pattern;
    LookArray* look;
    int entry;
    bool hiddenUntilChosen;
};
const DressupView::LookPart DressupView::kLook[] = {
    {&DressupView::eyes, "dressup_chareyeball_%d.png", &WhichMakeupApplyItem, 2, false},
    {&DressupView::lips, "dressup_charlipsh_%d.png", &WhichMakeupApplyItem, 6, false},
    {&DressupView::eyeshadow, "dressup_applyeyeshadow_%d.png", &WhichMakeupApplyItem, 4, true},
    {&DressupView::eyelashes, "dressup_applyeyelash_%d.png", &WhichMakeupApplyItem, 3, false},
    {&DressupView::blush, "dressup_applyblush_%d.png", &WhichMakeupApplyItem, 5, true},
    {&DressupView::shoes, kShoesPattern, &DressupItemApply, 3, false},
    {&DressupView::dress, kDressPattern, &DressupItemApply, 1, false},
    {&DressupView::necklace, kNecklacePattern, &WhichMakeupApplyItem, 8, true},
    {&DressupView::hair, kHairPattern, &WhichMakeupApplyItem, 1, false},
    {&DressupView::earrings, kEarringsPattern, &WhichMakeupApplyItem, 7, true},
    {&DressupView::tiara, kTiaraPattern, &DressupItemApply, 2, true},
};

// The six categories in the order of their buttons: the items' pictures and their y shift in the
// list, where the choice is kept, and what putting an item on shows.
struct DressupView::CategoryRow {
    const char* itemPattern;
    float itemShift;
    LookArray* look;
    int entry;
    eng::Sprite* DressupView::*part;
    const char* partPattern;
    bool showsPart;  // the part is hidden until something is chosen
    eng::ParticleSystem* DressupView::*stars;
    eng::ParticleSystem* DressupView::*moreStars;
};
const DressupView::CategoryRow DressupView::kCategories[] = {
    {"makeup_hair_panel_%d.png", 15, &WhichMakeupApplyItem, 1, &DressupView::hair, kHairPattern, false, &DressupView::hairStars, nullptr},
    {"dressup_dress_panel_%d.png", 5, &DressupItemApply, 1, &DressupView::dress, kDressPattern, false, &DressupView::dressStars, nullptr},
    {"makeup_earring_panel_%d.png", 10, &WhichMakeupApplyItem, 7, &DressupView::earrings, kEarringsPattern, true, &DressupView::earSparkles1, &DressupView::earSparkles2},
    {"makeup_neckless_panel_%d.png", 10, &WhichMakeupApplyItem, 8, &DressupView::necklace, kNecklacePattern, true, &DressupView::necklaceStars, nullptr},
    {"dressup_tiara_panel_%d.png", 10, &DressupItemApply, 2, &DressupView::tiara, kTiaraPattern, true, &DressupView::tiaraStars, nullptr},
    {"dressup_shose_panel_%d.png", 0, &DressupItemApply, 3, &DressupView::shoes, kShoesPattern, false, &DressupView::shoeSparkles, nullptr},
};

// The room, the camera, the tiara pad, the girl and the left panel, in the order they are added
// after the setting panel. The girl's parts at z 0 (the face part and the eyes) lie under her body,
// which shows them through its eye holes; her other parts lie over it. The layers are scaled in
// code (only one axis each).
const DressupView::Row DressupView::kLayout[] = {
    // slot                              picture                           parent                          z  where                                  scale             start
    {&DressupView::background,          "dressup_bg.png",                 {},                             0, At(384, 512),                          Uniform(),        {}},
    {&DressupView::backgroundSparkles,  "sparklesBackgroundAlways.plist", {},                             0, At(384, 512),                          Uniform(),        {}},
    {&DressupView::cameraButton,        "btn_camera.png",                 {},                             5, At(705, 950).LiftI5(2.5f),             DesignByCustom(), {}},
    // The pad waits 5000 to the right of its place in view (x -100).
    {&DressupView::adjustmentLayer,     nullptr,                          {},                             5, Units(kPadInView + kPadAway, 0),       Plain(1.f),       {}},
    {&DressupView::adjustmentPanel,     "nailinner_sidepanel.png",        &DressupView::adjustmentLayer,  4, At(668, 548),                          Uniform(),        {}},
    {&DressupView::turnRightButton,     "nailinner_panelbtn_2.png",       &DressupView::adjustmentLayer,  4, At(660, 720),                          Uniform(),        {}},
    {&DressupView::turnLeftButton,      "nailinner_panelbtn_3.png",       &DressupView::adjustmentLayer,  4, At(660, 640),                          Uniform(),        {}},
    {&DressupView::moveLeftButton,      kPadArrow,                        &DressupView::adjustmentLayer,  4, At(640, 555),                          Uniform(),        {}},
    {&DressupView::growButton,          "nailinner_panelbtn_5.png",       &DressupView::adjustmentLayer,  4, At(660, 480),                          Uniform(),        {}},
    {&DressupView::shrinkButton,        "nailinner_panelbtn_6.png",       &DressupView::adjustmentLayer,  4, At(660, 400),                          Uniform(),        {}},
    {&DressupView::moveRightButton,     kPadArrow,                        &DressupView::adjustmentLayer,  4, At(685, 555),                          Uniform(),        Start().FlippedX()},
    {&DressupView::moveUpButton,        kPadArrow,                        &DressupView::adjustmentLayer,  4, At(663, 580),                          Uniform(),        Start().Rotation(90.f)},
    {&DressupView::moveDownButton,      kPadArrow,                        &DressupView::adjustmentLayer,  4, At(663, 530),                          Uniform(),        Start().Rotation(90.f).FlippedX()},
    {&DressupView::characterLayer,      nullptr,                          {},                             0, Units(0, -150),                        Plain(1.f),       {}},
    {&DressupView::body,                "dressup_bodychar.png",           &DressupView::characterLayer,   1, At(384, 512),                          Uniform(),        {}},
    {&DressupView::facePart,            "dressup_whitepartchar_part.png", &DressupView::characterLayer,   0, At(364, 874),                          Uniform(),        {}},
    {&DressupView::eyes,                "dressup_chareyeball_1.png",      &DressupView::characterLayer,   0, At(365, 872),                          Uniform(),        {}},
    {&DressupView::lips,                "dressup_charlipsh_11.png",       &DressupView::characterLayer,   1, At(366, 836),                          Uniform(),        {}},
    {&DressupView::eyeshadow,           "dressup_applyeyeshadow_1.png",   &DressupView::characterLayer,   1, At(366, 874),                          Uniform(),        Start().Hidden()},
    {&DressupView::eyelashes,           "dressup_applyeyelash_1.png",     &DressupView::characterLayer,   1, At(366, 876),                          Uniform(),        {}},
    {&DressupView::blush,               "dressup_applyblush_1.png",       &DressupView::characterLayer,   1, At(365, 853),                          Uniform(),        Start().Hidden()},
    {&DressupView::shoes,               "dressup_charshose_1.png",        &DressupView::characterLayer,   1, At(407, 142),                          Uniform(),        {}},
    {&DressupView::dress,               "dressup_applydress_1.png",       &DressupView::characterLayer,   1, At(410, 415),                          Uniform(),        {}},
    {&DressupView::hand,                "dressup_charhand.png",           &DressupView::characterLayer,   1, At(475, 557),                          Uniform(),        {}},
    {&DressupView::necklace,            "dressup_charNecklash_1.png",     &DressupView::characterLayer,   1, At(363, 765),                          Uniform(),        Start().Hidden()},
    {&DressupView::hair,                "dressup_charhair_1.png",         &DressupView::characterLayer,   1, At(361, 832),                          Uniform(),        {}},
    {&DressupView::earrings,            "dressup_charearing_2.png",       &DressupView::characterLayer,   1, At(365, 837),                          Uniform(),        Start().Hidden()},
    // Placed, sized and turned as stored (PlaceTiara).
    {&DressupView::tiara,               "dressup_charTiara_1.png",        &DressupView::characterLayer,   1, Parked(),                              Uniform(),        Start().Hidden()},
    // Waits 500 off screen to the left.
    {&DressupView::leftPanelLayer,      nullptr,                          {},                             5, Units(-500, 0),                        Plain(1.f),       {}},
    {&DressupView::leftPanel,           "dressup_leftpanel.png",          &DressupView::leftPanelLayer,   0, At(70, 512),                           Uniform(),        {}},
};

// The item panel waits 500 off screen to the right.
const DressupView::Row DressupView::kItemPanelLayout[] = {
    {&DressupView::itemPanelLayer,      nullptr,                          {},                             7, Units(500, 0),                         Plain(1.f),       {}},
    {&DressupView::itemPanel,           "dressup_leftpanel2.png",         &DressupView::itemPanelLayer,   0, At(700, 540),                          Uniform(),        {}},
};

// The rewards of each category (each made stopped), the completion burst and the photo preview's
// nodes. The backdrop's (DesignScaleX(1), CustomScaleY) is its (DesignScaleX(1), DesignScaleY(1)).
const DressupView::Row DressupView::kEffectsLayout[] = {
    {&DressupView::hairStars,           "effect_logo_star.plist",         &DressupView::characterLayer,  50, At(361, 832).Plus(0, 120),            Uniform(0.4f),    Start().Stopped()},
    {&DressupView::dressStars,          "starsExplosion.plist",           &DressupView::characterLayer,  50, At(410, 415).Plus(-50, -10),          Uniform(),        Start().Stopped()},
    {&DressupView::earSparkles1,        "effect_paizhaojiesuo02.plist",   &DressupView::characterLayer,  50, At(322, 855),                          Uniform(0.4f),    Start().Stopped()},
    {&DressupView::earSparkles2,        "effect_paizhaojiesuo02.plist",   &DressupView::characterLayer,  50, At(410, 855),                          Uniform(0.4f),    Start().Stopped()},
    {&DressupView::shoeSparkles,        "Level_Selection_Particle.plist", &DressupView::characterLayer,  50, At(407, 142).Plus(-10, -30),          Uniform(),        Start().Stopped()},
    // At the stored tiara's place (PlaceTiara).
    {&DressupView::tiaraStars,          "effect_mianzhuang_star.plist",   &DressupView::characterLayer,  50, Parked(),                              Uniform(),        Start().Stopped()},
    {&DressupView::necklaceStars,       "starsAllScreen.plist",           &DressupView::characterLayer,  50, At(363, 765),                          Uniform(),        Start().Stopped()},
    {&DressupView::completionParticles, "Full_Screen_Particle.plist",     {},                           100, At(384, 512),                          Uniform(),        Start().Stopped()},
    {&DressupView::backdrop,            "transparentblack.png",           {},                             6, At(384, 512),                          DesignByCustom(), Start().Hidden()},
    {&DressupView::frameBack,           "Pv_FrameBack.png",               {},                             7, At(384, 512),                          Plain(0.f),       {}},
    {&DressupView::frameFront,          "Pv_FrameOnPhone.png",            {},                             8, At(384, 512),                          Plain(0.f),       {}},
    {&DressupView::closeButton,         "ClosePopupButton.png",           {},                             8, At(632.499f, 827.5f),                  DesignByCustom(), Start().Hidden()},
    {&DressupView::doneButton,          "CommonDoneButton.png",           {},                             8, At(637.999f, 206),                     DesignByCustom(), Start().Hidden()},
};

bool DressupView::init() {
    settingPanel = SettingPanel::create();
    const SceneFrame frame = SceneFrame::activity(settingPanel, PanelPlacement::dressUp(), true);
    beginFrame(frame);

    BuildLayout<DressupView>(*this, kLayout);
    adjustmentLayer->setScaleY(CustomScaleY);
    characterLayer->setScaleX(CustomScaleX);
    leftPanelLayer->setScaleY(CustomScaleY);
    PlaceTiara();
    ShowStoredLook();
    BuildCategoryList();
    BuildLayout<DressupView>(*this, kItemPanelLayout);
    itemPanelLayer->setScaleY(CustomScaleY);
    BuildItemList();
    BuildLayout<DressupView>(*this, kEffectsLayout);
    tiaraStars->setPosition(tiara->getPosition() + eng::Vec2{0.f, -40.f});
    StartEntry();

    schedule([this](float dt) { CheckViewComplete(dt); }, 1.f, "CheckViewComplete");
    ApplyTallScreenLayout(this, background);
    endFrame(frame);
    return true;
}

// ---- building ------------------------------------------------------------------------------------

void DressupView::PlaceTiara() {
    const float u = UniformDesignScale();
    tiara->setPosition(TiaraPosition);
    tiara->setScale(TiaraScale * u);
    tiara->setRotation(TiaraRotation);
}

void DressupView::ShowStoredLook() {
    for (const LookPart& p : kLook) {
        const int chosen = (*p.look)[static_cast<size_t>(p.entry)];
        if (chosen < 1) continue;
        eng::Sprite* part = this->*p.part;
        part->setTexture(PictureByPattern(p.pattern, chosen));
        if (p.hiddenUntilChosen) part->setVisible(true);
    }
}

// The category list inside the left panel, its buttons from the bottom of its content up.
void DressupView::BuildCategoryList() {
    categoryList = AddList(leftPanel, {5.f, 5.f}, kCategoryContentHeight);
    categoryViewSize = categoryList->getViewSize();

    const float x = categoryList->getContentSize().width / 2.f;
    for (int n = 1; n <= kCategoryCount; ++n) {
        eng::Sprite* button = eng::Sprite::create(PictureByPattern("dressup_maintools_%d.png", n));
        button->setPosition(x, 75.f + 155.f * static_cast<float>(n - 1));
        button->setScale(0.f);
        categoryList->getContainer()->addChild(button, 0, 1000 + n);
        categoryButtons[static_cast<size_t>(n - 1)] = button;
        categoryColours[static_cast<size_t>(n - 1)] = button->getColor();
    }
}

// The item list inside the item panel: for each item number, one item of every category, all at
// scale 0 until their category is chosen.
void DressupView::BuildItemList() {
    itemList = AddList(itemPanel, {20.f, 10.f}, kItemContentHeight);
    itemViewSize = itemList->getViewSize();

    const float x = itemList->getContentSize().width / 2.f;
    for (int n = 1; n <= kItemsPerCategory; ++n) {
        const float g = 65.f + 165.f * static_cast<float>(n - 1);
        for (int k = 1; k <= kCategoryCount; ++k) {
            const CategoryRow& c = kCategories[k - 1];
            eng::Sprite* item = eng::Sprite::create(PictureByPattern(c.itemPattern, n));
            item->setPosition(x, g + c.itemShift);
            item->setScale(0.f);
            itemList->getContainer()->addChild(item, 0, 1000 * (k + 1) + n);
            itemsOf(k)[static_cast<size_t>(n - 1)] = item;
        }
    }
}

// The left panel slides in after 1 s; from 1.5 s the list glides down and the buttons turn up one
// after another, each flashing a colour of its own.
void DressupView::StartEntry() {
    const eng::Vec2 at = leftPanelLayer->getPosition();
    EnterAfter(leftPanelLayer, 1.f, kPanelSound, eng::MoveTo::create(0.5f, {at.x + 500.f, at.y - 100.f}));
    categoryList->runAction(eng::Sequence::create(eng::DelayTime::create(1.5f), Then([this] { GlideToStart(categoryList); })));

    const float u = UniformDesignScale();
    for (int n = 1; n <= kCategoryCount; ++n) {
        eng::Sprite* button = categoryButtons[static_cast<size_t>(n - 1)];
        // From the engine's random source: the praise voices draw from the C-library-style one.
        const uint8_t r = eng::randomByte();
        const uint8_t g = eng::randomByte();
        const uint8_t b = eng::randomByte();
        const float turn = n % 2 == 1 ? 360.f : -360.f;
        button->runAction(eng::Sequence::create(
            eng::DelayTime::create(1.5f), eng::DelayTime::create(0.1f * static_cast<float>(n)),
            eng::Spawn::create(SoundStep(kToolEntrySound), eng::OrbitTurn::create(0.6f, 0.f, turn),
                               eng::EaseBackOut::create(eng::ScaleTo::create(0.4f, u)), eng::TintTo::create(0.7f, r, g, b)),
            eng::TintTo::create(1.f, categoryColours[static_cast<size_t>(n - 1)]), eng::ScaleTo::create(0.3f, 1.2f * u),
            eng::ScaleTo::create(0.3f, u)));
    }
}

// ---- touches -------------------------------------------------------------------------------------

bool DressupView::onTouchesBegan(const eng::Touch& touch) {
    touchStart = touchPoint;
    if (isPlayAreaPopupOpen) {
        PopupTap();
        return true;
    }
    PadTap(adjustmentLayer->convertToNodeSpace(touch.getLocation()));
    CameraTap();
    return true;
}

// The pad's buttons are tested where they are: off screen they are never hit.
bool DressupView::PadTap(eng::Vec2 padPoint) {
    for (int button = kTurnRight; button <= kMoveDown; ++button) {
        eng::Sprite* b = getPadButton(button);
        if (!HitTest(b, padPoint) || IsBusy(b)) continue;
        eng::audio().playEffect(kTapSound);
        b->runAction(PressAnimation(0.2f, DesignScalePair()));
        SidePanelFunctionaltiy(button);
        return true;
    }
    return false;
}

void DressupView::onTouchesEnded(const eng::Touch& touch) {
    if ((touchPoint - touchStart).length() >= kTapSlop) return;
    CategoryTap(touch);
    ItemTap(touch);
}

bool DressupView::CategoryTap(const eng::Touch& touch) {
    if (!ListHolds(categoryList, leftPanel, categoryViewSize, touch)) return false;
    const eng::Vec2 p = ContentPoint(categoryList, touch);
    for (int n = 1; n <= kCategoryCount; ++n) {
        eng::Sprite* button = categoryButtons[static_cast<size_t>(n - 1)];
        if (!HitTest(button, p) || button->getTag() != 1000 + n || n == selectedCategory) continue;
        eng::audio().playEffect(kTapSound);
        selectedCategory = n;
        ShowLeftPanel2();
        return true;
    }
    return false;
}

// The pad leaves when another category is chosen; the item panel comes in once and stays. A tap
// while the panel is still sliding in counts as in view: a second slide started from halfway
// would carry the panel past its place, and every later one further off screen.
void DressupView::ShowLeftPanel2() {
    if (isPadInView() && !IsBusy(adjustmentLayer)) {
        const eng::Vec2 at = adjustmentLayer->getPosition();
        adjustmentLayer->runAction(eng::Spawn::create(
            SoundStep(kPanelSound), eng::EaseOut::create(eng::MoveTo::create(0.4f, {at.x + kPadAway, at.y}), 0.2f)));
    }
    ShowScrollItem();
    itemList->setContentOffset(TopOf(itemList));
    if (itemPanelLayer->getPositionX() == 0.f || IsBusy(itemPanelLayer)) {
        itemList->runAction(eng::Sequence::create(eng::DelayTime::create(0.2f), Then([this] { GlideToStart(itemList); })));
        return;
    }
    const eng::Vec2 at = itemPanelLayer->getPosition();
    itemPanelLayer->runAction(eng::Sequence::create(
        eng::Spawn::create(SoundStep(kPanelSound), eng::EaseOut::create(eng::MoveTo::create(0.3f, {at.x - 500.f, at.y - 125.f}), 0.2f)),
        Then([this] { GlideToStart(itemList); })));
}

void DressupView::ShowScrollItem() {
    if (selectedCategory < kHair || selectedCategory > kShoes) return;
    ShowUiButtonsInpanel(itemsOf(selectedCategory));
    if (selectedCategory == kTiara && DressupItemApply[2] >= 1) BringPadIn();
}

void DressupView::ShowUiButtonsInpanel(const ItemList& shown) {
    for (const ItemList& list : items)
        for (eng::Sprite* item : list) item->setScale(0.f);
    const float u = UniformDesignScale();
    for (eng::Sprite* item : shown) item->setScale(u);
}

bool DressupView::ItemTap(const eng::Touch& touch) {
    if (!ListHolds(itemList, itemPanel, itemViewSize, touch)) return false;
    const eng::Vec2 p = ContentPoint(itemList, touch);
    for (int n = 1; n <= kItemsPerCategory; ++n) {
        for (int k = 1; k <= kCategoryCount; ++k) {
            const CategoryRow& c = kCategories[k - 1];
            eng::Sprite* item = itemsOf(k)[static_cast<size_t>(n - 1)];
            if (!HitTest(item, p) || item->getTag() != 1000 * (k + 1) + n || (*c.look)[static_cast<size_t>(c.entry)] == n)
                continue;
            ApplyItem(k, n);
            return true;
        }
    }
    return false;
}

// Puts item n of a category on the girl, with its sound, a praise voice and its sparkle.
void DressupView::ApplyItem(int category, int n) {
    const CategoryRow& c = kCategories[category - 1];
    (*c.look)[static_cast<size_t>(c.entry)] = n;
    eng::Sprite* part = this->*c.part;
    part->setTexture(PictureByPattern(c.partPattern, n));
    if (c.showsPart) part->setVisible(true);
    eng::audio().playEffect(kToolCompleteSound);
    PlayVocal();
    (this->*c.stars)->resetSystem();
    if (c.moreStars) (this->*c.moreStars)->resetSystem();
    if (category == kTiara) BringPadIn();
    categoryDone[static_cast<size_t>(category - 1)] = 1;
}

void DressupView::BringPadIn() {
    if (isPadInView() || IsBusy(adjustmentLayer)) return;
    const eng::Vec2 at = adjustmentLayer->getPosition();
    adjustmentLayer->runAction(eng::EaseOut::create(eng::MoveTo::create(0.4f, {at.x - kPadAway, at.y}), 1.f));
}

bool DressupView::isPadInView() const { return adjustmentLayer && adjustmentLayer->getPositionX() == kPadInView; }

// ---- the tiara pad -------------------------------------------------------------------------------

void DressupView::SidePanelFunctionaltiy(int button) {
    const eng::Vec2 at = tiara->getPosition();
    const float scale = tiara->getScaleX();
    switch (button) {
        case kTurnRight: tiara->setRotation(tiara->getRotation() + 1.f); break;
        case kTurnLeft: tiara->setRotation(tiara->getRotation() - 1.f); break;
        case kMoveLeft: tiara->setPosition(at.x - 1.f, at.y); break;
        case kGrow:
            // Tenth steps in floats land a hair off 1.5 (1.5000001): the rule means 1.5 itself.
            if (scale <= kTiaraGrowLimit + kScaleTolerance) tiara->setScale(scale + kTiaraStep);
            break;
        case kShrink:
            if (scale > kTiaraShrinkFloor) tiara->setScale(scale - kTiaraStep);
            break;
        case kMoveRight: tiara->setPosition(at.x + 1.f, at.y); break;
        case kMoveUp: tiara->setPosition(at.x, at.y + 1.f); break;
        case kMoveDown: tiara->setPosition(at.x, at.y - 1.f); break;
        default: return;
    }
    TiaraRotation = tiara->getRotation();
    TiaraPosition = tiara->getPosition();
    TiaraScale = tiara->getScaleX();
}

// ---- rewards -------------------------------------------------------------------------------------

void DressupView::PlayVocal() {
    eng::audio().stopEffect(static_cast<int>(voiceId));
    voiceId = static_cast<unsigned>(eng::audio().playEffect(SettingPanel::ChoosePraiseVoice(kVoices, kLastVoice)));
}

void DressupView::CheckViewComplete(float) {
    for (int done : categoryDone)
        if (done != 1) return;
    if (completed != 0) return;
    completed = 1;
    unschedule("CheckViewComplete");
    LevelRateCount += 1;
    completionParticles->resetSystem();
    eng::audio().playEffect(kRewardSound);
    if (settingPanel) settingPanel->OpenSettingPanel();
}

// ---- lookups -------------------------------------------------------------------------------------

eng::Sprite* DressupView::getCategoryButton(int category) const {
    if (category < kHair || category > kShoes) return nullptr;
    return categoryButtons[static_cast<size_t>(category - 1)];
}

eng::Sprite* DressupView::getItem(int category, int n) const {
    if (category < kHair || category > kShoes || n < 1 || n > kItemsPerCategory) return nullptr;
    return items[static_cast<size_t>(category - 1)][static_cast<size_t>(n - 1)];
}

eng::Sprite* DressupView::getPadButton(int button) const {
    switch (button) {
        case kTurnRight: return turnRightButton;
        case kTurnLeft: return turnLeftButton;
        case kMoveLeft: return moveLeftButton;
        case kGrow: return growButton;
        case kShrink: return shrinkButton;
        case kMoveRight: return moveRightButton;
        case kMoveUp: return moveUpButton;
        case kMoveDown: return moveDownButton;
        default: return nullptr;
    }
}
