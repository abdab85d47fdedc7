#include "engine/texture.h"
#include "engine/log.h"

#include <algorithm>
#include <chrono>
#include <utility>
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

namespace {
size_t pixelBytes(const TexturePtr& tex) { return tex && tex->pixels ? tex->pixels->size() : 0; }
}  // namespace

TextureCache::~TextureCache() { dropPreloads(); }

// Runs on the main thread or a worker: touches nothing of the cache nor the search paths.
TextureCache::Decoded TextureCache::load(const std::string& name, const std::string& fullPath, const AssetSource* source) {
    Decoded d;
    d.name = name;
    d.fullPath = fullPath;
    if (d.fullPath.empty()) {
        d.problem = "engine: picture not found: \"" + name + "\"";
        return d;
    }
    const std::vector<std::uint8_t> bytes = FileUtils::readLocation(fullPath, source);
    DecodedImage image;
    std::string why;
    if (bytes.empty())
        why = "empty or unreadable file";
    else if (decodeImage(bytes, image, why))
        d.tex = makeTexture(name, std::move(image));
    if (!d.tex) d.problem = "engine: picture \"" + name + "\" cannot be decoded: " + why;
    return d;
}

TexturePtr TextureCache::insert(Decoded&& d) {
    TexturePtr tex = std::move(d.tex);
    if (!tex) {
        tex = std::make_shared<Texture>();
        tex->name = d.name;
        if (reportedMissing_.insert(d.name).second) logFormat(LogLevel::Warn, "%s", d.problem.c_str());
    }
    tex->fullPath = d.fullPath;
    store(d.name, tex);
    return tex;
}

void TextureCache::store(const std::string& name, TexturePtr tex) {
    auto it = cache_.find(name);
    if (it != cache_.end()) {
        bytes_ -= it->second.bytes;
        uses_.erase(it->second.use);
        cache_.erase(it);
    }
    uses_.push_front(name);
    Entry e{std::move(tex), uses_.begin(), 0};
    // Recorded once, so that removal subtracts exactly what was added even if the texture's pixels
    // are resized later.
    e.bytes = pixelBytes(e.tex);
    bytes_ += e.bytes;
    cache_.emplace(name, std::move(e));
    evict();
}

// splice relinks the list node without copying it, so e.use stays valid.
void TextureCache::touch(Entry& e) { uses_.splice(uses_.begin(), uses_, e.use); }

void TextureCache::evict() {
    // From the least recently used on; the newest picture always stays.
    for (auto it = uses_.end(); bytes_ > byteLimit_ && it != uses_.begin();) {
        --it;
        if (it == uses_.begin()) break;
        auto entry = cache_.find(*it);
        if (entry->second.tex.use_count() > 1) continue;  // shown somewhere: dropping frees nothing
        bytes_ -= entry->second.bytes;
        cache_.erase(entry);
        // erase gives the following element, so the --it above lands on the next more recent name:
        // with uses_ C, B, A, dropping A yields end(), then B.
        it = uses_.erase(it);
    }
}

TexturePtr TextureCache::get(const std::string& name) {
    auto it = cache_.find(name);
    if (it == cache_.end() && takeFromPreload(name)) it = cache_.find(name);
    if (it != cache_.end()) {
        touch(it->second);
        return it->second.tex;
    }
    return insert(load(name, files().fullPathForFilename(name), files().assetSource().get()));
}

bool TextureCache::takeFromPreload(const std::string& name) {
    for (Batch& b : batches_)
        if (std::find(b.names.begin(), b.names.end(), name) != b.names.end()) {
            adoptBatch(b);
            // adoptBatch consumed the future, so this batch is no longer valid(). Removing it
            // destroys b, hence the immediate return.
            batches_.remove_if([](const Batch& x) { return !x.done.valid(); });
            return true;
        }
    return false;
}

TexturePtr TextureCache::find(const std::string& name) const {
    auto it = cache_.find(name);
    return it == cache_.end() ? nullptr : it->second.tex;
}

void TextureCache::put(const std::string& name, TexturePtr tex) { store(name, std::move(tex)); }

void TextureCache::clear() {
    dropPreloads();
    cache_.clear();
    uses_.clear();
    bytes_ = 0;
}

void TextureCache::setByteLimit(size_t bytes) {
    byteLimit_ = bytes;
    evict();
}

// ---- preloading ---------------------------------------------------------------------------------

void TextureCache::preload(const std::vector<std::string>& names) {
    std::unordered_set<std::string> wanted;
    for (const Batch& b : batches_) wanted.insert(b.names.begin(), b.names.end());
    Batch batch;
    for (const std::string& n : names)
        if (!n.empty() && !cache_.count(n) && wanted.insert(n).second) batch.names.push_back(n);
    if (batch.names.empty()) return;
    // Found here, on the main thread: the worker only reads and decodes.
    // The worker reads through the asset source of now (a host's reader may be called from it).
    std::vector<std::string> paths;
    for (const std::string& n : batch.names) paths.push_back(files().fullPathForFilename(n));
    batch.done = std::async(std::launch::async, [names = batch.names, paths = std::move(paths),
                                                 source = files().assetSource()] {
        std::vector<Decoded> out;
        out.reserve(names.size());
        for (size_t i = 0; i < names.size(); ++i) out.push_back(load(names[i], paths[i], source.get()));
        return out;
    });
    batches_.push_back(std::move(batch));
}

void TextureCache::adoptBatch(Batch& b) {
    for (Decoded& d : b.done.get()) {
        if (cache_.count(d.name)) continue;  // asked for and decoded meanwhile
        TexturePtr tex = insert(std::move(d));
        // The reference in fresh_ raises use_count above 1, which keeps evict from dropping the
        // picture before adoptPreloaded hands it over.
        if (tex->valid()) fresh_.push_back(std::move(tex));
    }
}

std::vector<TexturePtr> TextureCache::adoptPreloaded(bool wait) {
    // A zero timeout only polls, so without wait a batch still decoding is left for a later call.
    for (Batch& b : batches_)
        if (wait || b.done.wait_for(std::chrono::seconds(0)) == std::future_status::ready) adoptBatch(b);
    batches_.remove_if([](const Batch& x) { return !x.done.valid(); });
    return std::exchange(fresh_, {});
}

size_t TextureCache::preloadsPending() const {
    size_t n = 0;
    for (const Batch& b : batches_) n += b.names.size();
    return n;
}

void TextureCache::dropPreloads() {
    for (Batch& b : batches_)
        if (b.done.valid()) b.done.wait();
    batches_.clear();
    fresh_.clear();
}

}  // namespace eng
