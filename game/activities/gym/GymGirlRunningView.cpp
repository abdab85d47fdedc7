#include "game/activities/gym/GymGirlRunningView.h"

#include <string>
#include <vector>

#include "engine/action.h"
#include "engine/audio.h"
#include "engine/events.h"
#include "engine/links.h"
#include "game/app/config.h"
#include "game/app/globals.h"
#include "game/app/layout.h"
#include "game/app/scene_idioms.h"
#include "game/scenes/LoadingScreen.h"
#include "game/scenes/ParentalGate.h"
#include "game/scenes/SettingPanel.h"

namespace {
constexpr const char* kTickSound = "timer_1.mp3";
constexpr const char* kArrowPicture = "common_ArrowIndication.png";

// The count on the score panel: bold red figures with a hard black shadow.
constexpr TextStyle kCountdownStyle =
    Font("fonts/arial.ttf", 50).Bold().Colour(187, 37, 53).Shadow({0, 0, 0, 255}, {2.f, -2.f});

// The parts that slide in wait this far off screen.
constexpr float kButtonAway = 700.f;
constexpr float kPanelAway = 500.f;

using For = GymGirlRunningView::For;

bool RowShows(For row, int exercise) {
    switch (row) {
        case For::Every: return true;
        case For::Treadmill: return exercise == 0;
        case For::Exercise1: return exercise == 1;
        case For::Exercise2: return exercise == 2;
        case For::Unknown: return exercise < 0 || exercise > 2;
    }
    return false;
}

// The girl's pictures of an exercise: "GymGirlAnim2.png" ... on the treadmill, and for exercises 1
// and 2 "GymGirlAnim<Gym_Char + 1>_<n>.png", swinging out and back.
std::vector<std::string> GirlFrames(int exercise) {
    if (exercise == 0) return PicturesByPattern("GymGirlAnim%d.png", 2, 5);
    if (exercise != 1 && exercise != 2) return {};
    std::vector<std::string> frames;
    for (int n : {2, 3, 4, 5, 4, 3, 2, 1}) frames.push_back(PictureByPattern("GymGirlAnim%d_%d.png", exercise + 1, n));
    return frames;
}

std::string StandingPicture(int exercise) {
    if (exercise == 0) return "GymGirlAnim1.png";
    return PictureByPattern("GymGirlAnim%d_1.png", exercise + 1);
}
}  // namespace

// The gym, in the order the nodes are added after the setting panel, each row marked with the
// exercises it belongs to. On the treadmill the machine's top comes last and draws over the girl;
// in the other exercises the girl's picture alone stands for the exercise. The buttons, the score
// panel and the progress wait off screen and slide in.
const GymGirlRunningView::ExerciseRow GymGirlRunningView::kLayout[] = {
    // for             slot                                  picture                        parent                              z   where                                       scale            start
    {For::Every,     {&GymGirlRunningView::background,     "GymBg.png",                   {},                                  0, ParentCentre(),                             AxisScaled(),    Start().Busy(kStartLock)}},
    {For::Treadmill, {&GymGirlRunningView::machineBottom,  "GymMachineBottom.png",        {},                                  0, At(384, 190).LiftI5(-2.6f),                 Uniform(),       {}}},
    {For::Treadmill, {&GymGirlRunningView::belt,           "GymMachinMove1.png",          {},                                  0, At(384, 185).LiftI5(-2.6f),                 Uniform(1.02f),  {}}},
    {For::Treadmill, {&GymGirlRunningView::girl,           "GymGirlAnim1.png",            {},                                  0, At(384, 522).LiftI5(-2.6f),                 AxisScaled(),    {}}},
    {For::Treadmill, {&GymGirlRunningView::machineTop,     "GymMachineTop.png",           {},                                  0, At(384, 295).LiftI5(-2.6f),                 AxisScaled(),    {}}},
    {For::Exercise1, {&GymGirlRunningView::girl,           "GymGirlAnim2_1.png",          {},                                  0, At(384, 522).Plus(0, 30).LiftI5(-2.6f),     AxisScaled(),    {}}},
    {For::Exercise2, {&GymGirlRunningView::girl,           "GymGirlAnim3_1.png",          {},                                  0, At(384, 522).Plus(0, 60).LiftI5(-2.6f),     AxisScaled(),    {}}},
    // An exercise the gym does not know: a girl without a picture, who never moves.
    {For::Unknown,   {&GymGirlRunningView::girl,           nullptr,                       {},                                  0, At(384, 522).Plus(0, 30).LiftI5(-2.6f),     AxisScaled(),    {}}},
    {For::Every,     {&GymGirlRunningView::leftButton,     "GymRunButton1.png",           {},                                  0, At(110, 185).Plus(-kButtonAway, 40).LiftI5(-1.6f), AxisScaled(), {}}},
    {For::Every,     {&GymGirlRunningView::rightButton,    "GymRunButton1.png",           {},                                  0, At(655, 185).Plus(kButtonAway, 40).LiftI5(-1.6f),  AxisScaled(), Start().Opacity(kOpacityDone)}},
    {For::Every,     {&GymGirlRunningView::scorePanel,     "GymScorePanel.png",           {},                                  0, At(693, 785).Plus(kPanelAway, 0).LiftI5(2.6f),     Uniform(),    {}}},
    {For::Every,     {&GymGirlRunningView::countdownLabel, "60",                          &GymGirlRunningView::scorePanel,     0, ParentCentre(),                             Plain(1.f),      Start().Text(kCountdownStyle).Opacity(0)}},
    {For::Every,     {&GymGirlRunningView::progressBack,   "pa_prog_back.png",            {},                                 10, At(600, 940).Plus(kButtonAway, 0).LiftI5(2.6f),    AxisScaled(), {}}},
    // A horizontal bar growing from the left, empty for now.
    {For::Every,     {&GymGirlRunningView::progressBar,    "pa_prog_fill.png",            &GymGirlRunningView::progressBack,   0, ParentCentre(),                             Plain(1.f),      Start().Bar({0.f, 1.f}, {1.f, 0.f}, 0.f)}},
    {For::Treadmill, {&GymGirlRunningView::exerciseIcon,   "pa_prog_tool1.png",           &GymGirlRunningView::progressBack,   0, Units(242, 22),                             Plain(1.f),      {}}},
    {For::Exercise1, {&GymGirlRunningView::exerciseIcon,   "pa_prog_tool2.png",           &GymGirlRunningView::progressBack,   0, Units(242, 22),                             Plain(1.f),      {}}},
    {For::Exercise2, {&GymGirlRunningView::exerciseIcon,   "pa_prog_tool3.png",           &GymGirlRunningView::progressBack,   0, Units(242, 22),                             Plain(1.f),      {}}},
    {For::Unknown,   {&GymGirlRunningView::exerciseIcon,   nullptr,                       &GymGirlRunningView::progressBack,   0, Units(242, 22),                             Plain(1.f),      {}}},
    // Over the buttons' places on screen, pointing down at them.
    {For::Every,     {&GymGirlRunningView::leftArrow,      kArrowPicture,                 {},                                  0, At(110, 185 + 100).Plus(0, 40).LiftI5(-1.6f), Uniform(),    Start().Rotation(180.f).Hidden()}},
    {For::Every,     {&GymGirlRunningView::rightArrow,     kArrowPicture,                 {},                                  0, At(655, 185 + 100).Plus(0, 40).LiftI5(-1.6f), AxisScaled(), Start().Rotation(180.f).Hidden()}},
    {For::Every,     {&GymGirlRunningView::celebration,    "Full_Screen_Particle.plist",  {},                                 30, ParentCentre(),                             Uniform(),       Start().Stopped()}},
};

// The result popup: its layer waits 1936 above its place; the dim shows once it has arrived and the
// rate button is shrunk to nothing (neither seen nor hit) unless the last exercise was won. The
// titles stand at half the window's width.
const GymGirlRunningView::Row GymGirlRunningView::kPopupRows[] = {
    {&GymGirlRunningView::popupLayer,      nullptr,                  {},                               20, Units(0, kPopupRaise), Plain(1.f),   {}},
    {&GymGirlRunningView::popupDim,        "transparentblack.png",   &GymGirlRunningView::popupLayer,   0, ParentCentre(),        AxisScaled(), Start().Hidden()},
    {&GymGirlRunningView::popupBackground, "p3_teethpuzzle_bg.png",  &GymGirlRunningView::popupLayer,   0, ParentCentre(),        AxisScaled(), {}},
    {&GymGirlRunningView::homeButton,      "SettingItem2.png",       &GymGirlRunningView::popupLayer,   0, At(285, 384),          AxisScaled(), {}},
    {&GymGirlRunningView::rateButton,      "Setting_rateus.png",     &GymGirlRunningView::popupLayer,   0, At(475, 384),          Plain(0.f),   {}},
};
const GymGirlRunningView::Row GymGirlRunningView::kWonRows[] = {
    {&GymGirlRunningView::resultTitle,     "Level_Complete.png",     &GymGirlRunningView::popupLayer,   0, At(384, 630),          AxisScaled(), {}},
    {&GymGirlRunningView::nextButton,      "Setting_next.png",       &GymGirlRunningView::popupLayer,   0, At(475, 384),          AxisScaled(), {}},
};
const GymGirlRunningView::Row GymGirlRunningView::kLostRows[] = {
    {&GymGirlRunningView::resultTitle,     "Leve_Failed.png",        &GymGirlRunningView::popupLayer,   0, At(384, 630),          AxisScaled(), {}},
    {&GymGirlRunningView::tryAgainLabel,   "Try_Again.png",          &GymGirlRunningView::popupLayer,   0, At(384, 485),          AxisScaled(), {}},
    {&GymGirlRunningView::nextButton,      "Setting_reply.png",      &GymGirlRunningView::popupLayer,   0, At(475, 384),          AxisScaled(), {}},
};

bool GymGirlRunningView::init() {
    settingPanel = SettingPanel::create();
    const SceneFrame frame = SceneFrame::activity(settingPanel, PanelPlacement::gym(), false);
    beginFrame(frame);

    countdown = kCountFrom;
    std::vector<Row> rows;
    for (const ExerciseRow& r : kLayout)
        if (RowShows(r.exercise, Gym_Char)) rows.push_back(r.row);
    BuildLayout<GymGirlRunningView>(*this, rows);
    for (eng::Sprite* arrow : {leftArrow, rightArrow})
        arrow->runAction(eng::RepeatForever::create(eng::JumpBy::create(1.f, {0.f, 0.f}, 10.f, 1)));
    StartOpening();
    scheduleOnce([this](float) { setStartingArrow(); }, kArrowAt, "setStartingArrow");
    ApplyTallScreenLayout(this, background);

    endFrame(frame);
    return true;
}

// The buttons, the score panel and the progress slide in one after the other, each with its sound;
// the count fades in with the progress.
void GymGirlRunningView::StartOpening() {
    EnterAfter(leftButton, 1.0f, kToolEntrySound, eng::MoveBy::create(kSlide, {kButtonAway, 0.f}));
    EnterAfter(rightButton, 1.3f, kToolEntrySound, eng::MoveBy::create(kSlide, {-kButtonAway, 0.f}));
    EnterAfter(scorePanel, 1.6f, kToolEntrySound, eng::MoveBy::create(kSlide, {-kPanelAway, 0.f}));
    EnterAfter(progressBack, 1.9f, kToolEntrySound, eng::MoveBy::create(kSlide, {-kButtonAway, 0.f}));
    countdownLabel->runAction(eng::Sequence::create(eng::DelayTime::create(1.9f), eng::FadeIn::create(kSlide)));
}

void GymGirlRunningView::setStartingArrow() { leftArrow->setVisible(true); }

// ---- touches -------------------------------------------------------------------------------------

bool GymGirlRunningView::onTouchesBegan(const eng::Touch& touch) {
    if (runResult > kPlaying && popupLayer) popupPoint = popupLayer->convertToNodeSpace(touch.getLocation());
    if (IsBusy(background)) return true;
    if (runResult == kPlaying) RunButtonTap();
    else PopupTap();
    return true;
}

// The buttons take taps in turn, left first: the one at 255 takes the tap and hands the turn over.
void GymGirlRunningView::RunButtonTap() {
    eng::Sprite* tapped = nullptr;
    eng::Sprite* other = nullptr;
    if (HitTest(leftButton, touchPoint) && IsReady(leftButton)) {
        tapped = leftButton;
        other = rightButton;
    } else if (HitTest(rightButton, touchPoint) && IsReady(rightButton)) {
        tapped = rightButton;
        other = leftButton;
    } else {
        return;
    }
    eng::audio().playEffect(kTapSound);
    tapped->runAction(PressAnimation(0.2f, DesignScalePair()));
    tapped->setOpacity(kOpacityDone);
    other->setOpacity(kOpacityReady);
    leftArrow->setVisible(tapped == rightButton);
    rightArrow->setVisible(tapped == leftButton);
    tapCount += 1;
    CommonMethod();
}

// One accepted tap: a step of the bar (unless it still moves), the end of the guidance after four
// taps, the girl set running, the count started on the first tap, and the rest put off.
void GymGirlRunningView::CommonMethod() {
    if (!IsBusy(progressBar)) {
        const float p = progressBar->getPercentage();
        progressBar->runAction(eng::ProgressFromTo::create(kStepTime, p, p + kTapStep));
    }
    if (tapCount == kArrowTaps) {
        for (eng::Sprite* arrow : {leftArrow, rightArrow}) {
            arrow->stopAllActions();
            ParkNode(arrow);
        }
    }
    if (isRunning == 0) {
        isRunning = 1;
        if (!IsBusy(girl)) GirlRunning();
    }
    if (!isTimerStarted) {
        isTimerStarted = true;
        schedule([this](float) { StartScoreTimer(); }, kTick, "StartScoreTimer");
        schedule([this](float) { CheckView(); }, 0.f, "CheckView");
    }
    unschedule("StopRunning");
    scheduleOnce([this](float) { StopRunning(); }, kRestAfter, "StopRunning");
}

// One round of the exercise, which calls itself again at its end while the taps keep coming; the
// standing pose once they have stopped.
void GymGirlRunningView::GirlRunning() {
    if (isRunning != 1) {
        girl->stopAllActions();
        ShowStanding();
        return;
    }
    if (Gym_Char == 0)
        belt->runAction(eng::Repeat::create(
            eng::Animate::create({"GymMachinMove2.png", "GymMachinMove1.png"}, kBeltFrame), 2));
    std::vector<std::string> frames = GirlFrames(Gym_Char);
    if (frames.empty()) return;
    girl->runAction(eng::Sequence::create(eng::Animate::create(std::move(frames), kGirlFrame),
                                          Then([this] { GirlRunning(); })));
}

// The standing picture, for 0.1 s. A tap in that time set isRunning again but found the girl busy,
// so the pose's end starts her running then -- otherwise she would stand while the taps go on.
void GymGirlRunningView::ShowStanding() {
    girl->runAction(eng::Sequence::create(eng::Animate::create({StandingPicture(Gym_Char)}, kStandFrame), Then([this] {
        if (isRunning == 1 && runResult == kPlaying) GirlRunning();
    })));
}

void GymGirlRunningView::StopRunning() { isRunning = 0; }

// One count down, with its tick; at 0 the count stops (the check has ended the attempt by then).
void GymGirlRunningView::StartScoreTimer() {
    if (countdown > 0) {
        countdown -= 1;
        countdownLabel->setString(std::to_string(countdown));
    } else {
        unschedule("StartScoreTimer");
        countdownLabel->setString("0");
    }
    eng::audio().stopEffect(static_cast<int>(tickEffect));
    tickEffect = static_cast<unsigned int>(eng::audio().playEffect(kTickSound));
}

// Every frame once the count runs: 90 % wins, the count at 0 loses.
void GymGirlRunningView::CheckView() {
    if (progressBar->getPercentage() >= kWinAt) {
        eng::audio().stopAllEffects();
        unschedule("CheckView");
        unschedule("StartScoreTimer");
        girl->stopAllActions();
        ShowStanding();
        leftArrow->setVisible(false);
        rightArrow->setVisible(false);
        celebration->resetSystem();
        eng::audio().playEffect(kRewardSound);
        runResult = kWon;
    } else if (countdown == 0) {
        eng::audio().stopAllEffects();
        unschedule("CheckView");
        girl->stopAllActions();
        ShowStanding();
        runResult = kLost;
    } else {
        return;
    }
    Create_Popup();
    background->stopAllActions();
    background->runAction(eng::DelayTime::create(kResultLock));
}

// ---- the result popup ----------------------------------------------------------------------------

void GymGirlRunningView::Create_Popup() {
    BuildLayout<GymGirlRunningView>(*this, kPopupRows);
    isPlayAreaPopupOpen = true;
    popupLayer->runAction(eng::Sequence::create(
        eng::Spawn::create(SoundStep(kPopupOpenSound), eng::MoveTo::create(kPopupSlide, {0.f, 0.f})),
        Then([this] { popupDim->setVisible(true); })));
    if (runResult == kWon) {
        BuildLayout<GymGirlRunningView>(*this, kWonRows);
        // The last exercise offers rating instead of a next one, and counts as a finished activity.
        if (Gym_Char == 2) {
            nextButton->setScale(0.f);
            const eng::Vec2 s = DesignScalePair();
            rateButton->setScale(s.x, s.y);
            LevelRateCount += 1;
        }
    } else {
        BuildLayout<GymGirlRunningView>(*this, kLostRows);
    }
}

void GymGirlRunningView::PopupTap() {
    if (HitTest(homeButton, popupPoint) && !IsBusy(popupLayer)) PressHome();
    else if (HitTest(rateButton, touchPoint)) ParentalGate::Ask(this, "rate", [this] { PressRate(); });
    else if (HitTest(nextButton, popupPoint) && !IsBusy(popupLayer)) PressNextOrReplay();
}

void GymGirlRunningView::PressHome() {
    eng::audio().playEffect(kButtonSound);
    eng::eventDispatcher().setEnabled(false);
    unscheduleAllCallbacks();
    homeButton->runAction(PressAnimation(0.2f, DesignScalePair(), {Then([] {
        goToScene<LoadingScreen>();
        isPlayAreaPopupOpen = false;
    })}));
}

// The store page opens over the game; the popup stays.
void GymGirlRunningView::PressRate() {
    eng::audio().playEffect(kButtonSound);
    rateButton->runAction(PressAnimation(0.2f, DesignScalePair(), {Then([] { eng::openURL(appConfig().storePageLink); })}));
    background->runAction(eng::DelayTime::create(kRateLock));
}

// Next after a win moves on to the following exercise; replay after a loss tries the same again.
void GymGirlRunningView::PressNextOrReplay() {
    eng::audio().playEffect(kButtonSound);
    eng::eventDispatcher().setEnabled(false);
    unscheduleAllCallbacks();
    const bool won = runResult == kWon;
    nextButton->runAction(PressAnimation(0.2f, DesignScalePair(), {Then([won] {
        isPlayAreaPopupOpen = false;
        if (won) Gym_Char += 1;
        goToScene<GymGirlRunningView>();
    })}));
}
