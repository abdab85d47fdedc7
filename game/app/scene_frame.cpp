#include "game/app/scene_frame.h"

#include "engine/director.h"
#include "game/app/globals.h"
#include "game/app/layout.h"
#include "game/app/view_scale.h"
#include "game/bridge/AdNetwork.h"

namespace {
const eng::Node* gInputHolder = nullptr;
}  // namespace

void HoldSceneInput(const eng::Node* holder) { gInputHolder = holder; }
void ReleaseSceneInput(const eng::Node* holder) {
    if (gInputHolder == holder) gInputHolder = nullptr;
}
bool IsSceneInputHeld() { return gInputHolder != nullptr; }
void ResetSceneInputHold() { gInputHolder = nullptr; }

void GameLayer::ChackAd(float) {
    if (isAdmobEnable) return;
    AdNetwork::getInstance()->IsAdmobDisableChack();
}

void GameLayer::beginFrame(const SceneFrame& frame) {
    // Comes before the panel because ByCustomScaleY reads CustomScaleY. Without customScale, the
    // panel uses whatever value earlier code left in that global.
    if (frame.customScale) {
        CustomScaleX = DesignScaleX(1.f);
        CustomScaleY = DesignScaleY(1.f);
    }
    if (eng::Node* panel = frame.settingPanel) {
        addChild(panel, frame.panel.z);
        switch (frame.panel.scale) {
            case PanelPlacement::Scale::None: break;
            case PanelPlacement::Scale::ByCustomScaleY: panel->setScaleY(CustomScaleY); break;
            case PanelPlacement::Scale::Zero: panel->setScale(0.f); break;
        }
        // With I5_Height 44 and liftInI5 2 the lift is 88: setY puts the panel at y 88, otherwise
        // a panel at y 100 moves to 188.
        const float lift = frame.panel.liftInI5 * static_cast<float>(I5_Height);
        panel->setPositionY(frame.panel.setY ? lift : panel->getPositionY() + lift);
    }
}

void GameLayer::endFrame(const SceneFrame& frame) {
    if (frame.blackStrip) {
        blackStrip_ = eng::Sprite::create(kBlackStripPicture);
        blackStrip_->setAnchorPoint({0.5f, 1.f});
        blackStrip_->setPosition(DesignScaleX(320.f), -125.f);
        blackStrip_->setScale(1.f);
        addChild(blackStrip_, frame.blackStripZ);
    }
    if (frame.adCheck) schedule([this](float dt) { ChackAd(dt); }, 0.f, "ChackAd");
    if (frame.touchListener) {
        auto listener = eng::TouchListener::create();
        listener->onBegan = [this](const eng::Touch& t) {
            if (IsSceneInputHeld()) return false;
            touchPoint = convertToNodeSpace(t.getLocation());
            return onTouchesBegan(t);
        };
        listener->onMoved = [this](const eng::Touch& t) {
            if (IsSceneInputHeld()) return;
            touchPoint = convertToNodeSpace(t.getLocation());
            onTouchesMoved(t);
        };
        listener->onEnded = [this](const eng::Touch& t) {
            if (IsSceneInputHeld()) return;
            touchPoint = convertToNodeSpace(t.getLocation());
            onTouchesEnded(t);
        };
        addTouchListener(listener);
        eng::eventDispatcher().setEnabled(true);
    }
    if (frame.keyListener) {
        auto listener = eng::KeyListener::create();
        listener->onReleased = [this](eng::KeyCode key) {
            if (!IsSceneInputHeld()) onKeyReleased(key);
        };
        addKeyListener(listener);
    }
}

eng::Scene* wrapInScene(eng::Node* layer) {
    eng::Scene* scene = eng::Scene::create();
    applyViewScaleToNewScene(scene);
    // A null layer still yields a scene, just without that child.
    if (layer) scene->addChild(layer, 0);
    return scene;
}

std::string sceneClassName(const eng::Node* scene) {
    // Names the front child rather than the scene itself, since wrapInScene puts the layer there
    // as a child. A null or childless scene gives an empty string.
    if (!scene || scene->getChildren().empty()) return {};
    return scene->getChildren().front()->className();
}
