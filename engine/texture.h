// Pictures by file name, cached. A picture is decoded when it is first asked for
// (engine/image_decoder.h), or ahead of need on a worker thread (TextureCache::preload): every
// picture, loaded or made at run time, is RGBA in `pixels`. The cache holds a bounded number of
// bytes and lets the least recently used pictures go first.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace eng {

class AssetSource;
// A number of its own for every picture made in this process, so that a picture made where a
// freed one lived is never taken for it.
inline uint64_t newTextureSerial() {
    static std::atomic<uint64_t> next{0};
    return ++next;
}

struct Texture {
    std::string name;      // as asked for, e.g. "Main Screen/play.png"
    std::string fullPath;  // "" when the file was not found (or the picture was made at run time)
    int width = 0;         // 0 x 0: missing or undecodable, drawn as nothing
    int height = 0;

    // A drawing backend keeps its uploaded copy here; it is released with the texture.
    mutable std::shared_ptr<void> backendData;
    // The GLES2 renderer's uploaded copy (engine/backends/gles2_renderer.h), likewise.
    mutable std::shared_ptr<void> glData;
    // 8-bit RGBA, straight alpha, row 0 at the top: width x height x 4 bytes.
    std::shared_ptr<std::vector<unsigned char>> pixels;
    unsigned revision = 0;  // bumped when pixels change (render textures, labels)
    uint64_t serial = newTextureSerial();

    bool valid() const { return width > 0 && height > 0; }
};

using TexturePtr = std::shared_ptr<Texture>;

struct DecodedImage;
// A picture of decoded pixels under a name (not cached).
TexturePtr makeTexture(const std::string& name, DecodedImage&& image);

class TextureCache {
public:
    // Room for several scenes' pictures (the game's are 47 MB as RGBA in all).
    static constexpr size_t kDefaultByteLimit = size_t{96} << 20;

    TextureCache() = default;
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The cached picture for a file name, decoded on the first call (or taken from a preload on
    // its way, waiting for it). A missing file ("engine: picture not found: "<name>"") or one
    // that cannot be decoded ("engine: picture "<name>" cannot be decoded: <the decoder's
    // reason>") is logged once and gives an empty picture.
    TexturePtr get(const std::string& name);
    // The cached picture for a name, or null; never loads.
    TexturePtr find(const std::string& name) const;
    // Registers a picture made at run time under a name.
    void put(const std::string& name, TexturePtr tex);
    // Empties the cache (preloads on their way are waited for and dropped); sprites keep the
    // pictures they show.
    void clear();
    size_t size() const { return cache_.size(); }

    // The bound on the pixel bytes the cache holds. Beyond it the least recently asked-for
    // pictures leave the cache, as long as nothing else holds them (a picture a sprite shows
    // stays: dropping it would only make a second copy when it is asked for again).
    void setByteLimit(size_t bytes);
    size_t byteLimit() const { return byteLimit_; }
    size_t bytes() const { return bytes_; }

    // Decodes these pictures on a worker thread; names cached or already on their way are left
    // out. Call from the main thread. They enter the cache when adoptPreloaded takes them (the
    // director does every frame) or when one of them is asked for.
    void preload(const std::vector<std::string>& names);
    // Puts the pictures decoded so far into the cache (with wait, every one on its way) and
    // returns them and those a get took from a preload since, for a renderer to upload ahead of
    // their first draw.
    std::vector<TexturePtr> adoptPreloaded(bool wait = false);
    // Pictures asked for by preload and not yet adopted.
    size_t preloadsPending() const;

private:
    struct Entry {
        TexturePtr tex;
        std::list<std::string>::iterator use;  // its place in uses_, most recent first
        size_t bytes = 0;
    };
    struct Decoded {
        std::string name;
        std::string fullPath;
        TexturePtr tex;       // null when it could not be had
        std::string problem;  // then the line to log
    };
    struct Batch {
        std::vector<std::string> names;
        std::future<std::vector<Decoded>> done;
    };

    // Reads through `source` (the files' asset source when the name was located), on any thread.
    static Decoded load(const std::string& name, const std::string& fullPath, const AssetSource* source);
    TexturePtr insert(Decoded&& d);
    void store(const std::string& name, TexturePtr tex);
    void touch(Entry& e);
    void evict();
    // Puts a batch's pictures into the cache; the good ones wait in fresh_ for adoptPreloaded.
    void adoptBatch(Batch& b);
    bool takeFromPreload(const std::string& name);
    void dropPreloads();

    std::unordered_map<std::string, Entry> cache_;
    std::list<std::string> uses_;
    size_t bytes_ = 0;
    size_t byteLimit_ = kDefaultByteLimit;
    std::unordered_set<std::string> reportedMissing_;
    std::list<Batch> batches_;
    std::vector<TexturePtr> fresh_;
};

TextureCache& textureCache();

}  // namespace eng
