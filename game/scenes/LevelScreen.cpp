#include "game/scenes/LevelScreen.h"

#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "engine/action.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/links.h"
#include "engine/particles.h"
#include "game/app/config.h"
#include "game/app/globals.h"
#include "game/app/layout.h"
#include "game/activities/bedtime/SleepingView.h"
#include "game/activities/gym/GymGirlRunningView.h"
#include "game/activities/dressup/DressupView.h"
#include "game/activities/hair/Hair_style_selection.h"
#include "game/activities/makeup/MakeUpView.h"
#include "game/activities/colddrink/ColdDrinksView.h"
#include "game/activities/spa/SpaView.h"
#include "game/app/scene_idioms.h"
#include "game/bridge/NativeBridge.h"
#include "game/scenes/MainScreen.h"
#include "game/scenes/ParentalGate.h"

namespace {

// ---- the level table --------------------------------------------------------------------------
// One row per level (WhichLevel 1 to 7): where its marker (with its flower) and its picture stand on
// the map, and the scene it starts. A level whose activity is not built yet has no scene and is no
// hit; each activity wires itself in here with its createScene.
struct LevelRow {
    const char* activity;
    eng::Vec2 marker;
    eng::Vec2 picture;
    SceneFactory start;
    bool resetsHairInt;  // the hair level starts its chooser afresh
};
constexpr LevelRow kLevels[LevelScreen::kLevelCount] = {
    {"bedtime", {498, 166}, {578, 274}, &SleepingView::createScene, false},
    {"spa", {384, 201}, {223, 197}, &SpaView::createScene, false},
    {"make-up", {323, 366}, {207, 477}, &MakeUpView::createScene, false},
    {"gym", {474, 452}, {596, 450}, &GymGirlRunningView::createScene, false},
    {"hair", {456, 567}, {535, 672}, &Hair_style_selection::createScene, true},
    {"cold drink", {319, 692}, {210, 800}, &ColdDrinksView::createScene, false},
    {"dress-up", {340, 796}, {453, 913}, &DressupView::createScene, false},
};

// Shared by all instances of the screen and kept between visits; a null entry means the table's
// own scene is used.
SceneFactory gLevelOverrides[LevelScreen::kLevelCount] = {};

// ---- butterflies ------------------------------------------------------------------------------
// Each flies round its start without end: an optional pause, five moves, then a 2 s rest.
struct ButterflyRow {
    int pictures;  // level_butterflyN_1.png and _2.png
    eng::Vec2 start;
    float pause;  // at the start of each flight; 0 for none
    float moveTime;
    eng::Vec2 flight[5];
};
// Each flight's last point is its start, so every round traces the same loop. The first row takes
// 5 x 2 + 2 = 12 s a round; the third takes 11 + 5 x 4 + 2 = 33 s, its pause coming back each
// time.
constexpr ButterflyRow kButterflies[LevelScreen::kButterflyCount] = {
    {1, {660, 590}, 0, 2, {{649, 592}, {654, 584}, {671, 580}, {668, 586}, {660, 590}}},
    {2, {675, 580}, 0, 3, {{675, 588}, {662, 598}, {646, 591}, {660, 581}, {675, 580}}},
    {3, {35, 737}, 11, 4, {{21, 711}, {46, 702}, {83, 707}, {60, 742}, {35, 737}}},
    {4, {77, 720}, 20, 4, {{16, 720}, {38, 701}, {79, 701}, {81, 738}, {77, 720}}},
    {1, {34, 381}, 13, 4, {{9, 362}, {36, 344}, {78, 350}, {64, 384}, {34, 381}}},
    {2, {66, 355}, 21, 4, {{32, 349}, {71, 343}, {81, 374}, {54, 365}, {66, 355}}},
};
constexpr float kButterflyRest = 2.f;
constexpr float kWingFlap = 0.2f;

// ---- trees ------------------------------------------------------------------------------------
struct TreeRow {
    eng::Vec2 at;
    int z;
};
// The level pictures use z 7 down to 1, so a tree at z 0 stands behind them and one at z 10 in
// front. The point is the foot of the trunk, not the middle of the picture.
constexpr TreeRow kTrees[LevelScreen::kTreeCount] = {
    {{29, 31}, 0},   {{580, 12}, 0},  {{719, 32}, 0},  {{628, 149}, 10}, {{28, 325}, 0},  {{724, 502}, 0},
    {{74, 676}, 10}, {{714, 730}, 0}, {{423, 675}, 0}, {{277, 931}, 0},  {{722, 932}, 0},
};

// ---- pictures the rows above name by number ----------------------------------------------------
constexpr const char* kMarkerPattern = "levelnum_%d.png";
constexpr const char* kLevelPicturePattern = "levelselect_%d.png";
constexpr const char* kTreePicture = "level_Tree.png";
constexpr int kWingPictures = 2;
// The fountain's row shows the first; its animation runs through all three.
constexpr const char* kFountainPattern = "Levelscreen_Water_Fountain_%d.png";
constexpr int kFountainPictures = 3;

// A butterfly's wing pictures, "level_butterflyN_%d.png".
std::string ButterflyPattern(const ButterflyRow& row) {
    char pattern[64];
    // The doubled percent sign survives as a plain one, so pictures = 2 gives
    // "level_butterfly2_%d.png", itself a pattern for the wing number. Even the longest int needs
    // only 34 bytes with the terminator.
    std::snprintf(pattern, sizeof pattern, "level_butterfly%d_%%d.png", row.pictures);
    return pattern;
}

constexpr const char* kFlowerSound = "Object sparkle 2.mp3";

// index does no check of its own: level 0 would wrap to a huge size_t. Any level that does not
// come from a 1 to kLevelCount loop has to pass validLevel first.
bool validLevel(int level) { return level >= 1 && level <= LevelScreen::kLevelCount; }
size_t index(int level) { return static_cast<size_t>(level - 1); }

// init and Pictures both take their frame from here, so the pictures listed belong to the frame
// that is built.
SceneFrame Frame() { return SceneFrame::menu(true); }  // custom scale

}  // namespace

// ---- the nodes that stand alone ------------------------------------------------------------------
const LevelScreen::Row LevelScreen::kButtonRows[] = {
    // slot                     picture        parent  z  where                     scale       start
    {&LevelScreen::homeButton, "ls_home.png",  {},     5, At(70, 950).LiftI5(2.6f), Plain(1.f), {}},
};
// The map zooms in from 3 x; the bands its squeeze opens show above and below it.
const LevelScreen::Row LevelScreen::kMapRows[] = {
    // slot                      picture                parent                  z  where            scale       start
    {&LevelScreen::mapLayer,    nullptr,               {},                     0, Units(0, 0),     Plain(3.f), {}},
    {&LevelScreen::background,  "levelscreen_BG.png",  &LevelScreen::mapLayer, 0, At(384, 512),    Uniform(),  Start().Busy(2.f)},
    {&LevelScreen::stripDown,   "level_i5bg_Down.png", &LevelScreen::mapLayer, 0, At(384, -86),    Uniform(),  {}},
    {&LevelScreen::stripUp,     "level_i5bg_Up.png",   &LevelScreen::mapLayer, 0, At(384, 1110),   Uniform(),  {}},
    {&LevelScreen::starEmitter, "star_shine.plist",    &LevelScreen::mapLayer, 0, At(384, 512),    Uniform(),  Start().Stopped()},
};
// Its parent is the mapLayer slot, so BuildMap has to fill that slot before this row is built.
const LevelScreen::Row LevelScreen::kFountainRows[] = {
    {&LevelScreen::fountain, "Levelscreen_Water_Fountain_1.png", &LevelScreen::mapLayer, 5, At(404, 531), Plain(1.f), {}},
};
// Grows in from nothing over the dim layer.
const LevelScreen::Row LevelScreen::kRatePopupRows[] = {
    // slot                       picture              parent                    z   where          scale       start
    {&LevelScreen::popupLayer,   nullptr,             {},                       90, Units(0, 0),   Plain(0.f), {}},
    {&LevelScreen::popupPicture, "RatePopup.png",     &LevelScreen::popupLayer, 0,  At(375, 477),  Uniform(),  {}},
    {&LevelScreen::rateButton,   "RatePopupBtn.png",  &LevelScreen::popupLayer, 0,  At(245, 270),  Uniform(),  {}},
    {&LevelScreen::laterButton,  "RatePopupBtn1.png", &LevelScreen::popupLayer, 0,  At(485, 270),  Uniform(),  {}},
};

// Both the hit test and the scene change look levels up here, so they agree on what can be
// started. An override wins over the table, and a level outside 1 to 7 gives null.
SceneFactory LevelScreen::levelScene(int level) {
    if (!validLevel(level)) return nullptr;
    const SceneFactory override = gLevelOverrides[index(level)];
    return override ? override : kLevels[index(level)].start;
}

// An override counts as well, so it can open a level whose row has no scene.
bool LevelScreen::isLevelBuilt(int level) { return levelScene(level) != nullptr; }

void LevelScreen::setLevelSceneOverride(int level, SceneFactory factory) {
    // A null factory takes the override away and brings the table's scene back; an invalid level
    // is ignored.
    if (validLevel(level)) gLevelOverrides[index(level)] = factory;
}

// ---- init -------------------------------------------------------------------------------------

bool LevelScreen::init() {
    const SceneFrame frame = Frame();
    CookingMode = 0;
    Gym_Char = 0;
    // Comes before the builders because they place and scale their nodes with the values it sets;
    // ZoomMapIn, for one, ends at CustomScaleY.
    beginFrame(frame);  // CustomScaleX and CustomScaleY
    isLoading = false;

    BuildButtons();
    // Has to precede the level, butterfly, tree and fountain builders, which all attach their
    // nodes to mapLayer.
    BuildMap();
    ZoomMapIn();
    BuildLevels();
    BuildButterflies();
    BuildTrees();
    BuildToolCompleteEmitter();
    BuildFountain();
    SqueezeForTallScreen();

    endFrame(frame);
    // Left until the map exists, since the popup's buttons lock input through the background.
    CheckRatePopup();
    return true;
}

// Collects the picture names without building a node, the rate popup's included even when it will
// not open. Pictures that the builders create by number or by constant are not in the layout rows,
// so each such group needs its own line here.
std::vector<std::string> LevelScreen::Pictures() {
    std::vector<std::string> pictures = Frame().pictures();
    for (std::span<const Row> rows : {std::span<const Row>(kButtonRows), std::span<const Row>(kMapRows),
                                      std::span<const Row>(kFountainRows), std::span<const Row>(kRatePopupRows)})
        AddPictures(pictures, LayoutPictures(rows));
    AddPictures(pictures, MoreGamesButtonPictures());
    AddPictures(pictures, PicturesByPattern(kMarkerPattern, 1, kLevelCount));
    AddPictures(pictures, PicturesByPattern(kLevelPicturePattern, 1, kLevelCount));
    for (const ButterflyRow& row : kButterflies)
        AddPictures(pictures, PicturesByPattern(ButterflyPattern(row).c_str(), 1, kWingPictures));
    AddPictures(pictures, {kTreePicture});
    AddPictures(pictures, PicturesByPattern(kFountainPattern, 1, kFountainPictures));
    return pictures;
}

void LevelScreen::BuildButtons() {
    const float i5 = static_cast<float>(I5_Height);
    BuildLayout<LevelScreen>(*this, kButtonRows);
    // The 2.6 per unit of I5_Height is the same lift as in the home button's row, so both buttons
    // rise together on taller screens.
    moreGamesButton = CreateMoreGamesButton({DesignScaleX(700.f) - 30.f, DesignScaleY(930.f) - 5.f + 2.6f * i5},
                                            &moreGamesAnimation);
    addChild(moreGamesButton, 5);
}

void LevelScreen::BuildMap() { BuildLayout<LevelScreen>(*this, kMapRows); }  // the background's delay locks input

void LevelScreen::ZoomMapIn() {
    mapLayer->runAction(eng::Sequence::create(eng::ScaleTo::create(1.f, 1.f, CustomScaleY),
                                              Then([this] { starEmitter->resetSystem(); })));
}

void LevelScreen::BuildLevels() {
    // Reset before any flower's delay can run out, because StartNextFlower counts up from here.
    nextFlower = 1;
    const std::vector<std::string> markerPictures = PicturesByPattern(kMarkerPattern, 1, kLevelCount);
    const std::vector<std::string> levelPicturesNames = PicturesByPattern(kLevelPicturePattern, 1, kLevelCount);
    for (int l = 1; l <= kLevelCount; ++l) {
        const LevelRow& row = kLevels[index(l)];
        // Staggers the levels: level 1 appears after 0.1 s and level 7 after 0.7 s.
        const float delay = static_cast<float>(l) * 0.1f;

        eng::Sprite* marker = eng::Sprite::create(markerPictures[index(l)]);
        marker->setPosition(DesignPoint(row.marker.x, row.marker.y));
        // Starts at nothing so that the delayed action can pop it in; EaseBackOut goes a little
        // past full size before settling.
        marker->setScale(0.f);
        mapLayer->addChild(marker);
        marker->runAction(eng::Sequence::create(
            eng::DelayTime::create(delay),
            eng::EaseBackOut::create(eng::ScaleTo::create(0.3f, DesignScaleX(1.f), DesignScaleY(1.f)))));

        eng::ParticleSystem* flower = eng::ParticleSystem::createStopped("flower_right.plist");
        flower->setPosition(DesignPoint(row.marker.x, row.marker.y));
        flower->setScale(DesignScaleX(1.f), DesignScaleY(1.f));
        mapLayer->addChild(flower);
        // The callback does not carry its level; it relies on the delays growing with l, so that
        // the counter reaches each flower in turn. Delays in another order would start the wrong
        // flower.
        flower->runAction(eng::Sequence::create(eng::DelayTime::create(delay), Then([this] { StartNextFlower(); })));

        eng::Sprite* picture = eng::Sprite::create(levelPicturesNames[index(l)]);
        picture->setPosition(DesignPoint(row.picture.x, row.picture.y));
        picture->setScale(DesignScaleX(1.f), DesignScaleY(1.f));
        // Level 1 gets z 7 and level 7 gets z 1, so where pictures overlap the lower level is in
        // front.
        mapLayer->addChild(picture, kLevelCount - (l - 1));

        markers[index(l)] = marker;
        flowers[index(l)] = flower;
        levelPictures[index(l)] = picture;
    }
}

// The flowers start one after another, in the order their delays run out.
void LevelScreen::StartNextFlower() {
    eng::audio().playEffect(kFlowerSound);
    // After the seventh flower the counter stands at 8, and this check keeps a further call from
    // reading past the array.
    if (validLevel(nextFlower)) flowers[index(nextFlower)]->resetSystem();
    ++nextFlower;
}

void LevelScreen::BuildButterflies() {
    const float u = UniformDesignScale();
    for (size_t n = 0; n < butterflies.size(); ++n) {
        const ButterflyRow& row = kButterflies[n];
        const std::string wings = ButterflyPattern(row);
        eng::Sprite* butterfly = eng::Sprite::create(PictureByPattern(wings.c_str(), 1));
        butterfly->setPosition(DesignPoint(row.start.x, row.start.y));
        butterfly->setScale(0.4f * u);
        mapLayer->addChild(butterfly, 10);

        // Flapping is an action of its own beside the flight, so the wings keep moving through the
        // pause and the rest.
        butterfly->runAction(eng::RepeatForever::create(FrameAnimation(wings.c_str(), 1, kWingPictures, kWingFlap)));
        std::vector<eng::FiniteTimeAction*> flight;
        if (row.pause > 0.f) flight.push_back(eng::DelayTime::create(row.pause));
        for (const eng::Vec2& p : row.flight) flight.push_back(eng::MoveTo::create(row.moveTime, DesignPoint(p.x, p.y)));
        flight.push_back(eng::DelayTime::create(kButterflyRest));
        // The moves go to fixed points rather than by offsets, so endless rounds cannot drift away
        // from the start.
        butterfly->runAction(eng::RepeatForever::create(eng::Sequence::create(flight)));
        butterflies[n] = butterfly;
    }
}

void LevelScreen::BuildTrees() {
    const float u = UniformDesignScale();
    for (int k = 1; k <= kTreeCount; ++k) {
        const TreeRow& row = kTrees[static_cast<size_t>(k - 1)];
        eng::Sprite* tree = eng::Sprite::create(kTreePicture);
        // Anchored at the middle of the foot, so rotation sways the crown while the trunk stays
        // planted.
        tree->setAnchorPoint({0.5f, 0.f});
        tree->setPosition(DesignPoint(row.at.x, row.at.y));
        tree->setScale(u);
        mapLayer->addChild(tree, row.z);
        // Neighbours sway against each other, each a little later than the one before.
        const float lean = (k % 2 == 1) ? -2.f : 2.f;
        // The first second waits out the zoom. The k x 0.2 s delay sits inside the loop, so a
        // round lasts 3.2 s for tree 1 and 5.2 s for tree 11, and the trees keep shifting against
        // each other.
        tree->runAction(eng::Sequence::create(
            eng::DelayTime::create(1.f),
            eng::RepeatForever::create(eng::Sequence::create(
                eng::DelayTime::create(static_cast<float>(k) * 0.2f), eng::RotateTo::create(1.f, lean),
                eng::RotateTo::create(1.f, -lean), eng::RotateTo::create(1.f, 0.f)))));
        trees[static_cast<size_t>(k - 1)] = tree;
    }
}

void LevelScreen::BuildToolCompleteEmitter() {
    toolCompleteEmitter = eng::ParticleSystem::createStopped("ToolCompleteParticle.plist");
    toolCompleteEmitter->setScale(UniformDesignScale());
    ParkNode(toolCompleteEmitter);
    addChild(toolCompleteEmitter);
}

void LevelScreen::BuildFountain() {
    BuildLayout<LevelScreen>(*this, kFountainRows);
    fountain->runAction(eng::RepeatForever::create(FrameAnimation(kFountainPattern, 1, kFountainPictures, 0.1f)));
}

// Applied whatever the screen's shape. It scales the screen node, so the buttons and the popup are
// squeezed along with the map.
void LevelScreen::SqueezeForTallScreen() { setScaleY(0.8f); }

// After every third finished activity, until the player has chosen to rate.
void LevelScreen::CheckRatePopup() {
    // The store is read only once the count has reached 3. Zeroing the count before opening means
    // a player who puts it off sees the popup again only after three more; once rating is chosen,
    // the count is left to grow.
    if (LevelRateCount > 2 && !NativeBridge::getInstance()->GetStoredBool("IsRivewDone")) {
        LevelRateCount = 0;
        RatePopupOpen();
    }
}

// ---- touches ----------------------------------------------------------------------------------

void LevelScreen::LockInput(float seconds) {
    // Old actions are dropped first, so the lock runs for the given time from now instead of
    // adding to what was left. This can also shorten a longer lock.
    background->stopAllActions();
    background->runAction(eng::DelayTime::create(seconds));
}

bool LevelScreen::onTouchesBegan(const eng::Touch& touch) {
    if (IsBusy(background) || isLoading) return true;
    if (isRatePopupOpen) {
        RatePopupTouch(touch);
        return true;
    }
    if (HitTest(homeButton, touchPoint)) {
        PressHome();
        return true;
    }
    if (HitTest(moreGamesButton, touchPoint)) {
        ParentalGate::Ask(this, "more games", [this] { PressMoreGames(); });
        return true;
    }
    const eng::Vec2 onMap = mapLayer->convertToNodeSpace(touch.getLocation());
    eng::Node* hit = nullptr;
    if (const int level = LevelAt(onMap, &hit)) StartLevel(level, hit);
    ShakeTreeAt(onMap);
    return true;
}

void LevelScreen::PressHome() {
    eng::audio().playEffect(kButtonSound);
    // Stops further touches while the button animates, so that a second press cannot start another
    // scene change. Cancelling the callbacks also drops a link still waiting to open.
    eng::eventDispatcher().setEnabled(false);
    unscheduleAllCallbacks();
    homeButton->runAction(PressAnimation(0.15f, UniformScalePair(), {Then([] { goToScene<MainScreen>(); })}));
}

void LevelScreen::PressMoreGames() {
    IsAdsPlay = true;
    eng::audio().playEffect(kButtonSound);
    moreGamesButton->runAction(PressAnimation(0.2f, DesignScalePair()));
    // The lock outlasts the 0.3 s wait before the link opens, so a quick second tap cannot open it
    // twice.
    LockInput(0.6f);
    scheduleOnce([this](float dt) { OpenMoreApp(dt); }, 0.3f, "OpenMoreApp");
}

void LevelScreen::OpenMoreApp(float) { eng::openURL(appConfig().developerPageLink); }

// Levels are tried from 1 up, picture before marker, and the first hit wins, which matches the
// drawing order of overlapping pictures. Without a hit the result is 0 and *hit is left untouched,
// so the caller must test the result first.
int LevelScreen::LevelAt(eng::Vec2 onMap, eng::Node** hit) const {
    for (int l = 1; l <= kLevelCount; ++l) {
        if (!isLevelBuilt(l)) continue;
        for (eng::Node* node : {static_cast<eng::Node*>(levelPictures[index(l)]), static_cast<eng::Node*>(markers[index(l)])}) {
            if (HitTest(node, onMap)) {
                *hit = node;
                return l;
            }
        }
    }
    return 0;
}

void LevelScreen::StartLevel(int level, eng::Node* hit) {
    WhichLevel = level;
    eng::eventDispatcher().setEnabled(false);
    // Must come before the scheduleOnce below, or it would cancel the scene change it is meant to
    // clear the way for.
    unscheduleAllCallbacks();
    ToolCompleteBurst(toolCompleteEmitter, hit->getPosition());
    hit->runAction(PressAnimation(0.15f, UniformScalePair()));
    // The half second leaves the press and the burst time to be seen; the level travels to
    // ReplaceScene in WhichLevel.
    scheduleOnce([this](float dt) { ReplaceScene(dt); }, 0.5f, "ReplaceScene");
}

void LevelScreen::ShakeTreeAt(eng::Vec2 onMap) {
    for (eng::Sprite* tree : trees) {
        if (!HitTest(tree, onMap)) continue;
        // Touches are ignored for 0.4 s, half of the shake's 2 x (0.2 + 0.2) = 0.8 s.
        background->runAction(eng::DelayTime::create(0.4f));
        tree->runAction(eng::Repeat::create(
            eng::Sequence::create(eng::RotateTo::create(0.2f, -2.f), eng::RotateTo::create(0.2f, 2.f)), 2));
        eng::ParticleSystem* leaves = eng::ParticleSystem::create("Tree_Touch.plist");
        // A tree's position is its foot, so the leaves are raised 50 units to come from higher up.
        // The return below limits a touch to one tree, the first in table order.
        leaves->setPosition(tree->getPosition() + eng::Vec2{0.f, 50.f});
        leaves->setScale(UniformDesignScale());
        mapLayer->addChild(leaves);
        return;
    }
}

void LevelScreen::ReplaceScene(float) {
    if (!validLevel(WhichLevel)) return;
    // Cleared before start() creates the scene, so the hair scene already finds 0 when it is
    // built.
    if (kLevels[index(WhichLevel)].resetsHairInt) HairInt = 0;
    // The scene is looked up again here, half a second after the hit, and a level without one
    // leaves the map in place.
    if (const SceneFactory start = levelScene(WhichLevel)) eng::Director::instance().replaceScene(start());
}

// ---- the rate popup ---------------------------------------------------------------------------

void LevelScreen::RatePopupOpen() {
    isPlayAreaPopupOpen = true;
    isRatePopupOpen = true;
    // CloseRatePopup leaves popupLayer set, so a layer from an earlier opening is taken out here
    // before BuildLayout fills the slot again.
    if (popupLayer) popupLayer->removeFromParent();

    runAction(eng::Sequence::create(eng::DelayTime::create(0.3f), Then([] { eng::audio().playEffect(kPopupOpenSound); })));

    dimLayer = CreatePopupDim();
    // The dim layer and the popup share z 90, so the dim layer is added first to lie underneath.
    addChild(dimLayer, 90);
    BuildLayout<LevelScreen>(*this, kRatePopupRows);
    // The row starts the layer at scale 0, so without this action the popup would stay invisible
    // while still taking all touches.
    popupLayer->runAction(
        eng::EaseElasticInOut::create(eng::ScaleTo::create(0.5f, DesignScaleX(1.f), DesignScaleY(1.f) * 0.8f), 0.3f));
}

void LevelScreen::RatePopupTouch(const eng::Touch& touch) {
    const eng::Vec2 inPopup = popupLayer->convertToNodeSpace(touch.getLocation());
    if (HitTest(rateButton, inPopup)) ParentalGate::Ask(this, "rate", [this] { PressRate(); });
    else if (HitTest(laterButton, inPopup)) PressLater();
}

void LevelScreen::PressRate() {
    IsAdsPlay = true;
    LockInput(1.f);
    eng::audio().playEffect(kTapSound);
    rateButton->runAction(PressAnimation(0.15f, UniformScalePair(), {Then([this] {
        eng::openURL(appConfig().storePageLink);
        eng::audio().playEffect(kPopupCloseSound);
        NativeBridge::getInstance()->SetStoredBool("IsRivewDone", true);
        CloseRatePopup();
    })}));
}

void LevelScreen::PressLater() {
    LockInput(1.3f);
    eng::audio().playEffect(kTapSound);
    laterButton->runAction(PressAnimation(0.15f, UniformScalePair(), {Then([this] {
        eng::audio().playEffect(kPopupCloseSound);
        CloseRatePopup();
    })}));
}

void LevelScreen::CloseRatePopup() {
    ClosePopup(popupLayer, dimLayer);
    dimLayer = nullptr;  // it removes itself
    isPlayAreaPopupOpen = false;
    // Hands touches back to the buttons and the map, though they take effect only when the lock
    // set by the pressed button has run out.
    isRatePopupOpen = false;
}
