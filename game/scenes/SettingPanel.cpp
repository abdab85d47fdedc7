#include "game/scenes/SettingPanel.h"

#include "engine/action.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/random.h"
#include "game/app/globals.h"
#include "game/app/layout.h"
#include "game/activities/teeth/TeethView.h"
#include "game/app/scene_idioms.h"
#include "game/scenes/LoadingScreen.h"

namespace {

// Teeth brushing follows bedtime through the next button. A null factory would make the next
// button no hit, like a level of the map whose activity is missing.
constexpr SceneFactory kNextScene = &TeethView::createScene;

constexpr const char* kItemPattern = "SettingItem%d.png";
constexpr const char* kSoundOnPicture = "SettingItem3.png";
constexpr const char* kSoundOffPicture = "SettingItem4.png";
constexpr const char* kNextPicture = "CommonDoneButton.png";
// Design units, passed through DesignPoint before use. The equal heights put the gear and the next
// button on one line.
constexpr eng::Vec2 kGearAt{70.f, 950.f};
constexpr eng::Vec2 kNextAt{705.f, 950.f};

// The sound switch's volumes: not the stored preferences, but full effects and a soft tune.
constexpr float kSwitchOnMusic = 0.7f;
constexpr float kSwitchOnEffects = 1.f;

// The praise voices, in the order play_vocal tries them.
constexpr SettingPanel::PraiseVoice kPraiseVoices[] = {
    {"amzing.mp3", 2, true},
    {"GOOD_JOB.mp3", 3, true},
    {"owsome.mp3", 4, true},
    {"Well_Done.mp3", 5, false},
};
// With even draws the table gives amzing 1/2, GOOD_JOB 1/6, owsome 1/12 and Well_Done 1/5, which
// leaves 1/20 for this one.
constexpr const char* kLastPraiseVoice = "perfect.mp3";

}  // namespace

SceneFactory SettingPanel::nextScene() { return kNextScene; }

bool SettingPanel::init() {
    BuildItems();
    // Needs the holder that BuildItems has just made.
    LockInput(kStartLock);

    SceneFrame frame = SceneFrame::menu();
    frame.blackStrip = false;
    frame.adCheck = false;
    endFrame(frame);  // the touch and key listeners, and the dispatcher on
    return true;
}

void SettingPanel::BuildItems() {
    const float u = UniformDesignScale();
    const eng::Vec2 gearAt = DesignPoint(kGearAt.x, kGearAt.y);

    holder = eng::Sprite::create();
    holder->setPosition(DesignPoint(384.f, 512.f));
    holder->setScale(u);
    addChild(holder, 0);

    const std::vector<std::string> items = PicturesByPattern(kItemPattern, 1, 3);
    gearButton = eng::Sprite::create(items[0]);
    homeButton = eng::Sprite::create(items[1]);
    soundButton = eng::Sprite::create(items[2]);
    eng::Sprite* const buttons[] = {gearButton, homeButton, soundButton};
    for (int i = 0; i < 3; ++i) {
        buttons[i]->setPosition(gearAt);
        // Home and the sound switch wait on the gear's own spot at scale zero, so unfolding is
        // just a move and a growth.
        buttons[i]->setScale(i == 0 ? u : 0.f);
        addChild(buttons[i], i + 1);
    }
    // The loop gave the three buttons orders 1 to 3; lifting the gear to 5 lets the other two
    // slide out from beneath it.
    gearButton->setLocalZOrder(5);
    // 255 and 254 look the same on screen, so the opacity can carry the state unseen.
    gearButton->setOpacity(kFolded);
    // The third item picture is the "on" one, so a panel built while the sound is off needs the
    // other texture.
    soundButton->setTexture(isBG_Sound ? kSoundOnPicture : kSoundOffPicture);

    nextButton = eng::Sprite::create(kNextPicture);
    nextButton->setPosition(DesignPoint(kNextAt.x, kNextAt.y));
    nextButton->setScale(0.f);
    addChild(nextButton, 10);
}

// The holder shows nothing; while it runs a delay the panel takes no taps.
void SettingPanel::LockInput(float seconds) {
    // A new lock replaces the old one instead of adding to it: the wait counts from the latest
    // call.
    holder->stopAllActions();
    holder->runAction(eng::DelayTime::create(seconds));
}

// ---- the panel's operations ---------------------------------------------------------------------

void SettingPanel::OpenSettingPanel() {
    const float u = UniformDesignScale();
    gearButton->setOpacity(kUnfolded);
    const eng::Vec2 gear = gearButton->getPosition();
    // The bounding box includes the gear's scale, so the spacing follows the screen. At a width of
    // 100, home lands 115 to the right of the gear and the sound switch 230.
    const float width = gearButton->getBoundingBox().size.width;
    // A fold still under way would carry on after the unfold and undo it: it stops first.
    homeButton->stopAllActions();
    homeButton->runAction(eng::EaseBackOut::create(eng::Spawn::create(
        eng::ScaleTo::create(0.25f, u), eng::MoveTo::create(0.25f, {gear.x + 1.15f * width, gear.y}))));
    soundButton->stopAllActions();
    // Twice the distance in twice the time, so both buttons cover 4.6 gear widths a second on
    // average.
    soundButton->runAction(eng::EaseBackOut::create(eng::Spawn::create(
        eng::ScaleTo::create(0.5f, u), eng::MoveTo::create(0.5f, {gear.x + 2.3f * width, gear.y}))));
}

void SettingPanel::CloseSettingPanel() {
    const eng::Vec2 gearAt = DesignPoint(kGearAt.x, kGearAt.y);
    const auto fold = [gearAt](float seconds) {
        // The button slides back at full size and vanishes in one step once it is under the gear.
        // Scaling first would hide the slide.
        return eng::Sequence::create(eng::EaseBackIn::create(eng::MoveTo::create(seconds, gearAt)),
                                     eng::ScaleTo::create(0.f, 0.f), eng::DelayTime::create(1.f));
    };
    // An unfold still under way would carry on after the fold: it stops first.
    homeButton->stopAllActions();
    homeButton->runAction(fold(0.25f));
    soundButton->stopAllActions();
    soundButton->runAction(fold(0.5f));
}

void SettingPanel::EnableNextButton() {
    const float u = UniformDesignScale();
    // The scale is set at once so that the button appears at full size; one beat of the pulse then
    // takes a second. Press ends the pulse through stopAllActions.
    nextButton->setScale(u);
    nextButton->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::ScaleTo::create(0.5f, u * 0.9f), eng::ScaleTo::create(0.5f, u))));
}

const char* SettingPanel::ChoosePraiseVoice() { return ChoosePraiseVoice(kPraiseVoices, kLastPraiseVoice); }

// Draws once per voice tried and stops at the first match, so the number of draws used up varies.
// Draws of 7, 4 and 8 fail by 2, fail by 3 and pass by 4, which gives owsome.mp3. An empty list
// returns `last` without a draw; a divisor must not be zero.
const char* SettingPanel::ChoosePraiseVoice(std::span<const PraiseVoice> voices, const char* last) {
    for (const PraiseVoice& v : voices) {
        const bool divisible = eng::crand() % v.divisor == 0;
        if (divisible == v.whenDivisible) return v.file;
    }
    return last;
}

void SettingPanel::play_vocal() {
    eng::audio().stopEffect(static_cast<int>(vocalId));
    // The id is kept so that the next call can stop this voice before it starts another.
    vocalId = static_cast<unsigned>(eng::audio().playEffect(ChoosePraiseVoice()));
}

// ---- touches --------------------------------------------------------------------------------------

bool SettingPanel::onTouchesBegan(const eng::Touch&) {
    if (IsBusy(holder) || isPlayAreaPopupOpen) return true;
    // Folded buttons and a hidden next button have no size and are never hit.
    if (HitTest(gearButton, touchPoint)) PressGear();
    else if (HitTest(homeButton, touchPoint)) PressHome();
    else if (HitTest(soundButton, touchPoint)) PressSoundSwitch();
    else if (nextScene() && HitTest(nextButton, touchPoint)) PressNext();
    return true;
}

void SettingPanel::Press(eng::Sprite* button) {
    const float u = UniformDesignScale();
    eng::audio().playEffect(kButtonSound);
    button->stopAllActions();
    // The scale passed is u, not the button's present one, which for the pulsing next button can
    // lie anywhere between 0.9u and u.
    button->runAction(PressAnimation(0.2f, {u, u}));
    // The 1.2 s lock outlasts the 0.5 s slide, so a second tap on the gear cannot land halfway
    // through it.
    LockInput(kTapLock);
}

void SettingPanel::PressGear() {
    Press(gearButton);
    if (gearButton->getOpacity() == kFolded) {
        gearButton->setOpacity(kUnfolded);
        OpenSettingPanel();
    } else {
        // The state is written here because CloseSettingPanel moves the two buttons and leaves the
        // gear alone.
        gearButton->setOpacity(kFolded);
        CloseSettingPanel();
    }
}

void SettingPanel::PressHome() {
    Press(homeButton);
    eng::audio().stopAllEffects();
    // stopAllEffects has also cut off the sound Press started, so it is played again.
    eng::audio().playEffect(kButtonSound);
    // Cancels the owning scene's timed callbacks before the change of scene, so they do not fire
    // during it. A panel that was never added has no parent.
    if (eng::Node* owner = getParent()) owner->unscheduleAllCallbacks();
    goToScene<LoadingScreen>();
}

void SettingPanel::PressSoundSwitch() {
    Press(soundButton);
    // The flag, both volumes and the picture change together. Switching off sets the volumes to
    // zero; nothing here stops or pauses the tune.
    if (isBG_Sound) {
        isBG_Sound = false;
        eng::audio().setEffectsVolume(0.f);
        eng::audio().setBackgroundMusicVolume(0.f);
        soundButton->setTexture(kSoundOffPicture);
    } else {
        isBG_Sound = true;
        eng::audio().setEffectsVolume(kSwitchOnEffects);
        eng::audio().setBackgroundMusicVolume(kSwitchOnMusic);
        soundButton->setTexture(kSoundOnPicture);
    }
}

void SettingPanel::PressNext() {
    Press(nextButton);
    // The factory is tested again because calling a null one would crash.
    if (const SceneFactory next = nextScene()) eng::Director::instance().replaceScene(next());
}
