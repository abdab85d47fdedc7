// Drives the engine headless, the way a player would: a virtual clock advancing in 1/60 s frames,
// touches and taps at design coordinates or on nodes, the back key, background and foreground,
// and lookups of what the scene shows. The built asset folder is the one search path.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/geometry.h"
#include "engine/node.h"

namespace harness {

struct Options {
    eng::Size frameSize{768.f, 1024.f};
    bool setDesignResolution = true;  // 768 x 1024 portrait, 1024 x 768 landscape
    uint32_t seed = 1;
    int64_t wallClockStartMs = 1766400000000;  // 2025-12-22 10:40 UTC
};

class Harness {
public:
    explicit Harness(Options opts = {});
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    eng::Director& director() { return eng::Director::instance(); }
    const std::filesystem::path& dataDir() const { return dataDir_; }

    // ---- time -------------------------------------------------------------------------------
    void frames(int n = 1);
    // round(seconds x 60) frames.
    void advance(double seconds);
    // Moves only the wall clock on.
    void moveWallClock(double seconds) { clockOffsetMs_ += static_cast<int64_t>(seconds * 1000.0); }
    int64_t wallClockMs() const;

    // ---- input (design coordinates) ---------------------------------------------------------
    void down(eng::Vec2 p, int id = 0);
    void move(eng::Vec2 p, int id = 0);
    void up(eng::Vec2 p, int id = 0);
    // Down, one frame, up, one frame.
    void tap(eng::Vec2 p, int id = 0);
    void tapNode(const eng::Node* n, int id = 0) { tap(centerOf(n), id); }
    // Down, one linear move per frame for round(seconds x 60) frames, up, one frame.
    void drag(eng::Vec2 from, eng::Vec2 to, double seconds, int id = 0);
    void releaseKey(eng::KeyCode k);

    // ---- app life ---------------------------------------------------------------------------
    // The background and foreground hooks; by default they stop and start the frame loop.
    void setLifecycleHooks(std::function<void()> toBackground, std::function<void()> toForeground);
    void background();
    void foreground();
    // Time passing while in the background: no frames, but game time and the wall clock move.
    void idle(double seconds);

    // ---- what is shown ----------------------------------------------------------------------
    eng::Node* scene() const;
    static eng::Vec2 centerOf(const eng::Node* n);
    static eng::Rect worldBox(const eng::Node* n) { return n->getWorldBoundingBox(); }
    // Nodes in draw order under the running scene (or `root`).
    std::vector<eng::Node*> findByPicture(const std::string& picture, const eng::Node* root = nullptr) const;
    std::vector<eng::Node*> findByTag(int tag, const eng::Node* root = nullptr) const;
    std::vector<eng::Node*> findByKind(eng::NodeKind kind, const eng::Node* root = nullptr) const;
    std::vector<eng::Node*> findIf(const std::function<bool(const eng::Node*)>& pred,
                                   const eng::Node* root = nullptr) const;
    eng::Node* firstByPicture(const std::string& picture, const eng::Node* root = nullptr) const;

private:
    std::filesystem::path dataDir_;
    int64_t clockStartMs_;
    int64_t clockOffsetMs_ = 0;
    std::function<void()> toBackground_;
    std::function<void()> toForeground_;
};

}  // namespace harness
