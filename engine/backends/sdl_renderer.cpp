#include "engine/backends/sdl_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "engine/texture.h"

namespace eng::backends {

namespace {

// What a Texture's backendData holds for the SDL backend: one upload per renderer that drew it.
struct Upload {
    std::weak_ptr<RendererToken> owner;
    SDL_Texture* tex = nullptr;
    unsigned revision = 0;
    bool failed = false;
    uint64_t id = 0;  // new with every upload of new pixels: what the renderer's copies are made of
};

struct Uploads {
    std::vector<Upload> list;
    ~Uploads() {
        for (Upload& u : list)
            if (u.tex && !u.owner.expired()) SDL_DestroyTexture(u.tex);
    }
};

bool sameOwner(const std::weak_ptr<RendererToken>& a, const std::shared_ptr<RendererToken>& b) {
    return !a.owner_before(b) && !b.owner_before(a);
}

SDL_BlendMode sdlBlend(BlendMode b) {
    switch (b) {
        case BlendMode::Alpha: return SDL_BLENDMODE_BLEND;
        case BlendMode::Additive: return SDL_BLENDMODE_ADD;
        // Our pictures and vertex colours carry straight alpha; a file that asks for premultiplied
        // blending was made for pictures whose colour already holds the alpha, so on a straight
        // picture the same look is ordinary alpha blending.
        case BlendMode::Premultiplied: return SDL_BLENDMODE_BLEND;
        case BlendMode::Multiply: return SDL_BLENDMODE_MOD;
        case BlendMode::Opaque: return SDL_BLENDMODE_NONE;
    }
    return SDL_BLENDMODE_BLEND;
}

int roundToInt(float v) { return static_cast<int>(std::lround(v)); }

// A texture coordinate that SDL's software path turns back into texel k of n exactly: it takes
// the texel by truncating coordinate * size, so an inner edge is nudged a little into its texel.
float texelEdge(int k, int n) {
    if (k <= 0) return 0.f;
    if (k >= n) return 1.f;
    return (static_cast<float>(k) + 1.f / 64.f) / static_cast<float>(n);
}

}  // namespace

// ---- the software path's prepared copies -----------------------------------------------------

// Pictures drawn unrotated at a size other than their own are held scaled to that size once it
// has been drawn in two frames running, and drawn from the copy one to one (no stretch each
// frame); the copy's opaque interior is drawn with blending off. Bounded by bytes, the least
// recently drawn going first; a picture drawn at a new size drops its copies at other sizes.
struct SdlRenderer::Copies {
    struct Key {
        uint64_t upload;
        int sx, sy, sw, sh;  // the texels drawn
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            size_t h = std::hash<uint64_t>()(k.upload);
            for (int v : {k.sx, k.sy, k.sw, k.sh}) h = h * 1000003u ^ std::hash<int>()(v);
            return h;
        }
    };
    struct Variant {
        int w = 0, h = 0;  // pixels on the output
        uint64_t firstSeen = 0, lastSeen = 0, lastUse = 0;
        SDL_Texture* copy = nullptr;
        SDL_Rect inner{0, 0, 0, 0};  // wholly opaque part of the copy; empty when none is worth it
        size_t bytes = 0;
    };
    std::unordered_map<Key, std::vector<Variant>, KeyHash> pictures;
    // Turned pictures: their corners on the output (from the whole pixel above and left of them)
    // and texture coordinates, exactly as drawn.
    struct TurnKey {
        uint64_t upload;
        float corners[16];
        bool operator==(const TurnKey& o) const {
            return upload == o.upload && std::memcmp(corners, o.corners, sizeof corners) == 0;
        }
    };
    struct TurnHash {
        size_t operator()(const TurnKey& k) const {
            size_t h = std::hash<uint64_t>()(k.upload);
            for (float f : k.corners) h = h * 1000003u ^ std::hash<float>()(f);
            return h;
        }
    };
    std::unordered_map<TurnKey, Variant, TurnHash> turned;
    size_t bytes = 0;
    size_t budget = size_t{32} << 20;
    uint64_t uses = 0;

    ~Copies() {
        for (auto& [key, list] : pictures)
            for (Variant& v : list) drop(v);
        for (auto& [key, v] : turned) drop(v);
    }
    void drop(Variant& v) {
        if (v.copy) SDL_DestroyTexture(v.copy);
        bytes -= v.bytes;
        v.copy = nullptr;
        v.bytes = 0;
    }
    // Whether a copy of `need` bytes may be made now: within what may be made in one frame (half
    // the budget, so that no frame stalls making copies), and with room in the budget once
    // copies not drawn in this frame or the one before are dropped (dropping one still drawn would
    // only make it again: the pictures in use are larger than the budget).
    bool makeRoom(size_t need, uint64_t frame) {
        if (madeFrame != frame) madeFrame = frame, made = 0;
        if (made + need > budget / 2) return false;
        while (bytes + need > budget) {
            Variant* oldest = nullptr;
            auto consider = [&](Variant& v) {
                if (v.copy && v.lastSeen + 1 < frame && (!oldest || v.lastUse < oldest->lastUse)) oldest = &v;
            };
            for (auto& [key, list] : pictures)
                for (Variant& v : list) consider(v);
            for (auto& [key, v] : turned) consider(v);
            if (!oldest) return false;
            drop(*oldest);
        }
        made += need;
        return true;
    }
    uint64_t madeFrame = 0;
    size_t made = 0;  // bytes of copies made in frame madeFrame
    // Least recently drawn copies dropped until the bytes fit the limit.
    void evictTo(size_t limit) {
        while (bytes > limit) {
            Variant* oldest = nullptr;
            for (auto& [key, list] : pictures)
                for (Variant& v : list)
                    if (v.copy && (!oldest || v.lastUse < oldest->lastUse)) oldest = &v;
            for (auto& [key, v] : turned)
                if (v.copy && (!oldest || v.lastUse < oldest->lastUse)) oldest = &v;
            if (!oldest) return;
            drop(*oldest);
        }
    }
    // What has not been drawn for two seconds goes (pictures since freed among it).
    void prune(uint64_t frame) {
        for (auto it = pictures.begin(); it != pictures.end();) {
            std::erase_if(it->second, [&](Variant& v) {
                if (v.lastSeen + 120 >= frame) return false;
                drop(v);
                return true;
            });
            it = it->second.empty() ? pictures.erase(it) : std::next(it);
        }
        for (auto it = turned.begin(); it != turned.end();) {
            if (it->second.lastSeen + 120 >= frame) {
                ++it;
                continue;
            }
            drop(it->second);
            it = turned.erase(it);
        }
    }
};

size_t SdlRenderer::preparedCopyBytes() const { return copies_ ? copies_->bytes : 0; }

void SdlRenderer::setPreparedCopyBudget(size_t bytes) {
    if (!copies_) return;
    copies_->budget = bytes;
    copies_->evictTo(bytes);
}

namespace {

// The largest opaque rectangle found around the middle of an ARGB picture: the middle row's
// opaque run through the centre, grown up and down while those columns stay opaque. The whole
// picture when every pixel is opaque; empty when what is found is too small to pay.
SDL_Rect opaqueInterior(const unsigned char* argb, int pitch, int w, int h) {
    auto opaque = [&](int x, int y) {
        uint32_t v = 0;
        std::memcpy(&v, argb + static_cast<size_t>(y) * static_cast<size_t>(pitch) + static_cast<size_t>(x) * 4, 4);
        return (v >> 24) == 255;
    };
    auto rowOpaque = [&](int y, int x0, int x1) {
        for (int x = x0; x < x1; ++x)
            if (!opaque(x, y)) return false;
        return true;
    };
    const int my = h / 2, mx = w / 2;
    if (!opaque(mx, my)) return {0, 0, 0, 0};
    int l = mx, r = mx + 1;
    while (l > 0 && opaque(l - 1, my)) --l;
    while (r < w && opaque(r, my)) ++r;
    int t = my, b = my + 1;
    while (t > 0 && rowOpaque(t - 1, l, r)) --t;
    while (b < h && rowOpaque(b, l, r)) ++b;
    const long long inner = static_cast<long long>(r - l) * (b - t), all = static_cast<long long>(w) * h;
    if (inner * 4 < all || inner < 64 * 64) return {0, 0, 0, 0};
    return {l, t, r - l, b - t};
}

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer) : renderer_(renderer), token_(std::make_shared<RendererToken>()) {
    batch_.reserve(6 * 1024);
    if (renderer_ && SDL_GetRendererInfo(renderer_, &info_) != 0) info_ = SDL_RendererInfo{};
    // SDL's software rasteriser snaps texture coordinates to whole texels, so a corner cut at the
    // frame's edge would shift the picture by up to a texel there; it bounds its own work to the
    // clip anyway. The GPU ones interpolate in floating point: cutting changes nothing they show.
    cutsExactly_ = (info_.flags & SDL_RENDERER_SOFTWARE) == 0 && renderer_ != nullptr;
    software_ = (info_.flags & SDL_RENDERER_SOFTWARE) != 0 && renderer_ != nullptr;
    if (software_) copies_ = std::make_unique<Copies>();
    // GPU renderers take our RGBA bytes as they are (GL_RGBA); the software one draws from ARGB.
    for (Uint32 i = 0; i < info_.num_texture_formats; ++i)
        if (info_.texture_formats[i] == SDL_PIXELFORMAT_RGBA32 && (info_.flags & SDL_RENDERER_SOFTWARE) == 0)
            uploadFormat_ = SDL_PIXELFORMAT_RGBA32;
}

SdlRenderer::~SdlRenderer() {
    // Textures of this renderer die with it; pictures that still refer to them must know.
    token_.reset();
    const DriverCalls calls;
    copies_.reset();  // their textures before the renderer
    if (renderer_) SDL_DestroyRenderer(renderer_);
}

void SdlRenderer::begin(Size design, Color4B clear, bool clearAll) {
    ++stamp_;
    if (copies_ && ++frame_ % 60 == 0) copies_->prune(frame_);
    submitted_ = 0;
    nonFinite_ = 0;
    batch_.clear();
    batchTex_ = nullptr;
    clips_.clear();
    if (SDL_GetRendererOutputSize(renderer_, &outW_, &outH_) != 0) outW_ = outH_ = 0;
    sx_ = design.width > 0.f && std::isfinite(design.width) ? outWidth() / design.width : 1.f;
    sy_ = design.height > 0.f && std::isfinite(design.height) ? outHeight() / design.height : 1.f;
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, clear.a);
    if (clearAll) SDL_RenderClear(renderer_);
}

void SdlRenderer::finish() {
    flush();
    const DriverCalls calls;
    SDL_RenderFlush(renderer_);
}

DrawContext& SdlRenderer::beginFrame(Size design) {
    begin(design, Color4B{0, 0, 0, 255});
    return *this;
}

void SdlRenderer::endFrame() {
    while (!clips_.empty()) popClip();
    finish();
}

// ---- pictures -------------------------------------------------------------------------------

void SdlRenderer::prepareTexture(const Texture& tex) {
    if (tex.valid()) textureFor(tex);
}

SDL_Texture* SdlRenderer::textureFor(const Texture& tex) {
    // backendData is the backend's own (mutable) slot on the shared picture.
    if (!tex.backendData) tex.backendData = std::make_shared<Uploads>();
    auto* uploads = static_cast<Uploads*>(tex.backendData.get());

    Upload* up = nullptr;
    for (Upload& u : uploads->list)
        if (sameOwner(u.owner, token_)) {
            up = &u;
            break;
        }
    if (up && up->failed) return nullptr;
    if (up && up->revision == tex.revision) {
        uploadId_ = up->id;
        return up->tex;
    }

    if (!up) {
        std::erase_if(uploads->list, [](const Upload& u) { return u.owner.expired(); });
        uploads->list.push_back(Upload{token_, nullptr, 0, false});
        up = &uploads->list.back();
    }
    flush();  // the batch may still use the old copy

    // Every picture arrives as RGBA (decoded at load, drawn text, render targets).
    const size_t need = static_cast<size_t>(tex.width) * static_cast<size_t>(tex.height) * 4;
    if (!tex.pixels || tex.pixels->size() < need) {
        std::fprintf(stderr, "engine: picture \"%s\" has fewer pixels than its size\n", tex.name.c_str());
        up->failed = true;
        return nullptr;
    }
    int w = 0, h = 0;
    if (up->tex) SDL_QueryTexture(up->tex, nullptr, nullptr, &w, &h);
    if (!up->tex || w != tex.width || h != tex.height) {
        if (up->tex) SDL_DestroyTexture(up->tex);
        // Streaming on the software renderer: its pixels can then be read back (locked) for the
        // pre-scaled copies, which are made of what was uploaded.
        up->tex = SDL_CreateTexture(renderer_, uploadFormat_,
                                    software_ ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC, tex.width,
                                    tex.height);
        if (!up->tex) {
            std::fprintf(stderr, "engine: cannot make picture \"%s\": %s\n", tex.name.c_str(), SDL_GetError());
            up->failed = true;
            return nullptr;
        }
        SDL_SetTextureScaleMode(up->tex, SDL_ScaleModeLinear);
    }
    if (uploadFormat_ == SDL_PIXELFORMAT_RGBA32) {
        SDL_UpdateTexture(up->tex, nullptr, tex.pixels->data(), tex.width * 4);
    } else {
        // The software renderer's (streaming) texture takes the converted pixels straight in.
        void* into = nullptr;
        int pitch = 0;
        if (software_ && SDL_LockTexture(up->tex, nullptr, &into, &pitch) == 0) {
            SDL_ConvertPixels(tex.width, tex.height, SDL_PIXELFORMAT_RGBA32, tex.pixels->data(), tex.width * 4,
                              uploadFormat_, into, pitch);
            SDL_UnlockTexture(up->tex);
        } else {
            std::vector<unsigned char> argb(need);
            SDL_ConvertPixels(tex.width, tex.height, SDL_PIXELFORMAT_RGBA32, tex.pixels->data(), tex.width * 4,
                              uploadFormat_, argb.data(), tex.width * 4);
            SDL_UpdateTexture(up->tex, nullptr, argb.data(), tex.width * 4);
        }
    }
    up->revision = tex.revision;
    up->id = ++nextUploadId_;
    uploadId_ = up->id;
    return up->tex;
}

// ---- batching -------------------------------------------------------------------------------

SDL_Vertex* SdlRenderer::reserve(SDL_Texture* tex, BlendMode blend, size_t n) {
    if (!batch_.empty() && (tex != batchTex_ || blend != batchBlend_)) flush();
    batchTex_ = tex;
    batchBlend_ = blend;
    const size_t at = batch_.size();
    batch_.resize(at + n);
    return batch_.data() + at;
}

void SdlRenderer::flush() {
    if (batch_.empty()) return;
    const SDL_BlendMode mode = sdlBlend(batchBlend_);
    const DriverCalls calls;
    if (batchTex_)
        SDL_SetTextureBlendMode(batchTex_, mode);
    else
        SDL_SetRenderDrawBlendMode(renderer_, mode);
    SDL_RenderGeometry(renderer_, batchTex_, batch_.data(), static_cast<int>(batch_.size()), nullptr, 0);
    submitted_ += batch_.size();
    ++stamp_;
    batch_.clear();
}

void SdlRenderer::quad(SDL_Texture* tex, BlendMode blend, const Affine& m, Size size, SDL_Color color,
                       Vec2 uvTopLeft, Vec2 uvBottomRight, const Texture* picture) {
    // Corners of (0, 0, w, h): bottom-left, bottom-right, top-right, top-left (in turn round the
    // edge). The picture's top row (v0) belongs to the top edge y = h.
    const float w = size.width, h = size.height;
    const float u0 = uvTopLeft.x, v0 = uvTopLeft.y, u1 = uvBottomRight.x, v1 = uvBottomRight.y;
    const Corner c[4] = {{m.tx, m.ty, u0, v1},
                         {m.a * w + m.tx, m.b * w + m.ty, u1, v1},
                         {m.a * w + m.c * h + m.tx, m.b * w + m.d * h + m.ty, u1, v0},
                         {m.c * h + m.tx, m.d * h + m.ty, u0, v0}};
    for (const Corner& k : c)
        if (!std::isfinite(k.x) || !std::isfinite(k.y)) ++nonFinite_;
    if (clipGeometry_) {
        const Rect bounds = boundsOf(c);
        const float minX = bounds.minX(), maxX = bounds.maxX(), minY = bounds.minY(), maxY = bounds.maxY();
        // What can be seen: the output, or the clip inside it.
        float x0 = 0.f, y0 = 0.f, x1 = outWidth(), y1 = outHeight();
        if (!clips_.empty()) {
            const SDL_Rect& r = clips_.back().rect;
            x0 = static_cast<float>(r.x), y0 = static_cast<float>(r.y);
            x1 = static_cast<float>(r.x + r.w), y1 = static_cast<float>(r.y + r.h);
        }
        if (!(maxX > x0 && minX < x1 && maxY > y0 && minY < y1)) return;
        const float W = outWidth(), H = outHeight();
        if (cutsExactly_ && (minX < 0.f || maxX > W || minY < 0.f || maxY > H)) {
            clippedQuad(tex, blend, c, color);
            return;
        }
        // Prepared copies and cuts draw a picture as SDL would to within a level or so, but not
        // as SDL draws it cut at a damaged rectangle: a renderer that keeps its frame for redraws
        // in part draws every picture as SDL does, so that a part redrawn matches the whole.
        if (software_ && !keepsFrame_ && tex && picture && softwareQuad(tex, blend, c, color, *picture)) return;
    }
    SDL_Vertex* v = reserve(tex, blend, 6);
    v[0] = {{c[0].x, c[0].y}, color, {c[0].u, c[0].v}};
    v[1] = {{c[1].x, c[1].y}, color, {c[1].u, c[1].v}};
    v[2] = {{c[3].x, c[3].y}, color, {c[3].u, c[3].v}};
    v[3] = v[2];
    v[4] = v[1];
    v[5] = {{c[2].x, c[2].y}, color, {c[2].u, c[2].v}};
}

void SdlRenderer::clippedQuad(SDL_Texture* tex, BlendMode blend, const Corner* corners, SDL_Color color) {
    // The quad cut to the output, one edge at a time (a convex polygon stays convex: at most 8
    // corners). Positions and texture coordinates are affine along every edge, so the cut points
    // take their coordinates by linear interpolation, exactly.
    Corner a[8], b[8];
    int n = 4;
    std::copy(corners, corners + 4, a);
    const float W = outWidth(), H = outHeight();
    auto cut = [&](auto inside, auto at) {
        int m = 0;
        for (int i = 0; i < n; ++i) {
            const Corner& p = a[i];
            const Corner& q = a[(i + 1) % n];
            const bool pin = inside(p), qin = inside(q);
            if (pin) b[m++] = p;
            if (pin != qin) b[m++] = at(p, q);
        }
        n = m;
        std::copy(b, b + m, a);
    };
    auto lerp = [](const Corner& p, const Corner& q, float t) {
        return Corner{p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t, p.u + (q.u - p.u) * t, p.v + (q.v - p.v) * t};
    };
    auto atX = [&](float edge) {
        return [&lerp, edge](const Corner& p, const Corner& q) {
            Corner r = lerp(p, q, (edge - p.x) / (q.x - p.x));
            r.x = edge;
            return r;
        };
    };
    auto atY = [&](float edge) {
        return [&lerp, edge](const Corner& p, const Corner& q) {
            Corner r = lerp(p, q, (edge - p.y) / (q.y - p.y));
            r.y = edge;
            return r;
        };
    };
    cut([](const Corner& p) { return p.x >= 0.f; }, atX(0.f));
    if (n >= 3) cut([W](const Corner& p) { return p.x <= W; }, atX(W));
    if (n >= 3) cut([](const Corner& p) { return p.y >= 0.f; }, atY(0.f));
    if (n >= 3) cut([H](const Corner& p) { return p.y <= H; }, atY(H));
    if (n < 3) return;
    SDL_Vertex* v = reserve(tex, blend, static_cast<size_t>(n - 2) * 3);
    auto vertex = [&](const Corner& k) { return SDL_Vertex{{k.x, k.y}, color, {k.u, k.v}}; };
    for (int i = 1; i + 1 < n; ++i) {
        *v++ = vertex(a[0]);
        *v++ = vertex(a[i]);
        *v++ = vertex(a[i + 1]);
    }
}

// ---- DrawContext ----------------------------------------------------------------------------

void SdlRenderer::drawQuad(const DrawQuad& q) {
    if (!clips_.empty() && clips_.back().empty) return;
    if (q.color.a == 0) return;
    SDL_Texture* t = nullptr;
    if (q.texture) {
        if (!q.texture->valid()) return;
        t = textureFor(*q.texture);
        if (!t) return;
    }
    // Opacity 254 (a state marker of some scenes) draws as opaque on the software path, which would
    // otherwise take SDL's generic modulating blitter for a difference of one level.
    const Uint8 alpha = software_ && q.color.a == 254 ? 255 : q.color.a;
    quad(t, q.blend, designToPixels() * q.toWorld, q.size, SDL_Color{q.color.r, q.color.g, q.color.b, alpha},
         q.uvTopLeft, q.uvBottomRight, q.texture);
}

void SdlRenderer::drawTriangles(const Texture* tex, const DrawVertex* v, size_t count, BlendMode blend) {
    if (!v || count < 3) return;
    if (!clips_.empty() && clips_.back().empty) return;
    SDL_Texture* t = nullptr;
    if (tex) {
        if (!tex->valid()) return;
        t = textureFor(*tex);
        if (!t) return;
    }
    count -= count % 3;
    SDL_Vertex* out = reserve(t, blend, count);
    const float W = outWidth(), H = outHeight();
    size_t kept = 0;
    for (size_t i = 0; i < count; i += 3) {
        SDL_Vertex* tri = out + kept;
        for (size_t k = 0; k < 3; ++k) {
            const DrawVertex& in = v[i + k];
            if (!std::isfinite(in.pos.x) || !std::isfinite(in.pos.y) || !std::isfinite(in.uv.x) || !std::isfinite(in.uv.y))
                ++nonFinite_;
            tri[k].position = {in.pos.x * sx_, H - in.pos.y * sy_};
            tri[k].color = {in.color.r, in.color.g, in.color.b, software_ && in.color.a == 254 ? Uint8{255} : in.color.a};
            tri[k].tex_coord = {in.uv.x, in.uv.y};
        }
        // A triangle wholly beyond one edge of the output shows nothing.
        if (clipGeometry_) {
            const SDL_FPoint& p = tri[0].position;
            const SDL_FPoint& q = tri[1].position;
            const SDL_FPoint& r = tri[2].position;
            if ((p.x <= 0.f && q.x <= 0.f && r.x <= 0.f) || (p.x >= W && q.x >= W && r.x >= W) ||
                (p.y <= 0.f && q.y <= 0.f && r.y <= 0.f) || (p.y >= H && q.y >= H && r.y >= H))
                continue;
        }
        kept += 3;
    }
    batch_.resize(static_cast<size_t>(out - batch_.data()) + kept);
}

// ---- the software path's quads ---------------------------------------------------------------

void SdlRenderer::putQuad(SDL_Texture* tex, BlendMode blend, float x0, float y0, float x1, float y1, float u0, float v0,
                          float u1, float v1, SDL_Color color) {
    // (x0, y0) the top-left corner on the output, in the order quad() hands corners over.
    SDL_Vertex* v = reserve(tex, blend, 6);
    v[0] = {{x0, y1}, color, {u0, v1}};
    v[1] = {{x1, y1}, color, {u1, v1}};
    v[2] = {{x0, y0}, color, {u0, v0}};
    v[3] = v[2];
    v[4] = v[1];
    v[5] = {{x1, y0}, color, {u1, v0}};
}

bool SdlRenderer::softwareQuad(SDL_Texture* tex, BlendMode blend, const Corner* c, SDL_Color color, const Texture& pic) {
    // Corners on the output (y down): bottom-left, bottom-right, top-right, top-left.
    if (!(c[0].y == c[1].y && c[2].y == c[3].y && c[0].x == c[3].x && c[1].x == c[2].x))
        return turnedQuad(tex, blend, c, color, pic);
    const float left = c[0].x, right = c[1].x, top = c[3].y, bottom = c[0].y;
    const float u0 = c[0].u, u1 = c[1].u, v0 = c[3].v, v1 = c[0].v;
    // Mirrored or beyond the picture: as SDL draws it.
    if (!(right > left && bottom > top && u1 > u0 && v1 > v0 && u0 >= 0.f && v0 >= 0.f && u1 <= 1.f && v1 <= 1.f))
        return false;
    const float tw = static_cast<float>(pic.width), th = static_cast<float>(pic.height);
    // The texels and pixels SDL's software path takes for this rectangle (it truncates).
    SDL_Rect src{static_cast<int>(u0 * tw), static_cast<int>(v0 * th), 0, 0};
    src.w = static_cast<int>(u1 * tw) - src.x;
    src.h = static_cast<int>(v1 * th) - src.y;
    const SDL_Rect dst{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                       static_cast<int>(bottom - top)};
    if (src.w <= 0 || src.h <= 0 || dst.w <= 0 || dst.h <= 0) return false;
    if (src.w == dst.w && src.h == dst.h) return false;  // drawn one to one already

    // SDL cuts a stretch that crosses the clip's edge within the frame in its own way, sampling
    // differently from a whole copy: such a quad is left to it.
    if (!clips_.empty()) {
        const SDL_Rect& r = clips_.back().rect;
        if ((dst.x < r.x && r.x > 0) || (dst.y < r.y && r.y > 0) || (dst.x + dst.w > r.x + r.w && r.x + r.w < outW_) ||
            (dst.y + dst.h > r.y + r.h && r.y + r.h < outH_))
            return false;
    }
    Copies& copies = *copies_;
    auto& list = copies.pictures[Copies::Key{uploadId_, src.x, src.y, src.w, src.h}];
    auto it = std::find_if(list.begin(), list.end(), [&](const Copies::Variant& v) { return v.w == dst.w && v.h == dst.h; });
    bool resizing = false;  // drawn at another size in the frame before: zooming, say
    if (it == list.end()) {
        resizing = std::any_of(list.begin(), list.end(), [&](const Copies::Variant& v) { return v.lastSeen + 1 == frame_; });
        // A new size: copies at sizes not drawn this frame are of the size before.
        std::erase_if(list, [&](Copies::Variant& v) {
            if (v.lastSeen >= frame_) return false;
            copies.drop(v);
            return true;
        });
        Copies::Variant fresh;
        fresh.w = dst.w, fresh.h = dst.h, fresh.firstSeen = fresh.lastSeen = frame_;
        list.push_back(fresh);
        it = list.end() - 1;
    }
    Copies::Variant& var = *it;
    const bool stable = var.firstSeen < frame_;  // drawn at this size before, and at no other since
    var.lastSeen = frame_;
    const size_t need = static_cast<size_t>(dst.w) * static_cast<size_t>(dst.h) * 4;
    if (!var.copy && stable && copies.makeRoom(need, frame_)) {
        // Scaled as SDL scales it for a blended draw: its bilinear stretch of the texels into a
        // picture of the drawn size, made of the pixels uploaded.
        void* pixels = nullptr;
        int pitch = 0;
        SDL_Surface* from = nullptr;
        if (SDL_LockTexture(tex, nullptr, &pixels, &pitch) == 0)
            from = SDL_CreateRGBSurfaceWithFormatFrom(pixels, pic.width, pic.height, 32, pitch, uploadFormat_);
        SDL_Surface* to = SDL_CreateRGBSurfaceWithFormat(0, dst.w, dst.h, 32, uploadFormat_);
        SDL_Texture* copy = nullptr;
        if (from && to && SDL_SoftStretchLinear(from, &src, to, nullptr) == 0) {
            var.inner = opaqueInterior(static_cast<const unsigned char*>(to->pixels), to->pitch, dst.w, dst.h);
            copy = SDL_CreateTexture(renderer_, uploadFormat_, SDL_TEXTUREACCESS_STATIC, dst.w, dst.h);
            if (copy) SDL_UpdateTexture(copy, nullptr, to->pixels, to->pitch);
        }
        if (pixels) SDL_UnlockTexture(tex);
        if (to) SDL_FreeSurface(to);
        if (from) SDL_FreeSurface(from);
        if (copy) {
            var.copy = copy;
            var.bytes = need;
            copies.bytes += need;
        }
    }
    if (var.copy) {
        var.lastUse = ++copies.uses;
        const float x = static_cast<float>(dst.x), y = static_cast<float>(dst.y);
        auto part = [&](int px0, int py0, int px1, int py1, BlendMode mode) {
            if (px1 <= px0 || py1 <= py0) return;
            putQuad(var.copy, mode, x + static_cast<float>(px0), y + static_cast<float>(py0), x + static_cast<float>(px1),
                    y + static_cast<float>(py1), texelEdge(px0, dst.w), texelEdge(py0, dst.h), texelEdge(px1, dst.w),
                    texelEdge(py1, dst.h), color);
        };
        const SDL_Rect& in = var.inner;
        if (in.w > 0 && color.a == 255 && (blend == BlendMode::Alpha || blend == BlendMode::Premultiplied)) {
            // The opaque interior replaces what is beneath; the border round it blends.
            part(in.x, in.y, in.x + in.w, in.y + in.h, BlendMode::Opaque);
            part(0, 0, dst.w, in.y, blend);
            part(0, in.y + in.h, dst.w, dst.h, blend);
            part(0, in.y, in.x, in.y + in.h, blend);
            part(in.x + in.w, in.y, dst.w, in.y + in.h, blend);
        } else {
            part(0, 0, dst.w, dst.h, blend);
        }
        return true;
    }

    // Drawn scaled this frame. Crossing the frame's edge while its size changes, or mostly beyond
    // it, it is cut to the texels that show, so that SDL's temporary (as large as the whole quad)
    // is no larger than what shows. (The cut samples a little differently from the whole: a
    // picture at rest keeps the whole's look.)
    const int vx0 = 0, vy0 = 0, vx1 = outW_, vy1 = outH_;
    const long long shownW = std::min(vx1, dst.x + dst.w) - std::max(vx0, dst.x);
    const long long shownH = std::min(vy1, dst.y + dst.h) - std::max(vy0, dst.y);
    if (shownW <= 0 || shownH <= 0) return true;  // nothing of it shows
    const long long area = static_cast<long long>(dst.w) * dst.h;
    if (shownW * shownH >= area || (!resizing && shownW * shownH * 4 > area)) return false;
    // SDL maps the texels src onto the pixels dst; the cut keeps that mapping, at whole texels.
    auto cut = [](int d0, int dn, int s0, int sn, int lo, int hi, int& k0, int& k1, float& p0, float& p1) {
        const double per = static_cast<double>(sn) / dn;
        k0 = s0 + std::clamp(static_cast<int>(std::floor((std::max(lo, d0) - d0) * per)), 0, sn);
        k1 = s0 + std::clamp(static_cast<int>(std::ceil((std::min(hi, d0 + dn) - d0) * per)), 0, sn);
        p0 = static_cast<float>(d0 + (k0 - s0) / per);
        p1 = static_cast<float>(d0 + (k1 - s0) / per);
    };
    int kx0, kx1, ky0, ky1;
    float nx0, nx1, ny0, ny1;
    cut(dst.x, dst.w, src.x, src.w, vx0, vx1, kx0, kx1, nx0, nx1);
    cut(dst.y, dst.h, src.y, src.h, vy0, vy1, ky0, ky1, ny0, ny1);
    if (kx1 <= kx0 || ky1 <= ky0) return true;  // nothing of it shows
    putQuad(tex, blend, nx0, ny0, nx1, ny1, texelEdge(kx0, pic.width), texelEdge(ky0, pic.height),
            texelEdge(kx1, pic.width), texelEdge(ky1, pic.height), color);
    return true;
}

bool SdlRenderer::turnedQuad(SDL_Texture* tex, BlendMode blend, const Corner* c, SDL_Color color, const Texture& pic) {
    // Transparent pixels round the turned picture add nothing in these modes (they would darken
    // a multiplication and replace what is beneath an opaque draw).
    if (blend != BlendMode::Alpha && blend != BlendMode::Premultiplied && blend != BlendMode::Additive) return false;
    float minX = c[0].x, maxX = c[0].x, minY = c[0].y, maxY = c[0].y;
    for (int i = 1; i < 4; ++i) {
        minX = std::min(minX, c[i].x), maxX = std::max(maxX, c[i].x);
        minY = std::min(minY, c[i].y), maxY = std::max(maxY, c[i].y);
    }
    const float ox = std::floor(minX), oy = std::floor(minY);
    const int w = static_cast<int>(std::ceil(maxX) - ox), h = static_cast<int>(std::ceil(maxY) - oy);
    Copies& copies = *copies_;
    if (w <= 0 || h <= 0 || static_cast<size_t>(w) * static_cast<size_t>(h) * 4 > copies.budget / 2) return false;
    // SDL's rasteriser cuts a triangle at the frame's edge (and the clip) in a way of its own: one
    // that crosses it is left to it.
    int vx0 = 0, vy0 = 0, vx1 = outW_, vy1 = outH_;
    if (!clips_.empty()) {
        const SDL_Rect& r = clips_.back().rect;
        vx0 = r.x, vy0 = r.y, vx1 = r.x + r.w, vy1 = r.y + r.h;
    }
    if (ox < static_cast<float>(vx0) || oy < static_cast<float>(vy0) || ox + static_cast<float>(w) > static_cast<float>(vx1) ||
        oy + static_cast<float>(h) > static_cast<float>(vy1))
        return false;
    Copies::TurnKey key{uploadId_, {}};
    for (int i = 0; i < 4; ++i) {
        key.corners[i * 4] = c[i].x - ox;
        key.corners[i * 4 + 1] = c[i].y - oy;
        key.corners[i * 4 + 2] = c[i].u;
        key.corners[i * 4 + 3] = c[i].v;
    }
    auto [it, fresh] = copies.turned.try_emplace(key);
    Copies::Variant& var = it->second;
    if (fresh) var.w = w, var.h = h, var.firstSeen = frame_;
    var.lastSeen = frame_;
    const size_t need = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
    if (!var.copy && var.firstSeen < frame_ && copies.makeRoom(need, frame_)) {
        // Turned once by SDL's own triangle rasteriser, unblended onto transparent pixels, at the
        // same place within a pixel: what a blended draw of it puts down, ready to blend.
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, uploadFormat_);
        SDL_Renderer* aside = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
        SDL_Texture* from = aside ? SDL_CreateTexture(aside, uploadFormat_, SDL_TEXTUREACCESS_STATIC, pic.width, pic.height)
                                  : nullptr;
        void* pixels = nullptr;
        int pitch = 0;
        if (from && SDL_LockTexture(tex, nullptr, &pixels, &pitch) == 0) {
            SDL_UpdateTexture(from, nullptr, pixels, pitch);
            SDL_UnlockTexture(tex);
            SDL_SetTextureScaleMode(from, SDL_ScaleModeLinear);
            SDL_SetTextureBlendMode(from, SDL_BLENDMODE_NONE);
            const SDL_Color white{255, 255, 255, 255};
            auto at = [&](int i) {
                return SDL_Vertex{{key.corners[i * 4], key.corners[i * 4 + 1]}, white, {c[i].u, c[i].v}};
            };
            const SDL_Vertex v[6] = {at(0), at(1), at(3), at(3), at(1), at(2)};
            SDL_RenderGeometry(aside, from, v, 6, nullptr, 0);
            SDL_RenderFlush(aside);
            var.copy = SDL_CreateTexture(renderer_, uploadFormat_, SDL_TEXTUREACCESS_STATIC, w, h);
            if (var.copy) {
                SDL_UpdateTexture(var.copy, nullptr, surface->pixels, surface->pitch);
                var.bytes = need;
                copies.bytes += need;
            }
        }
        if (from) SDL_DestroyTexture(from);
        if (aside) SDL_DestroyRenderer(aside);
        if (surface) SDL_FreeSurface(surface);
    }
    if (!var.copy) return false;
    var.lastUse = ++copies.uses;
    putQuad(var.copy, blend, ox, oy, ox + static_cast<float>(w), oy + static_cast<float>(h), 0.f, 0.f, 1.f, 1.f, color);
    return true;
}

void SdlRenderer::pushClip(const Rect& r) {
    Clip c{{0, 0, 0, 0}, true};
    const float x0 = r.minX() * sx_, x1 = r.maxX() * sx_;
    const float y0 = outHeight() - r.maxY() * sy_, y1 = outHeight() - r.minY() * sy_;
    if (!r.isEmpty() && std::isfinite(x0) && std::isfinite(x1) && std::isfinite(y0) && std::isfinite(y1)) {
        int l = std::max(0, roundToInt(x0)), t = std::max(0, roundToInt(y0));
        int rr = std::min(outW_, roundToInt(x1)), b = std::min(outH_, roundToInt(y1));
        if (!clips_.empty()) {
            const SDL_Rect& p = clips_.back().rect;
            l = std::max(l, p.x);
            t = std::max(t, p.y);
            rr = std::min(rr, p.x + p.w);
            b = std::min(b, p.y + p.h);
        }
        if (rr > l && b > t && (clips_.empty() || !clips_.back().empty)) c = {{l, t, rr - l, b - t}, false};
    }
    flush();
    clips_.push_back(c);
    applyClip();
}

void SdlRenderer::popClip() {
    if (clips_.empty()) return;
    flush();
    clips_.pop_back();
    applyClip();
}

void SdlRenderer::applyClip() {
    if (clips_.empty() || clips_.back().empty)
        SDL_RenderSetClipRect(renderer_, nullptr);  // an empty clip draws nothing at all (checked above)
    else
        SDL_RenderSetClipRect(renderer_, &clips_.back().rect);
}

}  // namespace eng::backends
