#include "game/activities/bedtime/SleepingView.h"

#include "engine/action.h"
#include "engine/audio.h"
#include "game/app/globals.h"
#include "game/app/layout.h"
#include "game/app/scene_idioms.h"
#include "game/scenes/SettingPanel.h"

namespace {
constexpr const char* kTickingSound = "clock-ticking.mp3";
constexpr const char* kAlarmSound = "alarm sound.mp3";
constexpr const char* kGoodMorningSound = "Goodmorning.mp3";
constexpr const char* kClockPicture = "sleepview_alamclock.png";
constexpr const char* kRingingPictures[] = {"sleepview_alamclock1.png", "sleepview_alamclock2.png"};

// Both blankets are shown through a vertical bar growing from the bottom, full.
constexpr Start kBlanketBar = Start().Bar({1.f, 0.f}, {0.f, 1.f}, 100.f);
}  // namespace

// The bedroom, in the order the nodes are added after the setting panel. Nodes at z 0 draw in this
// order, each over the ones before it.
const SleepingView::Row SleepingView::kLayout[] = {
    // slot                               picture                          parent                     z   where           scale                      start
    {&SleepingView::background,          "sleepview_bg.png",              {},                         0, At(384, 512),   Uniform(),                 Start().Busy(kStartLock)},
    {&SleepingView::bed,                 "sleepview_charbed.png",         {},                         0, At(415, 395),   Uniform(),                 {}},
    {&SleepingView::girl,                "sleepview_char.png",            {},                         0, At(370, 435),   Uniform(),                 {}},
    {&SleepingView::closedEyes,          "sleepview_chareyeclose.png",    {},                         0, At(376, 628),   Uniform(),                 {}},
    {&SleepingView::openEyes,            "sleepview_chareyelesh.png",     {},                         0, At(376, 636),   Uniform(),                 Start().Hidden()},
    {&SleepingView::hair1,               "sleppingview_charhair_1.png",   {},                         0, At(524, 585),   Uniform(),                 {}},
    {&SleepingView::hair2,               "sleppingview_charhair_2.png",   {},                         0, At(315, 486),   Uniform(),                 {}},
    {&SleepingView::blanket,             "sleepview_char_chadar.png",     {},                         0, At(384, 100),   Uniform(),                 kBlanketBar.Opacity(kOpacityDone)},
    {&SleepingView::foldedBlanket,       "sleepview_char_chadar_1.png",   {},                         0, At(384, 100),   Uniform(),                 kBlanketBar.Hidden()},
    {&SleepingView::sleepParticles,      "zzzz 2.plist",                  {},                         0, At(410, 565),   Uniform(),                 {}},
    // Where the blanket lies, so the burst rises from it.
    {&SleepingView::completionParticles, "progressDoneParticles.plist",   {},                         0, At(384, 100),   Uniform(),                 Start().Stopped()},
    // Waits off screen, 768 to the right of its own place, until it slides in.
    {&SleepingView::clockLayer,          nullptr,                         {},                         5, Units(kClockAway, 0), Uniform(),           {}},
    {&SleepingView::alarmClock,          kClockPicture,                   &SleepingView::clockLayer,  0, At(620, 350),   Uniform(),                 {}},
    {&SleepingView::clockRing,           "sleepview_alamcircle.png",      &SleepingView::clockLayer,  1, At(624, 305),   Uniform(1.1f),             {}},
    {&SleepingView::hand1,               "sleepview_alarmhand1.png",      &SleepingView::clockLayer,  0, At(630, 285),   Uniform(),                 Start().Rotation(90.f)},
    {&SleepingView::hand2,               "sleepview_alarmhand2.png",      &SleepingView::clockLayer,  0, At(622, 308),   Uniform(),                 Start().Anchor(0.85f, 0.3f).Rotation(kHandStartAngle)},
    // Over the alarm clock (its x, its y + 130), pointing down at it; hidden until the alarm rings.
    {&SleepingView::arrow,               "common_ArrowIndication.png",    {},                        10, At(620, 350 + 130), DesignByCustom(0.6f, 0.6f), Start().Rotation(180.f).Hidden()},
};

bool SleepingView::init() {
    settingPanel = SettingPanel::create();
    const SceneFrame frame = SceneFrame::activity(settingPanel, PanelPlacement::spaTeethBedtime(), true);
    beginFrame(frame);

    BuildLayout<SleepingView>(*this, kLayout);
    PulseForever(arrow, {DesignScaleX(0.7f), 0.7f * CustomScaleY}, {DesignScaleX(0.6f), 0.6f * CustomScaleY}, 0.5f);
    StartClockEntry();
    ApplyTallScreenLayout(this, background);

    endFrame(frame);
    return true;
}

// The clock waits 2 s off screen, slides in with its sound, starts ticking, and from then on the
// setting panel takes taps again (an earlier scene may have left a popup flag set).
void SleepingView::StartClockEntry() {
    handAngle = kHandStartAngle;
    clockLayer->runAction(eng::Sequence::create(
        eng::DelayTime::create(kClockEntryDelay),
        eng::Spawn::create(SoundStep(kToolEntrySound),
                           eng::EaseOut::create(eng::MoveBy::create(kClockSlide, {-kClockAway, 0.f}), kClockSlideEase)),
        Then([this] { StartTicking(); }), Then([] { isPlayAreaPopupOpen = false; })));
}

void SleepingView::StartTicking() {
    eng::audio().playEffect(kTickingSound, true);
    schedule([this](float dt) { UpdateClockTime(dt); }, kClockTick, "UpdateClockTime");
}

// The hand turns a degree a tick; the tick after it has come round to 430 rings the alarm.
void SleepingView::UpdateClockTime(float) {
    if (hand2->getRotation() != kHandRingAngle) {
        handAngle += 1.f;
        hand2->setRotation(handAngle);
        return;
    }
    RingAlarm();
}

void SleepingView::RingAlarm() {
    eng::audio().stopAllEffects();
    unschedule("UpdateClockTime");
    eng::audio().playEffect(kAlarmSound, true);

    alarmClock->runAction(eng::RepeatForever::create(
        eng::Animate::create({kRingingPictures[0], kRingingPictures[1]}, kRingingFrame)));
    const float u = UniformDesignScale();
    for (eng::Node* part : {static_cast<eng::Node*>(alarmClock), static_cast<eng::Node*>(clockRing),
                            static_cast<eng::Node*>(hand1), static_cast<eng::Node*>(hand2)})
        PulseForever(part, {u * 1.05f, u * 1.05f}, {u, u}, kRingPulseHalf);

    arrow->setVisible(true);
    alarmClock->setOpacity(kOpacityDone);
}

bool SleepingView::onTouchesBegan(const eng::Touch& touch) {
    const eng::Vec2 clockPoint = clockLayer->convertToNodeSpace(touch.getLocation());
    // The start lock, the clock's slides, and the short wait after the fold.
    if (IsBusy(background) || IsBusy(clockLayer)) return true;
    if (WakeUpTap(clockPoint)) return true;
    BlanketTap();
    return true;
}

// A tap on the ringing clock: the alarm stops, the clock slides away and the girl wakes up.
bool SleepingView::WakeUpTap(eng::Vec2 clockPoint) {
    if (!alarmClock->getBoundingBox().containsPoint(clockPoint) || !IsDone(alarmClock)) return false;

    eng::audio().stopAllEffects();
    eng::audio().playEffect(kTapSound);

    alarmClock->setOpacity(kOpacityReady);
    // The parts keep whatever scale their pulse had reached.
    for (eng::Node* part : {static_cast<eng::Node*>(alarmClock), static_cast<eng::Node*>(clockRing),
                            static_cast<eng::Node*>(hand1), static_cast<eng::Node*>(hand2)})
        part->stopAllActions();
    alarmClock->setTexture(kClockPicture);

    arrow->setVisible(false);
    clockLayer->runAction(eng::Spawn::create(
        SoundStep(kToolEntrySound),
        eng::EaseOut::create(eng::MoveBy::create(kClockSlide, {kClockAway, 0.f}), kClockSlideEase)));

    closedEyes->setVisible(false);
    openEyes->setVisible(true);
    sleepParticles->setVisible(false);
    sleepParticles->stopSystem();

    blanket->setOpacity(kOpacityReady);
    eng::audio().playEffect(kGoodMorningSound);

    arrow->setPosition(blanket->getPositionX(), blanket->getPositionY() + DesignScaleY(200.f));
    arrow->setVisible(true);
    return true;
}

// A tap on the arrow over the blanket, once the girl is awake and the clock has fully left. The
// arrow is tested by a small rectangle at the touch point, not the blanket's box.
bool SleepingView::BlanketTap() {
    const eng::Rect finger{touchPoint, eng::Size{DesignScaleX(30.f), DesignScaleY(30.f)}};
    if (!finger.intersectsRect(arrow->getBoundingBox()) || clockLayer->getPositionX() != kClockAway ||
        !IsReady(blanket))
        return false;

    eng::audio().playEffect(kTapSound);
    arrow->setVisible(false);
    blanket->setOpacity(kOpacityDone);
    blanket->setVisible(false);
    foldedBlanket->setVisible(true);
    background->runAction(eng::Sequence::create(eng::Show::create(), eng::DelayTime::create(kDoneDelay),
                                                Then([this] { FinishBedtime(); })));
    return true;
}

// The activity is done: the burst rises from the blanket and the next button starts to pulse.
// Bedtime counts toward nothing; the teeth brushing that follows does.
void SleepingView::FinishBedtime() {
    eng::audio().playEffect(kToolCompleteSound);
    completionParticles->resetSystem();
    if (settingPanel) settingPanel->EnableNextButton();
}
