// The cold drink, played headless: the flavour scroller, the opener and its swipe, the pours with
// their bars, the soda machine, the tray, the water and the freezer, the ice, the decoration stages
// and stickers, and the drink with its pauses and its single reward.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/action.h"
#include "engine/particles.h"
#include "tests/game/test_colddrink_fixture.h"

namespace {

using colddrinktest::ColdDrink;

TEST_F(ColdDrink, ProbeWholeDrink) {
    makeDrink();
    std::printf("t=%.2f flavour %d plate %d filled %d frozen %d step %d heard %zu\n", sceneTime(), view->getChosenFlavour(), view->getChosenPlate(), view->getIsBottleFilled(), view->getIsIceFrozen(), view->getDecorationStep(), heard.size());
    for (auto& e : heard) std::printf("  %.2f %s\n", e.t, e.file.c_str());
    EXPECT_EQ(view->getDecorationStep(), 1);
    decorate();
    EXPECT_TRUE(view->getIsDrinkArmed());
    press(drinkSpot());
    h().advance(10.6);
    lift();
    EXPECT_EQ(LevelRateCount, 1);
}

}  // namespace
