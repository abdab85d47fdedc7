// The director: the view, the design resolution, the running scene and the frame loop.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "engine/events.h"
#include "engine/geometry.h"

namespace eng {

class Node;
class Scene;
class FrameDrawer;
struct Texture;

struct SurfaceAttributes {
    int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8, multisamples = 0;
};

enum class ResolutionPolicy { ExactFit };

class Director {
public:
    // The current engine's director (engine.h). Its end (the engine's) ends its scenes and overlay
    // and with them their actions, schedules and listeners, and drains the pool.
    static Director& instance();

    // ---- view -------------------------------------------------------------------------------
    void createView(const std::string& name, Size frameSize, SurfaceAttributes attrs = {});
    bool hasView() const { return hasView_; }
    const std::string& viewName() const { return viewName_; }
    const SurfaceAttributes& surfaceAttributes() const { return surface_; }
    Size getFrameSize() const { return frameSize_; }
    // The window was resized: the design rectangle is stretched onto the new frame.
    void setFrameSize(Size s);
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    bool hasDesignResolution() const { return designSet_; }
    // The design size once it is set; the frame size before.
    Size getWinSize() const;
    Size getVisibleSize() const { return getWinSize(); }
    Vec2 getVisibleOrigin() const { return {}; }
    // Frame pixels (origin top-left, y down) to design units (origin bottom-left, y up), and back.
    Vec2 convertViewToDesign(Vec2 view) const;
    Vec2 convertDesignToView(Vec2 design) const;
    void setDisplayStats(bool on) { displayStats_ = on; }
    bool isDisplayStats() const { return displayStats_; }

    // ---- scenes -----------------------------------------------------------------------------
    // With no scene running the scene starts at once; otherwise as replaceScene.
    void runWithScene(Scene* scene);
    // Takes effect at the swap point of the frame; the last request wins.
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return running_; }
    Scene* getPendingScene() const { return pending_; }
    // Called right after every swap with the new scene.
    void setSceneSwapObserver(std::function<void(Scene*)> f) { onSwap_ = std::move(f); }

    // The overlay: drawn over the running scene, outside its transform, always running.
    Node* overlay();

    // ---- frame loop -------------------------------------------------------------------------
    void setAnimationInterval(double seconds);
    double getAnimationInterval() const { return interval_; }
    void stopAnimation() { animating_ = false; }
    void startAnimation();
    bool isAnimating() const { return animating_; }
    // One frame: work handed over by other threads (engine/main_thread.h), queued input,
    // schedules and actions, the scene swap, drawing, the pool. While the loop is stopped only the
    // handed-over work runs.
    void stepFrame();
    // Time passing with no frames (the app in the background); work handed over by other
    // threads still runs.
    void passIdleTime(double seconds);
    double gameTime() const { return gameTime_; }
    uint64_t framesRun() const { return frames_; }
    // Draws every frame (engine/draw.h); none: frames run the logic only.
    void setFrameDrawer(FrameDrawer* d) { drawer_ = d; }
    FrameDrawer* frameDrawer() const { return drawer_; }
    // One picture of the running scene, then the overlay outside the scene's transform, at the
    // design size, through a drawer (nothing while no scene runs). Frames do it with the frame
    // drawer; a screenshot or a window in the background with their own.
    void drawFrame(FrameDrawer& drawer, bool withOverlay = true);

    // ---- input ------------------------------------------------------------------------------
    // Queued and delivered at the start of the next frame, each event on its own. A host's one door
    // for touches is queueTouchInView: frame pixels (origin top-left) and the finger's id, for a
    // finger down, moving, up or cancelled; scripts and tests queue in design units.
    void queueTouchInView(TouchPhase phase, int id, Vec2 viewPoint);
    void queueTouch(TouchPhase phase, int id, Vec2 designPoint);
    void queueKey(bool pressed, KeyCode code);
    size_t queuedEvents() const { return input_.size(); }
    // What a host's own screens take before the game (the desktop host's simulated ads): asked once
    // about each touch (in design units) and key, as it is delivered; what it takes reaches no
    // listener. One filter at a time; without one everything goes to the game.
    struct InputFilter {
        std::function<bool(TouchPhase phase, int id, Vec2 designPoint)> touch;
        std::function<bool(bool pressed, KeyCode code)> key;
    };
    void setInputFilter(InputFilter filter) { inputFilter_ = std::move(filter); }
    // Asks the filter now about the input queued that it has not been asked about: what it takes
    // leaves the queue, the rest waits for the next frame's delivery. Frames do it as they
    // deliver, and so does every step or idle time while the loop is stopped (the game in the
    // background behind a host's screen still lets the host hear). The desktop app also does it
    // before its host's pump, so that what the host takes is acted upon in that same step.
    void offerInputToFilter();

    // ---- wall clock -------------------------------------------------------------------------
    // Milliseconds since the epoch. Default: the system clock.
    void setWallClock(std::function<int64_t()> clock) { wallClock_ = std::move(clock); }
    int64_t wallClockMillis() const;

private:
    friend class Engine;
    Director() = default;
    ~Director();
    void deliverInput();
    void swapScenes();
    void enter(Scene* s);
    // Pictures a worker decoded ahead of need (TextureCache::preload) enter the cache and go to the
    // frame drawer for upload, a few megabytes a frame, before the frame's actions (and so before
    // any swap they ask for).
    void preparePreloadedPictures();

    bool hasView_ = false;
    std::string viewName_;
    SurfaceAttributes surface_;
    Size frameSize_;
    Size designSize_;
    bool designSet_ = false;
    bool displayStats_ = true;

    Scene* running_ = nullptr;
    Scene* pending_ = nullptr;
    Node* overlay_ = nullptr;
    InputFilter inputFilter_;
    std::function<void(Scene*)> onSwap_;

    double interval_ = 1.0 / 60.0;
    bool animating_ = true;
    bool zeroNextStep_ = false;
    double gameTime_ = 0.0;
    uint64_t frames_ = 0;
    FrameDrawer* drawer_ = nullptr;

    struct InputEvent {
        bool isKey = false;
        TouchPhase phase = TouchPhase::Began;
        int id = 0;
        Vec2 point;
        bool pressed = false;
        KeyCode key = KeyCode::Unknown;
        bool offered = false;  // the input filter was asked and left it
    };
    bool filterTakes(const InputEvent& e) const;
    std::deque<InputEvent> input_;
    std::function<int64_t()> wallClock_;
    std::deque<std::weak_ptr<Texture>> uploads_;
};

}  // namespace eng
