// The game's state as data, for dumps and tools: every global by its name with its value now,
// and every stored key with its type.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "engine/store.h"
#include "game/app/globals.h"

struct GlobalInfo {
    using Pair = std::array<float, 2>;  // (x, y) or (width, height)
    using Value = std::variant<bool, int32_t, int64_t, float, std::string, Pair, LookArray>;

    std::string name;
    Value value;
};

// Every global, in the order of the game's state tables.
std::vector<GlobalInfo> describeGlobals();

struct StoredKeyInfo {
    std::string key;
    eng::ValueType type;
};

// Every key the game keeps in the store, with the type it is written with.
const std::vector<StoredKeyInfo>& storedKeys();
