// The shared library's touch cancel: the host's touchCancel ends the finger's touch through the
// one door, as its up would, for a listener that hears cancels and one that only hears ends.
#include <gtest/gtest.h>

#if VELVETORA_HAVE_EMBEDDED

#include <string>
#include <thread>
#include <vector>

#include "apps/libvelvetora/embedded_game.h"
#include "engine/director.h"
#include "engine/events.h"
#include "engine/node.h"
#include "tests/game/embedded_fixture.h"

namespace {

class EmbeddedTouch : public embeddedtest::EmbeddedGame {
protected:
    EmbeddedTouch() : EmbeddedGame("touch") {}
    int64_t clock = 0;
    void frame() {
        embedded::step(clock);
        clock += 16'666'667;
    }
};

TEST_F(EmbeddedTouch, ACancelFromAnotherThreadEndsTheFingersTouch) {
    std::string error;
    ASSERT_TRUE(embedded::create(setup(), &error)) << error;
    frame();
    frame();
    eng::Node* scene = eng::Director::instance().getRunningScene();
    ASSERT_NE(scene, nullptr);
    // Two listeners on a node of the running scene, both claiming every touch: one hears cancels,
    // the other only ends (as the game's scenes do).
    std::vector<std::string> heard;
    eng::Node* probe = eng::Node::create();
    scene->addChild(probe);
    auto withCancel = eng::TouchListener::create();
    withCancel->onBegan = [&](const eng::Touch& t) {
        heard.push_back("began " + std::to_string(t.id) + " at " + std::to_string(int(t.location.x)) + "," +
                        std::to_string(int(t.location.y)));
        return true;
    };
    withCancel->onMoved = [&](const eng::Touch&) { heard.push_back("moved"); };
    withCancel->onEnded = [&](const eng::Touch&) { heard.push_back("ended"); };
    withCancel->onCancelled = [&](const eng::Touch& t) {
        heard.push_back("cancelled at " + std::to_string(int(t.location.x)) + "," + std::to_string(int(t.location.y)));
    };
    auto endsOnly = eng::TouchListener::create();
    endsOnly->onBegan = [](const eng::Touch&) { return true; };
    endsOnly->onEnded = [&](const eng::Touch&) { heard.push_back("ends-only ended"); };
    eng::eventDispatcher().addTouchListener(probe, withCancel);
    eng::eventDispatcher().addTouchListener(probe, endsOnly);

    // 1080 x 2340 view pixels: the middle is design (384, 512), the top-left quarter (192, 768).
    embedded::touch(eng::TouchPhase::Began, 7, {540.f, 1170.f});
    frame();
    // The system takes the gesture: the UI thread cancels the finger, then a late move comes.
    std::thread([] {
        embedded::touch(eng::TouchPhase::Cancelled, 7, {270.f, 585.f});
        embedded::touch(eng::TouchPhase::Moved, 7, {300.f, 600.f});
    }).join();
    frame();
    frame();
    EXPECT_EQ(heard, (std::vector<std::string>{"began 7 at 384,512", "cancelled at 192,768", "ends-only ended"}));
}

}  // namespace

#endif
