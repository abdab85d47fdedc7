// The frame every screen of the game is built on: one layer class per scene, wrapped in an engine
// scene by its createScene, laid out in init between the common opening and closing steps:
//
//   bool LevelScreen::init() {
//       const SceneFrame frame = SceneFrame::menu(true);   // custom scale
//       beginFrame(frame);                                // custom scale, setting panel
//       ... the scene's own nodes ...
//       endFrame(frame);                                  // black strip, ad check, listeners
//       return true;
//   }
//   static eng::Scene* createScene() { return makeScene<LevelScreen>(); }
//
// Scenes that also offer a plain `create` (and the setting panel, which its scene adds itself):
//   static SpaView* create() { return createLayer<SpaView>(); }
//   static eng::Scene* createScene() { return wrapInScene(create()); }
#pragma once

#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/events.h"
#include "engine/geometry.h"
#include "engine/sprite.h"

// Where an activity scene puts its setting panel (added right after the custom scale).
struct PanelPlacement {
    enum class Scale {
        None,          // left at the panel's own scale
        ByCustomScaleY,  // y scale CustomScaleY
        Zero,          // uniform scale 0: present, but neither seen nor hit
    };
    int z = 10;
    Scale scale = Scale::None;
    float liftInI5 = 2.6f;  // multiples of I5_Height
    bool setY = false;      // false: added to the panel's y; true: the panel's y is set to it

    // The placements of the activity scenes.
    static constexpr PanelPlacement spaTeethBedtime() { return {10, Scale::ByCustomScaleY, 2.6f, false}; }
    static constexpr PanelPlacement coldDrinks() { return {10, Scale::None, 2.6f, false}; }
    static constexpr PanelPlacement gym() { return {5, Scale::None, 2.6f, false}; }
    static constexpr PanelPlacement makeUp() { return {5, Scale::ByCustomScaleY, 2.3f, false}; }
    static constexpr PanelPlacement dressUp() { return {50, Scale::ByCustomScaleY, 2.3f, false}; }
    static constexpr PanelPlacement hairStyling() { return {1, Scale::Zero, 2.2f, true}; }
};

inline constexpr const char* kBlackStripPicture = "DDBlack_Part.png";

// Which of the common members a scene has.
struct SceneFrame {
    bool customScale = false;          // sets CustomScaleX/Y before any node is made
    eng::Node* settingPanel = nullptr; // the activity's panel, made by the scene, added by the frame
    PanelPlacement panel;
    bool blackStrip = true;
    int blackStripZ = 10;
    bool adCheck = true;               // ChackAd every frame
    bool touchListener = true;
    bool keyListener = true;

    // The pictures the frame itself shows (the setting panel's are the panel's own).
    std::vector<std::string> pictures() const {
        return blackStrip ? std::vector<std::string>{kBlackStripPicture} : std::vector<std::string>{};
    }

    // Main screen, level screen, hair-style chooser: strip, ad check, touches and keys.
    static SceneFrame menu(bool customScale = false) {
        SceneFrame f;
        f.customScale = customScale;
        return f;
    }
    // Loading screen: strip and ad check only.
    static SceneFrame passive() {
        SceneFrame f;
        f.touchListener = false;
        f.keyListener = false;
        return f;
    }
    // Activity scenes: everything, with their setting panel.
    static SceneFrame activity(eng::Node* panel, PanelPlacement placement, bool customScale) {
        SceneFrame f;
        f.customScale = customScale;
        f.settingPanel = panel;
        f.panel = placement;
        return f;
    }
};

class GameLayer : public eng::Layer {
public:
    ~GameLayer() override = default;

    // Builds the scene; false means there is no scene layer (the factory then drops it).
    virtual bool init() { return true; }
    // The device back key and others; ignored unless a scene says otherwise.
    virtual void onKeyReleased(eng::KeyCode /*key*/) {}
    // Called with touchPoint already holding the touch in this layer's space. Returning true keeps
    // the touch's moves and end coming.
    virtual bool onTouchesBegan(const eng::Touch& /*touch*/) { return true; }
    virtual void onTouchesMoved(const eng::Touch& /*touch*/) {}
    virtual void onTouchesEnded(const eng::Touch& /*touch*/) {}

    // The per-frame ad check: while AdMob is suspended, ends the suspension once it is over.
    void ChackAd(float dt);

    eng::Vec2 getTouchPoint() const { return touchPoint; }
    eng::Sprite* getBlackStrip() const { return blackStrip_; }

protected:
    // The touch point: the current touch in this layer's own space, rewritten by every touch
    // callback before anything else.
    eng::Vec2 touchPoint;

    // Common steps before the scene's content: the custom scale, then the setting panel.
    void beginFrame(const SceneFrame& frame);
    // Common steps after it: black strip, ChackAd every frame, touch and key listeners, and the
    // event dispatcher switched on (a scene that left on a tap switched it off).
    void endFrame(const SceneFrame& frame);

private:
    eng::Sprite* blackStrip_ = nullptr;
};

// While a popup of its own holds the input (the parental gate), the scene layers' touch and key
// callbacks get nothing: touches that begin are not claimed, the moves and ends of earlier ones
// and key releases are dropped. The holder takes input through listeners of its own. One holder
// at a time; releasing by another node does nothing.
void HoldSceneInput(const eng::Node* holder);
void ReleaseSceneInput(const eng::Node* holder);
bool IsSceneInputHeld();
// Forgets any holder (a fresh process).
void ResetSceneInputHold();

// Makes a layer of class T and runs its init: the layer (in the autorelease pool until it is
// added somewhere) when init succeeds, null (and the layer gone) when it fails.
template <class T>
T* createLayer() {
    T* layer = new T();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    eng::pool().add(layer);
    return layer;
}

// Wraps a new layer of class T at z 0 in a new engine scene. A scene started while a banner still
// shrinks the view starts at that scale (only the running scene is scaled by the banner handling).
eng::Scene* wrapInScene(eng::Node* layer);

template <class T>
eng::Scene* makeScene() {
    return wrapInScene(createLayer<T>());
}

// The class name of a scene's layer (its first child), e.g. "MainScreen"; "" for none. Traces
// and dumps name scenes by it.
std::string sceneClassName(const eng::Node* scene);

// Replaces the running scene by a new scene of class T, without a transition.
template <class T>
void goToScene() {
    eng::Director::instance().replaceScene(T::createScene());
}
