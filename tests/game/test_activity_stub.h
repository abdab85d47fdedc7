// What the front-end tests share: a fixture that records sounds and scene changes on top of the
// app fixture, and a small activity scene of the tests' own that carries the setting panel the way
// every activity does (its placement, its custom scale, the tall-screen squeeze).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/director.h"
#include "engine/events.h"
#include "engine/links.h"
#include "game/app/globals.h"
#include "game/app/scene_frame.h"
#include "game/scenes/SettingPanel.h"
#include "tests/game/app_fixture.h"

namespace frontend {

// An activity in miniature: the setting panel with the spa's, teeth's and bedtime's placement, and
// a record of the touches that reach the scene itself.
class StubActivity : public GameLayer {
public:
    static eng::Scene* createScene() { return makeScene<StubActivity>(); }
    // Where the next stub puts its panel.
    static inline PanelPlacement placement = PanelPlacement::spaTeethBedtime();

    bool init() override {
        settingPanel = SettingPanel::create();
        const SceneFrame frame = SceneFrame::activity(settingPanel, placement, true);
        beginFrame(frame);
        setScaleY(0.8f);
        endFrame(frame);
        return true;
    }
    std::string className() const override { return "StubActivity"; }
    bool onTouchesBegan(const eng::Touch&) override {
        touchesBegan.push_back(touchPoint);
        return true;
    }

    SettingPanel* settingPanel = nullptr;
    std::vector<eng::Vec2> touchesBegan;
};

class FrontEndTest : public apptest::AppTest {
protected:
    ~FrontEndTest() override {
        eng::audio().setObserver(nullptr);
        if (launched_) eng::Director::instance().setSceneSwapObserver(nullptr);
    }

    // The real launch, with sounds and scene changes recorded from the start.
    void launchApp() {
        bootAndLaunch();
        launched_ = true;
        eng::audio().setObserver([this](const eng::AudioEvent& e) { heard.push_back(e); });
        eng::Director::instance().setSceneSwapObserver(
            [this](eng::Scene* s) { scenes.push_back(sceneClassName(s)); });
    }

    // Launches and puts scene T in place of the splash at once.
    template <class T>
    T* launchInto() {
        launchApp();
        return show<T>();
    }

    // Replaces the running scene by a new T, runs the frame of the swap, and returns its layer
    // (a test that cannot get it cannot go on: the process ends with a message).
    template <class T>
    T* show() {
        eng::Director::instance().replaceScene(T::createScene());
        h().frames(1);
        return require(running<T>(), "the scene just shown");
    }

    template <class T>
    static T* require(T* p, const char* what) {
        if (!p) {
            std::fprintf(stderr, "missing: %s\n", what);
            std::abort();
        }
        return p;
    }

    // The running scene's layer if it is a T.
    template <class T>
    T* running() const {
        eng::Scene* s = eng::Director::instance().getRunningScene();
        return (s && !s->getChildren().empty()) ? dynamic_cast<T*>(s->getChildren().front()) : nullptr;
    }

    // The effects played since the last clear, by file name.
    std::vector<std::string> effects() const {
        std::vector<std::string> out;
        for (const eng::AudioEvent& e : heard)
            if (const auto* p = std::get_if<eng::EffectPlayed>(&e)) out.push_back(p->file);
        return out;
    }
    int effectCount(const std::string& file) const {
        int n = 0;
        for (const std::string& f : effects()) n += (f == file);
        return n;
    }
    void clearRecords() {
        heard.clear();
        fakeHost.clearCalls();
        eng::clearOpenedLinks();
    }

    // Taps a point given in a node's parent space (the space the scenes test it in).
    void tapInParentSpace(const eng::Node* node, eng::Vec2 local) {
        h().tap(node->getParent()->convertToWorldSpace(local));
    }

    // Waits out the panel's start lock, unfolds it with the gear and waits out the tap lock, so
    // that home and the sound switch can be tapped.
    void unfoldPanel(SettingPanel* panel) {
        h().advance(SettingPanel::kStartLock + 0.1);
        h().tapNode(panel->getGearButton());
        h().advance(SettingPanel::kTapLock + 0.1);
    }
    // Runs frames until the wall clock is in the middle of a second, so that a tap and the frame
    // after it read the same whole second.
    void alignToMidSecond() {
        while (nowMs() % 1000 < 300 || nowMs() % 1000 > 700) h().frames(1);
    }

    static bool dispatcherOn() { return eng::eventDispatcher().isEnabled(); }

    std::vector<eng::AudioEvent> heard;
    std::vector<std::string> scenes;

private:
    bool launched_ = false;
};

}  // namespace frontend
