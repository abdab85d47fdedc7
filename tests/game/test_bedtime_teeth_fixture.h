// The bedtime and teeth brushing tests' common ground: the real launch, then the activity opened the
// way the level map or the next button opens it, with every sound effect heard and every scene
// change seen along the way, timed from the moment the activity's scene started.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/director.h"
#include "engine/particles.h"
#include "engine/progress.h"
#include "engine/sprite.h"
#include "game/app/scene_frame.h"
#include "game/scenes/LevelScreen.h"
#include "game/scenes/MainScreen.h"
#include "tests/game/app_fixture.h"

namespace activitytest {

struct HeardEffect {
    double t = 0.0;  // seconds since the activity's scene started
    std::string file;
    int id = 0;
    bool loop = false;
    bool found = true;  // the sound file was there
};

class ActivityTest : public apptest::AppTest {
protected:
    ~ActivityTest() override {
        eng::audio().setObserver(nullptr);
        eng::Director::instance().setSceneSwapObserver(nullptr);
    }

    // Launches the game, then opens scene T at once, as the level map or the setting panel does.
    template <class T>
    T* launchInto() {
        bootAndLaunch();
        listen();
        eng::Director::instance().replaceScene(T::createScene());
        h().frames(1);
        sceneStart_ = eng::Director::instance().gameTime();
        return running<T>();
    }

    // Launches the game and hears and sees everything from the launch on (times since the launch).
    void launchAndListen() {
        bootAndLaunch();
        listen();
        sceneStart_ = eng::Director::instance().gameTime();
    }

    // The running scene's layer when it is of class T, else null.
    template <class T>
    T* running() const {
        eng::Scene* s = eng::Director::instance().getRunningScene();
        if (!s || s->getChildren().empty()) return nullptr;
        return dynamic_cast<T*>(s->getChildren().front());
    }

    // Starts hearing effects and seeing scene changes (launchInto does it itself).
    void listen() {
        eng::audio().setObserver([this](const eng::AudioEvent& e) {
            if (const auto* p = std::get_if<eng::EffectPlayed>(&e)) heard.push_back({sceneTime(), p->file, p->id, p->loop, p->found});
            else if (std::holds_alternative<eng::AllEffectsStopped>(e)) stopAllTimes.push_back(sceneTime());
            else if (const auto* s = std::get_if<eng::EffectStopped>(&e)) stoppedIds.push_back(s->id);
        });
        eng::Director::instance().setSceneSwapObserver(
            [this](eng::Scene* s) { scenesSeen.push_back(sceneClassName(s)); });
    }

    // Seconds since the activity's scene started: the time its actions have run.
    double sceneTime() const { return eng::Director::instance().gameTime() - sceneStart_; }
    // Runs frames until `seconds` after the scene's start.
    void advanceTo(double seconds) {
        while (sceneTime() < seconds - 1e-9) h().frames(1);
    }
    // Runs frames until `done` holds, at most `limit` seconds; false when it never did.
    bool runUntil(const std::function<bool()>& done, double limit) {
        const double end = sceneTime() + limit;
        while (!done()) {
            if (sceneTime() > end) return false;
            h().frames(1);
        }
        return true;
    }

    // Taps `node` until the running scene is no longer `from` (a scene may lock its input for a
    // while after it starts); false when it never leaves within `limit` seconds.
    bool tapUntilLeaving(const std::string& from, const std::function<eng::Node*()>& node, double limit) {
        const double end = sceneTime() + limit;
        while (sceneClass() == from && sceneTime() < end) {
            if (eng::Node* n = node()) tap(n);
            h().advance(0.25);
        }
        return sceneClass() != from;
    }
    bool waitForScene(const std::string& name, double limit) {
        return runUntil([&] { return sceneClass() == name; }, limit);
    }
    // Launches and goes the way a player does: the splash, the main menu's play button, the
    // loading scene, the level map. The map, or null when the way is not open.
    LevelScreen* playToTheLevelMap() {
        launchAndListen();
        if (!waitForScene("MainScreen", 7.0)) return nullptr;
        MainScreen* menu = running<MainScreen>();
        if (!menu || !tapUntilLeaving("MainScreen", [&] { return menu->part(MainScreen::Part::Play); }, 15.0))
            return nullptr;
        if (!waitForScene("LevelScreen", 5.0)) return nullptr;
        return running<LevelScreen>();
    }
    // Whether `want` appears in `seen` in this order (other entries may come between).
    static bool inOrder(const std::vector<std::string>& seen, const std::vector<std::string>& want) {
        auto it = seen.begin();
        for (const std::string& w : want) {
            it = std::find(it, seen.end(), w);
            if (it == seen.end()) return false;
            ++it;
        }
        return true;
    }

    // How often an effect has been heard, and when first (-1 never).
    int timesHeard(const std::string& file) const {
        int n = 0;
        for (const HeardEffect& e : heard) n += e.file == file ? 1 : 0;
        return n;
    }
    double firstHeard(const std::string& file) const {
        for (const HeardEffect& e : heard)
            if (e.file == file) return e.t;
        return -1.0;
    }
    std::vector<std::string> heardFiles(size_t from = 0) const {
        std::vector<std::string> out;
        for (size_t i = from; i < heard.size(); ++i) out.push_back(heard[i].file);
        return out;
    }
    // Whether a looping effect of that file is playing now.
    bool isLoopPlaying(const std::string& file) const {
        auto* backend = dynamic_cast<eng::RecordingAudioBackend*>(eng::audio().backend());
        if (!backend) return false;
        for (const auto& e : backend->playingEffects())
            if (e.loop && e.file.size() >= file.size() && e.file.compare(e.file.size() - file.size(), file.size(), file) == 0)
                return true;
        return false;
    }

    // The first sprite showing the picture (test fails when there is none).
    eng::Sprite* sprite(const std::string& picture) {
        auto* s = dynamic_cast<eng::Sprite*>(h().firstByPicture(picture));
        EXPECT_NE(s, nullptr) << picture;
        return s;
    }
    // The bar progress display showing the picture.
    eng::ProgressTimer* bar(const std::string& picture) {
        for (eng::Node* n : h().findByKind(eng::NodeKind::Progress)) {
            auto* b = static_cast<eng::ProgressTimer*>(n);
            if (b->getTextureName() == picture) return b;
        }
        ADD_FAILURE() << "no bar showing " << picture;
        return nullptr;
    }
    // The particle emitter loaded from the file.
    eng::ParticleSystem* emitter(const std::string& file) {
        for (eng::Node* n : h().findByKind(eng::NodeKind::Particles)) {
            auto* p = static_cast<eng::ParticleSystem*>(n);
            if (p->getFileName() == file) return p;
        }
        ADD_FAILURE() << "no emitter " << file;
        return nullptr;
    }
    // Taps the middle of a node's world box.
    void tap(const eng::Node* n) { h().tapNode(n); }

    // The finger, tracked so that moves go on from where it is: down, one move, up, a frame each.
    void press(eng::Vec2 p) {
        finger = p;
        h().down(p);
        h().frames(1);
    }
    void slide(eng::Vec2 p) {
        finger = p;
        h().move(p);
        h().frames(1);
    }
    void lift() {
        h().up(finger);
        h().frames(1);
    }

    std::vector<HeardEffect> heard;
    std::vector<double> stopAllTimes;
    std::vector<int> stoppedIds;
    std::vector<std::string> scenesSeen;
    eng::Vec2 finger;

private:
    double sceneStart_ = 0.0;
};

}  // namespace activitytest
