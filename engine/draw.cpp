#include "engine/draw.h"

#include "engine/node.h"

namespace eng {

Affine withDrawSqueeze(const Node& node, const Affine& nodeToWorld) {
    const float f = node.getDrawSqueezeX();
    if (f == 1.f) return nodeToWorld;
    // Scale x by f about the vertical centre line x = w / 2 of the node's own space.
    const float cx = node.getContentSize().width * 0.5f;
    const Affine squeeze{f, 0.f, 0.f, 1.f, cx - f * cx, 0.f};
    return nodeToWorld * squeeze;
}

}  // namespace eng
