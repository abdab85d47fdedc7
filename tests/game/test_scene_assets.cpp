// Every file a scene asks for exists: the pictures of its sprites and bars, its particle
// definitions, and the sounds and music it plays while it runs (including its popups).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <variant>

#include "engine/audio.h"
#include "engine/events.h"
#include "engine/particles.h"
#include "engine/progress.h"
#include "engine/sprite.h"
#include "game/activities/bedtime/SleepingView.h"
#include "game/activities/gym/GymGirlRunningView.h"
#include "game/activities/dressup/DressupView.h"
#include "game/activities/hair/Hair_style_selection.h"
#include "game/activities/hair/Hair_style_view.h"
#include "game/activities/makeup/MakeUpView.h"
#include "game/activities/colddrink/ColdDrinksView.h"
#include "game/activities/spa/SpaView.h"
#include "game/activities/teeth/TeethView.h"
#include "game/app/globals.h"
#include "game/scenes/LevelScreen.h"
#include "game/scenes/LoadingScreen.h"
#include "game/scenes/MainScreen.h"
#include "game/scenes/SplashScreen.h"
#include "tests/game/app_fixture.h"

namespace {

// The factory is a plain function pointer, so a scene is built only when its test calls it, after
// boot and launch, and not while the table is being registered.
struct SceneCase {
    std::string what;
    eng::Scene* (*factory)();
    bool fromHome;  // the loading scene's two paths
};

// The styling scene of one style, as the chooser opens it.
template <int Style>
eng::Scene* HairStyleScene() {
    // The style reaches the scene through a global, so it is set before createScene runs. It is a
    // template argument because SceneCase::factory is a bare pointer and cannot carry a captured
    // value.
    which_hairstyle = Style;
    return Hair_style_view::createScene();
}

// googletest finds this by argument-dependent lookup and prints the case's name in a failure,
// instead of the raw bytes of the struct.
void PrintTo(const SceneCase& c, std::ostream* os) { *os << c.what; }

class SceneAssets : public apptest::AppTest, public ::testing::WithParamInterface<SceneCase> {
protected:
    // The files the running scene's tree refers to that could not be found.
    std::set<std::string> missingInTree() {
        // A set reports a file once however many nodes use it, and comparing it with an empty set
        // prints the missing names when the check fails.
        std::set<std::string> missing;
        for (const eng::Node* n : h().findIf([](const eng::Node*) { return true; })) {
            // A sprite with no texture name asks for no file and is passed over. One with a name
            // counts as missing if it has no texture or an invalid one.
            if (auto* s = dynamic_cast<const eng::Sprite*>(n); s && !s->getTextureName().empty() &&
                                                               !(s->getTexture() && s->getTexture()->valid()))
                missing.insert(s->getTextureName());
            if (auto* p = dynamic_cast<const eng::ProgressTimer*>(n); p && !p->getTextureName().empty() &&
                                                                      !(p->getTexture() && p->getTexture()->valid()))
                missing.insert(p->getTextureName());
            // The entry is made from the node's tag, so systems that fail under the same tag share
            // one entry.
            if (auto* ps = dynamic_cast<const eng::ParticleSystem*>(n); ps && !ps->isLoaded())
                missing.insert("particles of a node tagged " + std::to_string(ps->getTag()));
        }
        return missing;
    }
};

TEST_P(SceneAssets, EveryFileTheSceneAsksForExists) {
    boot({768, 1024});
    launch();
    std::set<std::string> missingSounds;
    // Set before the factory runs, so that sounds started while the scene is being built are
    // counted too.
    eng::audio().setObserver([&](const eng::AudioEvent& e) {
        if (auto* fx = std::get_if<eng::EffectPlayed>(&e); fx && !fx->found) missingSounds.insert(fx->file);
        if (auto* m = std::get_if<eng::MusicPlayed>(&e); m && !m->found) missingSounds.insert(m->file);
    });
    // Written for every case, so that no value left by an earlier one picks the loading scene's
    // path.
    IsHomeScreen = GetParam().fromHome;
    eng::Director::instance().replaceScene(GetParam().factory());
    // The replacement takes effect with this frame; before it the search would still walk the
    // launched scene.
    h().frames(1);
    EXPECT_EQ(missingInTree(), std::set<std::string>{});
    // Let it run its entry, idle and timed steps (and the main screen's quit popup).
    h().advance(4.0);
    h().releaseKey(eng::KeyCode::Back);
    h().advance(1.0);
    EXPECT_EQ(missingInTree(), std::set<std::string>{});
    // The run ends at about 20 s. The splash leaves at 6 s, so its case also hears the main
    // screen. Only sounds are checked after this stretch.
    h().advance(15.0);
    EXPECT_EQ(missingSounds, std::set<std::string>{});
    // The observer refers to a local set, so it must go before the function returns. The checks
    // above are EXPECTs, which do not return on failure, so this line is still reached.
    eng::audio().setObserver(nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, SceneAssets,
    ::testing::Values(SceneCase{"splash", &SplashScreen::createScene, false},
                      SceneCase{"main_menu", &MainScreen::createScene, false},
                      SceneCase{"loading_from_home", &LoadingScreen::createScene, true},
                      SceneCase{"loading_from_an_activity", &LoadingScreen::createScene, false},
                      SceneCase{"level_map", &LevelScreen::createScene, false},
                      SceneCase{"bedtime", &SleepingView::createScene, false},
                      SceneCase{"teeth_brushing", &TeethView::createScene, false},
                      SceneCase{"gym", &GymGirlRunningView::createScene, false},
                      SceneCase{"dress_up", &DressupView::createScene, false},
                      SceneCase{"hair_style_chooser", &Hair_style_selection::createScene, false},
                      SceneCase{"hair_styling_1", &HairStyleScene<1>, false},
                      SceneCase{"hair_styling_2", &HairStyleScene<2>, false},
                      SceneCase{"hair_styling_3", &HairStyleScene<3>, false},
                      SceneCase{"hair_styling_4", &HairStyleScene<4>, false},
                      SceneCase{"make_up", &MakeUpView::createScene, false},
                      SceneCase{"cold_drink", &ColdDrinksView::createScene, false},
                      SceneCase{"spa", &SpaView::createScene, false}),
    apptest::NameOfCase{});

}  // namespace
