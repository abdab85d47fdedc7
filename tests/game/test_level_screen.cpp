// The level map: its lock, levels that start (from picture or marker) and levels not built yet,
// trees, home, more games, the rate popup, and what the map shows.
#include <algorithm>
#include <ostream>

#include "engine/action.h"
#include "engine/particles.h"
#include "game/app/config.h"
#include "game/app/globals.h"
#include "game/app/layout.h"
#include "game/app/scene_idioms.h"
#include "game/scenes/LevelScreen.h"
#include "game/scenes/MainScreen.h"
#include "tests/game/test_activity_stub.h"

namespace {

using frontend::FrontEndTest;
using frontend::StubActivity;

constexpr const char* kLevelSound = "particle 1.mp3";
constexpr const char* kButtonSound = "bubble pop.mp3";
constexpr const char* kFlowerSound = "Object sparkle 2.mp3";
constexpr const char* kPopupButtonSound = "Tap Button.mp3";
constexpr const char* kPopupOpenSound = "pop up Window open.mp3";
constexpr const char* kPopupCloseSound = "pop up Window close.mp3";
// In seconds. The tests step 0.05 s beyond it, about three frames at 60 per second, so that no tap
// lands on the very end of the lock.
constexpr float kLock = 2.f;

// Fixture for the map tests. A test opens the map, moves the game clock by hand, taps nodes, and
// then reads globals such as WhichLevel, the recorded sounds and links, and the running scene. The
// map pointer belongs to the scene on show, so a test that shows a new map must assign it again.
class LevelTest : public FrontEndTest {
protected:
    // Scene overrides are set through the class and not through one map, so they outlast the
    // scene. Clearing slots 1 to kLevelCount keeps one test's stub from starting in the next test.
    // Levels count from 1, hence the inclusive upper bound.
    ~LevelTest() override {
        for (int l = 1; l <= LevelScreen::kLevelCount; ++l) LevelScreen::setLevelSceneOverride(l, nullptr);
    }
    LevelScreen* openMap() {
        map = launchInto<LevelScreen>();
        return map;
    }
    // The entry animation plays flower sounds of its own while the lock runs. They are dropped
    // here, after the wait, so that a test can compare effects() with the exact list its own taps
    // produce.
    LevelScreen* openMapPastItsLock() {
        openMap();
        h().advance(kLock + 0.05);
        clearRecords();
        return map;
    }
    // A point of the map layer's own space, tapped where it shows.
    void tapOnMap(eng::Vec2 p) { h().tap(map->getMapLayer()->convertToWorldSpace(p)); }
    // Counts the leaf effects in the node tree. The cast gives null for nodes that are not
    // particle systems, so it is tested before the file name is read.
    int leafBursts() {
        return static_cast<int>(h().findIf([](const eng::Node* n) {
                                      const auto* p = dynamic_cast<const eng::ParticleSystem*>(n);
                                      return p && p->getFileName() == "Tree_Touch.plist";
                                  }).size());
    }

    LevelScreen* map = nullptr;
};

// Edges count as inside: a box from 0 to 768 across and 0 to 1024 up still passes.
bool insideWindow(const eng::Rect& r) {
    return r.minX() >= 0.f && r.maxX() <= 768.f && r.minY() >= 0.f && r.maxY() <= 1024.f;
}

// Tree 4 stands on level 1's picture: a point on both.
const eng::Vec2 kOnTree4AndLevel1{620.f, 230.f};

// ---- locks ------------------------------------------------------------------------------------

TEST_F(LevelTest, NothingAnswersForTwoSecondsNorWhileLoadingNorTheBackKey) {
    // Level 2 gets a scene to start, so a tap that slipped through the lock would have somewhere
    // to lead, and the map still running at the end means something.
    LevelScreen::setLevelSceneOverride(2, &StubActivity::createScene);
    openMap();
    h().advance(1.0);
    h().tapNode(map->getHomeButton());
    h().tapNode(map->getLevelPicture(2));
    h().advance(0.8);
    h().tapNode(map->getMoreGamesButton());
    // Taps use up game time as well. This stops the test if the three taps, made from 1.0 s to
    // about 1.8 s, ever drift beyond the lock, where their silence would prove nothing.
    ASSERT_LT(h().director().gameTime(), kLock);
    EXPECT_TRUE(dispatcherOn());
    // 1.0 + 0.8 + 0.2 s reaches the end of the lock, so the back key is tried when the lock no
    // longer explains why nothing happens.
    h().advance(0.2);
    h().releaseKey(eng::KeyCode::Back);

    // A loading scene under way (isLoading) blocks the map too.
    isLoading = true;
    h().tapNode(map->getHomeButton());
    EXPECT_TRUE(dispatcherOn());
    // The flag is global and has to be down again before the last tap, which is expected to work.
    isLoading = false;

    // The list need not be empty, because the flowers sparkle during the entry. A button or level
    // sound in it would show that one of the taps was answered.
    for (const std::string& e : effects()) EXPECT_EQ(e, kFlowerSound);
    EXPECT_TRUE(eng::openedLinks().empty());
    EXPECT_EQ(running<LevelScreen>(), map);
    // The counter-check: the same tap that was dropped twice now sounds, so the earlier silence
    // came from the lock and from isLoading, not from a missed button.
    h().tapNode(map->getHomeButton());
    EXPECT_EQ(effectCount(kButtonSound), 1);
}

// ---- levels -----------------------------------------------------------------------------------

struct StartCase {
    const char* what;
    int level;
    // True taps the level's marker, false its picture; both must start the same level.
    bool byMarker;
};
// GoogleTest finds this by argument lookup, so it must stay in the namespace of StartCase. Without
// it a failing case would be printed as raw bytes.
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.what; }

class LevelStartTest : public LevelTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(LevelStartTest, TapStartsTheLevelsActivityHalfASecondLater) {
    const StartCase& c = GetParam();
    LevelScreen::setLevelSceneOverride(c.level, &StubActivity::createScene);
    // Any value other than 0 would do: it lets the last check tell a reset from a value left
    // alone. A tap on level 5 turns 4 into 0, a tap on level 1 leaves 4.
    HairInt = 4;
    openMapPastItsLock();
    // Both branches are cast to the base node so that the conditional has one type, whatever the
    // two getters return.
    eng::Node* hit = c.byMarker ? static_cast<eng::Node*>(map->getMarker(c.level))
                                : static_cast<eng::Node*>(map->getLevelPicture(c.level));
    h().tapNode(hit);
    EXPECT_EQ(WhichLevel, c.level);
    // Input goes off for the whole dispatcher within the tap itself, not when the scene changes.
    // It has to be on again once the activity runs, or that scene would be deaf.
    EXPECT_FALSE(dispatcherOn());
    EXPECT_FALSE(map->isScheduled("ChackAd"));
    EXPECT_EQ(effects(), std::vector<std::string>{kLevelSound});
    // The two positions compare directly, without a conversion: the emitter takes over the
    // position of whichever node was hit.
    EXPECT_EQ(map->getToolCompleteEmitter()->getPosition(), hit->getPosition());
    EXPECT_TRUE(map->getToolCompleteEmitter()->isActive());
    // The count can be exactly 1 because the entry is over: the last marker finishes growing at 7
    // x 0.1 + 0.3 = 1.0 s, well before the tap at 2.05 s.
    EXPECT_EQ(hit->getNumberOfRunningActions(), 1) << "the press";
    // The two steps bracket the half second: after 0.45 s the map still runs, after 0.55 s the
    // activity has taken over.
    h().advance(0.45);
    EXPECT_EQ(running<LevelScreen>(), map);
    h().advance(0.1);
    EXPECT_NE(running<StubActivity>(), nullptr);
    EXPECT_TRUE(dispatcherOn());
    // Only the hair level starts its chooser afresh.
    EXPECT_EQ(HairInt, c.level == 5 ? 0 : 4);
}

// Level 5 comes with both ways in because it is the one that resets HairInt; levels 1 and 7 check
// that the value survives.
INSTANTIATE_TEST_SUITE_P(Levels, LevelStartTest,
                         ::testing::Values(StartCase{"BedtimeByPicture", 1, false}, StartCase{"BedtimeByMarker", 1, true},
                                           StartCase{"HairByPicture", 5, false}, StartCase{"HairByMarker", 5, true},
                                           StartCase{"DressUpByPicture", 7, false}),
                         apptest::NameOfCase{});

TEST_F(LevelTest, AfterALevelTapNothingElseAnswers) {
    LevelScreen::setLevelSceneOverride(3, &StubActivity::createScene);
    // Level 6 could start too, so WhichLevel staying at 3 shows that the second level tap was
    // dropped and not merely without a scene.
    LevelScreen::setLevelSceneOverride(6, &StubActivity::createScene);
    openMapPastItsLock();
    h().tapNode(map->getLevelPicture(3));
    h().tapNode(map->getHomeButton());
    h().tapNode(map->getMoreGamesButton());
    h().tapNode(map->getLevelPicture(6));
    h().releaseKey(eng::KeyCode::Back);
    EXPECT_EQ(WhichLevel, 3);
    // A single sound for five inputs: the home button, the more games button and level 6 would
    // each have added one.
    EXPECT_EQ(effects(), std::vector<std::string>{kLevelSound});
    h().advance(0.5);
    EXPECT_NE(running<StubActivity>(), nullptr);
    EXPECT_TRUE(eng::openedLinks().empty());
}

TEST_F(LevelTest, HomeLeadsToTheMainMenuAndTakesNoMoreInput) {
    LevelScreen::setLevelSceneOverride(2, &StubActivity::createScene);
    openMapPastItsLock();
    // A marker value with two uses: a level tap that got through would turn it into 2, and the
    // main menu must later bring it to 0.
    WhichLevel = 6;
    h().tapNode(map->getHomeButton());
    EXPECT_EQ(effects(), std::vector<std::string>{kButtonSound});
    EXPECT_FALSE(dispatcherOn());
    h().tapNode(map->getLevelPicture(2));
    h().tapNode(map->getMoreGamesButton());
    EXPECT_EQ(WhichLevel, 6);
    EXPECT_EQ(effects(), std::vector<std::string>{kButtonSound});
    // Home hands over sooner than a level does, within 0.25 s instead of about 0.5 s.
    h().advance(0.25);
    MainScreen* menu = running<MainScreen>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(WhichLevel, 0);
    EXPECT_TRUE(IsHomeScreen);
}

TEST_F(LevelTest, ATapOnALevelAndATreeStartsTheLevelAndShakesTheTree) {
    LevelScreen::setLevelSceneOverride(1, &StubActivity::createScene);
    openMapPastItsLock();
    eng::Sprite* tree = map->getTree(4);
    ASSERT_TRUE(tree->getBoundingBox().containsPoint(kOnTree4AndLevel1));
    ASSERT_TRUE(map->getLevelPicture(1)->getBoundingBox().containsPoint(kOnTree4AndLevel1));
    const int swaying = tree->getNumberOfRunningActions();
    tapOnMap(kOnTree4AndLevel1);
    EXPECT_EQ(WhichLevel, 1);
    EXPECT_EQ(tree->getNumberOfRunningActions(), swaying + 1);
    ASSERT_EQ(leafBursts(), 1);
    const auto* leaves = static_cast<const eng::ParticleSystem*>(h().findIf([](const eng::Node* n) {
        const auto* p = dynamic_cast<const eng::ParticleSystem*>(n);
        return p && p->getFileName() == "Tree_Touch.plist";
    }).front());
    EXPECT_EQ(leaves->getParent(), map->getMapLayer());
    EXPECT_EQ(leaves->getPosition(), tree->getPosition() + eng::Vec2(0.f, 50.f));
    EXPECT_TRUE(IsBusy(map->getBackground()));
}

// ---- home and more games ------------------------------------------------------------------------

TEST_F(LevelTest, MoreGamesOpensTheDevelopersPageAndLocksTheMap) {
    openMapPastItsLock();
    h().tapNode(map->getMoreGamesButton());
    EXPECT_TRUE(IsAdsPlay);
    EXPECT_EQ(effects(), std::vector<std::string>{kButtonSound});
    // The link follows the tap by about 0.3 s: none after 0.25 s, one after 0.35 s. IsAdsPlay, in
    // contrast, is set at once.
    h().advance(0.25);
    EXPECT_TRUE(eng::openedLinks().empty());
    h().advance(0.1);
    EXPECT_EQ(eng::openedLinks(), std::vector<std::string>{appConfig().developerPageLink});
    h().tapNode(map->getHomeButton());  // within the 0.6 s lock
    EXPECT_EQ(effectCount(kButtonSound), 1);
    // 0.25 + 0.1 + 0.25 s, plus the time the taps take, passes the 0.6 s lock, so this second tap
    // on home is the one that sounds.
    h().advance(0.25);
    h().tapNode(map->getHomeButton());
    EXPECT_EQ(effectCount(kButtonSound), 2);
}

// ---- the rate popup -----------------------------------------------------------------------------

TEST_F(LevelTest, FewerThanThreeFinishedActivitiesOpenNoPopup) {
    // One below the threshold of 3. The count must survive the visit, or it would never add up to
    // a popup.
    LevelRateCount = 2;
    openMap();
    EXPECT_FALSE(map->isRatePopupShown());
    EXPECT_FALSE(isPlayAreaPopupOpen);
    EXPECT_EQ(LevelRateCount, 2);
    // The popup is not built at all in this case, rather than built and hidden.
    EXPECT_TRUE(h().findByPicture("RatePopup.png").empty());
}

TEST_F(LevelTest, TheThirdFinishedActivityOpensThePopupAndLaterClosesIt) {
    // Used near the end, where a tap on level 2 shows that the map answers again.
    LevelScreen::setLevelSceneOverride(2, &StubActivity::createScene);
    LevelRateCount = 3;
    openMap();
    EXPECT_TRUE(map->isRatePopupShown());
    EXPECT_TRUE(isPlayAreaPopupOpen);
    // The count is spent when the popup opens, not when a button is chosen, so the next popup
    // needs three more finished activities.
    EXPECT_EQ(LevelRateCount, 0);
    // Shown and visible are different things here: the flags are set at once, while the layer
    // stays at scale 0 until its opening starts about 0.3 s later, together with the sound.
    EXPECT_EQ(map->getRatePopupLayer()->getScale(), 0.f);
    h().advance(0.25);
    EXPECT_EQ(effectCount(kPopupOpenSound), 0);
    h().advance(0.1);
    EXPECT_EQ(effectCount(kPopupOpenSound), 1);
    // Waits for the growth to finish and for the opening lock to end, so that the taps below are
    // held back by the popup alone.
    h().advance(kLock);
    EXPECT_FLOAT_EQ(map->getRatePopupLayer()->getScaleX(), DesignScaleX(1.f));
    // The height is squeezed to 0.8 of the design scale, the width is not. The buttons are checked
    // against the window under this final scale.
    EXPECT_FLOAT_EQ(map->getRatePopupLayer()->getScaleY(), DesignScaleY(1.f) * 0.8f);
    EXPECT_TRUE(insideWindow(h().worldBox(map->getRateButton())));
    EXPECT_TRUE(insideWindow(h().worldBox(map->getLaterButton())));
    clearRecords();

    // Only the popup's buttons answer.
    h().tapNode(map->getHomeButton());
    h().tapNode(map->getLevelPicture(2));
    EXPECT_TRUE(effects().empty());
    EXPECT_EQ(running<LevelScreen>(), map);

    h().tapNode(map->getLaterButton());
    EXPECT_EQ(effects(), std::vector<std::string>{kPopupButtonSound});
    h().advance(0.35);
    EXPECT_EQ(effectCount(kPopupCloseSound), 1);
    EXPECT_FALSE(map->isRatePopupShown());
    EXPECT_FALSE(isPlayAreaPopupOpen);
    EXPECT_TRUE(eng::openedLinks().empty());
    // Later leaves the stored flag unset, which is what allows the popup to come back further
    // down.
    EXPECT_FALSE(storeFile().getBool("IsRivewDone"));
    // Later locks the map for 1.3 s.
    h().advance(0.85);
    EXPECT_EQ(map->getRatePopupLayer()->getScale(), 0.f);
    // 0.35 + 0.85 = 1.2 s after Later, so the lock still holds although the popup has already
    // shrunk to nothing. The next step of 0.15 s makes it 1.35 s.
    h().tapNode(map->getHomeButton());
    EXPECT_EQ(effectCount(kButtonSound), 0);
    h().advance(0.15);
    h().tapNode(map->getLevelPicture(2));
    EXPECT_EQ(WhichLevel, 2);

    // Three more finished activities open it again.
    LevelRateCount = 3;
    // The count is set before the map is shown because the map reads it while it opens. The
    // earlier map is replaced, so the pointer must be renewed before use.
    map = show<LevelScreen>();
    EXPECT_TRUE(map->isRatePopupShown());
    EXPECT_EQ(LevelRateCount, 0);
}

TEST_F(LevelTest, RateOpensTheStorePageAndThePopupNeverReturns) {
    // Above the threshold on purpose: the popup opens from three upward, not at exactly three.
    LevelRateCount = 4;
    openMap();
    h().advance(kLock + 0.05);
    clearRecords();
    h().tapNode(map->getRateButton());
    EXPECT_TRUE(IsAdsPlay);
    EXPECT_EQ(effects(), std::vector<std::string>{kPopupButtonSound});
    EXPECT_TRUE(eng::openedLinks().empty());
    h().advance(0.35);
    // Link, closing sound and stored flag are all in place 0.35 s after the tap; right after the
    // tap there was no link yet.
    EXPECT_EQ(eng::openedLinks(), std::vector<std::string>{appConfig().storePageLink});
    EXPECT_EQ(effectCount(kPopupCloseSound), 1);
    EXPECT_TRUE(storeFile().getBool("IsRivewDone"));
    EXPECT_FALSE(map->isRatePopupShown());
    EXPECT_FALSE(isPlayAreaPopupOpen);
    // Rate locks the map for 1 s.
    h().advance(0.5);
    // 0.35 + 0.5 = 0.85 s after the tap, still within the lock.
    h().tapNode(map->getHomeButton());
    EXPECT_EQ(effectCount(kButtonSound), 0);

    // With the flag stored, opening the map neither shows the popup nor spends the count: 3 stays
    // 3 and 7 stays 7.
    for (int finished : {3, 7}) {
        LevelRateCount = finished;
        map = show<LevelScreen>();
        EXPECT_FALSE(map->isRatePopupShown());
        EXPECT_EQ(LevelRateCount, finished) << "the count goes on growing";
    }
}

// ---- what the map shows -------------------------------------------------------------------------

TEST_F(LevelTest, MapZoomsInAndTheMarkersPopUpOneAfterAnother) {
    openMap();
    // The map layer starts at three times its size and shrinks to 1 across and CustomScaleY up.
    EXPECT_EQ(map->getMapLayer()->getScale(), 3.f);
    EXPECT_FALSE(map->getStarEmitter()->isActive());
    for (int l = 1; l <= LevelScreen::kLevelCount; ++l) {
        EXPECT_EQ(map->getMarker(l)->getScale(), 0.f);
        EXPECT_FALSE(map->getFlower(l)->isActive());
    }
    // Marker l grows from l x 0.1 s on, for 0.3 s; flower l starts at l x 0.1 s with a sparkle.
    std::vector<int> grown;
    std::vector<int> flowering;
    // Samples after every frame, up to just past 1.0 s, when marker 7 finishes (0.7 s wait and 0.3
    // s growth).
    while (h().director().gameTime() < 1.1) {
        h().frames(1);
        for (int l = 1; l <= LevelScreen::kLevelCount; ++l) {
            // A marker counts as grown once it has no action left. That works because its wait is
            // itself a running action; otherwise all seven would be listed in the first frame.
            if (map->getMarker(l)->getNumberOfRunningActions() == 0 &&
                std::find(grown.begin(), grown.end(), l) == grown.end())
                grown.push_back(l);
            if (map->getFlower(l)->isActive() && std::find(flowering.begin(), flowering.end(), l) == flowering.end())
                flowering.push_back(l);
        }
    }
    // The markers finish 0.1 s apart, about six frames, so the order comes from the animation and
    // not from the inner loop running upward.
    EXPECT_EQ(grown, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(flowering, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(effectCount(kFlowerSound), LevelScreen::kLevelCount);
    // The counter ends one past the last flower, 8 for seven levels, which marks that none is left
    // to start.
    EXPECT_EQ(map->getNextFlower(), LevelScreen::kLevelCount + 1);
    for (int l = 1; l <= LevelScreen::kLevelCount; ++l) {
        EXPECT_FLOAT_EQ(map->getMarker(l)->getScaleX(), DesignScaleX(1.f));
        EXPECT_FLOAT_EQ(map->getMarker(l)->getScaleY(), DesignScaleY(1.f));
    }
    EXPECT_FLOAT_EQ(map->getMapLayer()->getScaleX(), 1.f);
    EXPECT_FLOAT_EQ(map->getMapLayer()->getScaleY(), CustomScaleY);
    EXPECT_TRUE(map->getStarEmitter()->isActive());
}

TEST_F(LevelTest, EveryLevelAndButtonLiesInsideTheWindow) {
    openMapPastItsLock();
    // The draw order checked in this loop runs against the level numbers: level 1 gets 7 - 0 = 7
    // and level 7 gets 7 - 6 = 1.
    for (int l = 1; l <= LevelScreen::kLevelCount; ++l) {
        EXPECT_TRUE(insideWindow(h().worldBox(map->getLevelPicture(l)))) << l;
        EXPECT_TRUE(insideWindow(h().worldBox(map->getMarker(l)))) << l;
        // A level's picture is drawn over every marker and lower-numbered pictures stay on top.
        EXPECT_EQ(map->getLevelPicture(l)->getLocalZOrder(), LevelScreen::kLevelCount - (l - 1));
    }
    EXPECT_TRUE(insideWindow(h().worldBox(map->getHomeButton())));
    EXPECT_TRUE(insideWindow(h().worldBox(map->getMoreGamesButton())));
    // The background and its two bands cover the window under the squeeze.
    const eng::Rect bg = h().worldBox(map->getBackground());
    EXPECT_LE(bg.minX(), 0.f);
    EXPECT_GE(bg.maxX(), 768.f);
    // The background picture is checked across only. Up and down, the lower edge of one band and
    // the upper edge of the other have to reach the window's ends.
    const float low = h().findByPicture("level_i5bg_Down.png").front()->getWorldBoundingBox().minY();
    const float high = h().findByPicture("level_i5bg_Up.png").front()->getWorldBoundingBox().maxY();
    EXPECT_LE(low, 0.f);
    EXPECT_GE(high, 1024.f);
}

TEST_F(LevelTest, ButterfliesFlyTheirRoundsAndTheFountainRuns) {
    openMap();
    eng::Sprite* first = map->getButterfly(1);
    eng::Sprite* late = map->getButterfly(3);
    const eng::Vec2 lateStart = late->getPosition();
    std::vector<std::string> wings;
    std::vector<std::string> water;
    while (h().director().gameTime() < 2.0) {
        h().frames(1);
        // A name is stored only when it differs from the last one, so the lists hold the changes
        // of picture, and index 1 is the second picture shown.
        if (wings.empty() || wings.back() != first->getTextureName()) wings.push_back(first->getTextureName());
        if (water.empty() || water.back() != map->getFountain()->getTextureName())
            water.push_back(map->getFountain()->getTextureName());
    }
    // Two seconds at 0.2 s a picture give about ten; nine leaves room for the edges of the sampled
    // time. The fountain's bound of 18 out of about 20 works the same way.
    EXPECT_GE(wings.size(), 9u);  // a new picture every 0.2 s
    EXPECT_EQ(wings[0], "level_butterfly1_1.png");
    EXPECT_EQ(wings[1], "level_butterfly1_2.png");
    EXPECT_EQ(wings[2], "level_butterfly1_1.png");
    EXPECT_GE(water.size(), 18u);  // a new picture every 0.1 s
    EXPECT_EQ(water[1], "Levelscreen_Water_Fountain_2.png");
    EXPECT_EQ(water[2], "Levelscreen_Water_Fountain_3.png");
    EXPECT_EQ(water[3], "Levelscreen_Water_Fountain_1.png");
    // Butterfly 1 reached its first point after its 2 s move; butterfly 3 waits 11 s first.
    EXPECT_LT(first->getPosition().distance(DesignPoint(649.f, 592.f)), 0.2f);
    // 2.0 + 8.8 = 10.8 s, just short of butterfly 3's 11 s wait. One more second takes it to 11.8
    // s, when it must have moved.
    h().advance(8.8);
    EXPECT_EQ(late->getPosition(), lateStart);
    h().advance(1.0);
    EXPECT_NE(late->getPosition(), lateStart);
    // A whole round (five moves and the rest) brings butterfly 1 home.
    EXPECT_LT(first->getPosition().distance(DesignPoint(660.f, 590.f)), 0.2f);
}

}  // namespace
