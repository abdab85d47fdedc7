// Pictures by file name, cached; sizes read from the PNG header by the engine itself.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace eng {

struct Texture {
    std::string name;      // as asked for, e.g. "Main Screen/play.png"
    std::string fullPath;  // "" when the file was not found
    int width = 0;
    int height = 0;

    // A drawing backend keeps its uploaded copy here; it is released with the texture.
    mutable std::shared_ptr<void> backendData;
    // For pictures made at run time (render textures): RGBA pixels, row 0 at the top.
    std::shared_ptr<std::vector<unsigned char>> pixels;
    unsigned revision = 0;  // bumped when pixels change

    bool valid() const { return width > 0 && height > 0; }
};

using TexturePtr = std::shared_ptr<Texture>;

class TextureCache {
public:
    // The cached picture for a file name; a missing file is logged once and gives an empty picture.
    TexturePtr get(const std::string& name);
    // Registers a picture made at run time under a name.
    void put(const std::string& name, TexturePtr tex);
    // Empties the cache; sprites keep the pictures they show.
    void clear();
    // Empties the cache and forgets which names were reported, as in a fresh process.
    void resetForTests();
    size_t size() const { return cache_.size(); }

private:
    std::unordered_map<std::string, TexturePtr> cache_;
    std::unordered_set<std::string> reportedMissing_;
};

TextureCache& textureCache();

}  // namespace eng
