// Make-up, played headless: the layout and the entry lock, the seven pages of the bottom panel with
// their arrows and erase state, the category tools and the side panel, items put on and taken off,
// the spray on the dark spots, the eraser, completion, and the look kept for the next visit.
#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "engine/particles.h"
#include "engine/scroll_view.h"
#include "game/activities/makeup/MakeUpView.h"
#include "game/app/globals.h"
#include "game/app/layout.h"
#include "game/app/scene_idioms.h"
#include "game/scenes/SettingPanel.h"
#include "tests/game/test_makeup_fixture.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr double kLockOver = 2.05;  // the entry's 2 s lock is over
constexpr int kStepsToWipe = 155;  // from opacity 255 down to 100

// The nodes each page brings in and after how long (tools 1 to 9, the eraser's bottle and its
// icon), and the erase state it sets with the launch's look (eyelashes and lipstick stored as 1)
// and with another look (eyelashes 1, blush 3, eyeshadow and lipstick 0).
constexpr int kBottle = 10;
constexpr int kEraserIcon = 11;
struct Entering {
    int node;
    double after;
};
struct PageCase {
    int page;
    std::vector<Entering> entering;
    int previousArrow, nextArrow;
    int eraseState;
    int eraseStateOtherLook;
};
const PageCase kPageCases[] = {
    {0, {{1, 0.2}}, 150, 255, 0, 0},
    {1, {{2, 0.2}, {3, 0.4}}, 255, 255, 0, 0},
    {2, {{4, 0.4}, {kBottle, 0.2}, {kEraserIcon, 0.2}}, 255, 255, 1, 1},
    {3, {{5, 0.4}, {kBottle, 0.2}, {kEraserIcon, 0.2}}, 255, 255, 0, 0},
    {4, {{6, 0.4}, {kBottle, 0.2}, {kEraserIcon, 0.2}}, 255, 255, 0, 1},
    {5, {{7, 0.4}, {kBottle, 0.2}, {kEraserIcon, 0.2}}, 255, 255, 1, 0},
    {6, {{8, 0.2}, {9, 0.4}}, 255, 150, 0, 0},
};

class MakeUp : public makeuptest::MakeUpTest {
protected:
    // The look as a fresh process has it (the launch then stores its defaults).
    MakeUp() { WhichMakeupApplyItem = {}; }

    void open() { attach(launchInto<MakeUpView>()); }
    void openReady() {
        open();
        advanceTo(kLockOver);
    }

    // The finger, in the scene layer's space (where the scene places the tools and tests them).
    eng::Vec2 world(eng::Vec2 inLayer) const { return view->convertToWorldSpace(inLayer); }
    void press(eng::Vec2 onScreen) {
        finger = onScreen;
        h().down(onScreen);
        h().frames(1);
    }
    void slide(eng::Vec2 inLayer) {
        finger = world(inLayer);
        h().move(finger);
        h().frames(1);
    }
    void lift() {
        h().up(finger);
        h().frames(1);
    }
    // `count` moves with the finger at `inLayer`, a little to and fro so that each is a move.
    void rubAt(eng::Vec2 inLayer, int count) {
        for (int i = 0; i < count; ++i) slide(inLayer + eng::Vec2{(i % 2 == 0) ? 1.f : -1.f, 0.f});
    }
    // Where the finger must be for the eraser's rub square (its centre, up and right) to lie on a
    // layer's centre: the eraser is held at the finger + (20, 50).
    eng::Vec2 fingerToRub(const eng::Node* target) const { return target->getPosition() - DesignPoint(20, 50) - DesignPoint(10, 10); }
    // And for the spray's nozzle to be on a spot: the probe is at the finger + (-40, 60 + 70).
    eng::Vec2 fingerToSpray(const eng::Node* spot) const {
        return spot->getPosition() - eng::Vec2{-40.f, DesignScaleY(130)};
    }

    std::vector<double> timesOf(const std::string& file) const {
        std::vector<double> t;
        for (const auto& e : heard)
            if (e.file == file) t.push_back(e.t);
        return t;
    }

    eng::Vec2 finger;
};

// ---- layout and entry ----------------------------------------------------------------------------

TEST_F(MakeUp, TheSceneIsLaidOutWithTheLaunchLook) {
    open();
    const float u = UniformDesignScale();
    const float i5 = static_cast<float>(I5_Height);
    // The tall screen: the layer squeezed, the background a little less stretched than elsewhere.
    EXPECT_FLOAT_EQ(view->getScaleY(), 0.8f);
    EXPECT_FLOAT_EQ(view->getBackground()->getScaleY(), 1.3f);
    EXPECT_EQ(view->getBlackStrip()->getLocalZOrder(), 100);
    SettingPanel* panel = view->getSettingPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getLocalZOrder(), 5);
    EXPECT_FLOAT_EQ(panel->getPositionY(), 2.3f * i5);
    EXPECT_FLOAT_EQ(view->getBottomPanelLayer()->getPositionY(), -3.2f * i5);
    EXPECT_EQ(view->getBottomPanelLayer()->getLocalZOrder(), 5);

    // Page 0 at once: only the spray's icon, the previous arrow dimmed.
    EXPECT_EQ(tool(1)->getOpacity(), 255);
    for (int n = 2; n <= MakeUpView::kToolCount; ++n) EXPECT_EQ(tool(n)->getOpacity(), 0) << n;
    EXPECT_EQ(sprite("makeup_bottle_eraser.png")->getOpacity(), 0);
    EXPECT_EQ(prevArrow->getOpacity(), 150);
    EXPECT_TRUE(prevArrow->isFlippedX());
    EXPECT_EQ(nextArrow->getOpacity(), 255);
    // Every tool at its design place plus its unscaled y shift.
    const struct {
        float x, y, shift;
    } places[] = {{384, 190, -15}, {235, 150, 0},  {545, 145, 0}, {545, 205, -20}, {550, 180, 0},
                  {550, 160, -10}, {550, 200, -15}, {240, 205, -20}, {510, 165, 0}};
    for (int n = 1; n <= 9; ++n) {
        EXPECT_EQ(tool(n)->getPosition(), DesignPoint(places[n - 1].x, places[n - 1].y) + eng::Vec2(0, places[n - 1].shift)) << n;
        EXPECT_EQ(tool(n)->getTextureName(), "makeup_downtool_" + std::to_string(n) + ".png");
    }
    EXPECT_EQ(sprite("makeup_bottle_eraser.png")->getPosition(), DesignPoint(210, 190));
    EXPECT_EQ(view->getEraserIcon()->getPosition(), DesignPoint(280, 155));
    EXPECT_EQ(nextArrow->getPosition(), DesignPoint(735, 137));
    EXPECT_EQ(prevArrow->getPosition(), DesignPoint(30, 137));

    // The side panel waits out of view with all 80 items shrunk, its list at the top.
    eng::Sprite* side = view->getSidePanel();
    EXPECT_FLOAT_EQ(side->getPositionX(), DesignScaleX(690) + 500);
    eng::ScrollView* list = view->getScrollView();
    EXPECT_EQ(list->getPosition(), eng::Vec2(25, 10));
    EXPECT_FLOAT_EQ(list->getViewSize().height, side->getContentSize().height - 17);
    EXPECT_FLOAT_EQ(list->getContentSize().height, 1700);
    EXPECT_FLOAT_EQ(list->getContentOffset().y, -(1700 - list->getViewSize().height));
    for (int entry = 1; entry <= MakeUpView::kCategoryCount; ++entry) {
        for (int n = 1; n <= MakeUpView::kItemsPerCategory; ++n) {
            ASSERT_NE(item(entry, n), nullptr);
            EXPECT_EQ(item(entry, n)->getTag(), 1000 * entry + n);
            EXPECT_FLOAT_EQ(item(entry, n)->getScaleX(), 0.f);
        }
    }
    // Item 1 low in the list, item 10 near its top; hair 5 higher, eye colour to lipstick 20, earrings
    // and necklace not at all; all in the middle of the content's width.
    EXPECT_FLOAT_EQ(item(1, 1)->getPositionY(), 85);
    EXPECT_FLOAT_EQ(item(2, 10)->getPositionY(), 80 + 170 * 9 + 20);
    EXPECT_FLOAT_EQ(item(8, 3)->getPositionY(), 80 + 170 * 2);
    const float lift[] = {5, 20, 20, 20, 20, 20, 0, 0};
    for (int entry = 1; entry <= 8; ++entry)
        for (int n = 1; n <= 10; ++n) {
            EXPECT_FLOAT_EQ(item(entry, n)->getPositionY(), 80.f + 170.f * static_cast<float>(n - 1) + lift[entry - 1]) << entry << " " << n;
            EXPECT_FLOAT_EQ(item(entry, n)->getPositionX(), list->getContentSize().width / 2) << entry << " " << n;
        }

    // The launch's look: the default pictures; the second layers invisible; the optional four hidden.
    EXPECT_EQ(layer(1)->getTextureName(), "makeup_applyhair_1.png");
    EXPECT_EQ(layer(6)->getTextureName(), "makeup_applylips_1.png");
    EXPECT_EQ(sprite("makeup_charlipsh_df.png")->getOpacity(), 0);  // the second lips
    const std::vector<eng::Node*> lashes = h().findByPicture("makeup_applyeyelash_1.png");
    ASSERT_EQ(lashes.size(), 2u);
    EXPECT_EQ(static_cast<eng::Sprite*>(lashes[0])->getOpacity() + static_cast<eng::Sprite*>(lashes[1])->getOpacity(), 255);
    for (int entry : {4, 5, 7, 8}) EXPECT_FALSE(layer(entry)->isVisible()) << entry;
    EXPECT_FLOAT_EQ(layer(1)->getScaleX(), u);
    EXPECT_EQ(layer(1)->getLocalZOrder(), 5);
    EXPECT_EQ(layer(7)->getLocalZOrder(), 6);
    // The hair stars over the top of the hair, everything else stopped or parked.
    EXPECT_EQ(emitter("effect_logo_star.plist")->getPosition(), layer(1)->getPosition() + eng::Vec2(0, DesignScaleY(500)));
    EXPECT_TRUE(IsParked(emitter("ToolCompleteParticle.plist")));
    EXPECT_TRUE(IsParked(sprite("makeup_downtool_move_1.png")));
    EXPECT_TRUE(IsParked(sprite("ClosePopupButton.png")));
    EXPECT_EQ(sprite("ClosePopupButton.png")->getLocalZOrder(), -10);
}

// The scene's nodes as the player sees them: picture (or particle file), parent, z-order, design
// place and scale; the n-th of that name under that parent, in draw order.
enum class Under { Scene, BottomPanel, Character, Spray };
enum class Scaled { Uniform, DesignPair, DesignXCustomY, TenthUniform, Plain, Parked };
struct InventoryRow {
    const char* name;
    int nth;
    Under parent;
    int z;
    float x, y;  // design units (raw units for Scaled::Plain)
    Scaled scale;
};
const InventoryRow kInventory[] = {
    {"makeup_bg.png", 0, Under::Scene, 0, 384, 512, Scaled::Plain},
    {"sparklesBackgroundAlways.plist", 0, Under::Scene, 0, 384, 512, Scaled::Uniform},
    {"makeup_downtool_move_1.png", 0, Under::Scene, 10, 0, 0, Scaled::Parked},
    {"makeup_eraser_tool_move.png", 0, Under::Scene, 10, 0, 0, Scaled::Parked},
    {"ClosePopupButton.png", 0, Under::Scene, -10, 0, 0, Scaled::Parked},
    {"makeup_downpanel.png", 0, Under::BottomPanel, 4, 384, 108, Scaled::Uniform},
    {"makeup_downpanelBackPart.png", 0, Under::BottomPanel, 3, 384, 90, Scaled::Uniform},
    {"Sv_Next.png", 0, Under::BottomPanel, 5, 735, 137, Scaled::DesignPair},
    {"Sv_Next.png", 1, Under::BottomPanel, 5, 30, 137, Scaled::DesignPair},
    {"makeup_bottle_eraser.png", 0, Under::BottomPanel, 4, 210, 190, Scaled::Uniform},
    {"makeup_eraser_tool_move.png", 0, Under::BottomPanel, 4, 280, 155, Scaled::Uniform},
    {"makeup_char.png", 0, Under::Character, 1, 384, 395, Scaled::Uniform},
    {"makeup_blackdot2.png", 0, Under::Character, 2, 295, 570, Scaled::Uniform},
    {"makeup_blackdot3.png", 0, Under::Character, 2, 510, 570, Scaled::Uniform},
    {"makeup_char_eyepart.png", 0, Under::Character, 0, 400, 675, Scaled::Uniform},
    {"makeup_applyeyeball_1.png", 0, Under::Character, 0, 400, 675, Scaled::Uniform},
    {"makeup_applylips_1.png", 0, Under::Character, 1, 400, 510, Scaled::Uniform},
    {"makeup_charlipsh_df.png", 0, Under::Character, 1, 400, 510, Scaled::Uniform},
    {"makeup_applyhair_1.png", 0, Under::Character, 5, 393, 355, Scaled::Uniform},
    {"makeup_eyeliner.png", 0, Under::Character, 2, 400, 676, Scaled::Uniform},
    {"makeup_applyeyelash_1.png", 0, Under::Character, 1, 400, 689, Scaled::Uniform},  // the second lashes
    {"makeup_applyeyelash_1.png", 1, Under::Character, 2, 400, 689, Scaled::Uniform},
    {"makeup_applyeyeshadow_1.png", 0, Under::Character, 1, 398, 681, Scaled::Uniform},
    {"makeup_applyblush_1.png", 0, Under::Character, 1, 400, 600, Scaled::Uniform},
    {"makeup_apply_earring_1.png", 0, Under::Character, 6, 400, 520, Scaled::Uniform},
    {"makeup_apply_necklace_1.png", 0, Under::Character, 1, 395, 247, Scaled::Uniform},
    {"ToolCompleteParticle.plist", 0, Under::Character, 200, 0, 0, Scaled::Parked},
    {"Full_Screen_Particle.plist", 0, Under::Scene, 100, 384, 512, Scaled::Uniform},
    {"effect_logo_star.plist", 0, Under::Character, 200, 393, 355, Scaled::Uniform},  // y + DesignScaleY(500)
    {"effect_paizhaojiesuo02.plist", 0, Under::Character, 200, 205, 570, Scaled::Uniform},
    {"effect_paizhaojiesuo02.plist", 1, Under::Character, 200, 590, 570, Scaled::Uniform},
    {"spraying.plist", 0, Under::Spray, 10, 32, 181, Scaled::Plain},
};

TEST_F(MakeUp, EveryNodeStandsWhereTheSceneLaysItOut) {
    open();
    const float u = UniformDesignScale();
    eng::Node* spray = sprite("makeup_downtool_move_1.png");
    const auto parentOf = [&](Under p) -> const eng::Node* {
        switch (p) {
            case Under::Scene: return view;
            case Under::BottomPanel: return view->getBottomPanelLayer();
            case Under::Character: return view->getCharacterLayer();
            case Under::Spray: return spray;
        }
        return nullptr;
    };
    // The layers themselves: the bottom panel's and the character's are not stretched sideways.
    EXPECT_FLOAT_EQ(view->getBottomPanelLayer()->getScaleX(), 1.f);
    EXPECT_FLOAT_EQ(view->getBottomPanelLayer()->getScaleY(), CustomScaleY);
    EXPECT_FLOAT_EQ(view->getCharacterLayer()->getScaleX(), CustomScaleX);
    EXPECT_FLOAT_EQ(view->getCharacterLayer()->getScaleY(), 1.f);
    EXPECT_EQ(view->getCharacterLayer()->getLocalZOrder(), 0);
    EXPECT_EQ(view->getCharacterLayer()->getPosition(), eng::Vec2(0, 0));
    for (const InventoryRow& r : kInventory) {
        SCOPED_TRACE(std::string(r.name) + " #" + std::to_string(r.nth));
        std::vector<eng::Node*> named;
        for (eng::Node* n : h().findIf([&](const eng::Node* n) {
                 if (n->getParent() != parentOf(r.parent)) return false;
                 if (n->kind() == eng::NodeKind::Particles) return static_cast<const eng::ParticleSystem*>(n)->getFileName() == r.name;
                 const auto* sp = dynamic_cast<const eng::Sprite*>(n);
                 return sp && sp->getTextureName() == r.name;
             }))
            named.push_back(n);
        ASSERT_GT(named.size(), static_cast<size_t>(r.nth));
        const eng::Node* n = named[static_cast<size_t>(r.nth)];
        EXPECT_EQ(n->getLocalZOrder(), r.z);
        if (r.scale == Scaled::Parked) {
            EXPECT_TRUE(IsParked(n));
        } else if (r.scale == Scaled::Plain) {
            EXPECT_EQ(n->getPosition(), r.parent == Under::Spray ? eng::Vec2(r.x, r.y) : DesignPoint(r.x, r.y));
        } else if (std::string(r.name) == "effect_logo_star.plist") {
            EXPECT_EQ(n->getPosition(), DesignPoint(r.x, r.y) + eng::Vec2(0, DesignScaleY(500)));
        } else {
            EXPECT_EQ(n->getPosition(), DesignPoint(r.x, r.y));
        }
        switch (r.scale) {
            case Scaled::Uniform:
                EXPECT_FLOAT_EQ(n->getScaleX(), u);
                EXPECT_FLOAT_EQ(n->getScaleY(), u);
                break;
            case Scaled::DesignPair:
                EXPECT_FLOAT_EQ(n->getScaleX(), DesignScaleX(1));
                EXPECT_FLOAT_EQ(n->getScaleY(), DesignScaleY(1));
                break;
            default: break;
        }
    }
    // The tools in the hand are as wide as designed and as high as the screen's custom scale; the
    // spray's hit probe a tenth of the uniform scale.
    for (const char* held : {"makeup_downtool_move_1.png", "makeup_eraser_tool_move.png"}) {
        eng::Node* n = h().findByPicture(held).front();
        for (eng::Node* m : h().findByPicture(held))
            if (m->getParent() == view) n = m;
        EXPECT_FLOAT_EQ(n->getScaleX(), DesignScaleX(1)) << held;
        EXPECT_FLOAT_EQ(n->getScaleY(), CustomScaleY) << held;
    }
    EXPECT_FLOAT_EQ(sprite("ClosePopupButton.png")->getScaleX(), 0.1f * u);
}

TEST_F(MakeUp, NothingAnswersDuringTheEntryLock) {
    open();
    advanceTo(1.0);
    tap(nextArrow);
    tap(tool(1));
    h().frames(1);
    EXPECT_EQ(view->getPageIndex(), 0);
    advanceTo(1.95);
    tap(nextArrow);
    EXPECT_EQ(view->getPageIndex(), 0);
    EXPECT_EQ(view->getHandState(), 0);
    EXPECT_TRUE(heard.empty());
    advanceTo(kLockOver);
    tap(nextArrow);
    EXPECT_EQ(view->getPageIndex(), 1);
    EXPECT_EQ(heardFiles(), std::vector<std::string>{"bubble pop.mp3"});
}

// ---- the pages -----------------------------------------------------------------------------------

// Each page brings its nodes in after their delays (a 0.3 s fade each, with its sound): 0.55 s
// after the arrow those entering after 0.2 s are in, those after 0.4 s half-way, the others out.
TEST_F(MakeUp, ArrowsPageThroughTheSevenPagesAndBack) {
    openReady();
    const std::vector<int> order{0, 1, 2, 3, 4, 5, 6, 5, 4, 3, 2, 1, 0};
    eng::Sprite* bottle = sprite("makeup_bottle_eraser.png");
    const auto node = [&](int n) { return n == kBottle ? bottle : n == kEraserIcon ? view->getEraserIcon() : tool(n); };
    const auto walk = [&](bool otherLook) {
        for (size_t step = 1; step < order.size(); ++step) {
            const PageCase& c = kPageCases[order[step]];
            SCOPED_TRACE("page " + std::to_string(c.page) + (otherLook ? ", the other look" : ""));
            const size_t from = heard.size();
            tap(order[step] > order[step - 1] ? nextArrow : prevArrow);
            EXPECT_EQ(view->getPageIndex(), c.page);
            const double tapped = sceneTime();
            // The arrow's press: down to 0.9 in 0.2 s, back in 0.2 s.
            eng::Sprite* arrow = order[step] > order[step - 1] ? nextArrow : prevArrow;
            advanceTo(tapped + 0.2);
            EXPECT_NEAR(arrow->getScaleX(), 0.9f * DesignScaleX(1), 0.02f * DesignScaleX(1));
            advanceTo(tapped + 0.4);
            EXPECT_FLOAT_EQ(arrow->getScaleX(), DesignScaleX(1));
            advanceTo(tapped + 0.55);
            std::vector<double> entries, delays;
            for (size_t i = from; i < heard.size(); ++i)
                if (heard[i].file == "Tool Entry & Exit 1.mp3") entries.push_back(heard[i].t - tapped);
            for (int n = 1; n <= kEraserIcon; ++n) {
                const auto e = std::find_if(c.entering.begin(), c.entering.end(), [&](const Entering& x) { return x.node == n; });
                const int opacity = node(n)->getOpacity();
                if (e == c.entering.end()) {
                    EXPECT_EQ(opacity, 0) << "node " << n;
                } else if (e->after == 0.2) {
                    EXPECT_EQ(opacity, 255) << "node " << n;
                } else {
                    EXPECT_GT(opacity, 60) << "node " << n;
                    EXPECT_LT(opacity, 200) << "node " << n;
                }
                if (e != c.entering.end()) delays.push_back(e->after);
            }
            std::sort(delays.begin(), delays.end());
            ASSERT_EQ(entries.size(), delays.size());
            for (size_t i = 0; i < delays.size(); ++i) EXPECT_NEAR(entries[i], delays[i], 2 * kFrame) << i;

            advanceTo(tapped + 1.05);
            for (int n = 1; n <= kEraserIcon; ++n) {
                const bool shown = std::any_of(c.entering.begin(), c.entering.end(), [&](const Entering& x) { return x.node == n; });
                EXPECT_EQ(node(n)->getOpacity(), shown ? 255 : 0) << "node " << n;
            }
            EXPECT_EQ(prevArrow->getOpacity(), c.previousArrow);
            EXPECT_EQ(nextArrow->getOpacity(), c.nextArrow);
            EXPECT_EQ(view->getEraseState(), otherLook ? c.eraseStateOtherLook : c.eraseState);
            EXPECT_EQ(view->getSelectedCategory(), 0);
        }
    };
    walk(false);

    // A later visit with another look: each eraser page reads its own category's entry.
    WhichMakeupApplyItem[3] = 1;
    WhichMakeupApplyItem[4] = 0;
    WhichMakeupApplyItem[5] = 3;
    WhichMakeupApplyItem[6] = 0;
    eng::Director::instance().replaceScene(MakeUpView::createScene());
    h().frames(1);
    attach(running<MakeUpView>());
    h().advance(2.05);
    bottle = sprite("makeup_bottle_eraser.png");
    walk(true);
}

TEST_F(MakeUp, ToolsFadeInOneAfterTheOtherWithTheirSound) {
    openReady();
    const size_t before = heard.size();
    tap(nextArrow);
    const double tapped = sceneTime();
    h().advance(1.0);
    std::vector<double> entries;
    for (size_t i = before; i < heard.size(); ++i)
        if (heard[i].file == "Tool Entry & Exit 1.mp3") entries.push_back(heard[i].t - tapped);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_NEAR(entries[0], 0.2, 2 * kFrame);
    EXPECT_NEAR(entries[1], 0.4, 2 * kFrame);
}

TEST_F(MakeUp, DimmedArrowsAndTapsWithinTheArrowLockDoNothing) {
    openReady();
    tap(prevArrow);  // dimmed on page 0
    EXPECT_EQ(view->getPageIndex(), 0);
    tap(nextArrow);
    h().advance(0.5);
    tap(nextArrow);  // within the second's lock
    EXPECT_EQ(view->getPageIndex(), 1);
    h().advance(0.4);
    tap(nextArrow);  // still within it
    EXPECT_EQ(view->getPageIndex(), 1);
    goToPage(6);
    const int sounds = timesHeard("bubble pop.mp3");
    tap(nextArrow);  // dimmed on the last page
    h().advance(0.1);
    EXPECT_EQ(view->getPageIndex(), 6);
    EXPECT_EQ(timesHeard("bubble pop.mp3"), sounds);
}

// ---- category tools and the side panel -----------------------------------------------------------

TEST_F(MakeUp, ACategoryToolSlidesThePanelInWithOnlyItsItems) {
    openReady();
    goToPage(1);
    eng::Sprite* side = view->getSidePanel();
    eng::ScrollView* list = view->getScrollView();
    const float top = -(MakeUpView::kListHeight - list->getViewSize().height);
    tap(tool(2));
    const double tapped = sceneTime();
    EXPECT_EQ(view->getSelectedCategory(), 2);
    EXPECT_EQ(heardFiles().back(), "Tap Button.mp3");
    // The press: down to 0.9 in 0.2 s; the panel half-way in after 0.25 s (ease-out of rate 1).
    advanceTo(tapped + 0.2);
    EXPECT_NEAR(tool(2)->getScaleX(), 0.9f * DesignScaleX(1), 0.02f * DesignScaleX(1));
    // In at a steady pace (ease-out of rate 1): 100 in each tenth of a second.
    advanceTo(tapped + 0.3);
    const float at3 = side->getPositionX();
    advanceTo(tapped + 0.4);
    EXPECT_NEAR(at3 - side->getPositionX(), 100, 3);
    advanceTo(tapped + 0.45);
    EXPECT_GT(side->getPositionX(), DesignScaleX(690));
    for (int n = 1; n <= MakeUpView::kItemsPerCategory; ++n) EXPECT_FLOAT_EQ(item(1, n)->getScaleX(), 0.f) << n;
    advanceTo(tapped + 0.5 + 2 * kFrame);
    EXPECT_FLOAT_EQ(side->getPositionX(), DesignScaleX(690));
    for (int entry = 1; entry <= MakeUpView::kCategoryCount; ++entry)
        for (int n = 1; n <= MakeUpView::kItemsPerCategory; ++n)
            EXPECT_FLOAT_EQ(item(entry, n)->getScaleX(), entry == 1 ? UniformDesignScale() : 0.f) << entry << " " << n;
    EXPECT_GT(list->getContentOffset().y, top);
    EXPECT_LT(list->getContentOffset().y, 0.f);
    // The other tool within the tool's 1 s lock: nothing.
    advanceTo(tapped + 0.95);
    tap(tool(3));
    EXPECT_EQ(view->getSelectedCategory(), 2);
    // The wobble after the press: to -2 degrees in 0.7 s, to +2 in 0.7 s, for ever.
    advanceTo(tapped + 0.4 + 0.7);
    EXPECT_NEAR(tool(2)->getRotation(), -2.f, 0.2f);
    // The list glides linearly from the top to item 1 in 2 s once the panel is in.
    advanceTo(tapped + 0.5 + 1.0);
    EXPECT_NEAR(list->getContentOffset().y, top / 2, std::abs(top) * 0.03f);
    advanceTo(tapped + 0.4 + 1.4);
    EXPECT_NEAR(tool(2)->getRotation(), 2.f, 0.2f);
    advanceTo(tapped + 0.5 + 1.95);
    EXPECT_LT(list->getContentOffset().y, 0.f);
    advanceTo(tapped + 0.5 + 2.0 + 2 * kFrame);
    EXPECT_EQ(list->getContentOffset(), eng::Vec2(0.f, 0.f));
    // The chosen tool wobbles on and cannot be chosen again.
    EXPECT_GT(tool(2)->getNumberOfRunningActions(), 0);
    EXPECT_NE(tool(2)->getRotation(), 0.f);
    const int taps = timesHeard("Tap Button.mp3");
    tap(tool(2));
    EXPECT_EQ(timesHeard("Tap Button.mp3"), taps);

    // The other tool with the panel in view: the panel stays, the list jumps to the top and the
    // items change 0.1 s later.
    tap(tool(3));
    EXPECT_EQ(view->getSelectedCategory(), 3);
    EXPECT_FLOAT_EQ(tool(2)->getRotation(), 0.f);
    EXPECT_EQ(tool(2)->getNumberOfRunningActions(), 0);
    EXPECT_FLOAT_EQ(list->getContentOffset().y, top);
    EXPECT_FLOAT_EQ(item(1, 1)->getScaleX(), 0.f);
    EXPECT_FLOAT_EQ(item(2, 1)->getScaleX(), 0.f);
    const double other = sceneTime() - 2 * kFrame;  // the tap's touch began two frames back
    advanceTo(other + 0.085);
    EXPECT_FLOAT_EQ(item(2, 1)->getScaleX(), 0.f);
    advanceTo(other + 0.115);
    EXPECT_FLOAT_EQ(item(2, 1)->getScaleX(), UniformDesignScale());
    EXPECT_FLOAT_EQ(side->getPositionX(), DesignScaleX(690));

    // A page change sends the panel out and forgets the category.
    h().advance(1.0);
    tap(nextArrow);
    EXPECT_EQ(view->getSelectedCategory(), 0);
    EXPECT_FLOAT_EQ(item(2, 1)->getScaleX(), 0.f);
    h().advance(0.2);
    const float out2 = side->getPositionX();
    h().advance(0.1);
    EXPECT_NEAR(side->getPositionX() - out2, 100, 3);
    h().advance(0.2 + 2 * kFrame);
    EXPECT_FLOAT_EQ(side->getPositionX(), DesignScaleX(690) + 500);
}

// ---- items ---------------------------------------------------------------------------------------

// Putting item 3 of each category on, then tapping it again: most categories take it off again;
// eyelashes and lipstick, whose second layer has already taken the stored entry back to 1, put it on
// once more.
struct ItemCase {
    const char* what;
    int entry;
    const char* onPicture;
    int storedAfterOn;
    bool againPutsOn;
    bool offHides;
    const char* offPicture;  // when taking it off leaves the layer shown
    int storedAfterOff;
};
const ItemCase kItemCases[] = {
    {"hair", 1, "makeup_applyhair_3.png", 3, false, false, "makeup_applyhair_1.png", 1},
    {"eye_colour", 2, "makeup_applyeyeball_3.png", 3, false, false, "makeup_applyeyeball_1.png", 1},
    {"eyelashes", 3, "makeup_applyeyelash_3.png", 1, true, false, nullptr, 1},
    {"eyeshadow", 4, "makeup_applyeyeshadow_3.png", 3, false, true, nullptr, 0},
    {"blush", 5, "makeup_applyblush_3.png", 3, false, true, nullptr, 0},
    {"lipstick", 6, "makeup_applylips_3.png", 1, true, false, nullptr, 1},
    {"earrings", 7, "makeup_apply_earring_3.png", 3, false, true, nullptr, 0},
    {"necklace", 8, "makeup_apply_necklace_3.png", 3, false, true, nullptr, 0},
};
void PrintTo(const ItemCase& c, std::ostream* os) { *os << c.what; }

class MakeUpItem : public MakeUp, public ::testing::WithParamInterface<ItemCase> {
protected:
    int praises() const {
        int n = 0;
        for (const char* voice : {"amzing.mp3", "GOOD_JOB.mp3", "owsome.mp3", "Well_Done.mp3", "perfect.mp3"})
            n += timesHeard(voice);
        return n;
    }
};

TEST_P(MakeUpItem, GoesOnWithItsSparklesAndComesOffWhenTappedAgain) {
    const ItemCase& c = GetParam();
    openReady();
    chooseTool(c.entry + 1);
    const int praised = praises();
    const size_t before = heard.size();
    tap(item(c.entry, 3));
    EXPECT_TRUE(layer(c.entry)->isVisible());
    EXPECT_EQ(layer(c.entry)->getTextureName(), c.onPicture);
    EXPECT_EQ(WhichMakeupApplyItem[c.entry], c.storedAfterOn);
    EXPECT_EQ(heardFiles(before), (std::vector<std::string>{"Tap Button.mp3", "particle 1.mp3", heard.back().file}));
    EXPECT_EQ(praises(), praised + 1);
    // Hair gets its stars, earrings the ear sparkles, the others the burst at their layer.
    if (c.entry == 1) {
        EXPECT_TRUE(emitter("effect_logo_star.plist")->isActive());
    } else if (c.entry == 7) {
        int sparkling = 0;
        for (eng::Node* n : h().findByKind(eng::NodeKind::Particles)) {
            auto* p = static_cast<eng::ParticleSystem*>(n);
            sparkling += p->getFileName() == "effect_paizhaojiesuo02.plist" && p->isActive();
        }
        EXPECT_EQ(sparkling, 2);
    } else {
        eng::ParticleSystem* burst = emitter("ToolCompleteParticle.plist");
        EXPECT_TRUE(burst->isActive());
        EXPECT_EQ(burst->getPosition(), layer(c.entry)->getPosition());
    }
    // The item's 0.4 s lock: an arrow tap within it does nothing.
    EXPECT_TRUE(IsBusy(view->getBackground()));
    h().advance(0.33);
    const int page = view->getPageIndex();
    tap(page == 6 ? prevArrow : nextArrow);
    EXPECT_EQ(view->getPageIndex(), page);
    h().advance(0.1);
    EXPECT_FALSE(IsBusy(view->getBackground()));

    const size_t again = heard.size();
    tap(item(c.entry, 3));
    if (c.againPutsOn) {
        EXPECT_EQ(layer(c.entry)->getTextureName(), c.onPicture);
        EXPECT_EQ(heardFiles(again).size(), 3u);
        EXPECT_EQ(praises(), praised + 2);
    } else {
        EXPECT_EQ(layer(c.entry)->isVisible(), !c.offHides);
        if (c.offPicture) {
            EXPECT_EQ(layer(c.entry)->getTextureName(), c.offPicture);
        }
        EXPECT_EQ(heardFiles(again), std::vector<std::string>{"Tap Button.mp3"});
    }
    EXPECT_EQ(WhichMakeupApplyItem[c.entry], c.storedAfterOff);
}

INSTANTIATE_TEST_SUITE_P(Categories, MakeUpItem, ::testing::ValuesIn(kItemCases), apptest::NameOfCase{});

// The tapped item names its category: the stored look changes in that entry alone, never in entry
// 0 or in the entries past the eight categories.
TEST_F(MakeUp, AnItemTapWritesOnlyItsOwnCategorysEntry) {
    openReady();
    for (int entry = 1; entry <= MakeUpView::kCategoryCount; ++entry) {
        SCOPED_TRACE(MakeUpView::kCategories[entry - 1].what);
        chooseTool(entry + 1);
        LookArray before = WhichMakeupApplyItem;
        tapItem(entry, 4);
        LookArray expected = before;
        expected[entry] = (entry == 3 || entry == 6) ? 1 : 4;
        EXPECT_EQ(WhichMakeupApplyItem, expected);
    }
}

TEST_F(MakeUp, AFingerThatMovesTenOrMoreScrollsInsteadOfTapping) {
    openReady();
    chooseTool(5);
    const eng::Vec2 at = h().centerOf(item(4, 2));
    h().down(at);
    h().frames(1);
    h().move(at + eng::Vec2{0, 12});
    h().frames(1);
    h().up(at + eng::Vec2{0, 12});
    h().frames(1);
    EXPECT_FALSE(layer(4)->isVisible());
    EXPECT_EQ(WhichMakeupApplyItem[4], 0);
    // Sideways (the list does not scroll that way): 10 is already a scroll, 9 still a tap.
    for (const float moved : {10.f, 9.f}) {
        h().down(at);
        h().frames(1);
        h().up(at + eng::Vec2{moved, 0});
        h().frames(1);
        EXPECT_EQ(layer(4)->isVisible(), moved < 10.f) << moved;
    }
    h().advance(0.45);
    tap(item(4, 2));
    EXPECT_FALSE(layer(4)->isVisible()) << "tapped again: off";
    // A tap in the list between two items is no item.
    h().advance(0.45);
    const eng::Rect low = h().worldBox(item(4, 1));
    const eng::Rect high = h().worldBox(item(4, 2));
    ASSERT_LT(low.maxY() + 2, high.minY());
    const size_t from = heard.size();
    h().tap({low.midX(), (low.maxY() + high.minY()) / 2});
    h().frames(1);
    EXPECT_TRUE(heardFiles(from).empty());
    EXPECT_FALSE(layer(4)->isVisible());
}

// ---- the spray -----------------------------------------------------------------------------------

TEST_F(MakeUp, TheSprayClearsBothSpotsInHalfSecondBurstsAndGoesBack) {
    openReady();
    eng::Sprite* spot1 = sprite("makeup_blackdot2.png");
    eng::Sprite* spot2 = sprite("makeup_blackdot3.png");
    eng::Sprite* spray = sprite("makeup_downtool_move_1.png");
    press(h().centerOf(tool(1)));
    ASSERT_EQ(view->getHandState(), 1);
    EXPECT_FALSE(tool(1)->isVisible());

    // Over spot 1 until it is gone: 8 bursts, at least 0.5 s apart.
    for (int i = 0; i < 300 && spot1->getOpacity() != 0; ++i) rubAt(fingerToSpray(spot1), 1);
    EXPECT_EQ(spot1->getOpacity(), 0);
    EXPECT_EQ(view->getClearedSpots(), 1);
    EXPECT_EQ(timesHeard("spray single.mp3"), 8);
    // Cleared, it takes no more bursts.
    rubAt(fingerToSpray(spot1), 60);
    EXPECT_EQ(timesHeard("spray single.mp3"), 8);

    for (int i = 0; i < 300 && spot2->getOpacity() != 0; ++i) rubAt(fingerToSpray(spot2), 1);
    EXPECT_EQ(spot2->getOpacity(), 0);
    EXPECT_EQ(view->getClearedSpots(), 3);
    EXPECT_EQ(timesHeard("spray single.mp3"), 16);
    // While the nozzle stays on a spot, a burst every 0.5 s.
    const std::vector<double> bursts = timesOf("spray single.mp3");
    for (size_t i = 1; i < bursts.size(); ++i) {
        EXPECT_GE(bursts[i] - bursts[i - 1], 0.5 - 1e-6) << i;
        if (i != 8) {
            EXPECT_LE(bursts[i] - bursts[i - 1], 0.5 + 2 * kFrame) << i;
        }
    }
    EXPECT_EQ(timesHeard("particle 1.mp3"), 2);

    // The second spot sends the spray back by itself, though the finger is still down.
    EXPECT_EQ(view->getHandState(), 2);
    h().advance(0.4 + 2 * kFrame);  // the 0.4 s flight home
    EXPECT_TRUE(IsParked(spray));
    EXPECT_TRUE(tool(1)->isVisible());
    EXPECT_EQ(view->getHandState(), 0);
    lift();
}

TEST_F(MakeUp, ASprayLetGoHalfWayLeavesTheSpotHalfCleared) {
    openReady();
    eng::Sprite* spot1 = sprite("makeup_blackdot2.png");
    press(h().centerOf(tool(1)));
    for (int i = 0; i < 80; ++i) rubAt(fingerToSpray(spot1), 1);  // 1.3 s: three bursts
    lift();
    EXPECT_EQ(spot1->getOpacity(), 255 - 3 * 20);
    EXPECT_EQ(view->getHandState(), 2);
    h().advance(0.4 + 2 * kFrame);  // the 0.4 s flight home
    EXPECT_EQ(view->getHandState(), 0);
    EXPECT_EQ(spot1->getOpacity(), 255 - 3 * 20);
}

// ---- the eraser ----------------------------------------------------------------------------------

TEST_F(MakeUp, TheEraserWipesLipstickBackToTheDefaultLips) {
    openReady();
    putOn(6, 2);
    ASSERT_EQ(view->getEraseState(), 1);
    eng::Sprite* lips = layer(6);
    eng::Sprite* secondLips = view->*MakeUpView::kCategories[5].second;
    ASSERT_EQ(lips->getTextureName(), "makeup_applylips_2.png");
    eng::Sprite* eraserIcon = view->getEraserIcon();
    press(h().centerOf(eraserIcon));
    ASSERT_EQ(view->getHandState(), 1);

    rubAt(fingerToRub(lips), kStepsToWipe - 1);
    EXPECT_EQ(lips->getOpacity(), 101);
    EXPECT_EQ(secondLips->getOpacity(), kStepsToWipe - 1);
    EXPECT_EQ(WhichMakeupApplyItem[6], 1);
    rubAt(fingerToRub(lips), 1);
    // Wiped: the default lips on the lipstick layer, nothing stored, the eraser on its way back.
    EXPECT_EQ(lips->getTextureName(), "makeup_charlipsh_df.png");
    EXPECT_EQ(lips->getOpacity(), 255);
    EXPECT_EQ(secondLips->getOpacity(), 0);
    EXPECT_EQ(WhichMakeupApplyItem[6], 0);
    EXPECT_EQ(view->getEraseState(), 2);
    EXPECT_EQ(view->getHandState(), 2);
    EXPECT_TRUE(emitter("ToolCompleteParticle.plist")->isActive());
    // The rub sound at most once per 0.79 s.
    const std::vector<double> rubs = timesOf("towel rub.mp3");
    ASSERT_GE(rubs.size(), 3u);
    for (size_t i = 1; i < rubs.size(); ++i) {
        EXPECT_GE(rubs[i] - rubs[i - 1], 0.79 - kFrame) << i;
        EXPECT_LE(rubs[i] - rubs[i - 1], 0.79 + 2 * kFrame) << i;
    }
    lift();
    h().advance(0.4 + 2 * kFrame);  // the 0.4 s flight home
    EXPECT_TRUE(eraserIcon->isVisible());

    // Nothing left to wipe until a new lipstick is put on.
    press(h().centerOf(eraserIcon));
    const int rubbed = timesHeard("towel rub.mp3");
    rubAt(fingerToRub(lips), 20);
    EXPECT_EQ(timesHeard("towel rub.mp3"), rubbed);
    EXPECT_EQ(lips->getOpacity(), 255);
    lift();
}

TEST_F(MakeUp, TheEraserWipesBlushAwayAndForgetsIt) {
    openReady();
    putOn(5, 4);
    eng::Sprite* blush = layer(5);
    ASSERT_TRUE(blush->isVisible());
    eng::Sprite* eraserIcon = view->getEraserIcon();
    press(h().centerOf(eraserIcon));
    // The eraser rubs with a 30 x 30 square from where it is held (the finger + (20, 50)): a square
    // just beside the blush's box does nothing, one reaching a point into it takes a step.
    const eng::Rect box = blush->getBoundingBox();
    const auto eraserAt = [&](eng::Vec2 e) { slide(e - eng::Vec2{DesignScaleX(20), DesignScaleY(50)}); };
    eraserAt({box.minX() - DesignScaleX(30) - 1, box.midY()});
    EXPECT_EQ(blush->getOpacity(), 255);
    eraserAt({box.minX() - DesignScaleX(30) + 1, box.midY()});
    EXPECT_EQ(blush->getOpacity(), 254);
    eraserAt({box.midX(), box.minY() - DesignScaleY(30) - 1});
    EXPECT_EQ(blush->getOpacity(), 254);
    eraserAt({box.midX(), box.minY() - DesignScaleY(30) + 1});
    EXPECT_EQ(blush->getOpacity(), 253);
    // The blush's middle is between the cheeks: rub on the left one.
    rubAt(fingerToRub(blush) - DesignPoint(100, 0), kStepsToWipe);
    EXPECT_FALSE(blush->isVisible());
    EXPECT_EQ(blush->getOpacity(), 255);
    EXPECT_EQ(WhichMakeupApplyItem[5], 0);
    EXPECT_EQ(view->getEraseState(), 2);
    lift();
}

// The eyelashes fade out as the second (default) lashes fade in; wiped, the lashes layer shows the
// default lashes itself and the second layer is invisible again.
TEST_F(MakeUp, TheEraserWipesEyelashesBackToTheDefaultLashes) {
    openReady();
    putOn(3, 5);
    eng::Sprite* lashes = layer(3);
    eng::Sprite* secondLashes = view->*MakeUpView::kCategories[2].second;
    ASSERT_EQ(lashes->getTextureName(), "makeup_applyeyelash_5.png");
    ASSERT_EQ(secondLashes->getTextureName(), "makeup_applyeyelash_1.png");
    press(h().centerOf(view->getEraserIcon()));
    rubAt(fingerToRub(lashes) - DesignPoint(70, 0), 100);
    EXPECT_EQ(lashes->getOpacity(), 155);
    EXPECT_EQ(secondLashes->getOpacity(), 100);
    rubAt(fingerToRub(lashes) - DesignPoint(70, 0), kStepsToWipe - 100);
    EXPECT_EQ(lashes->getTextureName(), "makeup_applyeyelash_1.png");
    EXPECT_EQ(lashes->getOpacity(), 255);
    EXPECT_EQ(secondLashes->getOpacity(), 0);
    EXPECT_EQ(WhichMakeupApplyItem[3], 0);
    EXPECT_EQ(view->getHandState(), 2);
    lift();
}

// The spray (page 0) and the eraser (page 2): held a little above the finger when picked up and
// while moved, the finger counting as at least 150 high so that the tool stays above the bottom
// panel; let go, the tool flies to its place on the panel in 0.4 s and cannot be taken up again
// until it is home and its icon is back.
struct HeldToolCase {
    const char* what;
    int page;
    const char* picture;      // the tool in the hand
    float pickUpLift;         // design units above the finger when picked up
    eng::Vec2 held;           // design units from the finger while moved
    eng::Vec2 home;           // design place the tool flies to
};
const HeldToolCase kHeldTools[] = {
    {"spray", 0, "makeup_downtool_move_1.png", 60, {0, 60}, {384, 127}},
    {"eraser", 2, "makeup_eraser_tool_move.png", 50, {20, 50}, {255, 95}},
};

TEST_F(MakeUp, AHeldToolFollowsTheFingerAboveThePanelAndFliesHome) {
    openReady();
    for (const HeldToolCase& c : kHeldTools) {
        SCOPED_TRACE(c.what);
        goToPage(c.page);
        eng::Sprite* icon = c.page == 0 ? tool(1) : view->getEraserIcon();
        eng::Sprite* held = nullptr;
        for (eng::Node* n : h().findByPicture(c.picture))
            if (n->getParent() == view) held = static_cast<eng::Sprite*>(n);
        ASSERT_NE(held, nullptr);
        const size_t from = heard.size();
        press(h().centerOf(icon));
        ASSERT_EQ(view->getHandState(), 1);
        EXPECT_EQ(heardFiles(from), std::vector<std::string>{"Tap Button.mp3"});
        EXPECT_FALSE(icon->isVisible());
        const eng::Vec2 down = view->convertToNodeSpace(h().centerOf(icon));
        EXPECT_EQ(held->getPosition(), down + eng::Vec2(0, DesignScaleY(c.pickUpLift)));

        slide({500.f, 20.f});
        const eng::Vec2 offset{DesignScaleX(c.held.x), DesignScaleY(c.held.y)};
        EXPECT_EQ(held->getPosition(), eng::Vec2(500.f, 150.f) + offset);
        slide({420.f, 700.f});
        const eng::Vec2 at = eng::Vec2(420.f, 700.f) + offset;
        EXPECT_EQ(held->getPosition(), at);
        if (c.page == 0) {
            // The spray's nozzle probe: 40 to the left of the spray and 70 above it.
            EXPECT_EQ(sprite("ClosePopupButton.png")->getPosition(), at + eng::Vec2(-40.f, DesignScaleY(70)));
        }
        lift();
        const double letGo = sceneTime();
        EXPECT_EQ(view->getHandState(), 2);
        if (c.page == 0) {
            EXPECT_TRUE(IsParked(sprite("ClosePopupButton.png")));
        }

        // Half-way home after 0.2 s; the icon tapped meanwhile does not give the tool back.
        advanceTo(letGo + 0.1);
        const eng::Vec2 early = held->getPosition();
        advanceTo(letGo + 0.2);
        const eng::Vec2 halfWay = (at + DesignPoint(c.home.x, c.home.y)) * 0.5f;
        const float reach = (DesignPoint(c.home.x, c.home.y) - at).length();
        EXPECT_NEAR(held->getPositionX(), halfWay.x, 0.06f * reach);
        EXPECT_NEAR(held->getPositionY(), halfWay.y, 0.06f * reach);
        const size_t flying = heard.size();
        press(h().centerOf(icon));
        EXPECT_EQ(view->getHandState(), 2);
        EXPECT_TRUE(heardFiles(flying).empty());
        lift();
        // At a steady pace to its place: what it covers from 0.1 s to 0.3 s is half the way.
        advanceTo(letGo + 0.3);
        const eng::Vec2 home = at + (held->getPosition() - early) * 2.f;
        EXPECT_NEAR(home.x, DesignScaleX(c.home.x), 2.f);
        EXPECT_NEAR(home.y, DesignScaleY(c.home.y), 2.f);
        advanceTo(letGo + 0.35);
        EXPECT_FALSE(IsParked(held));
        advanceTo(letGo + 0.4 + 2 * kFrame);
        EXPECT_TRUE(IsParked(held));
        EXPECT_TRUE(icon->isVisible());
        EXPECT_EQ(view->getHandState(), 0);
    }
}

// A tap inside an item's box but outside the list's window (the part of the list scrolled out of
// view above the panel) is no tap on that item.
TEST_F(MakeUp, AnItemOutsideTheListsWindowIsNoTap) {
    openReady();
    chooseTool(5);
    eng::ScrollView* list = view->getScrollView();
    const float windowTop =
        view->getSidePanel()->convertToWorldSpace(list->getPosition() + eng::Vec2{0, list->getViewSize().height}).y;
    // The lowest item reaching above the window, tapped between the window's top and its own.
    int n = 1;
    while (n <= 10 && h().worldBox(item(4, n)).maxY() <= windowTop) ++n;
    ASSERT_LE(n, 10);
    const eng::Rect box = h().worldBox(item(4, n));
    const eng::Vec2 outside{box.midX(), (std::max(windowTop, box.minY()) + box.maxY()) / 2};
    ASSERT_LT(outside.y, 1024.f) << "on the screen";
    ASSERT_GT(outside.y, windowTop);
    h().tap(outside);
    h().frames(1);
    EXPECT_FALSE(layer(4)->isVisible());
    EXPECT_EQ(WhichMakeupApplyItem[4], 0);
    EXPECT_EQ(timesHeard("Tap Button.mp3"), 1) << "only the tool's";
    // The same item's part inside the window is a tap.
    if (box.minY() < windowTop) {
        h().tap({box.midX(), (box.minY() + windowTop) / 2});
        h().frames(1);
        EXPECT_TRUE(layer(4)->isVisible());
        EXPECT_EQ(WhichMakeupApplyItem[4], n);
    }
}

// An item put on a layer the eraser had partly wiped shows in full, the second (default) layer
// unseen again: no new lipstick at 155 over the default lips.
struct PartWipeCase {
    const char* what;
    int entry;
    eng::Vec2 rubShift;  // design units from the layer's middle where the finger rubs
    const char* newPicture;
};
const PartWipeCase kPartWipes[] = {
    {"lipstick", 6, {0, 0}, "makeup_applylips_3.png"},
    {"eyelashes", 3, {-70, 0}, "makeup_applyeyelash_3.png"},
    {"blush", 5, {-100, 0}, "makeup_applyblush_3.png"},
};

TEST_F(MakeUp, AnItemOnAPartlyWipedLayerShowsInFull) {
    openReady();
    for (const PartWipeCase& c : kPartWipes) {
        SCOPED_TRACE(c.what);
        putOn(c.entry, 2);
        eng::Sprite* on = layer(c.entry);
        eng::Sprite* second = MakeUpView::kCategories[c.entry - 1].second ? view->*MakeUpView::kCategories[c.entry - 1].second : nullptr;
        press(h().centerOf(view->getEraserIcon()));
        ASSERT_EQ(view->getHandState(), 1);
        rubAt(fingerToRub(on) + DesignPoint(c.rubShift.x, c.rubShift.y), 100);
        lift();
        ASSERT_EQ(on->getOpacity(), 155);
        if (second) {
            ASSERT_EQ(second->getOpacity(), 100);
        }
        h().advance(0.45);
        tapItem(c.entry, 3);
        EXPECT_EQ(on->getTextureName(), c.newPicture);
        EXPECT_TRUE(on->isVisible());
        EXPECT_EQ(on->getOpacity(), 255);
        if (second) {
            EXPECT_EQ(second->getOpacity(), 0);
        }
        EXPECT_EQ(view->getEraseState(), 1);
    }
}

// Taking eyeshadow off leaves the eraser armed; it must not wipe the hidden layer with rub sounds
// and a burst.
TEST_F(MakeUp, TheEraserDoesNothingOnAHiddenLayer) {
    openReady();
    putOn(4, 2);
    tapItem(4, 2);
    eng::Sprite* shadow = layer(4);
    ASSERT_FALSE(shadow->isVisible());
    ASSERT_EQ(view->getEraseState(), 1);
    eng::Sprite* eraserIcon = view->getEraserIcon();
    press(h().centerOf(eraserIcon));
    const int bursts = timesHeard("particle 1.mp3");
    rubAt(fingerToRub(shadow) + DesignPoint(-70, 0), kStepsToWipe + 10);
    EXPECT_EQ(timesHeard("towel rub.mp3"), 0);
    EXPECT_EQ(timesHeard("particle 1.mp3"), bursts);
    EXPECT_EQ(shadow->getOpacity(), 255);
    EXPECT_EQ(view->getEraseState(), 1);
    EXPECT_EQ(view->getHandState(), 1);
    lift();
}

// ---- completion and the kept look ----------------------------------------------------------------

TEST_F(MakeUp, AnItemOfEachOfTheEightCategoriesCompletesTheActivityOnce) {
    LevelRateCount = 0;
    openReady();
    for (int entry = 1; entry <= 7; ++entry) putOn(entry, 2);
    h().advance(1.1);
    EXPECT_FALSE(view->isComplete());
    EXPECT_EQ(timesHeard("particle 2.mp3"), 0);
    // The necklace tapped on and off again still counts.
    chooseTool(9);
    tapItem(8, 2);
    tapItem(8, 2);
    EXPECT_FALSE(layer(8)->isVisible());
    EXPECT_TRUE(runUntil([&] { return view->isComplete(); }, 1.05));
    EXPECT_EQ(LevelRateCount, 1);
    EXPECT_EQ(timesHeard("particle 2.mp3"), 1);
    EXPECT_TRUE(emitter("Full_Screen_Particle.plist")->isActive());
    EXPECT_TRUE(view->getSettingPanel()->isUnfolded());
    EXPECT_FLOAT_EQ(view->getSettingPanel()->getNextButton()->getScaleX(), 0.f);
    EXPECT_FALSE(view->isScheduled("CheckViewComplete"));
    // Still playable, and rewarded only once.
    chooseTool(9);
    tapItem(8, 5);
    h().advance(2.0);
    EXPECT_EQ(LevelRateCount, 1);
    EXPECT_EQ(timesHeard("particle 2.mp3"), 1);
}

TEST_F(MakeUp, TheNextVisitShowsTheLookChosenBefore) {
    openReady();
    const int chosen[MakeUpView::kCategoryCount + 1] = {0, 4, 5, 6, 2, 3, 4, 5, 1};
    for (int entry = 1; entry <= MakeUpView::kCategoryCount; ++entry) putOn(entry, chosen[entry]);
    const LookArray kept = WhichMakeupApplyItem;
    EXPECT_EQ(kept[1], 4);
    EXPECT_EQ(kept[3], 1);  // eyelashes and lipstick read 1 after any tap
    EXPECT_EQ(kept[6], 1);

    eng::Director::instance().replaceScene(MakeUpView::createScene());
    h().frames(1);
    view = running<MakeUpView>();
    ASSERT_NE(view, nullptr);
    const char* const expected[] = {nullptr,
                                    "makeup_applyhair_4.png",
                                    "makeup_applyeyeball_5.png",
                                    "makeup_applyeyelash_1.png",
                                    "makeup_applyeyeshadow_2.png",
                                    "makeup_applyblush_3.png",
                                    "makeup_applylips_1.png",
                                    "makeup_apply_earring_5.png",
                                    "makeup_apply_necklace_1.png"};
    for (int entry = 1; entry <= MakeUpView::kCategoryCount; ++entry) {
        SCOPED_TRACE(MakeUpView::kCategories[entry - 1].what);
        EXPECT_TRUE(layer(entry)->isVisible());
        EXPECT_EQ(layer(entry)->getTextureName(), expected[entry]);
    }
    EXPECT_EQ(WhichMakeupApplyItem, kept);
}

// ---- hostile input -------------------------------------------------------------------------------

// Taps where no finger can be do nothing; moves there leave the held spray where it was, with no
// burst; the spray still works afterwards.
TEST_F(MakeUp, NonsenseTouchesNeitherActNorLoseTheSpray) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const eng::Vec2 nonsense[] = {{kNaN, kNaN}, {kNaN, 500.f}, {400.f, kNaN}, {kInf, kInf},
                                  {-kInf, -kInf}, {3.0e38f, 3.0e38f}, {5000.f, 512.f}, {768.f, 1024.f}};
    openReady();
    const LookArray look = WhichMakeupApplyItem;
    for (const eng::Vec2 p : nonsense) {
        h().tap(p);
        h().advance(0.5);
    }
    EXPECT_TRUE(heard.empty()) << ::testing::PrintToString(heardFiles());
    EXPECT_EQ(WhichMakeupApplyItem, look);
    EXPECT_EQ(view->getPageIndex(), 0);

    eng::Sprite* spot1 = sprite("makeup_blackdot2.png");
    eng::Sprite* spray = sprite("makeup_downtool_move_1.png");
    press(h().centerOf(tool(1)));
    slide(fingerToSpray(spot1) + eng::Vec2{0, 200});  // held above the spot
    const eng::Vec2 held = spray->getPosition();
    for (const eng::Vec2 p : nonsense) {
        if (std::isfinite(p.x) && std::isfinite(p.y) && std::abs(p.x) < 1e6f) continue;  // a real place
        h().move(p);
        h().frames(1);
    }
    EXPECT_EQ(spray->getPosition(), held);
    EXPECT_EQ(timesHeard("spray single.mp3"), 0);
    EXPECT_EQ(view->getHandState(), 1);
    rubAt(fingerToSpray(spot1), 2);
    EXPECT_EQ(timesHeard("spray single.mp3"), 1);
    lift();
}

TEST_F(MakeUp, TheBackKeyDoesNothing) {
    openReady();
    tap(nextArrow);
    h().releaseKey(eng::KeyCode::Back);
    h().advance(1.0);
    EXPECT_EQ(sceneClass(), "MakeUpView");
    EXPECT_EQ(view->getPageIndex(), 1);
}

}  // namespace
