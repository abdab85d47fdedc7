/*
 * Small checks and moves on single nodes that keep no state of their own; a null node or emitter
 * is accepted throughout.
 */
#include "game/app/scene_idioms.h"

#include <cmath>

#include "engine/audio.h"
#include "engine/node.h"
#include "engine/particles.h"
#include "game/app/layout.h"

void parkNode(eng::Node* node) {
    if (node) node->setPosition(kParkedPosition);
}

// The exact float comparison works because parkNode writes this same constant.
bool isParked(const eng::Node* node) { return node && node->getPosition() == kParkedPosition; }

bool isBusy(const eng::Node* node) { return node && node->getNumberOfRunningActions() != 0; }

eng::Rect PointRect(const eng::Node* node, float size, eng::Vec2 designShift) {
    if (!node) return {};
    const eng::Vec2 corner = node->getBoundingBox().center() + DesignPoint(designShift.x, designShift.y);
    return {corner, eng::Size{DesignScaleX(size), DesignScaleY(size)}};
}

void ToolCompleteBurst(eng::ParticleSystem* emitter, eng::Vec2 at, const char* sound) {
    if (emitter) {
        // Moved before the restart so that the new burst starts at the new place.
        emitter->setPosition(at);
        emitter->resetSystem();
    }
    eng::audio().playEffect(sound ? sound : kToolCompleteSound);
}

bool IsFinitePoint(eng::Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }
