#include "engine/texture.h"

#include <cstdio>

#include "engine/files.h"
#include "engine/image_decoder.h"

namespace eng {

TexturePtr makeTexture(const std::string& name, DecodedImage&& image) {
    auto tex = std::make_shared<Texture>();
    tex->name = name;
    tex->width = image.width;
    tex->height = image.height;
    tex->pixels = std::make_shared<std::vector<unsigned char>>(std::move(image.rgba));
    return tex;
}

TexturePtr TextureCache::get(const std::string& name) {
    auto it = cache_.find(name);
    if (it != cache_.end()) return it->second;
    TexturePtr tex;
    const std::string fullPath = files().fullPathForFilename(name);
    std::string problem;
    if (fullPath.empty()) {
        problem = "engine: picture not found: \"" + name + "\"";
    } else {
        const std::vector<std::uint8_t> bytes = files().readFile(name);
        DecodedImage image;
        std::string why;
        if (bytes.empty())
            why = "empty or unreadable file";
        else if (decodeImage(bytes, image, why))
            tex = makeTexture(name, std::move(image));
        if (!tex) problem = "engine: picture \"" + name + "\" cannot be decoded: " + why;
    }
    if (!tex) {
        tex = std::make_shared<Texture>();
        tex->name = name;
        if (reportedMissing_.insert(name).second) std::fprintf(stderr, "%s\n", problem.c_str());
    }
    tex->fullPath = fullPath;
    cache_[name] = tex;
    return tex;
}

TexturePtr TextureCache::find(const std::string& name) const {
    auto it = cache_.find(name);
    return it == cache_.end() ? nullptr : it->second;
}

void TextureCache::put(const std::string& name, TexturePtr tex) { cache_[name] = std::move(tex); }

void TextureCache::clear() { cache_.clear(); }

void TextureCache::resetForTests() {
    cache_.clear();
    reportedMissing_.clear();
}

TextureCache& textureCache() {
    static TextureCache instance;
    return instance;
}

}  // namespace eng
