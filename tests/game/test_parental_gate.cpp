// The parental gate, for every button that takes the player out of the game (the main menu's rate,
// share, more games and privacy policy, the level map's more games and its rate popup's rate, the
// gym's rate): held for 3 s, let go early, answered right and wrong, closed, the back key, a
// second finger, the app sent to the background; and with the setting off, no gate at all.
#include <algorithm>
#include <cmath>
#include <map>
#include <ostream>
#include <set>
#include <sstream>

#include "engine/label.h"
#include "engine/progress.h"
#include "engine/random.h"
#include "game/activities/gym/GymGirlRunningView.h"
#include "game/app/config.h"
#include "game/app/globals.h"
#include "game/scenes/LevelScreen.h"
#include "game/scenes/MainScreen.h"
#include "game/scenes/ParentalGate.h"
#include "tests/game/test_activity_stub.h"

namespace {

using frontend::FrontEndTest;

constexpr const char* kGateOpenSound = "pop up Window open.mp3";
constexpr const char* kGateCloseSound = "pop up Window close.mp3";

enum class Button { MenuRate, MenuShare, MenuMoreGames, MenuPrivacy, MapMoreGames, MapRate, GymRate };

struct GatedCase {
    const char* what;
    Button button;
    const char* sound;  // what the button plays when it acts
    bool keepsTheOpenAd;  // it sets IsAdsPlay, so that the return from the link shows no app-open ad
};

void PrintTo(const GatedCase& c, std::ostream* os) { *os << c.what; }

const GatedCase kGated[] = {
    {"MenuRate", Button::MenuRate, "bubble pop.mp3", true},
    {"MenuShare", Button::MenuShare, "bubble pop.mp3", true},
    {"MenuMoreGames", Button::MenuMoreGames, "bubble pop.mp3", true},
    {"MenuPrivacy", Button::MenuPrivacy, "bubble pop.mp3", true},
    {"MapMoreGames", Button::MapMoreGames, "bubble pop.mp3", true},
    {"MapRate", Button::MapRate, "Tap Button.mp3", true},
    {"GymRate", Button::GymRate, "bubble pop.mp3", false},
};

// "seven" -> 7, read back from the question as a reader would.
int NumberFromWord(const std::string& word) {
    static const std::map<std::string, int> kWords = {{"two", 2},  {"three", 3}, {"four", 4}, {"five", 5},
                                                      {"six", 6},  {"seven", 7}, {"eight", 8}, {"nine", 9}};
    const auto it = kWords.find(word);
    return it == kWords.end() ? -1 : it->second;
}

class GateTest : public FrontEndTest, public ::testing::WithParamInterface<GatedCase> {
protected:
    GateTest() {
        LevelRateCount = 0;
        isPlayAreaPopupOpen = false;
    }

    // Opens the scene of the case, waits until its button takes taps and returns the button.
    eng::Node* reach(Button b) {
        switch (b) {
            case Button::MenuRate:
            case Button::MenuShare:
            case Button::MenuMoreGames:
            case Button::MenuPrivacy: {
                MainScreen* menu = launchInto<MainScreen>();
                h().advance(4.0);  // every button has come in, the 2 s lock is over
                using P = MainScreen::Part;
                const P part = b == Button::MenuRate    ? P::Rate
                               : b == Button::MenuShare ? P::Share
                               : b == Button::MenuMoreGames ? P::MoreGames
                                                            : P::Privacy;
                return menu->part(part);
            }
            case Button::MapMoreGames: {
                LevelScreen* map = launchInto<LevelScreen>();
                h().advance(2.05);
                return map->getMoreGamesButton();
            }
            case Button::MapRate: {
                LevelRateCount = 3;  // the third finished activity opens the rate popup
                LevelScreen* map = launchInto<LevelScreen>();
                h().advance(2.05);
                return map->isRatePopupShown() ? map->getRateButton() : nullptr;
            }
            case Button::GymRate: return reachGymRate();
        }
        return nullptr;
    }

    // The third exercise won: its popup offers rating.
    eng::Node* reachGymRate() {
        LevelRateCount = 1;
        Gym_Char = 2;
        launchInto<GymGirlRunningView>();
        h().advance(2.05);
        const auto buttons = h().findByPicture("GymRunButton1.png");
        if (buttons.size() != 2u) return nullptr;
        for (int i = 0; i < 80 && !h().firstByPicture("p3_teethpuzzle_bg.png"); ++i) {
            h().tapNode(buttons[0]->getOpacity() == 255 ? buttons[0] : buttons[1]);
            h().advance(0.3);
        }
        eng::Node* back = h().firstByPicture("p3_teethpuzzle_bg.png");
        if (!back) return nullptr;
        h().advance(1.0);  // the popup has slid in and its lock is over
        return h().firstByPicture("Setting_rateus.png", back->getParent());
    }

    // Another button of the same scene, one that stays in the game.
    eng::Node* neighbour(Button b) {
        switch (b) {
            case Button::MenuRate:
            case Button::MenuShare:
            case Button::MenuMoreGames:
            case Button::MenuPrivacy: return require(running<MainScreen>(), "the menu")->part(MainScreen::Part::Play);
            case Button::MapMoreGames: return require(running<LevelScreen>(), "the map")->getHomeButton();
            case Button::MapRate: return require(running<LevelScreen>(), "the map")->getLaterButton();
            case Button::GymRate: {
                eng::Node* back = h().firstByPicture("p3_teethpuzzle_bg.png");
                return back ? h().firstByPicture("SettingItem2.png", back->getParent()) : nullptr;
            }
        }
        return nullptr;
    }

    // How often the button's link was opened, or the share sheet asked for.
    int outcomes(Button b) const {
        if (b == Button::MenuShare) return fakeHost.count("ShareGameLink");
        const std::string url = b == Button::MenuMoreGames || b == Button::MapMoreGames ? appConfig().developerPageLink
                                : b == Button::MenuPrivacy                           ? appConfig().privacyPolicyLink
                                                                                     : appConfig().storePageLink;
        return static_cast<int>(std::count(eng::openedLinks().begin(), eng::openedLinks().end(), url));
    }
    // Anything at all that left the game.
    size_t anythingLeft() const { return eng::openedLinks().size() + static_cast<size_t>(fakeHost.count("ShareGameLink")); }

    // Opens the gate of the case in `mode`; the button, or null if the scene could not be reached.
    eng::Node* openGate(ParentalGateMode mode) {
        appConfig().parentalGate = mode;
        eng::Node* button = reach(GetParam().button);
        if (!button) return nullptr;
        clearRecords();
        h().tapNode(button);
        return button;
    }

    ParentalGate* gate() const { return ParentalGate::open(); }
    eng::Vec2 holdPoint() const { return harness::Harness::centerOf(gate()->getHoldButton()); }
    int rightAnswer() const {
        for (int i = 0; i < 3; ++i)
            if (gate()->getChoice(i) == gate()->getAnswer()) return i;
        return -1;
    }

    // Nothing has left, the button has not acted and no gate is open.
    void expectNothingLeftAndClosed(Button b) {
        h().advance(1.0);
        EXPECT_EQ(gate(), nullptr);
        EXPECT_EQ(anythingLeft(), 0u);
        EXPECT_EQ(outcomes(b), 0);
        EXPECT_EQ(effectCount(GetParam().sound), 0);
        EXPECT_FALSE(IsAdsPlay);
    }
};

// ---- the gate opens instead of the link -----------------------------------------------------------

TEST_P(GateTest, TheButtonOpensTheGateOverTheSceneAndNothingLeaves) {
    eng::Node* button = openGate(ParentalGateMode::Hold);
    ASSERT_NE(button, nullptr);
    ASSERT_NE(gate(), nullptr);
    const std::string scene = sceneClass();
    // Over the whole scene, and the scene layer is still the first child (the scene's name).
    EXPECT_EQ(gate()->getParent(), h().scene());
    EXPECT_EQ(effects(), std::vector<std::string>{kGateOpenSound});
    EXPECT_FALSE(IsAdsPlay);
    // The gate's panel grows in and stays inside the window.
    EXPECT_LT(std::abs(gate()->getPanelLayer()->getScaleX()), 0.1f);
    h().advance(0.5);
    EXPECT_FLOAT_EQ(gate()->getPanelLayer()->getScaleX(), 1.f);
    const eng::Rect panel = h().worldBox(h().firstByPicture("ParentalGatePopup.png"));
    EXPECT_GE(panel.minX(), 0.f);
    EXPECT_LE(panel.maxX(), 768.f);
    EXPECT_GE(panel.minY(), 0.f);
    EXPECT_LE(panel.maxY(), 1024.f);
    // The button itself, tapped again through the dim, and the scene's other buttons reach only the gate.
    h().advance(5.0);
    h().tapNode(button);
    EXPECT_NE(gate(), nullptr);
    eng::Node* other = neighbour(GetParam().button);
    ASSERT_NE(other, nullptr);
    h().tapNode(other);
    h().advance(2.0);
    EXPECT_NE(gate(), nullptr);
    EXPECT_EQ(effects(), std::vector<std::string>{kGateOpenSound});
    EXPECT_EQ(anythingLeft(), 0u);
    EXPECT_EQ(effectCount(GetParam().sound), 0);
    EXPECT_EQ(effectCount(kGateOpenSound), 1);
    EXPECT_EQ(sceneClass(), scene);
}

// ---- hold -------------------------------------------------------------------------------------------

TEST_P(GateTest, HoldingThreeSecondsGoesOnToWhatTheButtonDoes) {
    eng::Node* button = openGate(ParentalGateMode::Hold);
    ASSERT_NE(button, nullptr);
    ASSERT_NE(gate(), nullptr);
    h().advance(0.5);
    eng::ProgressTimer* ring = gate()->getRing();
    EXPECT_FLOAT_EQ(ring->getPercentage(), 0.f);
    const eng::Vec2 at = holdPoint();
    h().down(at);
    h().advance(1.5);
    ASSERT_NE(gate(), nullptr);
    EXPECT_NEAR(ring->getPercentage(), 50.f, 1.f);
    h().advance(1.45);
    ASSERT_NE(gate(), nullptr) << "not before 3 s";
    EXPECT_EQ(effectCount(GetParam().sound), 0);
    EXPECT_EQ(anythingLeft(), 0u);
    h().advance(0.1);
    EXPECT_EQ(gate(), nullptr);
    // Exactly what the button does without a gate: its sound at once, its link or share after its press.
    EXPECT_EQ(effectCount(GetParam().sound), 1);
    EXPECT_EQ(effectCount(kGateCloseSound), 0);
    EXPECT_EQ(IsAdsPlay, GetParam().keepsTheOpenAd);
    h().up(at);
    h().advance(0.6);
    EXPECT_EQ(outcomes(GetParam().button), 1);
    EXPECT_EQ(anythingLeft(), 1u);
}

TEST_P(GateTest, LettingGoBeforeThreeSecondsClosesTheGate) {
    eng::Node* button = openGate(ParentalGateMode::Hold);
    ASSERT_NE(button, nullptr);
    ASSERT_NE(gate(), nullptr);
    h().advance(0.5);
    const eng::Vec2 at = holdPoint();
    h().down(at);
    h().advance(2.9);
    h().up(at);
    h().frames(2);
    EXPECT_EQ(gate(), nullptr);
    EXPECT_EQ(effectCount(kGateCloseSound), 1);
    expectNothingLeftAndClosed(GetParam().button);
    // The scene takes taps again: the same button opens a fresh gate.
    h().tapNode(button);
    EXPECT_NE(gate(), nullptr);
}

TEST_P(GateTest, ASecondFingerNeitherHoldsNorLetsGoNorReachesTheScene) {
    eng::Node* button = openGate(ParentalGateMode::Hold);
    ASSERT_NE(button, nullptr);
    ASSERT_NE(gate(), nullptr);
    h().advance(0.5);
    const eng::Vec2 at = holdPoint();
    h().down(at, 0);  // this finger holds
    h().advance(1.0);
    // Another finger pressed and lifted on the hold button changes nothing...
    h().down(at, 1);
    h().advance(0.5);
    h().up(at, 1);
    h().frames(2);
    ASSERT_NE(gate(), nullptr) << "only the holding finger lets go";
    // ... nor does a tap on the scene's own button.
    h().tap(h().centerOf(button), 2);
    EXPECT_EQ(effectCount(GetParam().sound), 0);
    EXPECT_EQ(effectCount(kGateOpenSound), 1);
    h().advance(1.3);  // 2.87 s of the holding finger
    ASSERT_NE(gate(), nullptr);
    h().advance(0.2);
    EXPECT_EQ(gate(), nullptr);
    EXPECT_EQ(effectCount(GetParam().sound), 1);
    h().up(at, 0);
    h().advance(0.6);
    EXPECT_EQ(outcomes(GetParam().button), 1);
    EXPECT_EQ(anythingLeft(), 1u);
}

// ---- sum ----------------------------------------------------------------------------------------------

TEST_P(GateTest, TheRightAnswerGoesOnAndAWrongOneClosesTheGate) {
    eng::Node* button = openGate(ParentalGateMode::Sum);
    ASSERT_NE(button, nullptr);
    ASSERT_NE(gate(), nullptr);
    h().advance(0.5);
    const int right = rightAnswer();
    ASSERT_GE(right, 0);
    // A wrong answer: the gate closes and nothing leaves.
    h().tapNode(gate()->getAnswerButton((right + 1) % 3));
    EXPECT_EQ(gate(), nullptr);
    EXPECT_EQ(effectCount(kGateCloseSound), 1);
    expectNothingLeftAndClosed(GetParam().button);
    // Again, and the right one: exactly the button's sound, then its link or share.
    clearRecords();
    h().tapNode(button);
    ASSERT_NE(gate(), nullptr);
    h().advance(0.5);
    h().tapNode(gate()->getAnswerButton(rightAnswer()));
    EXPECT_EQ(gate(), nullptr);
    EXPECT_EQ(effects(), (std::vector<std::string>{kGateOpenSound, GetParam().sound}));
    h().advance(0.6);
    EXPECT_EQ(outcomes(GetParam().button), 1);
    EXPECT_EQ(anythingLeft(), 1u);
}

// ---- closing -------------------------------------------------------------------------------------------

struct CloseWay {
    const char* what;
    ParentalGateMode mode;
    int way;  // 0 the close button, 1 the back key, 2 the background
};

TEST_P(GateTest, CloseButtonBackKeyAndTheBackgroundCloseTheGate) {
    const CloseWay ways[] = {{"close button, hold", ParentalGateMode::Hold, 0}, {"close button, sum", ParentalGateMode::Sum, 0},
                             {"back key, hold", ParentalGateMode::Hold, 1},     {"back key, sum", ParentalGateMode::Sum, 1},
                             {"background, hold", ParentalGateMode::Hold, 2},   {"background, sum", ParentalGateMode::Sum, 2}};
    appConfig().parentalGate = ParentalGateMode::Hold;
    eng::Node* button = reach(GetParam().button);
    ASSERT_NE(button, nullptr);
    const std::string scene = sceneClass();
    for (const CloseWay& w : ways) {
        SCOPED_TRACE(w.what);
        appConfig().parentalGate = w.mode;
        clearRecords();
        h().tapNode(button);
        ASSERT_NE(gate(), nullptr);
        EXPECT_EQ(gate()->mode(), w.mode);
        h().advance(0.5);
        // The hold gate is closed while its finger is down.
        const eng::Vec2 at = w.mode == ParentalGateMode::Hold ? holdPoint() : eng::Vec2{};
        if (w.mode == ParentalGateMode::Hold) {
            h().down(at);
            h().advance(1.0);
        }
        switch (w.way) {
            case 0: h().tapNode(gate()->getCloseButton(), 3); break;
            case 1: h().releaseKey(eng::KeyCode::Back); break;
            case 2:
                h().background();
                h().idle(10.0);
                h().foreground();
                break;
        }
        h().frames(1);
        EXPECT_EQ(gate(), nullptr);
        if (w.mode == ParentalGateMode::Hold) h().up(at);
        h().advance(4.0);  // well past the 3 s a hold takes
        EXPECT_EQ(anythingLeft(), 0u);
        EXPECT_EQ(effectCount(GetParam().sound), 0);
        EXPECT_EQ(effectCount(kGateCloseSound), w.way == 2 ? 0 : 1);
        EXPECT_EQ(sceneClass(), scene);
        // The back key closed only the gate: the main menu's quit popup stays shut.
        if (auto* menu = running<MainScreen>()) {
            EXPECT_FALSE(menu->isQuitPopupShown());
        }
    }
    // And the scene still answers: the gate opens again.
    h().tapNode(button);
    EXPECT_NE(gate(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Buttons, GateTest, ::testing::ValuesIn(kGated), apptest::NameOfCase{});

// ---- the sum's task --------------------------------------------------------------------------------------

class GateTaskTest : public FrontEndTest {};

TEST_F(GateTaskTest, TheTaskIsAWrittenOutProductWithThreeShuffledAnswers) {
    appConfig().parentalGate = ParentalGateMode::Sum;
    MainScreen* menu = launchInto<MainScreen>();
    h().advance(4.0);
    std::set<std::string> questions;
    std::set<int> rightPlaces;
    for (int round = 0; round < 24; ++round) {
        SCOPED_TRACE(round);
        h().tapNode(menu->part(MainScreen::Part::Rate));
        ParentalGate* g = ParentalGate::open();
        ASSERT_NE(g, nullptr);
        std::istringstream words(g->getQuestionLabel()->getString());
        std::string what, is, a, times, b;
        words >> what >> is >> a >> times >> b;
        ASSERT_EQ(what + " " + is, "What is");
        ASSERT_EQ(times, "times");
        ASSERT_FALSE(b.empty());
        ASSERT_EQ(b.back(), '?');
        b.pop_back();
        const int x = NumberFromWord(a), y = NumberFromWord(b);
        ASSERT_GT(x, 0) << a;
        ASSERT_GT(y, 0) << b;
        questions.insert(g->getQuestionLabel()->getString());
        // Three different answers on the buttons, the product among them once.
        std::set<int> shown;
        int right = -1;
        for (int i = 0; i < 3; ++i) {
            const eng::Sprite* answer = g->getAnswerButton(i);
            ASSERT_NE(answer, nullptr);
            const eng::Label* label = nullptr;
            for (const eng::Node* n : answer->getChildren())
                if (n->kind() == eng::NodeKind::Label) label = static_cast<const eng::Label*>(n);
            ASSERT_NE(label, nullptr);
            const int value = std::stoi(label->getString());
            EXPECT_GT(value, 0);
            shown.insert(value);
            if (value == x * y) right = i;
        }
        EXPECT_EQ(shown.size(), 3u);
        ASSERT_GE(right, 0);
        rightPlaces.insert(right);
        // Left to right, the answers do not overlap.
        EXPECT_LT(h().worldBox(g->getAnswerButton(0)).maxX(), h().worldBox(g->getAnswerButton(1)).minX());
        EXPECT_LT(h().worldBox(g->getAnswerButton(1)).maxX(), h().worldBox(g->getAnswerButton(2)).minX());
        h().releaseKey(eng::KeyCode::Back);
        h().frames(1);
        ASSERT_EQ(ParentalGate::open(), nullptr);
    }
    // Drawn from the game's seeded random engine: the task and the right answer's place vary.
    EXPECT_GT(questions.size(), 4u);
    EXPECT_EQ(rightPlaces.size(), 3u);
    EXPECT_EQ(eng::openedLinks().size(), 0u);
}

TEST_F(GateTaskTest, TheSameSeedGivesTheSameTask) {
    appConfig().parentalGate = ParentalGateMode::Sum;
    MainScreen* menu = launchInto<MainScreen>();
    h().advance(4.0);
    std::vector<std::string> asked[2];
    for (auto& run : asked) {
        eng::seedAllRandom(77);
        for (int round = 0; round < 3; ++round) {
            h().tapNode(menu->part(MainScreen::Part::Share));
            ASSERT_NE(ParentalGate::open(), nullptr);
            std::string task = ParentalGate::open()->getQuestionLabel()->getString();
            for (int i = 0; i < 3; ++i) task += " " + std::to_string(ParentalGate::open()->getChoice(i));
            run.push_back(task);
            h().tapNode(ParentalGate::open()->getCloseButton());
            ASSERT_EQ(ParentalGate::open(), nullptr);
        }
    }
    EXPECT_EQ(asked[0], asked[1]);
    EXPECT_EQ(fakeHost.count("ShareGameLink"), 0);
}

TEST_F(GateTaskTest, EveryPictureAndTextOfTheGateIsThere) {
    MainScreen* menu = launchInto<MainScreen>();
    h().advance(4.0);
    std::set<std::string> shown;
    for (ParentalGateMode mode : {ParentalGateMode::Hold, ParentalGateMode::Sum}) {
        appConfig().parentalGate = mode;
        h().tapNode(menu->part(MainScreen::Part::Rate));
        ParentalGate* g = ParentalGate::open();
        ASSERT_NE(g, nullptr);
        h().advance(0.5);
        for (const eng::Node* n : h().findIf([](const eng::Node*) { return true; }, g)) {
            if (const auto* s = dynamic_cast<const eng::Sprite*>(n)) {
                shown.insert(s->getTextureName());
                EXPECT_TRUE(s->getTexture() && s->getTexture()->valid()) << s->getTextureName();
            }
            if (const auto* p = dynamic_cast<const eng::ProgressTimer*>(n)) {
                shown.insert(p->getTextureName());
                EXPECT_TRUE(p->getTexture() && p->getTexture()->valid()) << p->getTextureName();
            }
            if (const auto* l = dynamic_cast<const eng::Label*>(n)) {
                EXPECT_EQ(l->getFontFile(), "fonts/arial.ttf");
                EXPECT_NE(l->getTextPicture(), nullptr) << l->getString();
            }
        }
        h().tapNode(g->getCloseButton());
        ASSERT_EQ(ParentalGate::open(), nullptr);
    }
    const std::vector<std::string> pictures = ParentalGate::Pictures();
    EXPECT_EQ(shown, std::set<std::string>(pictures.begin(), pictures.end()));
}

// ---- off -----------------------------------------------------------------------------------------------------

TEST_F(GateTaskTest, WithTheSettingOffEveryButtonActsAtOnce) {
    EXPECT_EQ(AppConfig().parentalGate, ParentalGateMode::Off);
    MainScreen* menu = launchInto<MainScreen>();
    h().advance(4.0);
    clearRecords();
    h().tapNode(menu->part(MainScreen::Part::Privacy));
    EXPECT_EQ(ParentalGate::open(), nullptr);
    EXPECT_TRUE(h().findByPicture("ParentalGatePopup.png").empty());
    EXPECT_EQ(effects(), std::vector<std::string>{"bubble pop.mp3"});
    h().advance(0.45);
    EXPECT_EQ(eng::openedLinks(), std::vector<std::string>{appConfig().privacyPolicyLink});
}

}  // namespace
