// The spa's own sounds and particle definitions fit how the spa plays them: a rub sound lasts about
// as long as the throttle that replays it, the looping sounds are long enough not to stutter, the
// bursts a tool restarts end while the emitters a tool carries run on.
#include "media_checks.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <string>

namespace {

using namespace asset_checks;

// The encoder pads a few hundredths of a second; a tenth either way is "about as long".
constexpr double kAbout = 0.1;

TEST(assetSpa, RubSoundsLastAboutAsLongAsTheirThrottlesAndLoopsAreLongEnough) {
    const struct {
        const char* file;
        double throttle;
    } rubs[] = {{"comb.mp3", 0.48}, {"soap rub.mp3", 1.28}, {"towel rub.mp3", 0.79},
                {"dark circle Remove.mp3", 0.74}, {"Mask Spread.mp3", 1.1}};
    for (const auto& r : rubs) {
        SCOPED_TRACE(r.file);
        const Mp3Walk walk = walkMp3(readBytes(assetPath(r.file)));
        ASSERT_TRUE(walk.valid) << walk.problem;
        EXPECT_NEAR(walk.seconds, r.throttle, kAbout);
    }
    // Looped while the shower, the steamer or the puff is in hand.
    for (const char* loop : {"Shower.mp3", "spa_steam machine.mp3", "Powder sponge.mp3"}) {
        SCOPED_TRACE(loop);
        const Mp3Walk walk = walkMp3(readBytes(assetPath(loop)));
        ASSERT_TRUE(walk.valid) << walk.problem;
        EXPECT_GE(walk.seconds, 1.0);
        EXPECT_LE(walk.seconds, 3.0);
    }
}

TEST(assetSpa, BurstsEndAndCarriedEmittersRunOn) {
    const struct {
        const char* file;
        bool endless;
    } effects[] = {{"hairBlondCutting.plist", false}, {"pimpleParticle.plist", false},
                   {"shower_view1_particle.plist", true}, {"steamSp.plist", true},
                   {"effect_fenbing_star.plist", true}};
    for (const auto& e : effects) {
        SCOPED_TRACE(e.file);
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file(assetPath(e.file).c_str()));
        double duration = 0;
        bool found = false;
        for (pugi::xml_node key = doc.child("plist").child("dict").child("key"); key; key = key.next_sibling("key"))
            if (std::string(key.text().get()) == "duration") {
                duration = std::stod(key.next_sibling().text().get());
                found = true;
            }
        ASSERT_TRUE(found);
        if (e.endless) EXPECT_EQ(duration, -1);
        else {
            EXPECT_GT(duration, 0);
            EXPECT_LE(duration, 0.5);
        }
    }
}

}  // namespace
