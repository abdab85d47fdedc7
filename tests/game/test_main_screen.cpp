// The main menu: its input lock, the play rectangle, the other buttons with their locks, links and
// host calls, the music, the entry animations, and the quit popup.
#include <algorithm>
#include <ostream>

#include "engine/action.h"
#include "engine/particles.h"
#include "game/app/config.h"
#include "game/app/globals.h"
#include "game/app/layout.h"
#include "game/scenes/LoadingScreen.h"
#include "game/scenes/MainScreen.h"
#include "tests/game/test_activity_stub.h"

namespace {

using frontend::FrontEndTest;
using Part = MainScreen::Part;

constexpr const char* kPlaySound = "particle 1.mp3";
constexpr const char* kButtonSound = "bubble pop.mp3";
// In seconds, counted from the start of the menu. Tests of anything but the lock first move the
// clock beyond it.
constexpr float kLock = 2.f;

// Fixture for the menu tests. They open the menu, step the game clock, tap parts or plain points,
// and then read the recorded sounds, links and host calls. The menu pointer does not own the scene
// and must be assigned again after another menu is shown.
class MainTest : public FrontEndTest {
protected:
    MainScreen* openMenu() {
        menu = launchInto<MainScreen>();
        // EXPECT and not ASSERT: the fatal form returns without a value, which does not compile in
        // a function that returns a pointer.
        EXPECT_NE(menu, nullptr);
        return menu;
    }
    // Taps a point of the menu layer's own space (the space its hit tests use).
    void tapOnLayer(eng::Vec2 p) { h().tap(menu->convertToWorldSpace(p)); }
    // Worked out anew on each call, because the button's box changes while the button is animated.
    eng::Vec2 playCentre() const { return menu->part(Part::Play)->getBoundingBox().center(); }

    MainScreen* menu = nullptr;
};

bool insideWindow(const eng::Rect& r) {
    return r.minX() >= 0.f && r.maxX() <= 768.f && r.minY() >= 0.f && r.maxY() <= 1024.f;
}

// ---- input lock and leaving on play -------------------------------------------------------------

TEST_F(MainTest, TapsAndTheBackKeyDoNothingForTwoSeconds) {
    openMenu();
    // The taps are spread over the lock, at about 1.0, 1.5 and 1.7 s, so a lock that ended early
    // would let some of them through.
    h().advance(1.0);
    h().tapNode(menu->part(Part::Rate));
    h().tapNode(menu->part(Part::Share));
    h().advance(0.5);
    h().tapNode(menu->part(Part::Privacy));
    h().tapNode(menu->part(Part::MoreGames));
    h().advance(0.2);
    tapOnLayer(playCentre());
    h().releaseKey(eng::KeyCode::Back);
    // Guards the test itself: if the taps took the clock past the lock, the checks below would no
    // longer be about it.
    ASSERT_LT(h().director().gameTime(), kLock);
    EXPECT_TRUE(effects().empty());
    EXPECT_TRUE(eng::openedLinks().empty());
    EXPECT_EQ(fakeHost.count("ShareGameLink"), 0);
    EXPECT_FALSE(menu->isQuitPopupShown());
    EXPECT_FALSE(IsAdsPlay);
    EXPECT_TRUE(dispatcherOn());

    // Waits for what is left of the lock plus 0.05 s, however much time the taps used. At 1.8 s,
    // for example, it would wait 0.25 s.
    h().advance(kLock - h().director().gameTime() + 0.05);
    // The same button that was silent now sounds, which shows that the earlier taps did hit it.
    h().tapNode(menu->part(Part::Rate));
    EXPECT_EQ(effects(), std::vector<std::string>{kButtonSound});
}

TEST_F(MainTest, PlayLeavesForTheLoadingSceneAndTakesNoMoreInput) {
    openMenu();
    h().advance(2.1);
    tapOnLayer(playCentre());
    EXPECT_EQ(effects(), std::vector<std::string>{kPlaySound});
    // Input is cut for the whole dispatcher as soon as the tap is handled, long before the scene
    // changes about 1.75 s later.
    EXPECT_FALSE(dispatcherOn());
    EXPECT_FALSE(menu->isScheduled("ChackAd"));
    EXPECT_TRUE(menu->emitter(Part::PlaySparkle)->isActive());
    // Nothing reaches the menu while the button squeezes and waits.
    h().tapNode(menu->part(Part::Rate));
    h().releaseKey(eng::KeyCode::Back);
    h().advance(1.5);
    // Still the one sound from the play tap; the tap on Rate would have added another.
    EXPECT_EQ(effects(), std::vector<std::string>{kPlaySound});
    EXPECT_FALSE(menu->isQuitPopupShown());
    EXPECT_TRUE(eng::openedLinks().empty());
    // 1.5 + 0.25 = 1.75 s after the tap the loading scene must be running.
    h().advance(0.25);
    EXPECT_NE(running<LoadingScreen>(), nullptr);
}

// ---- the play rectangle -------------------------------------------------------------------------

struct PlayCase {
    const char* what;
    // Offsets instead of fixed points keep the cases valid if the layout moves the button.
    float dx, dy;  // from the centre of the play button's box, in the menu layer's space
    bool starts;
};

void PrintTo(const PlayCase& c, std::ostream* os) { *os << c.what; }

// Joins the menu fixture with GoogleTest's parameter support, so each case gets a menu of its own.
class PlayRectangleTest : public MainTest, public ::testing::WithParamInterface<PlayCase> {};

// With the button's centre at (cx, cy) a touch at (x, y) starts the game exactly when
// cx - 60 <= x <= cx + 100 and cy - 60 <= y <= cy + 100, on the picture or not.
TEST_P(PlayRectangleTest, TouchStartsTheGameExactlyInsideTheRectangle) {
    const PlayCase& c = GetParam();
    openMenu();
    h().advance(2.1);  // past the lock; until 2.8 s the button only grows, its centre stays put
    // Taken once, right before the tap, so the offset is measured from where the button is at that
    // moment.
    const eng::Vec2 centre = playCentre();
    tapOnLayer({centre.x + c.dx, centre.y + c.dy});
    EXPECT_EQ(effectCount(kPlaySound), c.starts ? 1 : 0);
    // A touch that starts the game switches input off; one that misses must leave it on.
    EXPECT_EQ(dispatcherOn(), !c.starts);
    h().advance(1.75);
    // Checked from both sides: a start has to replace the menu, and a miss has to leave the menu
    // running after the same 1.75 s.
    EXPECT_EQ(running<LoadingScreen>() != nullptr, c.starts);
    EXPECT_EQ(running<MainScreen>() != nullptr, !c.starts);
}

// In the menu layer's units. Staying 0.01 off the edge keeps float rounding from deciding a case:
// -59.99 is inside on the left and -60.01 outside.
constexpr float kHair = 0.01f;  // just inside or just outside an edge
// The rectangle is lopsided, 60 to the left and down but 100 to the right and up, so each side
// needs its own pair. The two corners check that both axes are tested together.
INSTANTIATE_TEST_SUITE_P(
    Edges, PlayRectangleTest,
    ::testing::Values(PlayCase{"Centre", 0, 0, true}, PlayCase{"LeftEdge", -60 + kHair, 0, true},
                      PlayCase{"LeftOfIt", -60 - kHair, 0, false}, PlayCase{"RightEdge", 100 - kHair, 0, true},
                      PlayCase{"RightOfIt", 100 + kHair, 0, false}, PlayCase{"BottomEdge", 0, -60 + kHair, true},
                      PlayCase{"BelowIt", 0, -60 - kHair, false}, PlayCase{"TopEdge", 0, 100 - kHair, true},
                      PlayCase{"AboveIt", 0, 100 + kHair, false},
                      PlayCase{"LowerLeftCorner", -60 + kHair, -60 + kHair, true},
                      PlayCase{"UpperRightCornerOffThePicture", 100 - kHair, 100 - kHair, true}),
    apptest::NameOfCase{});

TEST_F(MainTest, PlayRectangleReachesBeyondThePicture) {
    openMenu();
    h().advance(2.1);
    const eng::Rect picture = menu->part(Part::Play)->getBoundingBox();
    // 95 is within the 100 allowed to the right and up, yet beyond the picture's corner. The
    // assertion below confirms the second half, so the test cannot pass on an ordinary hit.
    const eng::Vec2 p{playCentre().x + 95.f, playCentre().y + 95.f};
    ASSERT_FALSE(picture.containsPoint(p));
    tapOnLayer(p);
    EXPECT_EQ(effectCount(kPlaySound), 1);
}

// ---- rate, share, more games, privacy -------------------------------------------------------------

struct ButtonCase {
    const char* what;
    Part button;
    // Longer than actsAfter in each case below, so the link or call comes while the menu is still
    // blocked.
    float lock;       // seconds the background blocks input after the tap
    float actsAfter;  // seconds from the tap until the link or the host call
};

void PrintTo(const ButtonCase& c, std::ostream* os) { *os << c.what; }

class MenuButtonTest : public MainTest, public ::testing::WithParamInterface<ButtonCase> {
protected:
    // What the button leads to, counted: links of its kind, or the host's share calls.
    int outcomes(Part button) const {
        // Share is the one button here that calls the host; the others open a link, and each is
        // recognised by its own address from the configuration.
        if (button == Part::Share) return fakeHost.count("ShareGameLink");
        // Whatever is neither Rate nor MoreGames falls through to the privacy link. A new button
        // added to the cases needs its own branch, or it would be counted as that.
        const std::string url = button == Part::Rate        ? appConfig().storePageLink
                                : button == Part::MoreGames ? appConfig().developerPageLink
                                                            : appConfig().privacyPolicyLink;
        return static_cast<int>(std::count(eng::openedLinks().begin(), eng::openedLinks().end(), url));
    }
};

TEST_P(MenuButtonTest, ButtonSoundsActsAndLocksTheMenu) {
    const ButtonCase& c = GetParam();
    openMenu();
    h().advance(4.0);  // every button has come in
    // Drops what the entry recorded, so that the counts below start from zero.
    clearRecords();
    h().tapNode(menu->part(c.button));
    const double pressed = h().director().gameTime() - 1.0 / 60.0;  // the frame the tap went down
    // Runs to a moment measured from the press and not from the previous step. The time used by
    // taps in between therefore does not add up, and a moment already past costs no frame.
    const auto until = [&](double secondsAfterPress) {
        while (h().director().gameTime() < pressed + secondsAfterPress) h().frames(1);
    };
    EXPECT_TRUE(IsAdsPlay);
    EXPECT_EQ(effects(), std::vector<std::string>{kButtonSound});
    // Brackets the action by 0.05 s on either side. For Rate that means nothing at 0.35 s and
    // exactly one link at 0.45 s.
    until(c.actsAfter - 0.05);
    EXPECT_EQ(outcomes(c.button), 0);
    until(c.actsAfter + 0.05);
    ASSERT_EQ(outcomes(c.button), 1);
    if (c.button == Part::Share) {
        // The share call must be the latest host call, since it is read from the end of the list.
        const testing_host::HostCall& share = fakeHost.calls().back();
        // In JNI notation: one string in, nothing returned. The string is the link to the store
        // page.
        EXPECT_EQ(share.signature, "(Ljava/lang/String;)V");
        ASSERT_EQ(share.args.size(), 1u);
        EXPECT_EQ(std::get<std::string>(share.args[0]), appConfig().storePageLink);
    }
    // A second tap just before the lock ends is dropped; one just after it acts again.
    until(c.lock - 0.05);
    // For Rate this tap falls at 0.45 s, inside its 0.5 s lock, and the next one at 0.55 s, just
    // after it.
    h().tapNode(menu->part(c.button));
    EXPECT_EQ(effectCount(kButtonSound), 1);
    until(c.lock + 0.05);
    h().tapNode(menu->part(c.button));
    EXPECT_EQ(effectCount(kButtonSound), 2);
    // Longer than the slowest action, 0.4 s, so the accepted second tap has had its effect.
    h().advance(0.5);
    // Two outcomes for three taps: the dropped one is forgotten and not carried out later.
    EXPECT_EQ(outcomes(c.button), 2);
    EXPECT_NE(running<MainScreen>(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Buttons, MenuButtonTest,
                         ::testing::Values(ButtonCase{"Rate", Part::Rate, 0.5f, 0.4f},
                                           ButtonCase{"Share", Part::Share, 0.6f, 0.4f},
                                           ButtonCase{"MoreGames", Part::MoreGames, 0.6f, 0.3f},
                                           ButtonCase{"PrivacyPolicy", Part::Privacy, 0.5f, 0.4f}),
                         apptest::NameOfCase{});

// ---- music ------------------------------------------------------------------------------------------

TEST_F(MainTest, MusicStartsHalfASecondInAndOnlyOncePerProcess) {
    openMenu();
    // Together with the next step this brackets the half second: silence at 0.45 s, music at 0.55
    // s.
    h().advance(0.45);
    EXPECT_FALSE(eng::audio().isBackgroundMusicPlaying());
    h().advance(0.1);
    EXPECT_TRUE(isBgPlay);
    // Must end the test when nothing was heard, because the next line reads the first event.
    ASSERT_FALSE(heard.empty());
    // get_if gives null when the first event is of another kind, so that case fails cleanly on the
    // check below.
    const auto* music = std::get_if<eng::MusicPlayed>(&heard[0]);
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->file, "MAIN SCREEN.mp3");
    EXPECT_TRUE(music->loop);
    EXPECT_FLOAT_EQ(eng::audio().backgroundMusicVolume(), 0.7f);
    EXPECT_FLOAT_EQ(eng::audio().effectsVolume(), 1.f);

    // The menu built again (home from the level map) leaves the tune alone.
    heard.clear();
    menu = show<MainScreen>();
    // Twice the half second the music needed the first time, so a second start would have shown up
    // by now.
    h().advance(1.0);
    for (const eng::AudioEvent& e : heard) EXPECT_FALSE(std::holds_alternative<eng::MusicPlayed>(e));
    EXPECT_TRUE(eng::audio().isBackgroundMusicPlaying());
}

TEST_F(MainTest, WithTheSoundSwitchOffTheMusicStartsAtTheVolumesItFinds) {
    // The app is launched first and the menu shown by hand afterwards, which leaves a gap for
    // setting the switch and the volumes before the menu is built.
    launchApp();
    isBG_Sound = false;
    // Neither value matches the 0.7 and 1.0 that the menu sets with the switch on, so a change
    // made by the menu could not go unnoticed.
    eng::audio().setBackgroundMusicVolume(0.25f);
    eng::audio().setEffectsVolume(0.5f);
    // Emptied after the volumes are set, so the single event expected below has to come from the
    // menu.
    heard.clear();
    menu = show<MainScreen>();
    h().advance(1.0);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<eng::MusicPlayed>(heard[0]));
    EXPECT_FLOAT_EQ(eng::audio().backgroundMusicVolume(), 0.25f);
    EXPECT_FLOAT_EQ(eng::audio().effectsVolume(), 0.5f);
}

// ---- what the player sees ---------------------------------------------------------------------------

TEST_F(MainTest, EntryAnimationsBringTheMenuIntoTheWindow) {
    openMenu();
    // The starting state, before the clock moves: the girl waits beyond the left edge, the title
    // and Share beyond the right, Rate below the window, and the play button has no size.
    EXPECT_LT(h().worldBox(menu->part(Part::Character)).maxX(), 0.f);
    EXPECT_GT(h().worldBox(menu->part(Part::Title)).minX(), 768.f);
    EXPECT_GT(h().worldBox(menu->part(Part::Share)).minX(), 768.f);
    EXPECT_LT(h().worldBox(menu->part(Part::Rate)).maxY(), 0.f);
    EXPECT_EQ(menu->part(Part::Play)->getScale(), 0.f);

    h().advance(3.0);
    const float i5 = static_cast<float>(I5_Height);
    // The girl's final place is the scaled design position plus a share of I5_Height, unlike the
    // other parts, which land on the scaled position itself.
    EXPECT_NEAR(menu->part(Part::Character)->getPositionX(), DesignScaleX(200.f) + 0.2f * i5, 0.01f);
    EXPECT_NEAR(menu->part(Part::Title)->getPositionX(), DesignScaleX(505.f), 0.01f);
    EXPECT_NEAR(menu->part(Part::Share)->getPositionX(), DesignScaleX(680.f), 0.01f);
    EXPECT_NEAR(menu->part(Part::Rate)->getPositionY(), DesignScaleY(300.f), 0.01f);
    for (Part button : {Part::Play, Part::Share, Part::Rate, Part::MoreGames, Part::Privacy})
        EXPECT_TRUE(insideWindow(h().worldBox(menu->part(button)))) << static_cast<int>(button);
    // The girl stands left of the play button and the background covers the window.
    EXPECT_LT(h().worldBox(menu->part(Part::Character)).maxX(), h().worldBox(menu->part(Part::Play)).minX());
    const eng::Rect bg = h().worldBox(menu->part(Part::Background));
    EXPECT_TRUE(bg.minY() <= 0.f && bg.maxY() >= 1024.f && bg.minX() <= 0.f && bg.maxX() >= 768.f);
}

TEST_F(MainTest, TheGirlBlinksEveryFivePointThreeSeconds) {
    openMenu();
    eng::Node* closed = menu->part(Part::ClosedEyes);
    std::vector<double> shownAt;
    bool was = closed->isVisible();
    EXPECT_FALSE(was);
    // Watches frame by frame and notes the time whenever the closed eyes turn from hidden to
    // visible, so a blink lasting several frames counts once.
    while (h().director().gameTime() < 12.0) {
        h().frames(1);
        if (closed->isVisible() && !was) shownAt.push_back(h().director().gameTime());
        was = closed->isVisible();
    }
    // Three blinks 5.3 s apart span 10.6 s, so the first has to come within 1.4 s for all of them
    // to fit into 12 s.
    ASSERT_EQ(shownAt.size(), 3u);
    // The times are read at frame ends, so the tolerance is a little more than one frame of about
    // 0.017 s.
    EXPECT_NEAR(shownAt[1] - shownAt[0], 5.3, 0.02);
    EXPECT_NEAR(shownAt[2] - shownAt[1], 5.3, 0.02);
}

// ---- the quit popup ---------------------------------------------------------------------------------

int popupsInTheTree(harness::Harness& h) { return static_cast<int>(h.findByPicture("QuitPopup.png").size()); }

TEST_F(MainTest, BackOpensOnePopupThatOnlyItsButtonsAnswer) {
    openMenu();
    h().advance(kLock + 0.05);
    h().releaseKey(eng::KeyCode::Back);
    // Sent before the popup has had time to grow, when a second one could most easily be stacked
    // on the first.
    h().releaseKey(eng::KeyCode::Back);
    EXPECT_TRUE(menu->isQuitPopupShown());
    EXPECT_EQ(popupsInTheTree(h()), 1);
    eng::Node* popup = menu->getQuitPopupLayer();
    // The popup counts as shown from the start, though it is still at scale 0 and grows
    // afterwards.
    EXPECT_EQ(popup->getScale(), 0.f);
    h().advance(0.5);
    EXPECT_FLOAT_EQ(popup->getScale(), UniformDesignScale());
    h().releaseKey(eng::KeyCode::Back);
    EXPECT_EQ(popupsInTheTree(h()), 1);
    // The same layer as before: the key neither closes the popup nor builds it anew.
    EXPECT_EQ(menu->getQuitPopupLayer(), popup);
    // The menu under the popup does not answer.
    tapOnLayer(playCentre());
    h().tapNode(menu->part(Part::Rate));
    // No records were cleared since the menu opened, so this also shows that opening the popup
    // makes no effect sound.
    EXPECT_TRUE(effects().empty());
    EXPECT_TRUE(dispatcherOn());
    // Neither does a key other than back.
    h().releaseKey(eng::KeyCode::Enter);
    EXPECT_TRUE(menu->isQuitPopupShown());
}

TEST_F(MainTest, StayClosesThePopupAndBackOpensAFreshOne) {
    openMenu();
    h().advance(kLock + 0.05);
    h().releaseKey(eng::KeyCode::Back);
    h().advance(0.5);
    // Button 2 is stay, button 1 is quit.
    h().tapNode(menu->getQuitPopupButton(2));
    EXPECT_EQ(menu->getPressedPopupButton(), 2);
    EXPECT_EQ(effects(), std::vector<std::string>{"click_btn.mp3"});
    h().advance(0.25);  // the press
    // The popup stops counting as shown when the press ends, while its layer is still about to
    // shrink.
    EXPECT_FALSE(menu->isQuitPopupShown());
    h().advance(0.35);  // the shrink and the dim layer's end
    // The layer stays in the tree at scale 0 after closing, whereas the dim layer is taken out.
    EXPECT_EQ(menu->getQuitPopupLayer()->getScale(), 0.f);
    EXPECT_TRUE(h().findByKind(eng::NodeKind::LayerColor).empty());
    EXPECT_EQ(fakeHost.count("QuitGame"), 0);

    // 0.25 + 0.35 + 0.3 = 0.9 s since the tap.
    h().advance(0.3);  // the 0.8 s lock is over
    h().releaseKey(eng::KeyCode::Back);
    EXPECT_TRUE(menu->isQuitPopupShown());
    EXPECT_EQ(popupsInTheTree(h()), 1) << "the earlier popup layer is removed first";
    // One dim layer, so opening again does not darken the menu twice.
    EXPECT_EQ(h().findByKind(eng::NodeKind::LayerColor).size(), 1u);
}

TEST_F(MainTest, QuitAsksTheHostToEndTheApp) {
    openMenu();
    h().advance(kLock + 0.05);
    h().releaseKey(eng::KeyCode::Back);
    h().advance(0.5);
    h().tapNode(menu->getQuitPopupButton(1));
    EXPECT_EQ(menu->getPressedPopupButton(), 1);
    // The pressed button is recorded at once, but the host is asked only after the press has
    // played.
    EXPECT_EQ(fakeHost.count("QuitGame"), 0) << "not before the press animation ends";
    h().advance(0.25);
    ASSERT_EQ(fakeHost.count("QuitGame"), 1);
    // In JNI notation: one integer in, nothing returned.
    EXPECT_EQ(fakeHost.calls().back().signature, "(I)V");
    // Asking the host does not close the popup; it stays up in case the app goes on running.
    EXPECT_TRUE(menu->isQuitPopupShown());
}

TEST_F(MainTest, BackDuringTheLockOpensNothing) {
    openMenu();
    // First the opening lock: 1.5 s is inside it. The further 0.6 s below then makes 2.1 s, which
    // is past it.
    h().advance(1.5);
    h().releaseKey(eng::KeyCode::Back);
    EXPECT_FALSE(menu->isQuitPopupShown());
    h().advance(0.6);
    h().tapNode(menu->part(Part::Rate));  // a button's lock
    // Comes straight after the tap on Rate, so the opening lock is over and it is Rate's own 0.5 s
    // lock that swallows the key.
    h().releaseKey(eng::KeyCode::Back);
    EXPECT_FALSE(menu->isQuitPopupShown());
    // No popup was built and left hidden by either key press.
    EXPECT_EQ(popupsInTheTree(h()), 0);
}

}  // namespace
