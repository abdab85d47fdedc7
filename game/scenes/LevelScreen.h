// The level map: a decorated map zooms into view, seven level markers pop up with their flowers,
// and a tap on a level picture or its marker starts that activity (WhichLevel 1 to 7). Home leads
// back to the main menu, more games to the developer's page; butterflies, trees and a fountain
// decorate the map, and after every third finished activity a rate popup opens until the player
// has chosen to rate.
#pragma once

#include <array>

#include "game/app/layout_rows.h"
#include "game/app/scene_frame.h"
#include "game/app/scene_idioms.h"

namespace eng {
class ParticleSystem;
}

class LevelScreen : public GameLayer {
public:
    static eng::Scene* createScene() { return makeScene<LevelScreen>(); }
    // Every picture the map shows (its rate popup's too), from the tables it is built from; the
    // loading scene decodes them ahead of it.
    static std::vector<std::string> Pictures();

    static constexpr int kLevelCount = 7;
    static constexpr int kButterflyCount = 6;
    static constexpr int kTreeCount = 11;

    bool init() override;
    std::string className() const override { return "LevelScreen"; }

    bool onTouchesBegan(const eng::Touch& touch) override;
    // Builds and opens the rate popup (an earlier one is removed first).
    void RatePopupOpen();
    // Starts the activity of the current WhichLevel, by the level table.
    void ReplaceScene(float dt);
    // The developer's page of more games.
    void OpenMoreApp(float dt);

    // Whether level l (1 to 7) has an activity to start; a level without one is no hit.
    static bool isLevelBuilt(int level);
    // The scene level l starts: the level table's, unless one was put in its place (null takes the
    // table's again). Lets a test or a tool start a level with a scene of its own.
    static SceneFactory levelScene(int level);
    static void setLevelSceneOverride(int level, SceneFactory factory);

    eng::Node* getMapLayer() const { return mapLayer; }
    eng::Sprite* getBackground() const { return background; }
    eng::Sprite* getHomeButton() const { return homeButton; }
    eng::Sprite* getMoreGamesButton() const { return moreGamesButton; }
    eng::Sprite* getFountain() const { return fountain; }
    eng::ParticleSystem* getStarEmitter() const { return starEmitter; }
    eng::ParticleSystem* getToolCompleteEmitter() const { return toolCompleteEmitter; }
    eng::Sprite* getMarker(int level) const { return markers.at(static_cast<size_t>(level - 1)); }
    eng::Sprite* getLevelPicture(int level) const { return levelPictures.at(static_cast<size_t>(level - 1)); }
    eng::ParticleSystem* getFlower(int level) const { return flowers.at(static_cast<size_t>(level - 1)); }
    eng::Sprite* getButterfly(int n) const { return butterflies.at(static_cast<size_t>(n - 1)); }
    eng::Sprite* getTree(int k) const { return trees.at(static_cast<size_t>(k - 1)); }
    int getNextFlower() const { return nextFlower; }

    bool isRatePopupShown() const { return isRatePopupOpen; }
    eng::Node* getRatePopupLayer() const { return popupLayer; }
    eng::Sprite* getRateButton() const { return rateButton; }
    eng::Sprite* getLaterButton() const { return laterButton; }

private:
    void BuildButtons();
    void BuildMap();
    void ZoomMapIn();
    void BuildLevels();
    void StartNextFlower();
    void BuildButterflies();
    void BuildTrees();
    void BuildToolCompleteEmitter();
    void BuildFountain();
    void SqueezeForTallScreen();
    void CheckRatePopup();

    void LockInput(float seconds);
    void PressHome();
    void PressMoreGames();
    // The first level whose picture or marker (in that order) holds the point on the map, among the
    // levels that have an activity; 0 and no node when there is none.
    int LevelAt(eng::Vec2 onMap, eng::Node** hit) const;
    void StartLevel(int level, eng::Node* hit);
    void ShakeTreeAt(eng::Vec2 onMap);

    void RatePopupTouch(const eng::Touch& touch);
    void PressRate();
    void PressLater();
    void CloseRatePopup();

    // The nodes that stand alone, as rows (the level, butterfly and tree tables are in the source).
    using Row = NodeRow<LevelScreen>;
    static const Row kButtonRows[];
    static const Row kMapRows[];
    static const Row kFountainRows[];
    static const Row kRatePopupRows[];

    eng::Layer* mapLayer = nullptr;
    eng::Sprite* background = nullptr;
    eng::Sprite* stripDown = nullptr;
    eng::Sprite* stripUp = nullptr;
    eng::Sprite* homeButton = nullptr;
    eng::Sprite* moreGamesButton = nullptr;
    eng::Sprite* moreGamesAnimation = nullptr;
    eng::Sprite* fountain = nullptr;
    eng::ParticleSystem* starEmitter = nullptr;
    eng::ParticleSystem* toolCompleteEmitter = nullptr;
    std::array<eng::Sprite*, kLevelCount> markers{};
    std::array<eng::Sprite*, kLevelCount> levelPictures{};
    std::array<eng::ParticleSystem*, kLevelCount> flowers{};
    std::array<eng::Sprite*, kButterflyCount> butterflies{};
    std::array<eng::Sprite*, kTreeCount> trees{};
    int nextFlower = 1;

    bool isRatePopupOpen = false;
    eng::Node* dimLayer = nullptr;
    eng::Layer* popupLayer = nullptr;
    eng::Sprite* popupPicture = nullptr;
    eng::Sprite* rateButton = nullptr;
    eng::Sprite* laterButton = nullptr;
};
