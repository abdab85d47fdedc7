// The hair-style chooser, played headless: its cards popping up, the 2 s lock, the card rule at
// its edges, one choice per visit to the screen, the home button and the ignored back key.
#include <ostream>
#include <string>
#include <vector>

#include "engine/events.h"
#include "engine/particles.h"
#include "game/scenes/LoadingScreen.h"
#include "tests/game/test_hair_fixture.h"

namespace {

using hairtest::HairTest;

constexpr double kFrame = 1.0 / 60.0;

bool dispatcherOn() { return eng::eventDispatcher().isEnabled(); }

class HairChooser : public HairTest {
protected:
    void open(bool pastLock = true) {
        which_hairstyle = 0;
        chooser = hairtest::must(launchInto<Hair_style_selection>(), "chooser");
        // Without one of the nodes the tests handle, the test fails here with its name.
        for (int n = 1; n <= 4; ++n) hairtest::must(chooser->getCard(n), "card " + std::to_string(n));
        hairtest::must(chooser->getHomeButton(), "home button");
        hairtest::must(chooser->getBackground(), "background");
        hairtest::must(chooser->getChoiceParticles(), "choice particles");
        if (pastLock) advanceTo(2.0 + 0.05);  // its 2 s lock
    }
    // A point of the chooser's layer on screen.
    eng::Vec2 world(eng::Vec2 inLayer) const { return chooser->convertToWorldSpace(inLayer); }
    // How many styling scenes have started.
    int stylingScenes() const {
        int n = 0;
        for (const std::string& s : scenesSeen) n += s == "Hair_style_view" ? 1 : 0;
        return n;
    }

    Hair_style_selection* chooser = nullptr;
};

TEST_F(HairChooser, IsLaidOutWithItsCardsWaitingAtNothing) {
    open(false);
    const float i5 = static_cast<float>(I5_Height);
    const eng::Vec2 at[] = {{DesignScaleX(198), DesignScaleY(768) - 25 + i5}, {DesignScaleX(589), DesignScaleY(774) - 25 + i5},
                            {DesignScaleX(198), DesignScaleY(373) - 20 + i5}, {DesignScaleX(589), DesignScaleY(373) - 20 + i5}};
    for (int n = 1; n <= 4; ++n) {
        eng::Sprite* card = chooser->getCard(n);
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->getTextureName(), "LS_hair_level_" + std::to_string(n) + ".png");
        EXPECT_EQ(card->getPosition(), at[n - 1]);
        EXPECT_FLOAT_EQ(card->getScaleX(), 0.f);
        EXPECT_EQ(card->getParent(), chooser);
    }
    eng::Sprite* home = chooser->getHomeButton();
    EXPECT_EQ(home->getTextureName(), "SettingItem2.png");
    EXPECT_EQ(home->getPosition(), eng::Vec2(DesignScaleX(70), DesignScaleY(950) + 2.6f * i5));
    EXPECT_FLOAT_EQ(home->getScaleX(), 1.f) << "the picture's own size until pressed";
    EXPECT_EQ(home->getLocalZOrder(), 5);
    EXPECT_EQ(chooser->getChoiceParticles()->getFileName(), "trainEndParticles.plist");
    EXPECT_EQ(chooser->getChoiceParticles()->getPosition(), DesignPoint(384, 512));
    EXPECT_EQ(chooser->getBackground()->getPosition(), DesignPoint(384, 512));
    EXPECT_EQ(chooser->getBackground()->getLocalZOrder(), 0);
    EXPECT_FLOAT_EQ(chooser->getBackground()->getScaleX(), UniformDesignScale());
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(chooser->getCard(n)->getLocalZOrder(), 0) << n;
    EXPECT_FLOAT_EQ(chooser->getScaleY(), 0.8f);
    EXPECT_FLOAT_EQ(chooser->getBackground()->getScaleY(), 1.34f);
    ASSERT_NE(chooser->getBlackStrip(), nullptr);
    EXPECT_TRUE(chooser->isScheduled("ChackAd"));
    // No setting panel here.
    EXPECT_TRUE(h().findIf([](const eng::Node* n) { return n->className() == "SettingPanel"; }).empty());
    h().frames(2);
    EXPECT_FALSE(chooser->getChoiceParticles()->isActive());
}

TEST_F(HairChooser, CardsPopUpOneAfterAnotherAfterASecond) {
    open(false);
    const float u = UniformDesignScale();
    // Card n grows from 1 + 0.1 n s for half a second: just before each start, the cards before it
    // are growing and the others still wait.
    for (int next = 1; next <= 4; ++next) {
        advanceTo(1.0 + 0.1 * next - kFrame);
        for (int n = 1; n <= 4; ++n) {
            SCOPED_TRACE("card " + std::to_string(n) + " before card " + std::to_string(next));
            if (n < next) EXPECT_GT(chooser->getCard(n)->getScaleX(), 0.f);
            else EXPECT_FLOAT_EQ(chooser->getCard(n)->getScaleX(), 0.f);
        }
    }
    advanceTo(1.1 + 0.25);
    EXPECT_GT(chooser->getCard(1)->getScaleX(), 0.3f * u);
    EXPECT_LT(chooser->getCard(1)->getScaleX(), 0.7f * u);
    advanceTo(1.9 + 2 * kFrame);
    for (int n = 1; n <= 4; ++n) EXPECT_FLOAT_EQ(chooser->getCard(n)->getScaleX(), u);
}

TEST_F(HairChooser, TapsInTheFirstTwoSecondsAreIgnored) {
    open(false);
    advanceTo(1.95);
    tap(chooser->getCard(2));
    tap(chooser->getHomeButton());
    EXPECT_EQ(which_hairstyle, 0);
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(dispatcherOn());
    h().advance(1.0);
    EXPECT_EQ(sceneClass(), "Hair_style_selection");
    tap(chooser->getCard(2));
    EXPECT_EQ(which_hairstyle, 2);
}

// A tap counts where a square of 150 from the touch point (up and to the right) meets the card's
// square of 200 from its centre (up and to the right), edges included: from 150 left of and below
// the card's centre to 200 right of and above it. (Touches reach the scene through the frame's
// pixels, so the cases stay 2 units off each edge.)
struct CardRuleCase {
    const char* what;
    int card;
    eng::Vec2 fromCentre;  // design units
    bool chosen;
};
void PrintTo(const CardRuleCase& c, std::ostream* os) { *os << c.what; }

const CardRuleCase kCardRule[] = {
    {"Centre", 1, {0, 0}, true},
    {"LowerLeftCornerOfTheReach", 1, {-148, -148}, true},
    {"JustLeftOfTheReach", 1, {-152, 0}, false},
    {"JustBelowTheReach", 1, {0, -152}, false},
    {"UpperRightCornerOfTheReach", 1, {198, 198}, true},
    {"JustRightOfTheReach", 1, {202, 0}, false},
    {"JustAboveTheReach", 1, {0, 202}, false},
    // The card's own lower-left corner is out of reach; beyond its upper right still counts.
    {"CardsLowerLeftCorner", 4, {-140, -140}, true},
    {"BeyondTheCardsRightEdge", 4, {170, 0}, true},
    {"BelowCardThreeBetweenTheRows", 3, {0, -160}, false},
};

class HairChooserRule : public HairChooser, public ::testing::WithParamInterface<CardRuleCase> {};

TEST_P(HairChooserRule, ChoosesByTheCardsReach) {
    const CardRuleCase& c = GetParam();
    open();
    const eng::Vec2 centre = chooser->getCard(c.card)->getBoundingBox().center();
    h().tap(world(centre + DesignPoint(c.fromCentre.x, c.fromCentre.y)));
    EXPECT_EQ(which_hairstyle, c.chosen ? c.card : 0);
    h().advance(0.7);
    EXPECT_EQ(sceneClass(), c.chosen ? "Hair_style_view" : "Hair_style_selection");
}

INSTANTIATE_TEST_SUITE_P(Edges, HairChooserRule, ::testing::ValuesIn(kCardRule), apptest::NameOfCase{});

TEST_F(HairChooser, ACardTapOpensItsStyleOnceAndTakesNoSecondTap) {
    HairInt = 1;
    open();
    eng::Sprite* card = chooser->getCard(3);
    tap(card);
    EXPECT_EQ(which_hairstyle, 3);
    EXPECT_EQ(heardFiles(), std::vector<std::string>{"particle 1.mp3"});
    EXPECT_TRUE(chooser->getChoiceParticles()->isActive());
    EXPECT_EQ(chooser->getChoiceParticles()->getPosition(), card->getPosition());
    // A second card and home within the lock do nothing.
    h().advance(0.2);
    tap(chooser->getCard(2));
    tap(chooser->getHomeButton());
    EXPECT_EQ(which_hairstyle, 3);
    EXPECT_TRUE(dispatcherOn());
    // The card's press (0.3 s) and a 0.3 s pause, then the styling scene for style 3.
    advanceTo(2.05 + 0.55);
    EXPECT_EQ(sceneClass(), "Hair_style_selection");
    advanceTo(2.05 + 0.65);
    EXPECT_EQ(sceneClass(), "Hair_style_view");
    const Hair_style_view* styling = running<Hair_style_view>();
    ASSERT_NE(styling, nullptr);
    EXPECT_EQ(styling->getStyle(), 3);
    h().advance(3.0);
    EXPECT_EQ(stylingScenes(), 1);
    EXPECT_EQ(timesHeard("particle 1.mp3"), 1);
    EXPECT_EQ(HairInt, 1) << "the chooser leaves HairInt alone";
}

TEST_F(HairChooser, HomeLeadsThroughTheLoadingSceneToTheMap) {
    open();
    eng::Sprite* home = chooser->getHomeButton();
    tap(home);
    EXPECT_EQ(heardFiles(), std::vector<std::string>{"bubble pop.mp3"});
    EXPECT_FALSE(dispatcherOn());
    EXPECT_FALSE(chooser->isScheduled("ChackAd"));
    h().advance(0.15);
    EXPECT_NEAR(home->getScaleX(), 0.9f * UniformDesignScale(), 0.02);
    h().advance(0.1);
    EXPECT_EQ(sceneClass(), "Hair_style_selection");
    h().advance(0.1);
    EXPECT_EQ(sceneClass(), "LoadingScreen");
    EXPECT_TRUE(runUntil([&] { return sceneClass() == "LevelScreen"; }, 5.0));
    EXPECT_EQ(which_hairstyle, 0);
}

TEST_F(HairChooser, TheBackKeyDoesNothing) {
    open();
    h().releaseKey(eng::KeyCode::Back);
    h().advance(1.0);
    EXPECT_EQ(running<Hair_style_selection>(), chooser);
    EXPECT_TRUE(dispatcherOn());
    EXPECT_TRUE(heard.empty());
}

}  // namespace
