#include "game/activities/hair/Hair_style_selection.h"

#include "engine/action.h"
#include "engine/audio.h"
#include "engine/events.h"
#include "game/activities/hair/Hair_style_view.h"
#include "game/app/globals.h"
#include "game/app/layout.h"
#include "game/app/scene_idioms.h"
#include "game/scenes/LoadingScreen.h"

namespace {
constexpr const char* kCardPattern = "LS_hair_level_%d.png";
constexpr float kPressHalf = 0.15f;
constexpr float kCardPause = 0.3f;  // after the card's press, before the styling scene

// Where the four cards stand (design point plus unscaled units and I5_Height), in card order: two
// rows of two, the top row 25 lower and the bottom row 20 lower than their design y.
constexpr Spot kCardPlaces[Hair_style_selection::kCardCount] = {
    At(198, 768).Plus(0, -25).LiftI5(1.f),
    At(589, 774).Plus(0, -25).LiftI5(1.f),
    At(198, 373).Plus(0, -20).LiftI5(1.f),
    At(589, 373).Plus(0, -20).LiftI5(1.f),
};
}  // namespace

// The chooser, in the order the nodes are added; the cards come between the home button and the
// choice particles (BuildCards).
const Hair_style_selection::Row Hair_style_selection::kLayout[] = {
    // slot                                  picture                 parent  z  where                          scale       start
    {&Hair_style_selection::background,     "hairselection_bg.png", {},     0, At(384, 512),                  Uniform(),  Start().Busy(kStartLock)},
    // Drawn at the picture's own size until it is pressed.
    {&Hair_style_selection::homeButton,     "SettingItem2.png",     {},     5, At(70, 950).LiftI5(2.6f),      Plain(1.f), {}},
};
const Hair_style_selection::Row Hair_style_selection::kParticles[] = {
    {&Hair_style_selection::choiceParticles, "trainEndParticles.plist", {}, 0, At(384, 512),                  Uniform(),  Start().Stopped()},
};

bool Hair_style_selection::init() {
    const SceneFrame frame = SceneFrame::menu();
    beginFrame(frame);

    BuildLayout<Hair_style_selection>(*this, kLayout);
    BuildCards();
    background->runAction(
        eng::Sequence::create(eng::DelayTime::create(kCardEntryDelay), Then([this] { CardEntry(); })));
    BuildLayout<Hair_style_selection>(*this, kParticles);
    ApplyTallScreenLayout(this, background);

    endFrame(frame);
    return true;
}

// The cards wait at scale 0 until they grow in.
void Hair_style_selection::BuildCards() {
    const std::vector<std::string> pictures = PicturesByPattern(kCardPattern, 1, kCardCount);
    for (int n = 0; n < kCardCount; ++n) {
        cards[n] = eng::Sprite::create(pictures[static_cast<size_t>(n)]);
        ApplyRow(cards[n], this, 0, kCardPlaces[n], Plain(0.f), {});
    }
}

// Card n grows to the uniform design scale after 0.1 x n s: they pop up from 0.1 s to 0.4 s.
void Hair_style_selection::CardEntry() {
    const float u = UniformDesignScale();
    for (int n = 1; n <= kCardCount; ++n)
        cards[n - 1]->runAction(eng::Sequence::create(eng::DelayTime::create(0.1f * static_cast<float>(n)),
                                                      eng::ScaleTo::create(kCardGrowth, u)));
}

bool Hair_style_selection::onTouchesBegan(const eng::Touch&) {
    if (IsBusy(background)) return true;
    if (!PressHome()) ChooseCard();
    return true;
}

bool Hair_style_selection::PressHome() {
    if (!HitTest(homeButton, touchPoint)) return false;
    eng::audio().playEffect(kButtonSound);
    eng::eventDispatcher().setEnabled(false);
    unscheduleAllCallbacks();
    homeButton->runAction(PressAnimation(kPressHalf, UniformScalePair(), {Then([] { goToScene<LoadingScreen>(); })}));
    return true;
}

// A card is chosen when a square of 150 from the touch point (to its upper right) meets the card's
// square of 200 from its centre (to its upper right). With the cards' spacing one touch meets at
// most one card.
bool Hair_style_selection::ChooseCard() {
    const eng::Rect touchRect{touchPoint, eng::Size{DesignScaleX(kTouchSide), DesignScaleY(kTouchSide)}};
    for (int n = 1; n <= kCardCount; ++n) {
        if (!touchRect.intersectsRect(PointRect(cards[n - 1], kCardSide))) continue;
        OpenStyle(n);
        return true;
    }
    return false;
}

// The card pulses, and the styling scene for its style takes over 0.6 s after the tap.
void Hair_style_selection::OpenStyle(int n) {
    which_hairstyle = n;
    eng::Sprite* card = cards[n - 1];
    ToolCompleteBurst(choiceParticles, card->getPosition());
    card->runAction(PressAnimation(kPressHalf, UniformScalePair(),
                                   {eng::DelayTime::create(kCardPause), Then([] { goToScene<Hair_style_view>(); })}));
    background->runAction(eng::DelayTime::create(kChoiceLock));
}
