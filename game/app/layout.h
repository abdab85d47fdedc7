// The 768 x 1024 portrait design space and the helpers every scene places its nodes with.
// W and H are the director's window size at the moment of the call; after the launch hook they
// equal the design size, so the helpers hand back design values unchanged -- but every position and
// scale still goes through them, so the layout follows the window wherever it is evaluated.
#pragma once

#include "engine/geometry.h"

inline constexpr float kDesignWidth = 768.f;
inline constexpr float kDesignHeight = 1024.f;

// W / (768 if W < H, else 1024) x a
float DesignScaleX(float a);
// H / (768 if W > H, else 1024) x b
float DesignScaleY(float b);
// The mean of the two factors.
float UniformDesignScale();

// (DesignScaleX(x), DesignScaleY(y)): "at design (x, y)".
eng::Vec2 DesignPoint(float x, float y);
