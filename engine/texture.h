// Pictures by file name, cached. A picture is decoded when it is first asked for
// (engine/image_decoder.h): every picture, loaded or made at run time, is RGBA in `pixels`.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace eng {

struct Texture {
    std::string name;      // as asked for, e.g. "Main Screen/play.png"
    std::string fullPath;  // "" when the file was not found (or the picture was made at run time)
    int width = 0;         // 0 x 0: missing or undecodable, drawn as nothing
    int height = 0;

    // A drawing backend keeps its uploaded copy here; it is released with the texture.
    mutable std::shared_ptr<void> backendData;
    // 8-bit RGBA, straight alpha, row 0 at the top: width x height x 4 bytes.
    std::shared_ptr<std::vector<unsigned char>> pixels;
    unsigned revision = 0;  // bumped when pixels change (render textures, labels)

    bool valid() const { return width > 0 && height > 0; }
};

using TexturePtr = std::shared_ptr<Texture>;

struct DecodedImage;
// A picture of decoded pixels under a name (not cached).
TexturePtr makeTexture(const std::string& name, DecodedImage&& image);

class TextureCache {
public:
    // The cached picture for a file name, decoded on the first call. A missing file ("engine:
    // picture not found: "<name>"") or one that cannot be decoded ("engine: picture "<name>"
    // cannot be decoded: <the decoder's reason>") is logged once and gives an empty picture.
    TexturePtr get(const std::string& name);
    // The cached picture for a name, or null; never loads.
    TexturePtr find(const std::string& name) const;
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
