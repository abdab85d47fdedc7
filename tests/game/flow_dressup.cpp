// Level 3 and level 7 from launch, the way a player goes: splash, main menu, play, the level map, a
// few make-up items, home through the loading scene, the map, the dress-up wearing that look, an
// item of every category, the photo and its preview, home through the loading scene, and the level
// map again.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "game/activities/dressup/DressupView.h"
#include "game/app/globals.h"
#include "game/scenes/LevelScreen.h"
#include "game/scenes/SettingPanel.h"
#include "tests/game/test_makeup_fixture.h"

namespace {

using Cat = DressupView::Category;

// What the make-up puts on (its category's entry of the look and the item), what its girl shows
// then, what it keeps, and what the dress-up's girl shows for it.
struct Worn {
    int entry;
    int item;
    const char* inMakeUp;
    int kept;
    const char* inDressUp;
};
const Worn kWorn[] = {
    {1, 4, "makeup_applyhair_4.png", 4, "dressup_charhair_4.png"},
    {2, 5, "makeup_applyeyeball_5.png", 5, "dressup_chareyeball_5.png"},
    {4, 3, "makeup_applyeyeshadow_3.png", 3, "dressup_applyeyeshadow_3.png"},
    // A lipstick's second layer takes the tap too and leaves 1 kept: the dress-up shows lipstick 1.
    {6, 5, "makeup_applylips_5.png", 1, "dressup_charlipsh_1.png"},
    {7, 2, "makeup_apply_earring_2.png", 2, "dressup_charearing_2.png"},
    {8, 3, "makeup_apply_necklace_3.png", 3, "dressup_charNecklash_3.png"},
};
// The dress-up's own parts: the girl, dress 1 since the launch, the shoes' first picture with none
// chosen, and the eyelashes the launch keeps (the make-up left them alone).
const std::vector<std::string> kDressUpOwn = {"dressup_bodychar.png", "dressup_whitepartchar_part.png",
                                              "dressup_charhand.png", "dressup_applydress_1.png",
                                              "dressup_charshose_1.png", "dressup_applyeyelash_1.png"};

class LevelSevenFlow : public makeuptest::MakeUpTest {
protected:
    // The pictures of the parts the dress-up's girl shows, in name order.
    static std::vector<std::string> girlShows(const DressupView* dressup) {
        std::vector<std::string> shown;
        for (const eng::Node* n : dressup->getCharacterLayer()->getChildren())
            if (n->kind() == eng::NodeKind::Sprite && n->isVisible())
                shown.push_back(static_cast<const eng::Sprite*>(n)->getTextureName());
        std::sort(shown.begin(), shown.end());
        return shown;
    }
    static std::vector<std::string> sorted(std::vector<std::string> pictures) {
        std::sort(pictures.begin(), pictures.end());
        return pictures;
    }
};

TEST_F(LevelSevenFlow, FromLaunchThroughTheMakeUpAndTheDressUpWithItsPhotoBackToTheMap) {
    LevelScreen* map = playToTheLevelMap();
    ASSERT_NE(map, nullptr);

    // Level 3: a few make-up items, the dress-up's three among them, and not all eight categories.
    ASSERT_TRUE(tapUntilLeaving("LevelScreen", [&] { return map->getLevelPicture(3); }, 6.0));
    ASSERT_EQ(sceneClass(), "MakeUpView");
    ASSERT_NO_FATAL_FAILURE(attach(running<MakeUpView>()));
    h().advance(2.1);  // the make-up's 2 s entry lock
    for (const Worn& w : kWorn) putOn(w.entry, w.item);
    for (const Worn& w : kWorn) {
        SCOPED_TRACE(w.inMakeUp);
        EXPECT_TRUE(layer(w.entry)->isVisible());
        EXPECT_EQ(layer(w.entry)->getTextureName(), w.inMakeUp);
        EXPECT_EQ(WhichMakeupApplyItem[w.entry], w.kept);
    }
    h().advance(1.1);
    EXPECT_FALSE(view->isComplete());

    // Home, under the gear: the loading scene, then the map.
    SettingPanel* panel = view->getSettingPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_FALSE(panel->isUnfolded());
    tap(panel->getGearButton());
    h().advance(SettingPanel::kTapLock + 0.05);
    ASSERT_TRUE(panel->isUnfolded());
    ASSERT_TRUE(tapUntilLeaving("MakeUpView", [&] { return panel->getHomeButton(); }, 3.0));
    view = nullptr;
    ASSERT_EQ(sceneClass(), "LoadingScreen");
    ASSERT_TRUE(waitForScene("LevelScreen", 5.0));
    // The first interstitial of the run, from the first provider of the rotation.
    EXPECT_EQ(fakeHost.count("showinterstitialAd"), 1);

    // Level 7: the girl wears what the make-up left, and her own dress-up parts.
    map = running<LevelScreen>();
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(tapUntilLeaving("LevelScreen", [&] { return map->getLevelPicture(7); }, 6.0));
    EXPECT_EQ(WhichLevel, 7);
    ASSERT_EQ(sceneClass(), "DressupView");
    DressupView* dressup = running<DressupView>();
    ASSERT_NE(dressup, nullptr);
    std::vector<std::string> look = kDressUpOwn;
    for (const Worn& w : kWorn) look.push_back(w.inDressUp);
    EXPECT_EQ(girlShows(dressup), sorted(look));

    // The hair the make-up put on is the worn one here: tapping it does nothing.
    h().advance(4.5);
    tap(dressup->getCategoryButton(Cat::kHair));
    h().advance(2.5);
    const size_t soundsBefore = heard.size();
    tap(dressup->getItem(Cat::kHair, 4));
    h().advance(0.5);
    EXPECT_EQ(heardFiles(soundsBefore), std::vector<std::string>{});
    EXPECT_EQ(girlShows(dressup), sorted(look));

    // Every category, one item each, none of them worn: the hair shown, then the others.
    const int chosen[] = {0, 2, 3, 5, 4, 1, 2};  // item per category 1 to 6
    tap(dressup->getItem(Cat::kHair, chosen[Cat::kHair]));
    h().advance(0.5);
    for (int k = Cat::kDress; k <= Cat::kShoes; ++k) {
        tap(dressup->getCategoryButton(k));
        h().advance(2.5);
        tap(dressup->getItem(k, chosen[k]));
        h().advance(0.5);
    }
    EXPECT_EQ(WhichMakeupApplyItem[1], 2);
    EXPECT_EQ(DressupItemApply[1], 3);
    EXPECT_EQ(WhichMakeupApplyItem[7], 5);
    EXPECT_EQ(WhichMakeupApplyItem[8], 4);
    EXPECT_EQ(DressupItemApply[2], 1);
    EXPECT_EQ(DressupItemApply[3], 2);
    // The girl in the new items, with the make-up's face as it came.
    EXPECT_EQ(girlShows(dressup), sorted({"dressup_bodychar.png", "dressup_whitepartchar_part.png", "dressup_charhand.png",
                                          "dressup_applyeyelash_1.png", "dressup_chareyeball_5.png",
                                          "dressup_applyeyeshadow_3.png", "dressup_charlipsh_1.png",
                                          "dressup_charhair_2.png", "dressup_applydress_3.png", "dressup_charearing_5.png",
                                          "dressup_charNecklash_4.png", "dressup_charTiara_1.png",
                                          "dressup_charshose_2.png"}));
    h().advance(1.0);
    EXPECT_TRUE(dressup->isComplete());
    EXPECT_EQ(LevelRateCount, 1);

    // The tiara a little bigger, then the photo and its preview, closed with done.
    tap(dressup->getCategoryButton(Cat::kTiara));
    h().advance(2.5);
    ASSERT_TRUE(dressup->isPadInView());
    tap(dressup->getPadButton(DressupView::kGrow));
    h().advance(0.5);
    EXPECT_NEAR(TiaraScale, 1.1f, 1e-5);
    tap(dressup->getCameraButton());
    h().advance(1.6);
    EXPECT_TRUE(isPlayAreaPopupOpen);
    EXPECT_TRUE(std::filesystem::exists(h().dataDir() / DressupView::kPhotoFile));
    tap(dressup->getDoneButton());
    h().advance(0.4);
    EXPECT_FALSE(isPlayAreaPopupOpen);

    // Home, unfolded by the completion: the loading scene, with its interstitial, then the map.
    panel = dressup->getSettingPanel();
    ASSERT_TRUE(panel->isUnfolded());
    ASSERT_TRUE(tapUntilLeaving("DressupView", [&] { return panel->getHomeButton(); }, 3.0));
    ASSERT_EQ(sceneClass(), "LoadingScreen");
    h().advance(1.1);
    // The next interstitial, from the next provider (no host has closed the first one, so the gap
    // has not restarted).
    EXPECT_EQ(fakeHost.count("displayAppLovinFullAd"), 1);
    ASSERT_TRUE(waitForScene("LevelScreen", 3.5));

    EXPECT_EQ(scenesSeen, (std::vector<std::string>{"MainScreen", "LoadingScreen", "LevelScreen", "MakeUpView",
                                                    "LoadingScreen", "LevelScreen", "DressupView", "LoadingScreen",
                                                    "LevelScreen"}));
    EXPECT_EQ(fakeHost.count("showinterstitialAd") + fakeHost.count("displayAppLovinFullAd") +
                  fakeHost.count("ShowFullUnityAds"),
              2)
        << "one on each way home";
    EXPECT_EQ(timesHeard("particle 2.mp3"), 1) << "the dress-up's reward alone";
    // The look stays for the next visit of the make-up and the dress-up.
    EXPECT_EQ(WhichMakeupApplyItem[1], 2);
    EXPECT_EQ(WhichMakeupApplyItem[4], 3);
}

}  // namespace
