/*
 * Writes the state of the running game as JSON and finds nodes by the picture they show. dumpState
 * opens the outer object and fills it from the globals, the store and the running scene; writeNode
 * then recurses through the scene's tree on the same JsonWriter. That writer keeps track of commas
 * and nesting, so each begin call here needs its end call on every path. nodesShowingPicture walks
 * a tree separately, in draw order, and shares pictureOf with the dump.
 */
#include "apps/velvetora/dump.h"

#include <functional>

#include "engine/director.h"
#include "engine/label.h"
#include "engine/particles.h"
#include "engine/progress.h"
#include "engine/sprite.h"
#include "engine/store.h"
#include "game/app/globals_dump.h"

namespace app {

namespace {

// The result points at the string that getTextureName refers to, not at a copy, so use it before
// the node changes or goes away. Null means a kind of node that is neither of these two.
const std::string* pictureOf(const eng::Node* n) {
    if (const auto* s = dynamic_cast<const eng::Sprite*>(n)) return &s->getTextureName();
    if (const auto* p = dynamic_cast<const eng::ProgressTimer*>(n)) return &p->getTextureName();
    return nullptr;
}

void pair(JsonWriter& w, float a, float b) { w.beginArray().value(a).value(b).endArray(); }

// Relies on the children being sorted by z, since the first loop stops at the first child that is
// not negative. With z values -2, -1, 0 and 3, two children are visited, then the node itself,
// then the other two.
void walkDrawOrder(const eng::Node* n, const std::function<void(const eng::Node*)>& f) {
    const auto& kids = n->getChildren();
    size_t i = 0;
    for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) walkDrawOrder(kids[i], f);
    f(n);
    for (; i < kids.size(); ++i) walkDrawOrder(kids[i], f);
}

void writeGlobal(JsonWriter& w, const GlobalInfo::Value& v) {
    // The branches are chosen at compile time, so each one has to compile only for its own type. A
    // new alternative in GlobalInfo::Value lands in the last branch and needs a matching
    // JsonWriter::value overload.
    std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, GlobalInfo::Pair>) {
                pair(w, x[0], x[1]);
            } else if constexpr (std::is_same_v<T, LookArray>) {
                w.beginArray();
                for (int32_t e : x) w.value(e);
                w.endArray();
            } else {
                w.value(x);
            }
        },
        v);
}

}  // namespace

// The writer must be at a place where a value may stand: after a key, inside an array or at the
// start.
void writeNode(JsonWriter& w, const eng::Node* n) {
    w.beginObject();
    w.key("kind").value(eng::nodeKindName(n->kind()));
    const std::string cls = n->className();
    if (!cls.empty()) w.key("class").value(cls);
    // This key is written for every node, with null when there is no picture, whereas "class",
    // "text", "percent" and "active" are left out when they do not apply.
    w.key("picture");
    if (const std::string* pic = pictureOf(n)) w.value(*pic);
    else w.null();
    // The braces select the int32_t overload and make the compiler reject a getter whose type
    // could lose bits on the way.
    w.key("tag").value(int32_t{n->getTag()});
    w.key("z").value(int32_t{n->getLocalZOrder()});
    w.key("position");
    pair(w, n->getPositionX(), n->getPositionY());
    w.key("anchor");
    pair(w, n->getAnchorPoint().x, n->getAnchorPoint().y);
    w.key("size");
    pair(w, n->getContentSize().width, n->getContentSize().height);
    const eng::Rect box = n->getWorldBoundingBox();
    w.key("box").beginArray().value(box.origin.x).value(box.origin.y).value(box.size.width).value(box.size.height).endArray();
    w.key("scale");
    pair(w, n->getScaleX(), n->getScaleY());
    w.key("rotation").value(n->getRotation());
    w.key("opacity").value(int32_t{n->getOpacity()});
    w.key("visible").value(n->isVisible());
    w.key("actions").value(int32_t{n->getNumberOfRunningActions()});
    if (const auto* label = dynamic_cast<const eng::Label*>(n)) w.key("text").value(label->getString());
    if (const auto* bar = dynamic_cast<const eng::ProgressTimer*>(n)) w.key("percent").value(bar->getPercentage());
    if (const auto* ps = dynamic_cast<const eng::ParticleSystem*>(n)) w.key("active").value(ps->isActive());
    w.key("children").beginArray();
    const auto& kids = n->getChildren();
    // Draw order: the children below the node (z < 0) come first in the sorted list already.
    for (const eng::Node* child : kids) writeNode(w, child);
    w.endArray();
    w.endObject();
}

// Looks at the scene itself first and then only at its direct children; names deeper in the tree
// are not considered.
std::string sceneClass(const eng::Node* scene) {
    if (!scene) return {};
    const std::string own = scene->className();
    if (!own.empty()) return own;
    for (const eng::Node* child : scene->getChildren()) {
        const std::string c = child->className();
        if (!c.empty()) return c;
    }
    return {};
}

std::string dumpState() {
    JsonWriter w;
    w.beginObject();
    w.key("globals").beginObject();
    for (const GlobalInfo& g : describeGlobals()) {
        w.key(g.name);
        writeGlobal(w, g.value);
    }
    w.endObject();
    w.key("store").beginObject();
    for (const auto& e : eng::store().entries()) {
        // The type is stored beside the value because the number alone cannot show it: a float of
        // 1 and an integer 1 are both written as 1.
        w.key(e.key).beginObject().key("type").value(eng::valueTypeName(e.type)).key("value");
        std::visit([&](const auto& x) { w.value(x); }, e.value);
        w.endObject();
    }
    w.endObject();
    w.key("scene");
    const eng::Node* scene = eng::Director::instance().getRunningScene();
    if (scene) {
        w.beginObject().key("class").value(sceneClass(scene)).key("node");
        writeNode(w, scene);
        w.endObject();
    } else {
        w.null();
    }
    w.endObject();
    return w.str() + "\n";
}

std::vector<const eng::Node*> nodesShowingPicture(const eng::Node* root, const std::string& picture) {
    std::vector<const eng::Node*> out;
    if (!root) return out;
    // The name must match exactly. Hidden nodes are included, as visibility is not tested, and of
    // two matches the later one in the list comes later in draw order.
    walkDrawOrder(root, [&](const eng::Node* n) {
        const std::string* pic = pictureOf(n);
        if (pic && *pic == picture) out.push_back(n);
    });
    return out;
}

}  // namespace app
