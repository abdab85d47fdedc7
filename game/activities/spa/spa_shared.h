// What the spa's files share: the sounds more than one of them plays, the first node of a row that
// a hit test finds, and a rectangle given at a design corner with a design size.
#pragma once

#include "engine/geometry.h"
#include "engine/sprite.h"
#include "game/app/layout.h"
#include "game/app/sounds.h"

namespace spa {

inline constexpr const char* kPluckSound = "eyebrow hair pick.mp3";
inline constexpr const char* kPutSound = "put sound.mp3";             // an eye patch or a juice put down

// The first of `nodes` that passes `hit`, or null; null entries (gaps in a row) are skipped.
template <class Nodes, class Hit>
eng::Sprite* FirstHit(const Nodes& nodes, Hit hit) {
    for (eng::Sprite* n : nodes)
        if (n && hit(n)) return n;
    return nullptr;
}

// The rectangle with its lower-left corner at design (x, y), DesignScaleX(w) wide, DesignScaleY(h) high.
inline eng::Rect DesignRect(float x, float y, float w, float h) {
    return {DesignPoint(x, y), eng::Size{DesignScaleX(w), DesignScaleY(h)}};
}

}  // namespace spa
