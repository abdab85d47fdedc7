// The shared library's frames in real time: the host gives its frame times and the game's timings
// (the gym's count, a fade) follow the wall clock at any refresh rate; times that go back or jump
// run no burst; the surface's size changes as a launch at that size would have it.
#include <gtest/gtest.h>

#if VELVETORA_HAVE_EMBEDDED

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "apps/libvelvetora/embedded_game.h"
#include "engine/director.h"
#include "engine/draw.h"
#include "engine/label.h"
#include "engine/node.h"
#include "engine/sprite.h"
#include "game/activities/gym/GymGirlRunningView.h"
#include "game/app/globals.h"
#include "game/bridge/native_callbacks.h"
#include "tests/game/embedded_fixture.h"

namespace {

constexpr int64_t kSecond = 1'000'000'000;

// ---- looking at the game ----------------------------------------------------------------------

void walk(eng::Node* n, const std::function<void(eng::Node*)>& f) {
    if (!n) return;
    f(n);
    for (eng::Node* c : n->getChildren()) walk(c, f);
}

eng::Sprite* firstSprite(const std::string& picture) {
    eng::Sprite* found = nullptr;
    walk(eng::Director::instance().getRunningScene(), [&](eng::Node* n) {
        auto* s = dynamic_cast<eng::Sprite*>(n);
        if (!found && s && s->getTextureName() == picture) found = s;
    });
    return found;
}

eng::Label* labelOn(const eng::Sprite* parent) {
    eng::Label* found = nullptr;
    for (eng::Node* c : parent->getChildren())
        if (!found) found = dynamic_cast<eng::Label*>(c);
    return found;
}

// A node's position in view pixels of the current frame.
eng::Vec2 inView(const eng::Node* n) {
    return eng::Director::instance().convertDesignToView(n->getParent()->convertToWorldSpace(n->getPosition()));
}

// Draws nothing: it only hands over each frame as it is shown, to look at what the player sees.
class FrameWatcher final : public eng::FrameDrawer, public eng::DrawContext {
public:
    explicit FrameWatcher(std::function<void()> onFrame) : onFrame_(std::move(onFrame)) {}
    eng::DrawContext& beginFrame(eng::Size) override { return *this; }
    void endFrame() override { onFrame_(); }
    void drawQuad(const eng::DrawQuad&) override {}
    void drawTriangles(const eng::Texture*, const eng::DrawVertex*, size_t, eng::BlendMode) override {}
    void pushClip(const eng::Rect&) override {}
    void popClip() override {}

private:
    std::function<void()> onFrame_;
};

// ---- the host's clocks ----------------------------------------------------------------------------

struct HostClock {
    const char* what;
    int hz;                           // a steady display; 0: the uneven lengths below, in turn
    std::vector<int64_t> lengthsNs;   // frame lengths of a host that stutters
};

// The time of the host's k-th frame after its first, in nanoseconds past it.
int64_t elapsedAt(const HostClock& c, int64_t k, int64_t* sumSoFar) {
    if (c.hz > 0) return (k * kSecond + c.hz - 1) / c.hz;
    *sumSoFar += c.lengthsNs[static_cast<size_t>(k - 1) % c.lengthsNs.size()];
    return *sumSoFar;
}

// What the gym showed, and when: the step (frames since the host's first frame) and the host's
// time of the frame that ran it, in nanoseconds past the first frame.
struct Moment {
    int64_t step = -1;
    int64_t wall = -1;
    int64_t wallBefore = -1;  // the host's frame before that one
};

struct GymRun {
    Moment sceneStart, fadeEnd, tap, countEnd;
    int mostStepsInACall = 0;
    bool everBehindByAStep = false;  // the game a whole step behind the wall clock after a call
    bool everAhead = false;          // the game ahead of it
};

class EmbeddedPacing : public embeddedtest::EmbeddedGame {
protected:
    EmbeddedPacing() : EmbeddedGame("pacing") {}
    void TearDown() override {
        eng::Director::instance().setFrameDrawer(nullptr);
        embedded::end();
    }

    // Creates the game, opens the treadmill, and runs host frames of the given clock for 55 s of
    // wall time: the left run button tapped once the host's clock passes 3 s.
    GymRun playGym(const HostClock& clock) {
        GymRun run;
        std::string error;
        EXPECT_TRUE(embedded::create(setup(), &error)) << error;
        if (!embedded::exists()) return run;
        eng::Director& d = eng::Director::instance();
        Gym_Char = 0;
        eng::Scene* gym = GymGirlRunningView::createScene();
        d.replaceScene(gym);

        const int64_t t0 = 7'654'321'000;  // the host's clock has its own origin
        int64_t wall = 0, wallBefore = 0;
        uint64_t firstFrames = d.framesRun();
        eng::Sprite* left = nullptr;
        eng::Label* count = nullptr;
        auto mark = [&](Moment& m) {
            if (m.step >= 0) return;
            m.step = static_cast<int64_t>(d.framesRun() - firstFrames);
            m.wall = wall;
            m.wallBefore = wallBefore;
        };
        FrameWatcher watcher([&] {
            if (d.getRunningScene() != gym) return;
            mark(run.sceneStart);
            if (!left) left = firstSprite("GymRunButton1.png");
            if (!count) {
                if (eng::Sprite* panel = firstSprite("GymScorePanel.png")) count = labelOn(panel);
            }
            if (!left || !count) return;
            if (count->getOpacity() == 255) mark(run.fadeEnd);
            if (left->getOpacity() == 254) mark(run.tap);  // the left button took its turn
            if (count->getString() == "0") mark(run.countEnd);
        });
        d.setFrameDrawer(&watcher);

        EXPECT_EQ(embedded::step(t0), 0) << "the first frame only starts the clock";
        firstFrames = d.framesRun();
        bool tapped = false;
        int64_t sum = 0;
        for (int64_t k = 1; wall < 55 * kSecond; ++k) {
            wallBefore = wall;
            wall = elapsedAt(clock, k, &sum);
            const int ran = embedded::step(t0 + wall);
            run.mostStepsInACall = std::max(run.mostStepsInACall, ran);
            const int64_t steps = static_cast<int64_t>(d.framesRun() - firstFrames);
            const int64_t behind = wall * 60 - steps * kSecond;  // in 1/60 ns
            if (behind >= kSecond) run.everBehindByAStep = true;
            if (behind < 0) run.everAhead = true;
            if (!tapped && wall >= 3 * kSecond && left) {
                const eng::Vec2 p = inView(left);
                embedded::touch(eng::TouchPhase::Began, 0, p);
                embedded::touch(eng::TouchPhase::Ended, 0, p);
                tapped = true;
            }
        }
        d.setFrameDrawer(nullptr);
        embedded::end();
        return run;
    }
};

// The frame that shows a moment is the host's first frame at or past the moment's step on the
// wall clock: a step's moment is n / 60 s after the host's first frame.
void expectShownOnTime(const Moment& m, const char* what) {
    SCOPED_TRACE(what);
    ASSERT_GE(m.step, 0) << "never shown";
    EXPECT_GE(m.wall * 60, m.step * kSecond) << "shown before its time";
    EXPECT_LT(m.wallBefore * 60, m.step * kSecond) << "shown a host frame late";
}

TEST_F(EmbeddedPacing, TheGymsCountAndAFadeEndAtTheSameGameAndWallTimeAtAnyRefreshRate) {
    const HostClock clocks[] = {
        {"30 Hz", 30, {}},
        {"60 Hz", 60, {}},
        {"90 Hz", 90, {}},
        {"120 Hz", 120, {}},
        {"144 Hz", 144, {}},
        {"uneven", 0, {7'000'000, 16'667'000, 41'000'000, 3'000'000, 25'000'000, 33'333'000, 12'500'000,
                       50'000'000, 9'100'000, 16'000'000}},
    };
    std::vector<GymRun> runs;
    for (const HostClock& c : clocks) {
        SCOPED_TRACE(c.what);
        const GymRun run = playGym(c);
        runs.push_back(run);
        EXPECT_FALSE(run.everAhead) << "the game never runs ahead of the wall clock";
        EXPECT_FALSE(run.everBehindByAStep) << "nor falls a whole step behind it";
        EXPECT_LE(run.mostStepsInACall, 4);
        expectShownOnTime(run.sceneStart, "the gym's first frame");
        expectShownOnTime(run.fadeEnd, "the count's fade-in ended");
        expectShownOnTime(run.tap, "the tap taken");
        expectShownOnTime(run.countEnd, "the count at 0");
        // The count fades in from 1.9 s to 2.2 s of the scene; it runs 48 s from the first tap.
        EXPECT_NEAR((run.fadeEnd.step - run.sceneStart.step) / 60.0, 2.2, 1.0 / 60.0 + 1e-9);
        EXPECT_NEAR((run.countEnd.step - run.tap.step) / 60.0, 48.0, 1.0 / 60.0 + 1e-9);
        // The tap, made by the host past 3 s, is taken at the next step.
        EXPECT_GE(run.tap.wall, 3 * kSecond);
        EXPECT_LT(run.tap.wall, 3 * kSecond + 2 * kSecond / 60 + kSecond / 20);
    }
    // The same game at every rate: the fade ends on the same step, the count takes the same steps.
    for (size_t i = 1; i < runs.size(); ++i) {
        SCOPED_TRACE(clocks[i].what);
        EXPECT_EQ(runs[i].fadeEnd.step, runs[0].fadeEnd.step);
        EXPECT_EQ(runs[i].countEnd.step - runs[i].tap.step, runs[0].countEnd.step - runs[0].tap.step);
    }
}

// ---- clocks a host should not have ---------------------------------------------------------------

TEST_F(EmbeddedPacing, TimesThatGoBackOrJumpRunNoBurst) {
    std::string error;
    ASSERT_TRUE(embedded::create(setup(), &error)) << error;
    eng::Director& d = eng::Director::instance();
    struct Frame {
        const char* what;
        int64_t t;
        int steps;  // the game's steps it runs
    };
    const Frame frames[] = {
        {"the first frame starts the clock", 10 * kSecond, 0},
        {"a frame later", 10 * kSecond + 16'666'667, 1},
        {"a frame from before: ignored, the clock starts again there", 4 * kSecond, 0},
        {"a frame after that", 4 * kSecond + 16'666'667, 1},
        {"the same time again", 4 * kSecond + 16'666'667, 0},
        {"the end of the clock: four steps, no more", INT64_MAX, 4},
        {"the end again: what is left of a quarter second", INT64_MAX, 4},
        {"a negative time: before, ignored", -5 * kSecond, 0},
        {"negative times count like others", -5 * kSecond + 50'000'000, 3},
        {"half an hour later: four steps", -5 * kSecond + 50'000'000 + 1800 * kSecond, 4},
    };
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.what);
        const uint64_t before = d.framesRun();
        EXPECT_EQ(embedded::step(f.t), f.steps);
        EXPECT_EQ(d.framesRun() - before, static_cast<uint64_t>(f.steps));
    }
}

TEST_F(EmbeddedPacing, TheTimeAwayIsNotCaughtUpAfterAResumeFromAnotherThread) {
    std::string error;
    ASSERT_TRUE(embedded::create(setup(), &error)) << error;
    eng::Director& d = eng::Director::instance();
    EXPECT_EQ(embedded::step(0), 0);
    EXPECT_EQ(embedded::step(16'666'667), 1);
    embedded::pause();
    EXPECT_EQ(embedded::step(33'333'334), 1) << "the background: time passes";
    // The host stops its frames for a minute; the phone's UI thread resumes the game.
    std::thread([] { embedded::resume(); }).join();
    const uint64_t before = d.framesRun();
    EXPECT_EQ(embedded::step(60 * kSecond), 0) << "the first frame back starts the clock again";
    EXPECT_EQ(embedded::step(60 * kSecond + 16'666'667), 1);
    EXPECT_EQ(d.framesRun() - before, 1u);
}

// ---- the surface's size -------------------------------------------------------------------------

// The main screen's play button, design (557, 480) on the menu layer squeezed to 0.8 about its
// middle, in view pixels of a width x height frame.
eng::Vec2 playButtonInView(float width, float height) {
    return {557.f * width / 768.f, (1024.f - (512.f + (480.f - 512.f) * 0.8f)) * height / 1024.f};
}

void expectNear(eng::Vec2 seen, eng::Vec2 expected) {
    EXPECT_NEAR(seen.x, expected.x, 1e-3f);
    EXPECT_NEAR(seen.y, expected.y, 1e-3f);
}

class SurfaceSize : public EmbeddedPacing {
protected:
    int64_t clock = 0;
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            embedded::step(clock);
            clock += 16'666'667;
        }
    }
    // Taps at a view point on the main screen (its button reached and past its lock) and says
    // whether the loading scene followed.
    bool tapStartsTheGame(eng::Vec2 p) {
        embedded::touch(eng::TouchPhase::Began, 0, p);
        frames(1);
        embedded::touch(eng::TouchPhase::Ended, 0, p);
        for (int i = 0; i < 180; ++i) {
            if (embedded::runningSceneName() == "LoadingScreen") return true;
            frames(1);
        }
        return false;
    }
};

TEST_F(SurfaceSize, AfterASizeChangeTheFrameAndTapsAreThoseOfALaunchAtThatSize) {
    struct Change {
        const char* what;
        eng::Size from, to;
    };
    const Change changes[] = {
        {"a phone to a tablet", {1080.f, 2340.f}, {1536.f, 2048.f}},
        {"a tablet to a phone", {1536.f, 2048.f}, {720.f, 1280.f}},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        struct Seen {
            eng::Vec2 topLeft, bottomRight, centre;  // view corners in design units
            eng::Vec2 designOrigin, designTop;       // design corners in view pixels
            float bannerScale = 0.f;                 // the view's scale under a 137-pixel banner
            bool oldPixelsStart = false, newPixelsStart = false;
        };
        auto look = [&](bool resized) {
            Seen s;
            embedded::Setup setupAt = setup();
            setupAt.frame = resized ? c.from : c.to;
            std::string error;
            EXPECT_TRUE(embedded::create(setupAt, &error)) << error;
            clock = 0;
            frames(60);
            if (resized) embedded::surfaceChanged(c.to);
            frames(640);  // the main screen from 6 s, its button ready by 10 s
            eng::Director& d = eng::Director::instance();
            EXPECT_EQ(d.getFrameSize(), c.to);
            s.topLeft = d.convertViewToDesign({0.f, 0.f});
            s.bottomRight = d.convertViewToDesign({c.to.width, c.to.height});
            s.centre = d.convertViewToDesign({c.to.width / 2.f, c.to.height / 2.f});
            s.designOrigin = d.convertDesignToView({0.f, 0.f});
            s.designTop = d.convertDesignToView({768.f, 1024.f});
            EXPECT_EQ(embedded::runningSceneName(), "MainScreen");
            native::bannerAdScaleGet(2, 137.f);  // a banner shrinks the view, then goes
            frames(90);
            s.bannerScale = embedded::viewScaleY();
            native::bannerAdScaleFaild();
            frames(70);
            EXPECT_EQ(embedded::viewScaleY(), 1.f);
            if (resized) s.oldPixelsStart = tapStartsTheGame(playButtonInView(c.from.width, c.from.height));
            s.newPixelsStart = tapStartsTheGame(playButtonInView(c.to.width, c.to.height));
            embedded::end();
            return s;
        };
        const Seen fresh = look(false);
        const Seen changed = look(true);
        // The design rectangle fills the new frame, as at a launch at that size.
        expectNear(fresh.topLeft, {0.f, 1024.f});
        expectNear(fresh.bottomRight, {768.f, 0.f});
        expectNear(fresh.centre, {384.f, 512.f});
        expectNear(fresh.designOrigin, {0.f, c.to.height});
        expectNear(fresh.designTop, {c.to.width, 0.f});
        EXPECT_EQ(changed.topLeft, fresh.topLeft);
        EXPECT_EQ(changed.bottomRight, fresh.bottomRight);
        EXPECT_EQ(changed.centre, fresh.centre);
        EXPECT_EQ(changed.designOrigin, fresh.designOrigin);
        EXPECT_EQ(changed.designTop, fresh.designTop);
        // A banner's pixels are counted against the new frame's height.
        EXPECT_NEAR(fresh.bannerScale, 1.f - 137.f / c.to.height, 1e-4f);
        EXPECT_EQ(changed.bannerScale, fresh.bannerScale);
        // A tap on the play button in the new frame's pixels starts the game; the old pixels miss.
        EXPECT_TRUE(fresh.newPixelsStart);
        EXPECT_TRUE(changed.newPixelsStart);
        EXPECT_FALSE(changed.oldPixelsStart);
    }
}

TEST_F(SurfaceSize, SizesThatAreNoSizeAreIgnoredAndOneFromAnotherThreadComesAtTheNextStep) {
    std::string error;
    ASSERT_TRUE(embedded::create(setup(), &error)) << error;
    const eng::Size cases[] = {{0.f, 2340.f}, {1080.f, -1.f}, {0.f, 0.f}, {NAN, 1280.f}, {800.f, INFINITY}};
    for (eng::Size s : cases) embedded::surfaceChanged(s);
    // From another thread: taken at the next step.
    std::thread([] { embedded::surfaceChanged({800.f, 1280.f}); }).join();
    EXPECT_EQ(eng::Director::instance().getFrameSize(), (eng::Size{1080.f, 2340.f}));
    frames(1);
    EXPECT_EQ(eng::Director::instance().getFrameSize(), (eng::Size{800.f, 1280.f}));
}

}  // namespace

#endif
