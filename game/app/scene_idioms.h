// Small idioms the scenes share: parking nodes off screen, the busy guard, point rectangles for
// hit tests, and the burst that rewards a finished tool step.
#pragma once

#include <string>

#include "engine/geometry.h"

namespace eng {
class Node;
class ParticleSystem;
}

// Parking: nodes not in use wait far off screen.
inline constexpr eng::Vec2 kParkedPosition{100000.f, 100000.f};
void parkNode(eng::Node* node);
bool isParked(const eng::Node* node);

// The busy guard: a node that still runs an action accepts no tap (a null node is never busy).
bool isBusy(const eng::Node* node);

// A point rectangle of size s at a node: its lower-left corner is the centre of the node's bounding
// box (shifted by a design offset, if given), DesignScaleX(s) wide and DesignScaleY(s) high.
eng::Rect PointRect(const eng::Node* node, float size, eng::Vec2 designShift = {});

// The effect played with the tool-complete burst.
inline constexpr const char* kToolCompleteSound = "particle 1.mp3";
// The tool-complete burst: moves the scene's emitter (created stopped) to `at`, restarts it and
// plays `sound` once (kToolCompleteSound unless the scene has its own). A null emitter still plays
// the sound.
void ToolCompleteBurst(eng::ParticleSystem* emitter, eng::Vec2 at, const char* sound = kToolCompleteSound);

// Whether a point lies anywhere a finger can be (no NaN, no infinity): moves to such a point would
// carry a tool there for good.
bool IsFinitePoint(eng::Vec2 p);
