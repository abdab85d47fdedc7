// State dumps: one JSON object with the game's globals, the store and the running scene's tree.
//
//   {"globals": {"Win_SizeX": 768, "CurscreenSize": [768, 1024], "WhichMakeupApplyItem": [0, 1, ...], ...},
//    "store": {"AdScale": {"type": "float", "value": 1}, ...},
//    "scene": {"class": "MainScreen", "node": NODE}}
//
// NODE: {"kind", "class" (only for the game's own classes), "picture" (file name or null), "tag",
// "z", "position": [x, y] (parent space), "anchor": [x, y], "size": [w, h], "box": [x, y, w, h]
// (world, lower-left corner), "scale": [sx, sy], "rotation", "opacity", "visible", "actions"
// (running-action count), "children": [NODE ...] in draw order}, plus "text" for labels,
// "percent" for progress displays and "active" for particle emitters.
#pragma once

#include <string>
#include <vector>

#include "apps/velvetora/json.h"
#include "engine/node.h"

namespace app {

void writeNode(JsonWriter& w, const eng::Node* node);
// The whole dump of the running game (no scene: "scene" is null).
std::string dumpState();

// The class of a scene: the class its first named layer reports, or "" when none does.
std::string sceneClass(const eng::Node* scene);

// Nodes under root, in draw order (children with z < 0, the node, the other children), that
// show the picture (sprites and progress displays).
std::vector<const eng::Node*> nodesShowingPicture(const eng::Node* root, const std::string& picture);

}  // namespace app
