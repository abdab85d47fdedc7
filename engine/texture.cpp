#include "engine/texture.h"

#include <cstdio>

#include "engine/files.h"
#include "engine/image_info.h"

namespace eng {

TexturePtr TextureCache::get(const std::string& name) {
    auto it = cache_.find(name);
    if (it != cache_.end()) return it->second;
    auto tex = std::make_shared<Texture>();
    tex->name = name;
    tex->fullPath = files().fullPathForFilename(name);
    if (tex->fullPath.empty() || !readPngSize(tex->fullPath, &tex->width, &tex->height)) {
        tex->width = tex->height = 0;
        if (reportedMissing_.insert(name).second)
            std::fprintf(stderr, "engine: picture not found or unreadable: \"%s\"\n", name.c_str());
    }
    cache_[name] = tex;
    return tex;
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
