// The make-up scene: its node tree, the paging of the bottom panel, the category tools with the
// side panel, and the completion check. MakeUpItems.cpp does the spray, the eraser and the items.
#include "game/activities/makeup/MakeUpView.h"


#include "engine/action.h"
#include "engine/audio.h"
#include "game/app/globals.h"
#include "game/app/layout.h"
#include "game/app/scene_idioms.h"
#include "game/scenes/SettingPanel.h"

namespace {
constexpr const char* kArrowPicture = "Sv_Next.png";

// The background is stretched a little less than in the other activities.
constexpr float kBackgroundScaleY = 1.3f;

// Tool icons in the bottom panel layer: design x, y and an unscaled y shift.
struct ToolRow {
    float x, y, shift;
};
constexpr ToolRow kToolPlaces[MakeUpView::kToolCount + 1] = {
    {0, 0, 0},          // no tool 0
    {384, 190, -15},    // 1 spray (page 0)
    {235, 150, 0},      // 2 hair style (page 1)
    {545, 145, 0},      // 3 eye colour (page 1)
    {545, 205, -20},    // 4 eyelashes (page 2)
    {550, 180, 0},      // 5 eyeshadow (page 3)
    {550, 160, -10},    // 6 blush (page 4)
    {550, 200, -15},    // 7 lipstick (page 5)
    {240, 205, -20},    // 8 earrings (page 6)
    {510, 165, 0},      // 9 necklace (page 6)
};

// What each page brings in. Nodes are tools 1 to 9, kBottle and kEraserIcon.
constexpr int kBottle = 10;
constexpr int kEraserIcon = 11;
struct Entering {
    int node;  // 0 ends the list
    float after;
};
struct PageRow {
    int previousArrow;  // the arrows' opacities the page sets, -1 leaves them
    int nextArrow;
    Entering entering[3];
    int eraseEntry;  // the entry whose stored item lets the eraser work, 0 for none
};
constexpr PageRow kPages[MakeUpView::kPageCount] = {
    {kOpacityDimmed, -1, {{1, 0.2f}}, 0},
    {kOpacityReady, -1, {{2, 0.2f}, {3, 0.4f}}, 0},
    {-1, -1, {{4, 0.4f}, {kBottle, 0.2f}, {kEraserIcon, 0.2f}}, 3},
    {-1, -1, {{5, 0.4f}, {kBottle, 0.2f}, {kEraserIcon, 0.2f}}, 4},
    {-1, -1, {{6, 0.4f}, {kBottle, 0.2f}, {kEraserIcon, 0.2f}}, 5},
    {-1, kOpacityReady, {{7, 0.4f}, {kBottle, 0.2f}, {kEraserIcon, 0.2f}}, 6},
    {-1, kOpacityDimmed, {{8, 0.2f}, {9, 0.4f}}, 0},
};
}  // namespace

// The eight categories, in the order of their entries of WhichMakeupApplyItem.
const MakeUpView::Category MakeUpView::kCategories[kCategoryCount] = {
    // entry what          side-panel items                  the girl's layer                  default when off                 off hides  list lift  burst lift  erase page  layer                             second layer
    {1, "hair style",  "makeup_hair_panel_%d.png",      "makeup_applyhair_%d.png",       "makeup_applyhair_1.png",      false,  5.f, 450.f, -1, &MakeUpView::hairLayer,      nullptr},
    {2, "eye colour",  "makeup_eyeball_panel_%d.png",   "makeup_applyeyeball_%d.png",    "makeup_applyeyeball_1.png",   false, 20.f,   0.f, -1, &MakeUpView::eyeColourLayer, nullptr},
    {3, "eyelashes",   "makeup_panel_eyelash%d.png",    "makeup_applyeyelash_%d.png",    "makeup_applyeyelash_1.png",   false, 20.f,   0.f,  2, &MakeUpView::eyelashLayer,   &MakeUpView::secondEyelashLayer},
    {4, "eyeshadow",   "makeup_eyeshadow_panel_%d.png", "makeup_applyeyeshadow_%d.png",  "makeup_applyeyeshadow_1.png", true,  20.f,   0.f,  3, &MakeUpView::eyeshadowLayer, nullptr},
    {5, "blush",       "makeup_blush_panel_%d.png",     "makeup_applyblush_%d.png",      "makeup_applyblush_1.png",     true,  20.f,   0.f,  4, &MakeUpView::blushLayer,     nullptr},
    {6, "lipstick",    "makeup_lipsh_panel_%d.png",     "makeup_applylips_%d.png",       "makeup_charlipsh_df.png",     false, 20.f,   0.f,  5, &MakeUpView::lipstickLayer,  &MakeUpView::secondLipstickLayer},
    {7, "earrings",    "makeup_earring_panel_%d.png",   "makeup_apply_earring_%d.png",   "makeup_apply_earring_1.png",  true,   0.f,   0.f, -1, &MakeUpView::earringLayer,   nullptr},
    {8, "necklace",    "makeup_neckless_panel_%d.png",  "makeup_apply_necklace_%d.png",  "makeup_apply_necklace_1.png", true,   0.f,   0.f, -1, &MakeUpView::necklaceLayer,  nullptr},
};

const MakeUpView::Category* MakeUpView::CategoryOfTool(int tool) {
    return tool >= 2 && tool <= kCategoryCount + 1 ? &kCategories[tool - 2] : nullptr;
}

// The scene, in the order the nodes are added after the setting panel: first what lies behind the
// bottom panel's tools, then (after the tools) the eraser and the side panel, then the girl.
// The arrows' scale is (DesignScaleX(1), DesignScaleY(1)), which CustomScaleY equals.
const MakeUpView::Row MakeUpView::kLayoutBack[] = {
    // slot                               picture                             parent                           z    where                           scale              start
    {&MakeUpView::background,            "makeup_bg.png",                    {},                              0,   At(384, 512),                   Uniform(),         Start().Busy(kStartLock)},
    {&MakeUpView::backgroundSparkles,    "sparklesBackgroundAlways.plist",   {},                              0,   At(384, 512),                   Uniform(),         {}},
    {&MakeUpView::spray,                 "makeup_downtool_move_1.png",       {},                              10,  Parked(),                       DesignByCustom(),  {}},
    {&MakeUpView::eraser,                "makeup_eraser_tool_move.png",      {},                              10,  Parked(),                       DesignByCustom(),  {}},
    // Behind the background, never seen: the spray's hit box.
    {&MakeUpView::sprayProbe,            "ClosePopupButton.png",             {},                              -10, Parked(),                       Uniform(0.1f),     {}},
    {&MakeUpView::bottomPanelLayer,      nullptr,                            {},                              5,   Units(0, 0).LiftI5(-3.2f),      Plain(1.f),        {}},
    {&MakeUpView::bottomPanel,           "makeup_downpanel.png",             &MakeUpView::bottomPanelLayer,  4,   At(384, 108),                   Uniform(),         {}},
    // Made for tall screens, which the launch always reports.
    {&MakeUpView::bottomPanelBack,       "makeup_downpanelBackPart.png",     &MakeUpView::bottomPanelLayer,  3,   At(384, 90),                    Uniform(),         {}},
    {&MakeUpView::nextArrow,             kArrowPicture,                      &MakeUpView::bottomPanelLayer,  5,   At(735, 137),                   DesignByCustom(),  {}},
    {&MakeUpView::prevArrow,             kArrowPicture,                      &MakeUpView::bottomPanelLayer,  5,   At(30, 137),                    DesignByCustom(),  Start().FlippedX().Opacity(kOpacityDimmed)},
};

const MakeUpView::Row MakeUpView::kLayoutBottomEnd[] = {
    {&MakeUpView::eraserBottle,          "makeup_bottle_eraser.png",         &MakeUpView::bottomPanelLayer,  4,   At(210, 190),                   Uniform(),         Start().Opacity(0)},
    {&MakeUpView::eraserIcon,            "makeup_eraser_tool_move.png",      &MakeUpView::bottomPanelLayer,  4,   At(280, 155),                   Uniform(),         Start().Opacity(0)},
    {&MakeUpView::sidePanelLayer,        nullptr,                            {},                              4,   Units(0, 0),                    Plain(1.f),        {}},
    // Out of view to the right until a category tool slides it in.
    {&MakeUpView::sidePanel,             "makeup_sidepanel.png",             &MakeUpView::sidePanelLayer,    0,   At(kPanelInViewX, 600).Plus(kSlideDistance, 0), Uniform(), {}},
};

const MakeUpView::Row MakeUpView::kLayoutFront[] = {
    {&MakeUpView::characterLayer,        nullptr,                            {},                              0,   Units(0, 0),                    Plain(1.f),        {}},
    {&MakeUpView::girl,                  "makeup_char.png",                  &MakeUpView::characterLayer,    1,   At(384, 395),                   Uniform(),         {}},
    {&MakeUpView::darkSpot1,             "makeup_blackdot2.png",             &MakeUpView::characterLayer,    2,   At(295, 570),                   Uniform(),         {}},
    {&MakeUpView::darkSpot2,             "makeup_blackdot3.png",             &MakeUpView::characterLayer,    2,   At(510, 570),                   Uniform(),         {}},
    // Under the girl, seen through her eyes.
    {&MakeUpView::eyePart,               "makeup_char_eyepart.png",          &MakeUpView::characterLayer,    0,   At(400, 675),                   Uniform(),         {}},
    {&MakeUpView::eyeColourLayer,        "makeup_applyeyeball_1.png",        &MakeUpView::characterLayer,    0,   At(400, 675),                   Uniform(),         {}},
    {&MakeUpView::lipstickLayer,         "makeup_charlipsh_df.png",          &MakeUpView::characterLayer,    1,   At(400, 510),                   Uniform(),         {}},
    {&MakeUpView::secondLipstickLayer,   "makeup_charlipsh_df.png",          &MakeUpView::characterLayer,    1,   At(400, 510),                   Uniform(),         Start().Opacity(0)},
    {&MakeUpView::hairLayer,             "makeup_applyhair_1.png",           &MakeUpView::characterLayer,    5,   At(393, 355),                   Uniform(),         {}},
    {&MakeUpView::eyeliner,              "makeup_eyeliner.png",              &MakeUpView::characterLayer,    2,   At(400, 676),                   Uniform(),         {}},
    {&MakeUpView::eyelashLayer,          "makeup_applyeyelash_1.png",        &MakeUpView::characterLayer,    2,   At(400, 689),                   Uniform(),         {}},
    {&MakeUpView::secondEyelashLayer,    "makeup_applyeyelash_1.png",        &MakeUpView::characterLayer,    1,   At(400, 689),                   Uniform(),         Start().Opacity(0)},
    {&MakeUpView::eyeshadowLayer,        "makeup_applyeyeshadow_1.png",      &MakeUpView::characterLayer,    1,   At(398, 681),                   Uniform(),         Start().Hidden()},
    {&MakeUpView::blushLayer,            "makeup_applyblush_1.png",          &MakeUpView::characterLayer,    1,   At(400, 600),                   Uniform(),         Start().Hidden()},
    {&MakeUpView::earringLayer,          "makeup_apply_earring_1.png",       &MakeUpView::characterLayer,    6,   At(400, 520),                   Uniform(),         Start().Hidden()},
    {&MakeUpView::necklaceLayer,         "makeup_apply_necklace_1.png",      &MakeUpView::characterLayer,    1,   At(395, 247),                   Uniform(),         Start().Hidden()},
    {&MakeUpView::itemCompleteBurst,     "ToolCompleteParticle.plist",       &MakeUpView::characterLayer,    200, Parked(),                       Uniform(),         Start().Stopped()},
    {&MakeUpView::completionParticles,   "Full_Screen_Particle.plist",       {},                              100, At(384, 512),                   Uniform(),         Start().Stopped()},
    // Over the top of the hair layer (its x, its y + 500).
    {&MakeUpView::hairStars,             "effect_logo_star.plist",           &MakeUpView::characterLayer,    200, At(393, 355 + 500),             Uniform(),         Start().Stopped()},
    {&MakeUpView::earSparkles1,          "effect_paizhaojiesuo02.plist",     &MakeUpView::characterLayer,    200, At(205, 570),                   Uniform(),         Start().Stopped()},
    {&MakeUpView::earSparkles2,          "effect_paizhaojiesuo02.plist",     &MakeUpView::characterLayer,    200, At(590, 570),                   Uniform(),         Start().Stopped()},
    // At the spray's nozzle, in its own units; seen only while the spray is on screen.
    {&MakeUpView::sprayMist,             "spraying.plist",                   &MakeUpView::spray,             10,  Units(32, 181),                 Plain(1.f),        {}},
};

bool MakeUpView::init() {
    settingPanel = SettingPanel::create();
    SceneFrame frame = SceneFrame::activity(settingPanel, PanelPlacement::makeUp(), true);
    frame.blackStripZ = 100;
    beginFrame(frame);

    BuildLayout<MakeUpView>(*this, kLayoutBack);
    bottomPanelLayer->setScaleY(CustomScaleY);
    BuildToolIcons();
    BuildLayout<MakeUpView>(*this, kLayoutBottomEnd);
    sidePanelLayer->setScaleX(CustomScaleX);
    BuildSidePanelList();
    BuildLayout<MakeUpView>(*this, kLayoutFront);
    characterLayer->setScaleX(CustomScaleX);
    RestoreLook();

    schedule([this](float dt) { CheckViewComplete(dt); }, 1.f, "CheckViewComplete");
    ApplyTallScreenLayout(this, background, kBackgroundScaleY);

    endFrame(frame);
    return true;
}

// ---- building ------------------------------------------------------------------------------------

// Page 0 shows at once: only the spray's icon.
void MakeUpView::BuildToolIcons() {
    for (int n = 1; n <= kToolCount; ++n) {
        const ToolRow& row = kToolPlaces[n];
        eng::Sprite* tool = MakeSpriteNode(PictureByPattern("makeup_downtool_%d.png", n).c_str());
        ApplyRow(tool, bottomPanelLayer, 4, At(row.x, row.y).Plus(0, row.shift), Uniform(),
                 Start().Opacity(n == 1 ? 255 : 0));
        toolIcons[n] = tool;
    }
}

// The scroll view shows the top of a 1700-high list; each category's ten items stand one above
// the other in it (item 1 at the bottom), all shrunk to nothing until their tool is chosen.
void MakeUpView::BuildSidePanelList() {
    const eng::Size panel = sidePanel->getContentSize();
    viewSize = {panel.width, panel.height - 17.f};
    scrollView = eng::ScrollView::create(viewSize);
    scrollView->setDirection(eng::ScrollView::Direction::Vertical);
    scrollView->setAnchorPoint({0.f, 0.f});
    scrollView->setPosition(25.f, 10.f);
    scrollView->setContentSize({panel.width - 20.f, kListHeight});
    scrollView->setTouchEnabled(true);
    sidePanel->addChild(scrollView, 4);
    scrollView->setContentOffset({0.f, -(kListHeight - viewSize.height)});

    const float x = scrollView->getContentSize().width / 2.f;
    for (int c = 0; c < kCategoryCount; ++c) {
        const Category& category = kCategories[c];
        for (int n = 1; n <= kItemsPerCategory; ++n) {
            eng::Sprite* item = MakeSpriteNode(PictureByPattern(category.panelPattern, n).c_str());
            item->setPosition(x, 80.f + 170.f * static_cast<float>(n - 1) + category.itemLift);
            item->setScale(0.f);
            scrollView->getContainer()->addChild(item, 0, 1000 * category.entry + n);
            sidePanelItems[c][n] = item;
        }
    }
}

// The look of the last visit: hair, eye colour, eyelashes and lipstick change their picture; the
// other four show only when something was chosen. The second layers keep their default pictures.
void MakeUpView::RestoreLook() {
    for (const Category& category : kCategories) {
        const int n = WhichMakeupApplyItem[category.entry];
        eng::Sprite* layer = this->*category.layer;
        if (n < 1) continue;
        layer->setTexture(PictureByPattern(category.layerPattern, n));
        if (category.offHidesLayer) layer->setVisible(true);
    }
}

eng::Sprite* MakeUpView::getSidePanelItem(int entry, int n) const {
    if (entry < 1 || entry > kCategoryCount || n < 1 || n > kItemsPerCategory) return nullptr;
    return sidePanelItems[entry - 1][n];
}

// ---- touch began: the bottom panel ---------------------------------------------------------------

bool MakeUpView::onTouchesBegan(const eng::Touch& touch) {
    touchLocation = touchPoint;
    touchStart = touchPoint;
    const eng::Vec2 panelPoint = bottomPanelLayer->convertToNodeSpace(touch.getLocation());
    if (IsBusy(background)) return true;

    if (!TapArrow(nextArrow, +1, panelPoint) && !TapArrow(prevArrow, -1, panelPoint)) PickUpTool(panelPoint);
    ChooseCategoryTool(panelPoint);
    return true;
}

// Each new lock ends the one running.
void MakeUpView::LockInput(float seconds) {
    background->stopAllActions();
    background->runAction(eng::DelayTime::create(seconds));
}

// A dimmed arrow (150) does not respond, which keeps the page within 0 to 6.
bool MakeUpView::TapArrow(eng::Sprite* arrow, int step, eng::Vec2 panelPoint) {
    if (!HitTest(arrow, panelPoint) || !IsReady(arrow)) return false;
    eng::audio().playEffect(kButtonSound);
    arrow->runAction(PressAnimation(0.2f, DesignScalePair()));
    LockInput(kTapLock);
    pageIndex += step;
    NextPrev();
    return true;
}

void MakeUpView::NextPrev() {
    if (isSidePanelInView())
        sidePanel->runAction(eng::EaseOut::create(
            eng::MoveTo::create(kSlide, {sidePanel->getPositionX() + kSlideDistance, sidePanel->getPositionY()}), 1.f));
    HideAllSidePanelItem();
    const float u = UniformDesignScale();
    for (int n = 1; n <= kToolCount; ++n) {
        toolIcons[n]->stopAllActions();
        toolIcons[n]->setScale(u);
        toolIcons[n]->runAction(eng::FadeTo::create(0.2f, 0));
    }
    for (eng::Sprite* node : {eraserBottle, eraserIcon}) {
        node->stopAllActions();
        node->setScale(u);
        node->runAction(eng::FadeTo::create(0.2f, 0));
    }
    eraseState = 0;
    selectedCategory = 0;
    BringInPage();
}

// The page's arrows, its tools fading in one after the other with their sound, and whether its
// eraser has make-up to wipe.
void MakeUpView::BringInPage() {
    if (pageIndex < 0 || pageIndex >= kPageCount) return;
    const PageRow& page = kPages[pageIndex];
    if (page.previousArrow >= 0) prevArrow->setOpacity(static_cast<uint8_t>(page.previousArrow));
    if (page.nextArrow >= 0) nextArrow->setOpacity(static_cast<uint8_t>(page.nextArrow));
    for (const Entering& e : page.entering) {
        if (e.node == 0) break;
        eng::Sprite* node = e.node == kBottle ? eraserBottle : e.node == kEraserIcon ? eraserIcon : toolIcons[e.node];
        EnterAfter(node, e.after, kToolEntrySound, eng::FadeTo::create(0.3f, kOpacityReady));
    }
    if (page.eraseEntry > 0 && WhichMakeupApplyItem[page.eraseEntry] >= 1) eraseState = 1;
}

// Tools 2 to 9: the first under the finger that is shown (255) and still (no fade, no wobble).
bool MakeUpView::ChooseCategoryTool(eng::Vec2 panelPoint) {
    int chosen = 0;
    for (int n = 2; n <= kToolCount && chosen == 0; ++n) {
        eng::Sprite* tool = toolIcons[n];
        if (HitTest(tool, panelPoint) && !IsBusy(tool) && IsReady(tool)) chosen = n;
    }
    if (chosen == 0) return false;

    eng::audio().playEffect(kTapSound);
    LockInput(kTapLock);
    selectedCategory = chosen;
    for (int n = 2; n <= kToolCount; ++n) {
        toolIcons[n]->stopAllActions();
        toolIcons[n]->setRotation(0.f);
    }
    toolIcons[chosen]->runAction(PressAnimation(
        0.2f, DesignScalePair(),
        {eng::RepeatForever::create(
            eng::Sequence::create(eng::RotateTo::create(0.7f, -2.f), eng::RotateTo::create(0.7f, 2.f)))}));

    scrollView->setContentOffset({0.f, -(kListHeight - viewSize.height)});
    HideAllSidePanelItem();
    if (isSidePanelInView()) {
        sidePanel->runAction(eng::Sequence::create(eng::DelayTime::create(0.1f), Then([this] { SlideSidePanelIn(); })));
    } else {
        sidePanel->runAction(eng::Sequence::create(
            eng::EaseOut::create(
                eng::MoveTo::create(kSlide, {sidePanel->getPositionX() - kSlideDistance, sidePanel->getPositionY()}),
                1.f),
            Then([this] { SlideSidePanelIn(); })));
    }
    return true;
}

// The panel is in place: its items show, and the list glides down to item 1.
void MakeUpView::SlideSidePanelIn() {
    ShowSidePanelItem();
    scrollView->setContentOffsetInDuration({0.f, 0.f}, kListGlide);
}

// Moves end exactly where they aim, so the panel is in view when it stands at that very x.
bool MakeUpView::isSidePanelInView() const { return sidePanel->getPositionX() == DesignScaleX(kPanelInViewX); }

void MakeUpView::HideAllSidePanelItem() {
    for (auto& items : sidePanelItems)
        for (int n = 1; n <= kItemsPerCategory; ++n) items[n]->setScale(0.f);
}

void MakeUpView::ShowSidePanelItem() {
    const Category* category = CategoryOfTool(selectedCategory);
    if (!category) return;
    const float u = UniformDesignScale();
    for (int n = 1; n <= kItemsPerCategory; ++n) sidePanelItems[category->entry - 1][n]->setScale(u);
}

// ---- completion ----------------------------------------------------------------------------------

// Clearing the spots and using the eraser are not needed: one item tapped in each category is.
void MakeUpView::CheckViewComplete(float) {
    for (int done : categoryDone)
        if (done != 1) return;
    if (complete != 0) return;
    complete = 1;
    unschedule("CheckViewComplete");
    ViewComplete();
}

void MakeUpView::ViewComplete() {
    LevelRateCount += 1;
    completionParticles->resetSystem();
    eng::audio().playEffect(kRewardSound);
    if (settingPanel) settingPanel->OpenSettingPanel();
}
