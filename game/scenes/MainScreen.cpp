#include "game/scenes/MainScreen.h"

#include <iterator>

#include "engine/action.h"
#include "engine/audio.h"
#include "engine/links.h"
#include "engine/particles.h"
#include "engine/random.h"
#include "game/app/config.h"
#include "game/app/globals.h"
#include "game/app/layout.h"
#include "game/app/scene_idioms.h"
#include "game/bridge/NativeBridge.h"
#include "game/scenes/LoadingScreen.h"
#include "game/scenes/ParentalGate.h"

// The menu's nodes as data: what each one is, where it hangs, where it stands and how big it starts.
struct MainScreenTables {
    using Part = MainScreen::Part;
    // Selects the factory in BuildParts. A StoppedEmitter is created without running and waits for
    // resetSystem, which PressPlay calls on the play sparkle.
    enum class Kind { Picture, Emitter, StoppedEmitter, MoreGames };
    enum class Where {
        Design,        // at design (x, y) plus the unscaled shift and the multiples of I5_Height
        ParentSpace,   // (x, y) in the parent's own space
        ParentCentre,  // the centre of the parent's content
        AtPlayButton,  // where the play button stands
    };
    enum class Scale { U, One, Zero, Tall /* u, then 1.1 */ };

    // A row may refer only to parts of earlier rows. BuildParts looks up the parent, and the play
    // button for AtPlayButton, in the same array it is filling, so a part from a later row would
    // still be null there.
    struct Row {
        Part part;
        Kind kind;
        const char* file;
        Part parent;  // Part::Count: the scene layer
        int z;
        Where where;
        float x, y;
        float shiftX, shiftY;  // not scaled
        float i5X, i5Y;        // multiples of I5_Height
        Scale scale;
        bool hidden;
    };

    static constexpr Part kLayer = Part::Count;
    using K = Kind;
    using W = Where;
    using S = Scale;
    // part, kind, file, parent, z, where, x, y, shift x, shift y, I5 x, I5 y, scale, hidden
    static constexpr Row kRows[] = {
        {Part::Background, K::Picture, "mainscreen_Bg.png", kLayer, 0, W::Design, 384, 512, 0, 0, 0, 0, S::U, false},
        {Part::BackgroundSparkle, K::Emitter, "bg_sparkle.plist", kLayer, 0, W::Design, 384, 512, 0, 0, 0, 0, S::U, false},
        {Part::Character, K::Picture, "mainscreen_char.png", kLayer, 0, W::Design, 200, 435, -1500, 0, 0.2f, -0.5f,
         S::Tall, false},
        {Part::Eyelash, K::Picture, "mainscreen_chareyelash.png", Part::Character, 0, W::ParentSpace, 273, 1045, 0, 0,
         0, 0, S::One, false},
        {Part::ClosedEyes, K::Picture, "mainscreen_chareyeclose.png", Part::Character, 0, W::ParentSpace, 273, 1045, 0,
         0, 0, 0, S::One, true},
        {Part::Hair, K::Picture, "mainscreen_charhair.png", Part::Character, 0, W::ParentSpace, 282, 1061, 0, 0, 0, 0,
         S::One, false},
        {Part::Earring, K::Picture, "mainscreen_charearing.png", Part::Character, 0, W::ParentSpace, 275, 1009, 0, 0, 0,
         0, S::One, false},
        {Part::Title, K::Picture, "mainscreen_title.png", kLayer, 0, W::Design, 505, 765, 1000, 0, 0, 0.5f, S::U, false},
        {Part::TitleStars, K::Emitter, "effect_bg_star.plist", Part::Title, 0, W::ParentCentre, 0, 0, 0, 0, 0, 0, S::One,
         false},
        {Part::Play, K::Picture, "HS_Play-Button.png", kLayer, 0, W::Design, 557, 480, 0, 0, 0, 0, S::Zero, false},
        {Part::Share, K::Picture, "HS_share.png", kLayer, 0, W::Design, 680, 300, 500, 0, 0, 0, S::U, false},
        {Part::Rate, K::Picture, "HS_rate_us.png", kLayer, 0, W::Design, 440, 300, 0, -700, 0, 0, S::U, false},
        {Part::MoreGames, K::MoreGames, kMoreGamesPicture, kLayer, 0, W::Design, 700, 915, -30, 0, 0, 2.9f, S::One, false},
        {Part::PlaySparkle, K::StoppedEmitter, "play_sparkle.plist", kLayer, 200, W::AtPlayButton, 0, 0, 0, 0, 0, 0, S::U,
         false},
        {Part::Privacy, K::Picture, "Privacy_Policy.png", kLayer, 0, W::Design, 175, 975, -75, 0, 0, 2.9f, S::One, false},
    };
    // Catches a part added without a row, or the reverse, but compares counts alone: two rows for
    // one part and none for another would still compile and leave a null slot in parts.
    static_assert(std::size(kRows) == static_cast<size_t>(Part::Count));

    // The menu buttons in the order a touch tests them.
    // Those that take the player out of the game name themselves to the parental gate.
    struct Button {
        bool (MainScreen::*hit)() const;
        void (MainScreen::*press)();
        const char* leavesAs;
    };
    static constexpr Button kButtons[] = {
        {&MainScreen::PlayHit, &MainScreen::PressPlay, nullptr},
        {&MainScreen::RateHit, &MainScreen::PressRate, "rate"},
        {&MainScreen::ShareHit, &MainScreen::PressShare, "share"},
        {&MainScreen::MoreGamesHit, &MainScreen::PressMoreGames, "more games"},
        {&MainScreen::PrivacyHit, &MainScreen::PressPrivacy, "privacy policy"},
    };
};

namespace {
constexpr const char* kMusic = "MAIN SCREEN.mp3";
constexpr const char* kPlaySound = "particle 1.mp3";
constexpr const char* kPopupButtonSound = "click_btn.mp3";
// Play: a finger-sized square from the touch point against a larger square from the button's
// centre (both spread right and up), so a touch a little left of or below the centre still counts.
constexpr float kTouchSquare = 60.f;
constexpr float kPlaySquare = 100.f;
}  // namespace

bool MainScreen::init() {
    const SceneFrame frame = SceneFrame::menu();
    beginFrame(frame);

    // Levels run from 1 to 7, so 0 means that none is chosen.
    WhichLevel = 0;
    // The loading scene tests this flag first: true rules out an interstitial on the way to the
    // map. It clears the flag again, so a later pass through it may show one.
    IsHomeScreen = true;
    // Must come before SqueezeForTallScreen, which needs the background node and replaces the y
    // scale its row gave it.
    BuildParts();
    scheduleOnce([this](float dt) { LoadBgMusic(dt); }, 0.5f, "LoadBgMusic");
    SqueezeForTallScreen();

    endFrame(frame);
    return true;
}

std::vector<std::string> MainScreen::Pictures() {
    using T = MainScreenTables;
    std::vector<std::string> pictures = SceneFrame::menu().pictures();
    for (const T::Row& row : T::kRows) {
        // Emitter rows name particle files, not pictures, so they are left out; the more games
        // button adds a list of its own instead of its row's file.
        if (row.kind == T::Kind::Picture) AddPictures(pictures, {row.file});
        if (row.kind == T::Kind::MoreGames) AddPictures(pictures, MoreGamesButtonPictures());
    }
    return pictures;
}

// The cast is unchecked, so p must be BackgroundSparkle, TitleStars or PlaySparkle; any other part
// is not a particle system.
eng::ParticleSystem* MainScreen::emitter(Part p) const { return static_cast<eng::ParticleSystem*>(part(p)); }

// Nodes that slide in are placed at their shifted start, not where they come to rest. The Enter
// methods called at the end read that position and move by the opposite amount, so a shift changed
// in the table needs the same change in the matching Enter method.
void MainScreen::BuildParts() {
    using T = MainScreenTables;
    const float u = UniformDesignScale();
    const float i5 = static_cast<float>(I5_Height);
    playPause = static_cast<float>(eng::randomInt(3, 4));

    for (const T::Row& row : T::kRows) {
        eng::Node* parent = row.parent == T::kLayer ? static_cast<eng::Node*>(this) : part(row.parent);
        eng::Vec2 at;
        switch (row.where) {
            case T::Where::Design:
                // Shift and I5 terms are added after the design scaling. With a design scale of 1
                // and I5_Height 40, the character starts at x = 200 - 1500 + 8 = -1292 and y = 435
                // - 20 = 415; EnterCharacter then brings it to x = 208.
                at = {DesignScaleX(row.x) + row.shiftX + row.i5X * i5, DesignScaleY(row.y) + row.shiftY + row.i5Y * i5};
                break;
            case T::Where::ParentSpace: at = {row.x, row.y}; break;
            case T::Where::ParentCentre: {
                const eng::Size s = parent->getContentSize();
                at = {s.width / 2.f, s.height / 2.f};
                break;
            }
            // The play button's row has already run and its entry animation has not started, so
            // this is its resting place.
            case T::Where::AtPlayButton: at = part(Part::Play)->getPosition(); break;
        }

        eng::Node* node = nullptr;
        switch (row.kind) {
            case T::Kind::Picture: node = eng::Sprite::create(row.file); break;
            case T::Kind::Emitter: node = eng::ParticleSystem::create(row.file); break;
            case T::Kind::StoppedEmitter: node = eng::ParticleSystem::createStopped(row.file); break;
            // Takes no file from the row, and fills moreGamesAnimation through the pointer.
            case T::Kind::MoreGames: node = CreateMoreGamesButton(at, &moreGamesAnimation); break;
        }
        node->setPosition(at);
        switch (row.scale) {
            case T::Scale::U: node->setScale(u); break;
            // Parts that hang on another node use this because they inherit the parent's scale; u
            // here would be applied on top of it.
            case T::Scale::One: node->setScale(1.f); break;
            case T::Scale::Zero: node->setScale(0.f); break;
            case T::Scale::Tall:
                node->setScale(u);
                node->setScale(1.1f);
                break;
        }
        if (row.hidden) node->setVisible(false);
        parent->addChild(node, row.z);
        parts[static_cast<size_t>(row.part)] = node;
    }

    // Two seconds cover the longest entries: the character and the play button wait 1 s and then
    // move for 1 s, while the title, share and rate have arrived by 1.5 s.
    LockInput(2.f);
    EnterCharacter();
    BlinkEyes();
    EnterTitle();
    EnterPlayButton();
    EnterShareButton();
    EnterRateButton();
}

// While the background runs an action the menu takes no taps.
void MainScreen::LockInput(float seconds) {
    eng::Node* background = part(Part::Background);
    // Dropping the old delay makes the latest call decide, even when it is shorter: LockInput(0.5)
    // called 1 s into a 2 s lock frees the menu at 1.5 s. It also means the background cannot
    // carry an animation of its own: this would stop it, and a looping one would block input for
    // good.
    background->stopAllActions();
    background->runAction(eng::DelayTime::create(seconds));
}

void MainScreen::EnterCharacter() {
    eng::Node* girl = part(Part::Character);
    const eng::Vec2 at = girl->getPosition();
    // The spawn lasts as long as its longer half: the slide ends at 1.5 s, the four hops at 2 s.
    // The hops have no offset of their own, so they do not change the resting place.
    girl->runAction(eng::Sequence::create(
        eng::DelayTime::create(1.f),
        eng::Spawn::create(eng::EaseOut::create(eng::MoveTo::create(0.5f, {at.x + 1500.f, at.y}), 0.5f),
                           eng::JumpBy::create(1.f, {0.f, 0.f}, DesignScaleY(30.f), 4))));
}

void MainScreen::BlinkEyes() {
    // The closed eyes start hidden and show for 0.3 s. The first blink comes after 1 s; later ones
    // follow 5 s of open eyes, the 4 s at the end of a round plus the 1 s that starts the next.
    part(Part::ClosedEyes)
        ->runAction(eng::RepeatForever::create(eng::Sequence::create(eng::DelayTime::create(1.f), eng::Show::create(),
                                                                     eng::DelayTime::create(0.3f), eng::Hide::create(),
                                                                     eng::DelayTime::create(4.f))));
}

void MainScreen::EnterTitle() {
    eng::Node* title = part(Part::Title);
    const float u = UniformDesignScale();
    const eng::Vec2 at = title->getPosition();
    // The pulse uses absolute scales and ends on u, so the size does not drift over the rounds. A
    // round takes 4 s: four steps of 0.5 s and a rest of 2 s.
    title->runAction(eng::Sequence::create(
        eng::DelayTime::create(1.f), eng::EaseOut::create(eng::MoveTo::create(0.3f, {at.x - 1000.f, at.y}), 1.f),
        eng::DelayTime::create(0.2f),
        eng::RepeatForever::create(eng::Sequence::create(eng::ScaleTo::create(0.5f, u * 1.1f), eng::ScaleTo::create(0.5f, u),
                                                         eng::ScaleTo::create(0.5f, u * 0.9f), eng::ScaleTo::create(0.5f, u),
                                                         eng::DelayTime::create(2.f)))));
}

void MainScreen::EnterPlayButton() {
    const float u = UniformDesignScale();
    // The button's row gives it scale 0, so it grows from nothing, overshoots u and settles, while
    // a full turn leaves it upright. Negative jump heights make it dip instead of hop. An idle
    // round lasts 0.8 + 0.8 + 0.5 s plus playPause, so 5.1 or 6.1 s.
    part(Part::Play)->runAction(eng::Sequence::create(
        eng::DelayTime::create(1.f),
        eng::Spawn::create(eng::RotateBy::create(1.f, 360.f), eng::JumpBy::create(1.f, {0.f, 0.f}, DesignScaleY(-50.f), 3),
                           eng::EaseBackOut::create(eng::ScaleTo::create(1.f, u))),
        eng::RepeatForever::create(eng::Sequence::create(
            eng::ScaleTo::create(0.8f, u * 1.1f),
            eng::Spawn::create(eng::JumpBy::create(0.8f, {0.f, 0.f}, DesignScaleY(30.f), 1), eng::ScaleTo::create(0.8f, u)),
            eng::JumpBy::create(0.5f, {0.f, 0.f}, DesignScaleY(-30.f), 1), eng::DelayTime::create(playPause)))));
}

namespace {
// The idle wobble of share and rate: a squeeze one way, back, a hop, a rest.
eng::FiniteTimeAction* wobble(float sx, float sy, float rest) {
    // The scales are absolute and return to the separate x and y design scales, not to the uniform
    // u of the row, so the first round also takes the button from one to the other. A round lasts
    // 0.9 s plus the rest: 2.4 s for share, 1.9 s for rate.
    return eng::RepeatForever::create(eng::Sequence::create(
        eng::ScaleTo::create(0.3f, DesignScaleX(1.f) * sx, DesignScaleY(1.f) * sy),
        eng::ScaleTo::create(0.3f, DesignScaleX(1.f), DesignScaleY(1.f)),
        eng::JumpBy::create(0.3f, {0.f, 0.f}, DesignScaleY(30.f), 1), eng::DelayTime::create(rest)));
}
}  // namespace

void MainScreen::EnterShareButton() {
    eng::Node* share = part(Part::Share);
    const eng::Vec2 at = share->getPosition();
    share->runAction(eng::Sequence::create(eng::DelayTime::create(1.f),
                                           eng::EaseBackOut::create(eng::MoveTo::create(0.3f, {at.x - 500.f, at.y})),
                                           eng::DelayTime::create(2.f), wobble(1.1f, 0.9f, 1.5f)));
}

void MainScreen::EnterRateButton() {
    eng::Node* rate = part(Part::Rate);
    const eng::Vec2 at = rate->getPosition();
    // Rate rises from below while share comes from the side. Its wobble starts at 1.2 + 0.3 + 2.5
    // = 4 s, after share's at 3.3 s, and squeezes the opposite way.
    rate->runAction(eng::Sequence::create(eng::DelayTime::create(1.2f),
                                          eng::EaseBackOut::create(eng::MoveTo::create(0.3f, {at.x, at.y + 700.f})),
                                          eng::DelayTime::create(2.5f), wobble(0.9f, 1.1f, 1.f)));
}

// The tall-screen squeeze, always taken: the layer's y 0.8, made up for by the background's 1.34.
void MainScreen::SqueezeForTallScreen() {
    // The two factors multiply for the background: 0.8 * 1.34 = 1.072, so it ends slightly taller
    // than its picture, whatever u is. The layer's other children are flattened to 0.8.
    setScaleY(0.8f);
    part(Part::Background)->setScaleY(1.34f);
}

void MainScreen::LoadBgMusic(float) {
    // The flag outlives the scene, so coming back to the menu does not restart the tune. The
    // volumes below are set on each visit, and left alone when isBG_Sound is off, though the tune
    // is started either way.
    if (!isBgPlay) {
        isBgPlay = true;
        eng::audio().playBackgroundMusic(kMusic, true);
    }
    if (isBG_Sound) {
        eng::audio().setBackgroundMusicVolume(0.7f);
        eng::audio().setEffectsVolume(1.f);
    }
}

// ---- touches -----------------------------------------------------------------------------------

bool MainScreen::onTouchesBegan(const eng::Touch& touch) {
    if (IsBusy(part(Part::Background))) return true;
    if (isQuitPopupOpen) {
        QuitPopupTouch(touch);
        return true;
    }
    for (const MainScreenTables::Button& b : MainScreenTables::kButtons) {
        if ((this->*b.hit)()) {
            if (b.leavesAs) ParentalGate::Ask(this, b.leavesAs, [this, press = b.press] { (this->*press)(); });
            else (this->*b.press)();
            break;
        }
    }
    return true;
}

bool MainScreen::PlayHit() const {
    // At a design scale of 1, a touch 50 left of the button's centre still hits, because its
    // square reaches 10 past the centre; one 70 to the left falls 10 short.
    const eng::Rect finger{touchPoint, eng::Size{DesignScaleX(kTouchSquare), DesignScaleY(kTouchSquare)}};
    return finger.intersectsRect(PointRect(part(Part::Play), kPlaySquare));
}
bool MainScreen::RateHit() const { return HitTest(part(Part::Rate), touchPoint); }
bool MainScreen::ShareHit() const { return HitTest(part(Part::Share), touchPoint); }
bool MainScreen::MoreGamesHit() const { return HitTest(part(Part::MoreGames), touchPoint); }
bool MainScreen::PrivacyHit() const { return HitTest(part(Part::Privacy), touchPoint); }

void MainScreen::PressPlay() {
    eng::audio().playEffect(kPlaySound);
    // No more input until the next scene switches the dispatcher back on.
    eng::eventDispatcher().setEnabled(false);
    unscheduleAllCallbacks();
    // Starts the emitter that was created stopped; the 1.3 s delay below leaves it time to show
    // before the scene changes.
    emitter(Part::PlaySparkle)->resetSystem();
    part(Part::Play)->runAction(PressAnimation(0.2f, DesignScalePair(),
                                               {eng::DelayTime::create(1.3f), Then([] { goToScene<LoadingScreen>(); })}));
}

void MainScreen::PressRate() {
    // Raised before the game hands over to an outside page, as the loading scene does before an
    // ad; the other buttons that lead out do the same.
    IsAdsPlay = true;
    eng::audio().playEffect(kButtonSound);
    LockInput(0.5f);
    part(Part::Rate)->runAction(
        PressAnimation(0.2f, DesignScalePair(), {Then([] { eng::openURL(appConfig().storePageLink); })}));
}

void MainScreen::PressShare() {
    IsAdsPlay = true;
    eng::audio().playEffect(kButtonSound);
    LockInput(0.6f);
    part(Part::Share)->runAction(PressAnimation(
        0.2f, DesignScalePair(), {Then([] { NativeBridge::getInstance()->openShareGameLink(appConfig().storePageLink); })}));
}

void MainScreen::PressMoreGames() {
    IsAdsPlay = true;
    eng::audio().playEffect(kButtonSound);
    part(Part::MoreGames)->runAction(PressAnimation(0.2f, DesignScalePair()));
    LockInput(0.6f);
    // The 0.6 s lock outlasts this wait, so a second tap cannot ask for the page again before it
    // opens.
    scheduleOnce([this](float dt) { OpenMoreApp(dt); }, 0.3f, "OpenMoreApp");
}

void MainScreen::PressPrivacy() {
    IsAdsPlay = true;
    eng::audio().playEffect(kButtonSound);
    LockInput(0.5f);
    part(Part::Privacy)->runAction(
        PressAnimation(0.2f, DesignScalePair(), {Then([] { eng::openURL(appConfig().privacyPolicyLink); })}));
}

void MainScreen::OpenMoreApp(float) { eng::openURL(appConfig().developerPageLink); }

// ---- the quit popup ----------------------------------------------------------------------------

void MainScreen::onKeyReleased(eng::KeyCode key) {
    if (key != eng::KeyCode::Back) return;
    if (IsBusy(part(Part::Background)) || isQuitPopupOpen) return;
    QuitPoupCreate();
}

void MainScreen::QuitPoupCreate() {
    const float u = UniformDesignScale();
    // From here on taps go to the popup, so the menu buttons beneath it cannot be pressed.
    isQuitPopupOpen = true;
    // CloseQuitPopup leaves popupLayer set, so the layer of an earlier popup is detached here
    // before the pointer is replaced.
    if (popupLayer) popupLayer->removeFromParent();

    dimLayer = CreatePopupDim();
    addChild(dimLayer, 5);
    popupLayer = eng::Layer::create();
    popupLayer->setScale(0.f);
    addChild(popupLayer, 5);

    popupPicture = eng::Sprite::create("QuitPopup.png");
    popupPicture->setPosition(DesignPoint(384.f, 512.f));
    popupPicture->setScale(u);
    popupLayer->addChild(popupPicture);
    const std::vector<std::string> pictures = PicturesByPattern("QuitPopupBtn_%d.png", 1, 2);
    const eng::Vec2 places[] = {DesignPoint(265.f, 425.f), DesignPoint(500.f, 425.f)};
    // Index 0 is the left button, which quits, and index 1 the right one, which stays; the touch
    // code numbers them 1 and 2.
    for (size_t i = 0; i < popupButtons.size(); ++i) {
        popupButtons[i] = eng::Sprite::create(pictures[i]);
        popupButtons[i]->setPosition(places[i]);
        popupButtons[i]->setScale(u);
        popupLayer->addChild(popupButtons[i]);
    }
    popupLayer->runAction(eng::Sequence::create(eng::DelayTime::create(0.2f),
                                                eng::EaseElasticInOut::create(eng::ScaleTo::create(0.2f, u), 0.3f)));
}

void MainScreen::QuitPopupTouch(const eng::Touch& touch) {
    // The buttons are children of the scaled popup layer, so the touch has to be brought into that
    // layer's space before it is compared with them. A touch beside both buttons leaves the popup
    // open.
    const eng::Vec2 inPopup = popupLayer->convertToNodeSpace(touch.getLocation());
    for (int i = 1; i <= 2; ++i) {
        if (HitTest(popupButtons[static_cast<size_t>(i - 1)], inPopup)) {
            PressQuitPopupButton(i);
            return;
        }
    }
}

void MainScreen::PressQuitPopupButton(int i) {
    pressedPopupButton = i;
    // Keeps a second tap from pressing a button again while the first press plays out and acts.
    LockInput(0.8f);
    eng::audio().playEffect(kPopupButtonSound);
    // The choice takes effect through the press animation's follow-up step, not at the touch.
    // Button 1 asks the host to quit and leaves the popup as it is; button 2 closes it.
    popupButtons[static_cast<size_t>(i - 1)]->runAction(PressAnimation(0.1f, UniformScalePair(), {Then([this, i] {
        if (i == 1) NativeBridge::getInstance()->QuitGame();
        else CloseQuitPopup();
    })}));
}

void MainScreen::CloseQuitPopup() {
    ClosePopup(popupLayer, dimLayer);
    dimLayer = nullptr;  // it removes itself
    isQuitPopupOpen = false;
}
