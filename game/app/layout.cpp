/*
 * Turns design units into window units with one factor per axis, chosen by the window's
 * orientation and worked out afresh on each call.
 */
#include "game/app/layout.h"

#include "engine/director.h"

namespace {
eng::Size winSize() { return eng::Director::instance().getWinSize(); }
}  // namespace

float DesignScaleX(float a) {
    const eng::Size w = winSize();
    // A 1536 x 2048 window gives 1536 / 768 = 2, and 2048 x 1536 gives 2048 / 1024 = 2. A square
    // window divides by 1024 on both axes.
    return w.width / (w.width < w.height ? kDesignWidth : kDesignHeight) * a;
}

float DesignScaleY(float b) {
    const eng::Size w = winSize();
    return w.height / (w.width > w.height ? kDesignWidth : kDesignHeight) * b;
}

float UniformDesignScale() {
    const eng::Size w = winSize();
    const float fx = w.width / (w.width < w.height ? kDesignWidth : kDesignHeight);
    const float fy = w.height / (w.width > w.height ? kDesignWidth : kDesignHeight);
    // A 768 x 2048 window has factors 1 and 2, so this returns 1.5.
    return (fx + fy) / 2.f;
}

eng::Vec2 DesignPoint(float x, float y) { return {DesignScaleX(x), DesignScaleY(y)}; }
