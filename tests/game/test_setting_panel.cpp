// The setting panel, carried by a small activity of the tests' own: its locks, fold and unfold, the
// sound switch, home, the next button, the praise voice and the popup guard.
#include <algorithm>
#include <cstdint>
#include <map>

#include "engine/action.h"
#include "engine/random.h"
#include "game/app/globals.h"
#include "game/app/layout.h"
#include "game/app/scene_idioms.h"
#include "game/scenes/LoadingScreen.h"
#include "game/scenes/SettingPanel.h"
#include "tests/game/test_activity_stub.h"

namespace {

using frontend::FrontEndTest;
using frontend::StubActivity;

constexpr const char* kButtonSound = "bubble pop.mp3";

bool insideWindow(const eng::Rect& r) {
    return r.minX() >= 0.f && r.maxX() <= 768.f && r.minY() >= 0.f && r.maxY() <= 1024.f;
}

class SettingPanelTest : public FrontEndTest {
protected:
    ~SettingPanelTest() override { StubActivity::placement = PanelPlacement::spaTeethBedtime(); }

    SettingPanel* openActivity() {
        launchApp();
        return showActivity();
    }
    // Another activity in place of the running scene.
    SettingPanel* showActivity() {
        activity = show<StubActivity>();
        panel = activity->settingPanel;
        gearAt = panel->getGearButton()->getPosition();
        gearWidth = panel->getGearButton()->getBoundingBox().size.width;
        return panel;
    }
    // A point of the panel's own space, tapped where it shows.
    void tapOnPanel(eng::Vec2 p) { h().tap(panel->convertToWorldSpace(p)); }
    eng::Vec2 unfoldedHome() const { return {gearAt.x + 1.15f * gearWidth, gearAt.y}; }
    eng::Vec2 unfoldedSwitch() const { return {gearAt.x + 2.3f * gearWidth, gearAt.y}; }
    void expectFolded() {
        EXPECT_EQ(panel->getGearButton()->getOpacity(), SettingPanel::kFolded);
        for (eng::Sprite* b : {panel->getHomeButton(), panel->getSoundButton()}) {
            EXPECT_EQ(b->getPosition(), gearAt);
            EXPECT_EQ(b->getScale(), 0.f);
        }
    }
    void expectUnfolded() {
        const float u = UniformDesignScale();
        EXPECT_EQ(panel->getGearButton()->getOpacity(), SettingPanel::kUnfolded);
        EXPECT_NEAR(panel->getHomeButton()->getPositionX(), unfoldedHome().x, 1e-3f);
        EXPECT_NEAR(panel->getSoundButton()->getPositionX(), unfoldedSwitch().x, 1e-3f);
        EXPECT_FLOAT_EQ(panel->getHomeButton()->getPositionY(), gearAt.y);
        EXPECT_FLOAT_EQ(panel->getHomeButton()->getScale(), u);
        EXPECT_FLOAT_EQ(panel->getSoundButton()->getScale(), u);
    }

    StubActivity* activity = nullptr;
    SettingPanel* panel = nullptr;
    eng::Vec2 gearAt;
    float gearWidth = 0.f;
};

// ---- fold and unfold ----------------------------------------------------------------------------

TEST_F(SettingPanelTest, GearUnfoldsAndFoldsWithALockAfterEachTap) {
    openActivity();
    expectFolded();
    h().advance(1.3);
    h().tapNode(panel->getGearButton());  // within the 1.5 s start lock
    EXPECT_TRUE(effects().empty());
    h().advance(0.3);
    h().tapNode(panel->getGearButton());
    EXPECT_EQ(effects(), std::vector<std::string>{kButtonSound});
    EXPECT_EQ(panel->getGearButton()->getOpacity(), SettingPanel::kUnfolded);
    h().advance(0.6);
    expectUnfolded();

    h().advance(0.5);  // 1.1 s after the tap: still locked
    h().tapNode(panel->getGearButton());
    EXPECT_EQ(effectCount(kButtonSound), 1);
    EXPECT_TRUE(panel->isUnfolded());
    h().advance(0.15);
    h().tapNode(panel->getGearButton());
    EXPECT_EQ(effectCount(kButtonSound), 2);
    EXPECT_EQ(panel->getGearButton()->getOpacity(), SettingPanel::kFolded);
    h().advance(0.6);
    expectFolded();
    EXPECT_EQ(running<StubActivity>(), activity);
}

TEST_F(SettingPanelTest, FoldedButtonsAndTheHiddenNextButtonCannotBeHit) {
    openActivity();
    h().advance(SettingPanel::kStartLock + 0.1);
    tapOnPanel(unfoldedHome());
    tapOnPanel(unfoldedSwitch());
    tapOnPanel(panel->getNextButton()->getPosition());
    EXPECT_TRUE(effects().empty());
    EXPECT_TRUE(isBG_Sound);
    EXPECT_EQ(running<StubActivity>(), activity);
}

TEST_F(SettingPanelTest, TheSceneUnfoldsThePanelWhateverItsState) {
    openActivity();
    // At the end of an activity, on a folded panel; the gear then folds it.
    panel->OpenSettingPanel();
    h().advance(0.6);
    expectUnfolded();
    h().advance(1.0);
    h().tapNode(panel->getGearButton());
    h().advance(0.6);
    expectFolded();
    // In the middle of a fold (the gear's own squeeze over, the switch still on its way back): the
    // fold does not carry on over the unfold.
    h().advance(0.8);
    h().tapNode(panel->getGearButton());  // unfold
    h().advance(1.3);
    h().tapNode(panel->getGearButton());  // fold
    h().advance(0.42);
    ASSERT_FALSE(IsBusy(panel->getGearButton()));
    ASSERT_GT(panel->getSoundButton()->getPositionX(), gearAt.x);
    panel->OpenSettingPanel();
    h().advance(1.6);
    expectUnfolded();
}

TEST_F(SettingPanelTest, ATouchOnTheGearAlsoReachesTheActivity) {
    openActivity();
    h().advance(SettingPanel::kStartLock + 0.1);
    h().tapNode(panel->getGearButton());
    EXPECT_TRUE(panel->isUnfolded());
    ASSERT_EQ(activity->touchesBegan.size(), 1u);
    EXPECT_EQ(activity->touchesBegan[0], activity->convertToNodeSpace(h().centerOf(panel->getGearButton())));
}

TEST_F(SettingPanelTest, BackKeyChangesNothingWhileUnfolded) {
    openActivity();
    unfoldPanel(panel);
    h().releaseKey(eng::KeyCode::Back);
    h().advance(1.0);
    EXPECT_EQ(running<StubActivity>(), activity);
    expectUnfolded();
}

TEST_F(SettingPanelTest, TapsAreDroppedWhileAPopupCoversThePlayArea) {
    openActivity();
    h().advance(SettingPanel::kStartLock + 0.1);
    isPlayAreaPopupOpen = true;
    h().tapNode(panel->getGearButton());
    EXPECT_TRUE(effects().empty());
    EXPECT_FALSE(panel->isUnfolded());
    isPlayAreaPopupOpen = false;
    h().tapNode(panel->getGearButton());
    EXPECT_TRUE(panel->isUnfolded());
}

TEST_F(SettingPanelTest, InTheHairStylingPlacementThePanelCannotBeSeenOrHit) {
    StubActivity::placement = PanelPlacement::hairStyling();
    openActivity();
    h().advance(SettingPanel::kStartLock + 0.1);
    EXPECT_EQ(panel->getScale(), 0.f);
    EXPECT_TRUE(h().worldBox(panel->getGearButton()).isEmpty());
    // Where the gear stands in the other activities.
    h().tap({70.f, 954.f});
    h().tap({70.f, 950.f});
    EXPECT_TRUE(effects().empty());
    EXPECT_FALSE(panel->isUnfolded());
}

// ---- the sound switch ---------------------------------------------------------------------------

TEST_F(SettingPanelTest, SoundSwitchSilencesEverythingAndSwitchesBackToFixedVolumes) {
    openActivity();
    // The volumes a launch and a return to the foreground leave.
    h().background();
    h().foreground();
    ASSERT_FLOAT_EQ(eng::audio().backgroundMusicVolume(), MusicSound);
    ASSERT_FLOAT_EQ(eng::audio().effectsVolume(), SFXSound);
    EXPECT_EQ(panel->getSoundButton()->getTextureName(), "SettingItem3.png");
    unfoldPanel(panel);

    h().tapNode(panel->getSoundButton());
    EXPECT_FALSE(isBG_Sound);
    EXPECT_EQ(eng::audio().backgroundMusicVolume(), 0.f);
    EXPECT_EQ(eng::audio().effectsVolume(), 0.f);
    EXPECT_EQ(panel->getSoundButton()->getTextureName(), "SettingItem4.png");

    // A new panel shows the switch as it was left.
    SettingPanel* first = panel;
    showActivity();
    EXPECT_NE(panel, first);
    EXPECT_EQ(panel->getSoundButton()->getTextureName(), "SettingItem4.png");

    // The foreground restores the stored preferences, switch or no switch; the picture stays.
    h().background();
    h().foreground();
    EXPECT_FLOAT_EQ(eng::audio().backgroundMusicVolume(), MusicSound);
    EXPECT_FLOAT_EQ(eng::audio().effectsVolume(), SFXSound);
    EXPECT_EQ(panel->getSoundButton()->getTextureName(), "SettingItem4.png");

    unfoldPanel(panel);
    h().tapNode(panel->getSoundButton());
    EXPECT_TRUE(isBG_Sound);
    EXPECT_FLOAT_EQ(eng::audio().backgroundMusicVolume(), 0.7f);
    EXPECT_FLOAT_EQ(eng::audio().effectsVolume(), 1.f);
    EXPECT_EQ(panel->getSoundButton()->getTextureName(), "SettingItem3.png");
}

TEST_F(SettingPanelTest, WithTheSwitchOffThePraiseVoiceIsSilent) {
    openActivity();
    unfoldPanel(panel);
    h().tapNode(panel->getSoundButton());
    ASSERT_FALSE(isBG_Sound);
    panel->play_vocal();
    auto* backend = dynamic_cast<eng::RecordingAudioBackend*>(eng::audio().backend());
    ASSERT_NE(backend, nullptr);
    const auto playing = backend->playingEffects();
    ASSERT_FALSE(playing.empty());
    for (const auto& e : playing) EXPECT_EQ(e.level, 0.f) << e.file;
}

// ---- home ---------------------------------------------------------------------------------------

TEST_F(SettingPanelTest, HomeStopsTheEffectsAndEntersTheLoadingSceneAtOnce) {
    openActivity();
    unfoldPanel(panel);
    IsHomeScreen = false;
    panel->play_vocal();
    int ownerTicks = 0;
    activity->schedule([&](float) { ++ownerTicks; }, 0.f, "probe");
    h().frames(1);
    ASSERT_EQ(ownerTicks, 1);
    clearRecords();
    h().down(h().centerOf(panel->getHomeButton()));
    h().frames(1);
    EXPECT_EQ(ownerTicks, 1) << "the owning scene's schedules end with the tap";
    EXPECT_NE(running<LoadingScreen>(), nullptr);
    ASSERT_EQ(heard.size(), 3u);
    ASSERT_TRUE(std::holds_alternative<eng::EffectPlayed>(heard[0]));
    EXPECT_EQ(std::get<eng::EffectPlayed>(heard[0]).file, kButtonSound);
    EXPECT_TRUE(std::holds_alternative<eng::AllEffectsStopped>(heard[1]));
    EXPECT_EQ(std::get<eng::EffectPlayed>(heard[2]).file, kButtonSound);
    // Not from the main menu: the loading scene asks whether an interstitial is due.
    EXPECT_EQ(fakeHost.count("NetworkisConnected"), 1);
}

// ---- the next button ----------------------------------------------------------------------------

TEST_F(SettingPanelTest, NextButtonPulsesOnceEnabled) {
    openActivity();
    const float u = UniformDesignScale();
    eng::Sprite* next = panel->getNextButton();
    EXPECT_EQ(next->getScale(), 0.f);
    h().advance(SettingPanel::kStartLock + 0.1);
    panel->EnableNextButton();
    EXPECT_FLOAT_EQ(next->getScale(), u);
    float smallest = u;
    float largest = 0.f;
    for (int i = 0; i < 120; ++i) {
        h().frames(1);
        smallest = std::min(smallest, next->getScale());
        largest = std::max(largest, next->getScale());
    }
    EXPECT_NEAR(smallest, 0.9f * u, 1e-3f);
    EXPECT_FLOAT_EQ(largest, u);
    EXPECT_TRUE(insideWindow(h().worldBox(next)));

    h().tapNode(next);
    if (SettingPanel::nextScene()) {
        EXPECT_EQ(effects(), std::vector<std::string>{kButtonSound});
        EXPECT_EQ(running<StubActivity>(), nullptr) << "the next activity has started";
    } else {
        // While teeth brushing is not built the next button leads nowhere and answers nothing.
        EXPECT_TRUE(effects().empty());
        EXPECT_EQ(running<StubActivity>(), activity);
    }
}

// ---- the praise voice ---------------------------------------------------------------------------

// The C library's portable generator, written out again here so that the test does not lean on the
// engine's own: next = next x 1103515245 + 12345, draw = (next / 65536) mod 32768.
class ReferenceRand {
public:
    explicit ReferenceRand(uint32_t seed) : next_(seed) {}
    int operator()() {
        next_ = next_ * 1103515245u + 12345u;
        return static_cast<int>((next_ / 65536u) % 32768u);
    }

private:
    uint32_t next_;
};

// A fresh draw for each test: even; else a multiple of 3; else of 4; else not a multiple of 5.
std::string expectedVoice(uint32_t seed) {
    ReferenceRand r(seed);
    if (r() % 2 == 0) return "amzing.mp3";
    if (r() % 3 == 0) return "GOOD_JOB.mp3";
    if (r() % 4 == 0) return "owsome.mp3";
    if (r() % 5 != 0) return "Well_Done.mp3";
    return "perfect.mp3";
}

TEST_F(SettingPanelTest, PraiseVoiceIsChosenByTheSeededCLibrarySource) {
    openActivity();
    // A seed for every voice.
    std::map<std::string, uint32_t> seedFor;
    for (uint32_t seed = 1; seedFor.size() < 5 && seed < 100000; ++seed) seedFor.emplace(expectedVoice(seed), seed);
    ASSERT_EQ(seedFor.size(), 5u);

    int previous = 0;
    for (const auto& [voice, seed] : seedFor) {
        heard.clear();
        eng::csrand(seed);
        panel->play_vocal();
        std::vector<std::string> played = effects();
        ASSERT_EQ(played, std::vector<std::string>{voice}) << "seed " << seed;
        const int id = std::get<eng::EffectPlayed>(heard.back()).id;
        EXPECT_EQ(panel->getVocalId(), static_cast<unsigned>(id));
        // The voice before it is cut short.
        if (previous != 0) {
            EXPECT_EQ(heard.front(), eng::AudioEvent(eng::EffectStopped{previous}));
        }
        previous = id;
    }
}

}  // namespace
