// Dress-up, played headless: the look carried from the make-up activity, the panels' entry, the
// category and item taps, the tiara pad and its limits, completion, and the photo with its file
// and its preview.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/action.h"
#include "engine/particles.h"
#include "engine/random.h"
#include "engine/render_texture.h"
#include "engine/store.h"
#include "game/activities/dressup/DressupView.h"
#include "game/app/globals.h"
#include "game/app/layout.h"
#include "game/app/scene_idioms.h"
#include "game/scenes/LoadingScreen.h"
#include "game/scenes/SettingPanel.h"
#include "tests/game/test_bedtime_teeth_fixture.h"

namespace {

using activitytest::ActivityTest;
using Cat = DressupView::Category;

constexpr double kFrame = 1.0 / 60.0;
constexpr double kEntryOver = 4.5;  // the panel is in and every category button has popped up
constexpr double kItemsIn = 2.5;    // after a category tap: the panel in, its list glided to item 1
const char* const kVoices[] = {"amzing.mp3", "nice.mp3", "owsome.mp3", "MV FANTASTIC .mp3", "MV IT'S BEAUTIFUL .mp3",
                               "Excellent.mp3"};

class Dressup : public ActivityTest {
protected:
    // The look and the flags as at process start, whatever an earlier test in this process left.
    Dressup() {
        WhichMakeupApplyItem.fill(0);
        DressupItemApply.fill(0);
        TiaraPosition = {};
        TiaraScale = 1.f;
        TiaraRotation = 0.f;
        isPlayAreaPopupOpen = false;
    }

    // The launch, then the look the make-up scene (or an earlier visit) left, then the dress-up.
    void open(const std::function<void()>& look = {}) {
        launchAndListen();
        if (look) look();
        eng::Director::instance().replaceScene(DressupView::createScene());
        h().frames(1);
        opened = sceneTime();
        view = running<DressupView>();
        ASSERT_NE(view, nullptr);
    }
    void openReady(const std::function<void()>& look = {}) {
        open(look);
        at(kEntryOver);
    }
    // Runs frames until `seconds` after the dress-up started.
    void at(double seconds) { advanceTo(opened + seconds); }
    double since() const { return sceneTime() - opened; }

    // Nodes the scene must have: a test that cannot find one stops there with a message (gtest
    // reports the exception as the test's failure), and the other tests go on.
    template <class N>
    static N* must(N* node, const std::string& what) {
        if (!node) throw std::runtime_error("the dress-up scene has no " + what);
        return node;
    }
    eng::Sprite* sprite(const std::string& picture) { return must(ActivityTest::sprite(picture), picture); }
    eng::ParticleSystem* emitter(const std::string& file) { return must(ActivityTest::emitter(file), file); }
    void tap(const eng::Node* n) { h().tapNode(must(n, "node to tap")); }

    void chooseCategory(int category) {
        tap(view->getCategoryButton(category));
        h().advance(kItemsIn);
    }
    // Taps item n of the category shown (1 to 5 are in view once the list has glided down).
    void tapItem(int category, int n) {
        tap(view->getItem(category, n));
        h().advance(0.1);
    }
    void wear(int category, int n) {
        chooseCategory(category);
        tapItem(category, n);
    }
    // Taps a pad button and waits out its pulse.
    void pad(int button) {
        tap(view->getPadButton(button));
        h().advance(0.45);
    }
    int voicesHeard(size_t from = 0) const {
        int n = 0;
        for (const std::string& f : heardFiles(from))
            for (const char* v : kVoices) n += f == v ? 1 : 0;
        return n;
    }
    std::string photoPath() { return (h().dataDir() / DressupView::kPhotoFile).string(); }
    int renderTextures() { return static_cast<int>(h().findByKind(eng::NodeKind::RenderTexture).size()); }
    // Takes a photo and waits until the preview has fully grown in.
    void takePhoto() {
        tap(view->getCameraButton());
        h().advance(0.5 + 1.05);
    }

    DressupView* view = nullptr;
    double opened = 0.0;
};

// ---- the look and the layout -------------------------------------------------------------------

struct Worn {
    const char* what;
    const char* picture;  // what the part shows
    bool visible;
};

TEST_F(Dressup, TheGirlWearsTheLookCarriedFromMakeUp) {
    open([] {
        WhichMakeupApplyItem[1] = 4;   // hair
        WhichMakeupApplyItem[2] = 3;   // eye colour
        WhichMakeupApplyItem[3] = 1;   // eyelashes
        WhichMakeupApplyItem[4] = 5;   // eyeshadow
        WhichMakeupApplyItem[5] = 6;   // blush
        WhichMakeupApplyItem[6] = 7;   // lipstick
        WhichMakeupApplyItem[7] = 8;   // earrings
        WhichMakeupApplyItem[8] = 9;   // necklace
        DressupItemApply[1] = 2;       // dress
        DressupItemApply[2] = 10;      // tiara
        DressupItemApply[3] = 6;       // shoes
        TiaraPosition = {350.f, 970.f};
        TiaraScale = 1.3f;
        TiaraRotation = -4.f;
    });
    const Worn worn[] = {
        {"hair", "dressup_charhair_4.png", true},          {"eyes", "dressup_chareyeball_3.png", true},
        {"eyelashes", "dressup_applyeyelash_1.png", true}, {"eyeshadow", "dressup_applyeyeshadow_5.png", true},
        {"blush", "dressup_applyblush_6.png", true},       {"lips", "dressup_charlipsh_7.png", true},
        {"earrings", "dressup_charearing_8.png", true},    {"necklace", "dressup_charNecklash_9.png", true},
        {"dress", "dressup_applydress_2.png", true},       {"tiara", "dressup_charTiara_10.png", true},
        {"shoes", "dressup_charshose_6.png", true},
    };
    for (const Worn& w : worn) {
        SCOPED_TRACE(w.what);
        eng::Sprite* part = sprite(w.picture);
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->isVisible(), w.visible);
        EXPECT_EQ(part->getParent(), view->getCharacterLayer());
    }
    eng::Sprite* tiara = view->getTiara();
    EXPECT_EQ(tiara->getPosition(), eng::Vec2(350.f, 970.f));
    EXPECT_FLOAT_EQ(tiara->getScaleX(), 1.3f * UniformDesignScale());
    EXPECT_FLOAT_EQ(tiara->getRotation(), -4.f);
    // The tiara's stars sit just under it.
    EXPECT_EQ(emitter("effect_mianzhuang_star.plist")->getPosition(), eng::Vec2(350.f, 930.f));
}

// Lashes and lipstick wiped off in the make-up (entries 0): the girl keeps her own lashes and lips.
TEST_F(Dressup, WipedLashesAndLipsShowTheGirlsOwn) {
    open([] {
        WhichMakeupApplyItem[3] = 0;
        WhichMakeupApplyItem[6] = 0;
    });
    for (const char* own : {"dressup_applyeyelash_1.png", "dressup_charlipsh_11.png"}) {
        SCOPED_TRACE(own);
        EXPECT_TRUE(sprite(own)->isVisible());
        EXPECT_EQ(sprite(own)->getParent(), view->getCharacterLayer());
    }
}

TEST_F(Dressup, AFirstVisitShowsTheLaunchLookWithNothingOptional) {
    open();
    const Worn worn[] = {
        {"hair", "dressup_charhair_1.png", true},          {"eyes", "dressup_chareyeball_1.png", true},
        {"eyelashes", "dressup_applyeyelash_1.png", true}, {"eyeshadow", "dressup_applyeyeshadow_1.png", false},
        {"blush", "dressup_applyblush_1.png", false},      {"lips", "dressup_charlipsh_1.png", true},
        {"earrings", "dressup_charearing_2.png", false},   {"necklace", "dressup_charNecklash_1.png", false},
        {"dress", "dressup_applydress_1.png", true},       {"tiara", "dressup_charTiara_1.png", false},
        {"shoes", "dressup_charshose_1.png", true},
    };
    for (const Worn& w : worn) {
        SCOPED_TRACE(w.what);
        eng::Sprite* part = sprite(w.picture);
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->isVisible(), w.visible);
    }
    EXPECT_EQ(view->getTiara()->getPosition(), DesignPoint(360.f, 963.f));
    // The frame: the panel high in its layer, the squeezed scene layer, the strip, the girl lowered.
    EXPECT_EQ(view->getSettingPanel()->getLocalZOrder(), 50);
    EXPECT_FLOAT_EQ(view->getSettingPanel()->getPositionY(), 2.3f * static_cast<float>(I5_Height));
    EXPECT_FLOAT_EQ(view->getScaleY(), 0.8f);
    EXPECT_FLOAT_EQ(sprite("dressup_bg.png")->getScaleY(), 1.34f);
    EXPECT_EQ(view->getBlackStrip()->getLocalZOrder(), 10);
    EXPECT_EQ(view->getCharacterLayer()->getPosition(), eng::Vec2(0.f, -150.f));
    EXPECT_FLOAT_EQ(view->getCameraButton()->getPositionY(), DesignScaleY(950) + 2.5f * static_cast<float>(I5_Height));
    // Sixty items, each tagged by its category and number, all at scale 0, one above the other in
    // the middle of the list: 65 + 165 (n - 1) plus the category's own lift.
    const float lift[] = {15, 5, 10, 10, 10, 0};
    const char* const itemPattern[] = {"makeup_hair_panel_", "dressup_dress_panel_", "makeup_earring_panel_",
                                       "makeup_neckless_panel_", "dressup_tiara_panel_", "dressup_shose_panel_"};
    const float middle = view->getItemList()->getContentSize().width / 2;
    for (int k = 1; k <= DressupView::kCategoryCount; ++k)
        for (int n = 1; n <= DressupView::kItemsPerCategory; ++n) {
            eng::Sprite* item = view->getItem(k, n);
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->getTag(), 1000 * (k + 1) + n);
            EXPECT_EQ(item->getScaleX(), 0.f);
            EXPECT_EQ(item->getPosition(), eng::Vec2(middle, 65.f + 165.f * static_cast<float>(n - 1) + lift[k - 1])) << k << " " << n;
            EXPECT_EQ(item->getTextureName(), itemPattern[k - 1] + std::to_string(n) + ".png");
        }
    // The category buttons, from the bottom of their list up.
    for (int n = 1; n <= 6; ++n) {
        EXPECT_EQ(view->getCategoryButton(n)->getPosition(),
                  eng::Vec2(view->getCategoryList()->getContentSize().width / 2, 75.f + 155.f * static_cast<float>(n - 1)));
        EXPECT_EQ(view->getCategoryButton(n)->getTextureName(), "dressup_maintools_" + std::to_string(n) + ".png");
    }
    EXPECT_EQ(view->getItem(Cat::kDress, 3)->getTextureName(), "dressup_dress_panel_3.png");
    EXPECT_FLOAT_EQ(view->getItem(Cat::kShoes, 2)->getPositionY(), 65.f + 165.f);
}

// The scene's nodes as the player sees them: picture (or particle file), parent, z-order, design
// place plus an unscaled shift, scale; the n-th of that name under that parent, in draw order.
enum class Under { Scene, Pad, Character, LeftPanel, ItemPanel };
enum class Scaled { Uniform, TwoFifthsUniform, DesignPair, DesignXCustomY, Zero, Unchecked };
struct InventoryRow {
    const char* name;
    int nth;
    Under parent;
    int z;
    float x, y;    // design units
    float dx, dy;  // unscaled, added
    Scaled scale;
};
const InventoryRow kInventory[] = {
    {"dressup_bg.png", 0, Under::Scene, 0, 384, 512, 0, 0, Scaled::Unchecked},
    {"sparklesBackgroundAlways.plist", 0, Under::Scene, 0, 384, 512, 0, 0, Scaled::Uniform},
    {"nailinner_sidepanel.png", 0, Under::Pad, 4, 668, 548, 0, 0, Scaled::Uniform},
    {"nailinner_panelbtn_2.png", 0, Under::Pad, 4, 660, 720, 0, 0, Scaled::Uniform},
    {"nailinner_panelbtn_3.png", 0, Under::Pad, 4, 660, 640, 0, 0, Scaled::Uniform},
    {"nailinner_panelbtn_5.png", 0, Under::Pad, 4, 660, 480, 0, 0, Scaled::Uniform},
    {"nailinner_panelbtn_6.png", 0, Under::Pad, 4, 660, 400, 0, 0, Scaled::Uniform},
    {"dressup_bodychar.png", 0, Under::Character, 1, 384, 512, 0, 0, Scaled::Uniform},
    {"dressup_whitepartchar_part.png", 0, Under::Character, 0, 364, 874, 0, 0, Scaled::Uniform},
    {"dressup_chareyeball_1.png", 0, Under::Character, 0, 365, 872, 0, 0, Scaled::Uniform},
    {"dressup_charlipsh_1.png", 0, Under::Character, 1, 366, 836, 0, 0, Scaled::Uniform},
    {"dressup_applyeyeshadow_1.png", 0, Under::Character, 1, 366, 874, 0, 0, Scaled::Uniform},
    {"dressup_applyeyelash_1.png", 0, Under::Character, 1, 366, 876, 0, 0, Scaled::Uniform},
    {"dressup_applyblush_1.png", 0, Under::Character, 1, 365, 853, 0, 0, Scaled::Uniform},
    {"dressup_charshose_1.png", 0, Under::Character, 1, 407, 142, 0, 0, Scaled::Uniform},
    {"dressup_applydress_1.png", 0, Under::Character, 1, 410, 415, 0, 0, Scaled::Uniform},
    {"dressup_charhand.png", 0, Under::Character, 1, 475, 557, 0, 0, Scaled::Uniform},
    {"dressup_charNecklash_1.png", 0, Under::Character, 1, 363, 765, 0, 0, Scaled::Uniform},
    {"dressup_charhair_1.png", 0, Under::Character, 1, 361, 832, 0, 0, Scaled::Uniform},
    {"dressup_charearing_2.png", 0, Under::Character, 1, 365, 837, 0, 0, Scaled::Uniform},
    {"dressup_leftpanel.png", 0, Under::LeftPanel, 0, 70, 512, 0, 0, Scaled::Uniform},
    {"dressup_leftpanel2.png", 0, Under::ItemPanel, 0, 700, 540, 0, 0, Scaled::Uniform},
    {"effect_logo_star.plist", 0, Under::Character, 50, 361, 832, 0, 120, Scaled::TwoFifthsUniform},
    {"starsExplosion.plist", 0, Under::Character, 50, 410, 415, -50, -10, Scaled::Uniform},
    {"effect_paizhaojiesuo02.plist", 0, Under::Character, 50, 322, 855, 0, 0, Scaled::TwoFifthsUniform},
    {"effect_paizhaojiesuo02.plist", 1, Under::Character, 50, 410, 855, 0, 0, Scaled::TwoFifthsUniform},
    {"Level_Selection_Particle.plist", 0, Under::Character, 50, 407, 142, -10, -30, Scaled::Uniform},
    {"starsAllScreen.plist", 0, Under::Character, 50, 363, 765, 0, 0, Scaled::Uniform},
    {"Full_Screen_Particle.plist", 0, Under::Scene, 100, 384, 512, 0, 0, Scaled::Uniform},
    {"transparentblack.png", 0, Under::Scene, 6, 384, 512, 0, 0, Scaled::DesignPair},
    {"Pv_FrameBack.png", 0, Under::Scene, 7, 384, 512, 0, 0, Scaled::Zero},
    {"Pv_FrameOnPhone.png", 0, Under::Scene, 8, 384, 512, 0, 0, Scaled::Zero},
    {"ClosePopupButton.png", 0, Under::Scene, 8, 632.499f, 827.5f, 0, 0, Scaled::DesignXCustomY},
    {"CommonDoneButton.png", 0, Under::Scene, 8, 637.999f, 206, 0, 0, Scaled::DesignXCustomY},
};

// The pad's arrows: one picture, turned and flipped four ways.
struct PadArrowRow {
    int button;
    float x, y;
    bool flipped;
    float rotation;
};
const PadArrowRow kPadArrows[] = {
    {DressupView::kMoveLeft, 640, 555, false, 0},
    {DressupView::kMoveRight, 685, 555, true, 0},
    {DressupView::kMoveUp, 663, 580, false, 90},
    {DressupView::kMoveDown, 663, 530, true, 90},
};

TEST_F(Dressup, EveryNodeStandsWhereTheSceneLaysItOut) {
    open();
    const float u = UniformDesignScale();
    const auto parentOf = [&](Under p) -> const eng::Node* {
        switch (p) {
            case Under::Scene: return view;
            case Under::Pad: return view->getAdjustmentLayer();
            case Under::Character: return view->getCharacterLayer();
            case Under::LeftPanel: return view->getLeftPanelLayer();
            case Under::ItemPanel: return view->getItemPanelLayer();
        }
        return nullptr;
    };
    for (const InventoryRow& r : kInventory) {
        SCOPED_TRACE(std::string(r.name) + " #" + std::to_string(r.nth));
        std::vector<eng::Node*> named = h().findIf([&](const eng::Node* n) {
            if (n->getParent() != parentOf(r.parent)) return false;
            if (n->kind() == eng::NodeKind::Particles) return static_cast<const eng::ParticleSystem*>(n)->getFileName() == r.name;
            const auto* sp = dynamic_cast<const eng::Sprite*>(n);
            return sp && sp->getTextureName() == r.name;
        });
        ASSERT_GT(named.size(), static_cast<size_t>(r.nth));
        const eng::Node* n = named[static_cast<size_t>(r.nth)];
        EXPECT_EQ(n->getLocalZOrder(), r.z);
        EXPECT_EQ(n->getPosition(), DesignPoint(r.x, r.y) + eng::Vec2(r.dx, r.dy));
        const struct {
            float x, y;
        } scale = r.scale == Scaled::Uniform            ? decltype(scale){u, u}
                  : r.scale == Scaled::TwoFifthsUniform ? decltype(scale){0.4f * u, 0.4f * u}
                  : r.scale == Scaled::DesignPair       ? decltype(scale){DesignScaleX(1), DesignScaleY(1)}
                  : r.scale == Scaled::DesignXCustomY   ? decltype(scale){DesignScaleX(1), CustomScaleY}
                                                        : decltype(scale){0.f, 0.f};
        if (r.scale != Scaled::Unchecked) {
            EXPECT_FLOAT_EQ(n->getScaleX(), scale.x);
            EXPECT_FLOAT_EQ(n->getScaleY(), scale.y);
        }
    }
    for (const PadArrowRow& r : kPadArrows) {
        SCOPED_TRACE(r.button);
        eng::Sprite* b = must(view->getPadButton(r.button), "pad button");
        EXPECT_EQ(b->getTextureName(), "dressup_leftbtn.png");
        EXPECT_EQ(b->getParent(), view->getAdjustmentLayer());
        EXPECT_EQ(b->getLocalZOrder(), 4);
        EXPECT_EQ(b->getPosition(), DesignPoint(r.x, r.y));
        EXPECT_EQ(b->isFlippedX(), r.flipped);
        EXPECT_FLOAT_EQ(b->getRotation(), r.rotation);
        EXPECT_FLOAT_EQ(b->getScaleX(), u);
    }
    // The layers: the pad 4900 off to the right, the panels 500 off either side, the girl 150 low.
    EXPECT_EQ(view->getAdjustmentLayer()->getPosition(), eng::Vec2(-100.f + 5000.f, 0.f));
    EXPECT_EQ(view->getAdjustmentLayer()->getLocalZOrder(), 5);
    EXPECT_FLOAT_EQ(view->getAdjustmentLayer()->getScaleY(), CustomScaleY);
    EXPECT_EQ(view->getLeftPanelLayer()->getLocalZOrder(), 5);
    EXPECT_FLOAT_EQ(view->getLeftPanelLayer()->getScaleY(), CustomScaleY);
    EXPECT_EQ(view->getItemPanelLayer()->getPosition(), eng::Vec2(500.f, 0.f));
    EXPECT_EQ(view->getItemPanelLayer()->getLocalZOrder(), 7);
    EXPECT_FLOAT_EQ(view->getItemPanelLayer()->getScaleY(), CustomScaleY);
    EXPECT_FLOAT_EQ(view->getCharacterLayer()->getScaleX(), CustomScaleX);
    EXPECT_FLOAT_EQ(view->getCharacterLayer()->getScaleY(), 1.f);
    EXPECT_EQ(view->getCharacterLayer()->getLocalZOrder(), 0);
    // The camera; the two lists in their panels, 20 smaller than the panel.
    eng::Sprite* camera = view->getCameraButton();
    EXPECT_EQ(camera->getTextureName(), "btn_camera.png");
    EXPECT_EQ(camera->getLocalZOrder(), 5);
    EXPECT_FLOAT_EQ(camera->getPositionX(), DesignScaleX(705));
    EXPECT_FLOAT_EQ(camera->getScaleX(), DesignScaleX(1));
    EXPECT_FLOAT_EQ(camera->getScaleY(), CustomScaleY);
    struct ListRow {
        eng::ScrollView* list;
        const char* panel;
        eng::Vec2 at;
        float contentHeight;
    };
    for (const ListRow& l : {ListRow{view->getCategoryList(), "dressup_leftpanel.png", {5, 5}, 930},
                             ListRow{view->getItemList(), "dressup_leftpanel2.png", {20, 10}, 1650}}) {
        SCOPED_TRACE(l.panel);
        const eng::Size panel = sprite(l.panel)->getContentSize();
        EXPECT_EQ(l.list->getParent(), sprite(l.panel));
        EXPECT_EQ(l.list->getLocalZOrder(), 4);
        EXPECT_EQ(l.list->getPosition(), l.at);
        EXPECT_EQ(l.list->getViewSize(), eng::Size(panel.width - 20, panel.height - 20));
        EXPECT_EQ(l.list->getContentSize(), eng::Size(panel.width - 20, l.contentHeight));
    }
}

// ---- entry -------------------------------------------------------------------------------------

TEST_F(Dressup, TheLeftPanelSlidesInAndTheButtonsTurnUpOneAfterAnother) {
    open();
    eng::Layer* left = view->getLeftPanelLayer();
    eng::ScrollView* list = view->getCategoryList();
    const float u = UniformDesignScale();
    EXPECT_EQ(left->getPosition(), eng::Vec2(-500.f, 0.f));
    EXPECT_EQ(list->getContentOffset(), eng::Vec2(0.f, -(930.f - list->getViewSize().height)));
    for (int n = 1; n <= 6; ++n) {
        EXPECT_EQ(view->getCategoryButton(n)->getScaleX(), 0.f);
        EXPECT_EQ(view->getCategoryButton(n)->getTag(), 1000 + n);
    }

    at(1.52);
    EXPECT_EQ(left->getPosition(), eng::Vec2(0.f, -100.f));
    EXPECT_NEAR(firstHeard("Panel Entry.mp3") - opened, 1.0, 0.02);
    // Button n pops up from 1.5 + 0.1 n s, with its sound; the last from 2.1 s.
    at(1.55);
    EXPECT_EQ(view->getCategoryButton(1)->getScaleX(), 0.f);
    // Each turns once about its upright axis in 0.6 s: edge-on after 0.15 s, its back after 0.3 s.
    at(1.6 + 0.15);
    EXPECT_NEAR(view->getCategoryButton(1)->getDrawSqueezeX(), 0.f, 0.12f);
    at(1.6 + 0.3);
    EXPECT_NEAR(view->getCategoryButton(1)->getDrawSqueezeX(), -1.f, 0.03f);
    at(2.05);
    EXPECT_GT(view->getCategoryButton(1)->getScaleX(), 0.f);
    EXPECT_EQ(view->getCategoryButton(6)->getScaleX(), 0.f);
    EXPECT_NE(view->getCategoryButton(1)->getColor(), eng::Color3B::white()) << "tinted while it turns";
    at(2.1 + 0.3);
    EXPECT_NEAR(view->getCategoryButton(6)->getDrawSqueezeX(), -1.f, 0.03f);
    EXPECT_NEAR(view->getCategoryButton(1)->getDrawSqueezeX(), 1.f, 1e-4f) << "button 1 has turned round";
    // The list half-way down 1 s into its 2 s glide from 1.5 s.
    at(2.5);
    EXPECT_NEAR(list->getContentOffset().y, -(930.f - list->getViewSize().height) / 2, 8.f);
    at(2.7);
    EXPECT_EQ(timesHeard("Tool Entry & Exit 1.mp3"), 6);
    EXPECT_NEAR(view->getCategoryButton(6)->getDrawSqueezeX(), 1.f, 1e-4f);
    // After the 0.7 s tint and the 1 s tint back, 1.2 times its size for 0.3 s, then back.
    at(1.6 + 0.7 + 1.0 + 0.3);
    EXPECT_NEAR(view->getCategoryButton(1)->getScaleX(), 1.2f * u, 0.02f * u);
    // The list has glided from its top to (0, 0) by 3.5 s; then every button rests white at u.
    at(kEntryOver);
    EXPECT_EQ(list->getContentOffset(), eng::Vec2(0.f, 0.f));
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE(n);
        EXPECT_FLOAT_EQ(view->getCategoryButton(n)->getScaleX(), u);
        EXPECT_EQ(view->getCategoryButton(n)->getColor(), eng::Color3B::white());
    }
}

TEST_F(Dressup, TheButtonsTintsLeaveThePraiseVoicesDrawsAlone) {
    // The voices draw from the C-library-style source; the entry's colours come from the engine's
    // own random engine and must not move it.
    eng::csrand(7);
    const int firstDraw = eng::crand();
    open([] { eng::csrand(7); });
    at(kEntryOver);
    EXPECT_EQ(eng::crand(), firstDraw);
}

// ---- categories and items ----------------------------------------------------------------------

TEST_F(Dressup, ACategoryTapShowsItsTenItemsAndBringsTheItemPanelOnce) {
    openReady();
    eng::Layer* items = view->getItemPanelLayer();
    EXPECT_EQ(items->getPosition(), eng::Vec2(500.f, 0.f));
    const size_t from = heard.size();
    tap(view->getCategoryButton(Cat::kHair));
    const double tapped = sceneTime();
    EXPECT_EQ(view->getSelectedCategory(), Cat::kHair);
    EXPECT_EQ(heardFiles(from).front(), "Tap Button.mp3");
    // The panel in within 0.3 s, then the list glides from its top to item 1 in 2 s.
    advanceTo(tapped + 0.25);
    EXPECT_GT(items->getPositionX(), 0.f);
    advanceTo(tapped + 0.3 + 2 * kFrame);
    EXPECT_EQ(items->getPosition(), eng::Vec2(0.f, -125.f));
    advanceTo(tapped + 0.3 + 1.0);
    const float top = -(1650.f - view->getItemList()->getViewSize().height);
    EXPECT_NEAR(view->getItemList()->getContentOffset().y, top / 2, std::abs(top) * 0.04f);
    advanceTo(tapped + 0.3 + 1.95);
    EXPECT_LT(view->getItemList()->getContentOffset().y, 0.f);
    advanceTo(tapped + kItemsIn);
    EXPECT_EQ(items->getPosition(), eng::Vec2(0.f, -125.f));
    EXPECT_EQ(timesHeard("Panel Entry.mp3"), 2);
    EXPECT_EQ(view->getItemList()->getContentOffset(), eng::Vec2(0.f, 0.f));
    const float u = UniformDesignScale();
    for (int k = 1; k <= 6; ++k)
        for (int n = 1; n <= 10; ++n)
            EXPECT_FLOAT_EQ(view->getItem(k, n)->getScaleX(), k == Cat::kHair ? u : 0.f) << k << " " << n;

    // Another category: its items instead; the panel stays, its list starts again from the top and
    // glides down from 0.2 s on, for 2 s.
    tap(view->getCategoryButton(Cat::kShoes));
    const double again0 = sceneTime();
    EXPECT_EQ(view->getItemList()->getContentOffset(), eng::Vec2(0.f, -(1650.f - view->getItemList()->getViewSize().height)));
    advanceTo(again0 + 0.15);
    EXPECT_FLOAT_EQ(view->getItemList()->getContentOffset().y, top);
    advanceTo(again0 + 0.2 + 1.0);
    EXPECT_NEAR(view->getItemList()->getContentOffset().y, top / 2, std::abs(top) * 0.04f);
    advanceTo(again0 + 0.2 + 2.0 + 2 * kFrame);
    EXPECT_EQ(view->getItemList()->getContentOffset(), eng::Vec2(0.f, 0.f));
    h().advance(0.3);
    EXPECT_EQ(items->getPosition(), eng::Vec2(0.f, -125.f));
    EXPECT_EQ(timesHeard("Panel Entry.mp3"), 2);
    EXPECT_FLOAT_EQ(view->getItem(Cat::kShoes, 4)->getScaleX(), u);
    EXPECT_EQ(view->getItem(Cat::kHair, 4)->getScaleX(), 0.f);

    // The category already chosen: nothing at all.
    const size_t again = heard.size();
    tap(view->getCategoryButton(Cat::kShoes));
    EXPECT_TRUE(heardFiles(again).empty());
}

TEST_F(Dressup, TwoQuickCategoryTapsLeaveTheItemPanelInView) {
    openReady();
    eng::Layer* items = view->getItemPanelLayer();
    tap(view->getCategoryButton(Cat::kHair));
    h().advance(0.1);  // the panel still sliding in
    ASSERT_GT(items->getPositionX(), 0.f);
    tap(view->getCategoryButton(Cat::kDress));
    h().advance(kItemsIn);
    EXPECT_EQ(items->getPosition(), eng::Vec2(0.f, -125.f));
    // And every later tap leaves it there.
    for (int k : {Cat::kEarrings, Cat::kNecklace, Cat::kShoes}) {
        tap(view->getCategoryButton(k));
        h().advance(0.5);
        EXPECT_EQ(items->getPosition(), eng::Vec2(0.f, -125.f)) << k;
    }
}

struct Dressing {
    const char* what;
    int category;
    int n;
    const char* picture;   // on the girl afterwards
    int* stored;           // the global entry it is kept in
    const char* emitter;   // the sparkle that rewards it
};

TEST_F(Dressup, PuttingAnItemOnStoresItAndRewardsIt) {
    openReady();
    const Dressing cases[] = {
        {"hair", Cat::kHair, 3, "dressup_charhair_3.png", &WhichMakeupApplyItem[1], "effect_logo_star.plist"},
        {"dress", Cat::kDress, 4, "dressup_applydress_4.png", &DressupItemApply[1], "starsExplosion.plist"},
        {"earrings", Cat::kEarrings, 2, "dressup_charearing_2.png", &WhichMakeupApplyItem[7], "effect_paizhaojiesuo02.plist"},
        {"necklace", Cat::kNecklace, 5, "dressup_charNecklash_5.png", &WhichMakeupApplyItem[8], "starsAllScreen.plist"},
        {"tiara", Cat::kTiara, 1, "dressup_charTiara_1.png", &DressupItemApply[2], "effect_mianzhuang_star.plist"},
        {"shoes", Cat::kShoes, 2, "dressup_charshose_2.png", &DressupItemApply[3], "Level_Selection_Particle.plist"},
    };
    for (const Dressing& c : cases) {
        SCOPED_TRACE(c.what);
        chooseCategory(c.category);
        const size_t from = heard.size();
        tapItem(c.category, c.n);
        EXPECT_EQ(*c.stored, c.n);
        eng::Sprite* part = sprite(c.picture);
        ASSERT_NE(part, nullptr);
        EXPECT_TRUE(part->isVisible());
        ASSERT_FALSE(heardFiles(from).empty());
        EXPECT_EQ(heardFiles(from)[0], "particle 1.mp3");
        EXPECT_EQ(voicesHeard(from), 1);
        int sparkling = 0;
        for (eng::Node* n : h().findByKind(eng::NodeKind::Particles)) {
            auto* p = static_cast<eng::ParticleSystem*>(n);
            sparkling += p->getFileName() == c.emitter && p->isActive() ? 1 : 0;
        }
        EXPECT_EQ(sparkling, c.category == Cat::kEarrings ? 2 : 1) << "both ears sparkle";
    }
}

// The praise voice from the C library's draws, in this order: an even first draw "amzing.mp3";
// else a second draw divisible by 3 "nice.mp3"; else a third with its two low bits 0
// "owsome.mp3"; else a fourth divisible by 5 "MV FANTASTIC .mp3"; else a fifth divisible by 6
// "MV IT'S BEAUTIFUL .mp3", any other "Excellent.mp3". Each new voice stops the one before.
const char* VoiceOfTheDraws() {
    if (eng::crand() % 2 == 0) return "amzing.mp3";
    if (eng::crand() % 3 == 0) return "nice.mp3";
    if ((eng::crand() & 3) == 0) return "owsome.mp3";
    if (eng::crand() % 5 == 0) return "MV FANTASTIC .mp3";
    return eng::crand() % 6 == 0 ? "MV IT'S BEAUTIFUL .mp3" : "Excellent.mp3";
}

TEST_F(Dressup, ThePraiseVoiceFollowsTheDrawsAndStopsTheOneBefore) {
    openReady();
    chooseCategory(Cat::kHair);
    std::vector<std::string> seen;
    int previousId = -1;
    for (unsigned seed = 1; seed <= 400 && seen.size() < 6; ++seed) {
        SCOPED_TRACE(seed);
        eng::csrand(seed);
        const std::string want = VoiceOfTheDraws();
        eng::csrand(seed);
        const size_t from = heard.size();
        const size_t stopsBefore = stoppedIds.size();
        tapItem(Cat::kHair, 2 + static_cast<int>(seed % 2));  // another hair style each time
        ASSERT_EQ(voicesHeard(from), 1);
        const auto voice = std::find_if(heard.begin() + static_cast<std::ptrdiff_t>(from), heard.end(), [](const activitytest::HeardEffect& e) {
            return std::find(std::begin(kVoices), std::end(kVoices), e.file) != std::end(kVoices);
        });
        EXPECT_EQ(voice->file, want);
        if (previousId >= 0) {
            EXPECT_NE(std::find(stoppedIds.begin() + static_cast<std::ptrdiff_t>(stopsBefore), stoppedIds.end(), previousId),
                      stoppedIds.end())
                << "the voice before is stopped";
        }
        previousId = voice->id;
        if (std::find(seen.begin(), seen.end(), want) == seen.end()) seen.push_back(want);
    }
    EXPECT_EQ(seen.size(), 6u) << "every voice heard";
}

TEST_F(Dressup, TheWornItemDoesNothing) {
    openReady();
    // Dress 1 is worn from the launch on.
    chooseCategory(Cat::kDress);
    const size_t from = heard.size();
    tapItem(Cat::kDress, 1);
    EXPECT_TRUE(heardFiles(from).empty()) << ::testing::PrintToString(heardFiles(from));
    EXPECT_EQ(DressupItemApply[1], 1);
    // It does not count: every other category done, the dress still wanted.
    for (int k : {Cat::kHair, Cat::kEarrings, Cat::kNecklace, Cat::kTiara, Cat::kShoes}) wear(k, 3);
    h().advance(1.1);
    EXPECT_FALSE(view->isComplete());
    wear(Cat::kDress, 2);
    h().advance(1.1);
    EXPECT_TRUE(view->isComplete());
}

TEST_F(Dressup, AMovedTouchIsAScrollNotATap) {
    openReady();
    chooseCategory(Cat::kHair);
    const eng::Vec2 on = h().centerOf(view->getItem(Cat::kHair, 2));
    h().drag(on, on + eng::Vec2{0.f, 40.f}, 0.2);
    EXPECT_EQ(WhichMakeupApplyItem[1], 1);
    // Sideways (the list does not scroll that way): 10 is already a scroll, 9 still a tap.
    for (const float moved : {10.f, 9.f}) {
        h().down(on);
        h().frames(1);
        h().up(on + eng::Vec2{moved, 0.f});
        h().frames(1);
        EXPECT_EQ(WhichMakeupApplyItem[1], moved < 10.f ? 2 : 1) << moved;
    }
    h().advance(2.5);  // the list glides back down after the drag
    // Dragging the list brings the upper items into view; they are tapped where they are.
    h().drag(on + eng::Vec2{0.f, 300.f}, on - eng::Vec2{0.f, 300.f}, 0.5);
    tapItem(Cat::kHair, 9);
    EXPECT_EQ(WhichMakeupApplyItem[1], 9);
    h().drag(on + eng::Vec2{0.f, 300.f}, on - eng::Vec2{0.f, 300.f}, 0.5);
    tapItem(Cat::kHair, 10);
    EXPECT_EQ(WhichMakeupApplyItem[1], 10) << "the last item too";
}

// ---- the tiara pad -----------------------------------------------------------------------------

TEST_F(Dressup, ThePadComesInForAWornTiaraAndGoesWithAnotherCategory) {
    openReady();
    chooseCategory(Cat::kTiara);
    EXPECT_FALSE(view->isPadInView()) << "no tiara worn yet";
    tap(view->getItem(Cat::kTiara, 2));
    const double worn = sceneTime();
    // In from the right in 0.4 s.
    advanceTo(worn + 0.35);
    EXPECT_GT(view->getAdjustmentLayer()->getPositionX(), -100.f);
    advanceTo(worn + 0.4 + 2 * kFrame);
    EXPECT_TRUE(view->isPadInView());
    EXPECT_FLOAT_EQ(view->getAdjustmentLayer()->getPositionY(), 0.f);
    // Out to the right in 0.4 s with the panel's sound.
    const int panelSounds = timesHeard("Panel Entry.mp3");
    tap(view->getCategoryButton(Cat::kShoes));
    const double shoes = sceneTime();
    advanceTo(shoes + 0.35);
    EXPECT_EQ(timesHeard("Panel Entry.mp3"), panelSounds + 1);
    EXPECT_LT(view->getAdjustmentLayer()->getPositionX(), -100.f + 5000.f);
    advanceTo(shoes + 0.4 + 2 * kFrame);
    EXPECT_FLOAT_EQ(view->getAdjustmentLayer()->getPositionX(), -100.f + 5000.f);
    h().advance(kItemsIn);
    EXPECT_FALSE(view->isPadInView());
    EXPECT_FLOAT_EQ(view->getAdjustmentLayer()->getPositionX(), -100.f + 5000.f);
    // Back to the tiaras, one already worn: the pad comes in at the same height.
    chooseCategory(Cat::kTiara);
    EXPECT_TRUE(view->isPadInView());
    EXPECT_FLOAT_EQ(view->getAdjustmentLayer()->getPositionY(), 0.f);
}

TEST_F(Dressup, ThePadTurnsMovesAndResizesTheTiaraAndStoresIt) {
    openReady();
    wear(Cat::kTiara, 4);
    h().advance(0.4);
    ASSERT_TRUE(view->isPadInView());
    eng::Sprite* tiara = view->getTiara();
    const eng::Vec2 start = tiara->getPosition();
    struct Step {
        int button;
        eng::Vec2 move;
        float turn;
    };
    const Step steps[] = {{DressupView::kTurnRight, {}, 1.f}, {DressupView::kTurnLeft, {}, -1.f},
                          {DressupView::kTurnLeft, {}, -1.f}, {DressupView::kMoveLeft, {-1.f, 0.f}, 0.f},
                          {DressupView::kMoveRight, {1.f, 0.f}, 0.f}, {DressupView::kMoveRight, {1.f, 0.f}, 0.f},
                          {DressupView::kMoveUp, {0.f, 1.f}, 0.f}, {DressupView::kMoveDown, {0.f, -1.f}, 0.f},
                          {DressupView::kMoveDown, {0.f, -1.f}, 0.f}};
    eng::Vec2 want = start;
    float turn = 0.f;
    for (const Step& s : steps) {
        const size_t from = heard.size();
        pad(s.button);
        want = want + s.move;
        turn += s.turn;
        EXPECT_EQ(heardFiles(from), std::vector<std::string>{"Tap Button.mp3"}) << s.button;
    }
    EXPECT_EQ(tiara->getPosition(), want);
    EXPECT_EQ(TiaraPosition, want);
    EXPECT_FLOAT_EQ(tiara->getRotation(), -1.f);
    EXPECT_FLOAT_EQ(TiaraRotation, turn);
    pad(DressupView::kGrow);
    EXPECT_NEAR(tiara->getScaleX(), 1.1f, 1e-5);
    EXPECT_FLOAT_EQ(TiaraScale, tiara->getScaleX());
    EXPECT_FLOAT_EQ(tiara->getScaleY(), tiara->getScaleX());

    // A second tap within the button's 0.4 s pulse does nothing.
    tap(view->getPadButton(DressupView::kTurnRight));
    tap(view->getPadButton(DressupView::kTurnRight));
    h().advance(0.45);
    EXPECT_FLOAT_EQ(tiara->getRotation(), 0.f);
}

TEST_F(Dressup, GrowingStopsAbove1Point5AndShrinkingNeverMirrorsTheTiara) {
    openReady();
    wear(Cat::kTiara, 1);
    h().advance(0.4);
    eng::Sprite* tiara = view->getTiara();
    // 1.5 or less grows by 0.1: from 1.0 five steps reach 1.5, the sixth 1.6, then no more.
    for (int i = 0; i < 5; ++i) pad(DressupView::kGrow);
    EXPECT_NEAR(tiara->getScaleX(), 1.5f, 1e-4f);
    pad(DressupView::kGrow);
    EXPECT_NEAR(tiara->getScaleX(), 1.6f, 1e-4f) << "1.5 itself still grows";
    for (int i = 0; i < 4; ++i) pad(DressupView::kGrow);
    EXPECT_NEAR(tiara->getScaleX(), 1.6f, 1e-4f) << "above 1.5 nothing changes";
    EXPECT_FLOAT_EQ(TiaraScale, tiara->getScaleX());
    // Twenty shrinks: from 1.6 it would go below nothing and turn the tiara over.
    for (int i = 0; i < 20; ++i) pad(DressupView::kShrink);
    EXPECT_GT(tiara->getScaleX(), 0.f);
    EXPECT_LE(tiara->getScaleX(), DressupView::kTiaraShrinkFloor);
    EXPECT_FLOAT_EQ(TiaraScale, tiara->getScaleX());
    pad(DressupView::kGrow);
    EXPECT_GT(tiara->getScaleX(), DressupView::kTiaraShrinkFloor);
}

TEST_F(Dressup, ThePadAnswersOnlyWhileInView) {
    openReady();
    TiaraRotation = 0.f;
    // Where the turn button would be in view: nothing is there while the pad is away.
    const eng::Sprite* turn = view->getPadButton(DressupView::kTurnRight);
    const eng::Vec2 inView = view->getAdjustmentLayer()->getParent()->convertToWorldSpace(
        turn->getPosition() + eng::Vec2{-100.f, 0.f});
    h().tap(inView);
    h().advance(0.5);
    EXPECT_FLOAT_EQ(view->getTiara()->getRotation(), 0.f);
    EXPECT_EQ(timesHeard("Tap Button.mp3"), 0);
}

// ---- completion --------------------------------------------------------------------------------

TEST_F(Dressup, EveryCategoryChosenCompletesTheActivityOnce) {
    LevelRateCount = 0;
    openReady();
    for (int k = 1; k <= 6; ++k) wear(k, 5);
    EXPECT_EQ(LevelRateCount, 0) << "the test runs once a second";
    h().advance(1.05);
    EXPECT_TRUE(view->isComplete());
    EXPECT_EQ(LevelRateCount, 1);
    EXPECT_EQ(timesHeard("particle 2.mp3"), 1);
    EXPECT_TRUE(emitter("Full_Screen_Particle.plist")->isActive());
    EXPECT_TRUE(view->getSettingPanel()->isUnfolded());
    // More items afterwards change nothing of it.
    wear(Cat::kHair, 2);
    h().advance(2.0);
    EXPECT_EQ(LevelRateCount, 1);
    EXPECT_EQ(timesHeard("particle 2.mp3"), 1);
}

// ---- the photo ---------------------------------------------------------------------------------

// The capture's pixel under a point of the design space.
eng::Color4B PhotoPixel(const eng::RenderTexture* photo, eng::Vec2 world) {
    return photo->pixel(static_cast<int>(world.x), static_cast<int>(1024.f - world.y));
}
// The room's light blue; the camera is orange and the panels purple.
bool LooksLikeTheRoom(eng::Color4B c) { return c.b > c.r && c.g > 180 && c.a == 255; }

TEST_F(Dressup, ThePhotoIsWrittenWithoutTheButtonsAndPanels) {
    openReady();
    wear(Cat::kDress, 3);
    wear(Cat::kTiara, 2);  // the pad comes in
    h().advance(0.4);
    ASSERT_TRUE(view->isPadInView());
    const eng::Vec2 camera = h().centerOf(view->getCameraButton());
    const eng::Vec2 leftPanel = h().centerOf(sprite("dressup_leftpanel.png"));
    const eng::Vec2 itemPanel = h().centerOf(sprite("dressup_leftpanel2.png"));
    const eng::Vec2 gear = h().centerOf(view->getSettingPanel()->getGearButton());
    const eng::Vec2 padPanel = h().centerOf(sprite("nailinner_sidepanel.png"));
    // The girl as she stands, drawn alone: where her dress's row starts and ends.
    eng::RenderTexture* alone = eng::RenderTexture::create(768, 1024);
    ASSERT_NE(alone, nullptr);
    ASSERT_TRUE(alone->begin(eng::Color4B{0, 0, 0, 0}));
    alone->drawNode(view->getCharacterLayer());
    alone->end();
    const eng::Vec2 dressAt = h().centerOf(sprite("dressup_applydress_3.png"));
    const int row = static_cast<int>(1024.f - dressAt.y);
    int left = 0, right = 767;
    while (left < 767 && alone->pixel(left, row).a < 128) ++left;
    while (right > 0 && alone->pixel(right, row).a < 128) --right;
    ASSERT_LT(left, right);
    tap(view->getCameraButton());
    const double pressed = sceneTime();
    EXPECT_EQ(timesHeard("bubble pop.mp3"), 1);
    EXPECT_FALSE(std::filesystem::exists(photoPath()));
    // The press: down to 0.9 in 0.15 s and back in 0.15 s; the camera takes no second tap meanwhile.
    advanceTo(pressed + 0.15);
    EXPECT_NEAR(view->getCameraButton()->getScaleX(), 0.9f * DesignScaleX(1), 0.02f * DesignScaleX(1));
    EXPECT_NEAR(view->getCameraButton()->getScaleY(), 0.9f * CustomScaleY, 0.02f * CustomScaleY);
    tap(view->getCameraButton());
    EXPECT_EQ(timesHeard("bubble pop.mp3"), 1);
    advanceTo(pressed + 0.25);
    EXPECT_FALSE(std::filesystem::exists(photoPath())) << "the photo after the 0.3 s press";
    advanceTo(pressed + 0.35);
    ASSERT_TRUE(std::filesystem::exists(photoPath()));
    EXPECT_EQ(renderTextures(), 1);
    std::ifstream file(photoPath(), std::ios::binary);
    unsigned char header[26] = {};
    file.read(reinterpret_cast<char*>(header), sizeof header);
    const auto be32 = [&](int at) { return (header[at] << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) | header[at + 3]; };
    EXPECT_EQ(be32(16), 768);
    EXPECT_EQ(be32(20), 1024);
    EXPECT_EQ(header[25], 6) << "RGBA";

    eng::RenderTexture* photo = view->getCapture();
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(photo->pixelWidth(), 768);
    EXPECT_EQ(photo->pixelHeight(), 1024);
    // Kept in the scene, in the window's middle between the frame's back and front; the scene at its
    // own full size again (no banner).
    EXPECT_EQ(photo->getParent(), view);
    EXPECT_EQ(photo->getLocalZOrder(), 7);
    EXPECT_EQ(photo->getPosition(), DesignPoint(384, 512));
    EXPECT_FLOAT_EQ(eng::Director::instance().getRunningScene()->getScaleY(), 1.f);
    for (const eng::Vec2 p : {camera, leftPanel, itemPanel, gear, padPanel}) {
        const eng::Color4B c = PhotoPixel(photo, p);
        EXPECT_TRUE(LooksLikeTheRoom(c)) << p.x << "," << p.y << ": " << int(c.r) << " " << int(c.g) << " " << int(c.b);
    }
    // The photo squeezes the girl to 0.9 of her width about the middle of the window: she starts
    // where the photo's row first parts from the room drawn alone for a stretch (a sparkle is less).
    eng::RenderTexture* room = eng::RenderTexture::create(768, 1024);
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(room->begin(eng::Color4B{0, 0, 0, 0}));
    room->drawNode(sprite("dressup_bg.png"));
    room->end();
    const auto differs = [&](int x) {
        const eng::Color4B a = photo->pixel(x, row), b = room->pixel(x, row);
        return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}) > 24;
    };
    const auto girlFrom = [&](int x, int step) {
        for (; x > 0 && x < 767; x += step) {
            bool stretch = true;
            for (int k = 0; k < 6 && stretch; ++k) stretch = differs(x + k * step);
            if (stretch) return x;
        }
        return x;
    };
    const int photoLeft = girlFrom(8, 1), photoRight = girlFrom(760, -1);
    EXPECT_NEAR(photoLeft, 384 + 0.9 * (left - 384), 2.0);
    EXPECT_NEAR(photoRight, 384 + 0.9 * (right - 384), 2.0);
    // Everything left out comes back; the girl is her own width again.
    for (const eng::Node* n : {static_cast<const eng::Node*>(view->getCameraButton()),
                               static_cast<const eng::Node*>(view->getSettingPanel()),
                               static_cast<const eng::Node*>(view->getAdjustmentLayer()),
                               static_cast<const eng::Node*>(view->getLeftPanelLayer()),
                               static_cast<const eng::Node*>(view->getItemPanelLayer())})
        EXPECT_TRUE(n->isVisible());
    EXPECT_FLOAT_EQ(view->getCharacterLayer()->getScaleX(), 1.f);
}

TEST_F(Dressup, ThePhotoIsTakenAtFullSizeUnderABanner) {
    openReady();
    // First a photo without a banner, to compare with.
    takePhoto();
    ASSERT_NE(view->getCapture(), nullptr);
    std::vector<eng::Color4B> without;
    for (int y = 16; y < 1024; y += 64)
        for (int x = 16; x < 768; x += 64) without.push_back(view->getCapture()->pixel(x, y));
    tap(view->getCloseButton());
    h().advance(0.4);
    ASSERT_FALSE(isPlayAreaPopupOpen);

    eng::store().setFloat("AdScale", 0.8f);
    eng::Director::instance().getRunningScene()->setScaleY(0.8f);
    tap(view->getCameraButton());
    h().advance(0.35);
    eng::RenderTexture* photo = view->getCapture();
    ASSERT_NE(photo, nullptr);
    // A shrunk scene would leave the top rows of the photo empty.
    EXPECT_EQ(photo->pixel(384, 2).a, 255);
    EXPECT_EQ(photo->pixel(700, 40).a, 255);
    EXPECT_FLOAT_EQ(eng::Director::instance().getRunningScene()->getScaleY(), 0.8f);
    // The same picture as without the banner.
    size_t i = 0, differ = 0;
    for (int y = 16; y < 1024; y += 64)
        for (int x = 16; x < 768; x += 64) differ += photo->pixel(x, y) == without[i++] ? 0 : 1;
    EXPECT_EQ(differ, 0u);
}

// Close and done act the same.
class DressupPreview : public Dressup, public ::testing::WithParamInterface<bool> {};

TEST_P(DressupPreview, GrowsInAndClosesWithItsButton) {
    const bool withDone = GetParam();
    {
        openReady();
        tap(view->getCameraButton());
        const double pressed = sceneTime();
        // The 0.3 s press, the capture, 0.1 s, the preview.
        ASSERT_TRUE(runUntil([] { return isPlayAreaPopupOpen; }, 1.0));
        const double shown = sceneTime();
        EXPECT_NEAR(shown - pressed, 0.4, 3 * kFrame);
        eng::RenderTexture* photo = view->getCapture();
        ASSERT_NE(photo, nullptr);
        EXPECT_TRUE(photo->isVisible());
        eng::Sprite* close = view->getCloseButton();
        eng::Sprite* done = view->getDoneButton();
        eng::Sprite* backdrop = sprite("transparentblack.png");
        EXPECT_FALSE(close->isVisible());
        // Half grown after 0.5 s of its 1 s; the backdrop from 0.8 s, the buttons from 1 s.
        advanceTo(shown + 0.5);
        EXPECT_NEAR(photo->getScaleX(), 0.35f * DesignScaleX(1), 0.03f * DesignScaleX(1));
        EXPECT_NEAR(sprite("Pv_FrameBack.png")->getScaleX(), 0.5f * DesignScaleX(1), 0.03f * DesignScaleX(1));
        advanceTo(shown + 0.75);
        EXPECT_FALSE(backdrop->isVisible());
        advanceTo(shown + 0.85);
        EXPECT_TRUE(backdrop->isVisible());
        EXPECT_FALSE(close->isVisible());
        EXPECT_FALSE(done->isVisible());
        // Before the buttons appear a tap on them does nothing; the camera does not answer either.
        tap(close);
        tap(view->getCameraButton());
        h().advance(1.0);
        EXPECT_TRUE(isPlayAreaPopupOpen);
        EXPECT_EQ(timesHeard("Tap Button.mp3"), 0);
        EXPECT_EQ(timesHeard("bubble pop.mp3"), 1);
        EXPECT_TRUE(close->isVisible());
        EXPECT_TRUE(done->isVisible());
        EXPECT_TRUE(backdrop->isVisible());
        EXPECT_NEAR(photo->getScaleX(), 0.7f * DesignScaleX(1), 1e-5);
        EXPECT_NEAR(photo->getScaleY(), 0.65f * DesignScaleY(1), 1e-5);
        EXPECT_FLOAT_EQ(sprite("Pv_FrameBack.png")->getScaleX(), DesignScaleX(1));
        EXPECT_FLOAT_EQ(sprite("Pv_FrameOnPhone.png")->getScaleY(), DesignScaleY(1));
        // The setting panel takes no tap meanwhile.
        tap(view->getSettingPanel()->getGearButton());
        h().advance(0.1);
        EXPECT_FALSE(view->getSettingPanel()->isUnfolded());

        tap(withDone ? done : close);
        h().advance(0.35);
        EXPECT_FALSE(isPlayAreaPopupOpen);
        EXPECT_FALSE(close->isVisible());
        EXPECT_FALSE(done->isVisible());
        EXPECT_FALSE(backdrop->isVisible());
        EXPECT_EQ(sprite("Pv_FrameBack.png")->getScaleX(), 0.f);
        EXPECT_EQ(sprite("Pv_FrameOnPhone.png")->getScaleX(), 0.f);
        EXPECT_EQ(sprite("Pv_FrameOnPhone.png")->getScaleY(), 0.f);
        EXPECT_EQ(photo->pixel(384, 512), (eng::Color4B{0, 0, 0, 0})) << "the capture is cleared";
        EXPECT_TRUE(std::filesystem::exists(photoPath()));
    }
}
INSTANTIATE_TEST_SUITE_P(CloseOrDone, DressupPreview, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return std::string(i.param ? "Done" : "Close"); });

TEST_F(Dressup, CategoryAndItemTapsWorkUnderThePreview) {
    openReady();
    takePhoto();
    ASSERT_TRUE(isPlayAreaPopupOpen);
    // The left panel shows beside the frame; its shoes button is out of the frame's way.
    chooseCategory(Cat::kShoes);
    EXPECT_EQ(view->getSelectedCategory(), Cat::kShoes);
}

TEST_F(Dressup, ASecondPhotoLeavesOneCapture) {
    openReady();
    takePhoto();
    tap(view->getCloseButton());
    h().advance(0.4);
    eng::RenderTexture* first = view->getCapture();
    takePhoto();
    EXPECT_NE(view->getCapture(), first);
    EXPECT_EQ(renderTextures(), 1);
    tap(view->getDoneButton());
    h().advance(0.4);
    takePhoto();
    EXPECT_EQ(renderTextures(), 1);
}

TEST_F(Dressup, ARenderTextureThatCannotBeMadeSkipsThePhotoWithOneLine) {
    openReady();
    tap(view->getCameraButton());
    h().advance(0.2);
    // A window far beyond what a render texture may have when the capture runs.
    eng::Director::instance().setDesignResolutionSize(20000.f, 30000.f, eng::ResolutionPolicy::ExactFit);
    h().advance(0.3);
    eng::Director::instance().setDesignResolutionSize(768.f, 1024.f, eng::ResolutionPolicy::ExactFit);
    EXPECT_EQ(view->getCapture(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(photoPath()));
    EXPECT_FALSE(isPlayAreaPopupOpen);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].find("DressupView: no photo"), std::string::npos) << logs[0];
    EXPECT_EQ(renderTextures(), 0);
}

TEST_F(Dressup, LeavingInTheFrameThePreviewOpensLeavesLaterPanelsHearing) {
    openReady();
    SettingPanel* panel = view->getSettingPanel();
    tap(panel->getGearButton());
    h().advance(SettingPanel::kTapLock + 0.1);
    ASSERT_TRUE(panel->isUnfolded());
    // The camera's press: 0.3 s, the capture, 0.1 s, the preview: six frames after the capture.
    const auto pressCameraUntilTheFrameBeforeThePreview = [&](eng::RenderTexture* before) {
        h().down(h().centerOf(view->getCameraButton()));
        h().frames(1);
        h().up(h().centerOf(view->getCameraButton()));
        ASSERT_TRUE(runUntil([&] { return view->getCapture() != before; }, 1.0)) << "no photo within a second";
        h().frames(5);
    };
    ASSERT_NO_FATAL_FAILURE(pressCameraUntilTheFrameBeforeThePreview(nullptr));
    ASSERT_FALSE(isPlayAreaPopupOpen);
    h().frames(1);
    ASSERT_TRUE(isPlayAreaPopupOpen) << "the preview opens in this frame";
    h().advance(1.1);
    tap(view->getCloseButton());
    h().advance(0.4);
    ASSERT_FALSE(isPlayAreaPopupOpen);

    // Home is pressed in the very frame the preview opens, before it sets its flag.
    ASSERT_NO_FATAL_FAILURE(pressCameraUntilTheFrameBeforeThePreview(view->getCapture()));
    ASSERT_FALSE(isPlayAreaPopupOpen);
    h().down(h().centerOf(panel->getHomeButton()));
    h().frames(1);
    ASSERT_EQ(sceneClass(), "LoadingScreen");
    EXPECT_FALSE(isPlayAreaPopupOpen);
    h().up({0.f, 0.f});
    h().frames(1);

    // The next activity's panel answers its gear.
    ASSERT_TRUE(runUntil([&] { return sceneClass() == "LevelScreen"; }, 6.0));
    eng::Director::instance().replaceScene(DressupView::createScene());
    h().frames(1);
    DressupView* next = running<DressupView>();
    ASSERT_NE(next, nullptr);
    h().advance(SettingPanel::kStartLock + 0.1);
    tap(next->getSettingPanel()->getGearButton());
    EXPECT_TRUE(next->getSettingPanel()->isUnfolded());
}

// Every picture an item can put on the girl, and every item picture, is there to be shown.
TEST_F(Dressup, EveryPictureAnItemCanShowExists) {
    open();
    const char* patterns[] = {"dressup_charhair_%d.png",      "dressup_applydress_%d.png",   "dressup_charearing_%d.png",
                              "dressup_charNecklash_%d.png",  "dressup_charTiara_%d.png",    "dressup_charshose_%d.png",
                              "dressup_chareyeball_%d.png",   "dressup_charlipsh_%d.png",    "dressup_applyeyeshadow_%d.png",
                              "dressup_applyeyelash_%d.png",  "dressup_applyblush_%d.png"};
    eng::Sprite* probe = view->getTiara();
    for (const char* pattern : patterns)
        for (const std::string& picture : PicturesByPattern(pattern, 1, 10)) {
            probe->setTexture(picture);
            EXPECT_TRUE(probe->getTexture() && probe->getTexture()->valid()) << picture;
        }
}

}  // namespace
