#include "engine/backends/gles2_renderer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/texture.h"

namespace eng::backends {

// The GL objects of one context. Pictures uploaded into it refer to it weakly: a picture that
// outlives it (the context was lost, or the renderer is gone) leaves its texture alone.
struct Gles2Objects {
    Gles2Renderer* renderer = nullptr;
    GLuint program = 0;
    GLuint vbo = 0;
    GLint uScale = -1, uTextured = -1, uTex = -1;
    std::vector<GLuint> liveTextures;
    std::vector<GLuint> deadTextures;      // pictures gone: deleted at the next begin
    std::vector<GLuint> deadFramebuffers;  // render targets gone: likewise
};

namespace {

constexpr GLuint kPos = 0, kColor = 1, kUv = 2;

const char* kVertexShader = R"(
attribute vec2 a_pos;
attribute vec4 a_color;
attribute vec2 a_uv;
uniform vec2 u_scale;
varying vec4 v_color;
varying vec2 v_uv;
void main() {
    gl_Position = vec4(a_pos.x * u_scale.x - 1.0, 1.0 - a_pos.y * u_scale.y, 0.0, 1.0);
    v_color = a_color;
    v_uv = a_uv;
}
)";

const char* kFragmentShader = R"(
#ifdef GL_ES
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
#endif
uniform sampler2D u_tex;
uniform float u_textured;
varying vec4 v_color;
varying vec2 v_uv;
void main() {
    vec4 t = texture2D(u_tex, v_uv);
    gl_FragColor = v_color * mix(vec4(1.0), t, u_textured);
}
)";

// One upload of a picture into one context.
struct GlUpload {
    std::weak_ptr<Gles2Objects> owner;
    GLuint id = 0;
    unsigned revision = 0;
    int w = 0, h = 0;
    bool failed = false;
};

struct GlUploads {
    std::vector<GlUpload> list;
    ~GlUploads() {
        for (GlUpload& u : list)
            if (auto o = u.owner.lock(); o && u.id) o->deadTextures.push_back(u.id);
    }
};

bool sameOwner(const std::weak_ptr<Gles2Objects>& a, const std::shared_ptr<Gles2Objects>& b) {
    return !a.owner_before(b) && !b.owner_before(a);
}

GLuint compile(GLenum kind, const char* source, std::string& why) {
    const GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint done = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &done);
    if (!done) {
        char log[512] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        why = std::string("the shader does not compile: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

std::string glString(GLenum name) {
    const auto* s = reinterpret_cast<const char*>(glGetString(name));
    return s ? s : "";
}

// Straight-alpha blending as the software renderer does it: colour over, alpha accumulated.
void applyBlend(BlendMode b) {
    switch (b) {
        case BlendMode::Alpha:
        case BlendMode::Premultiplied:  // our pictures are straight: the same look is Alpha
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case BlendMode::Additive:
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            break;
        case BlendMode::Multiply:
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_DST_COLOR, GL_ZERO, GL_ZERO, GL_ONE);
            break;
        case BlendMode::Opaque: glDisable(GL_BLEND); break;
    }
}

void readFlipped(int w, int h, std::vector<unsigned char>& out) {
    const size_t row = static_cast<size_t>(w) * 4;
    out.assign(row * static_cast<size_t>(h), 0);
    if (w <= 0 || h <= 0) return;
    {
        const GlDriverCalls calls;
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    }
    std::vector<unsigned char> tmp(row);
    for (int y = 0; y < h / 2; ++y) {
        unsigned char* a = out.data() + static_cast<size_t>(y) * row;
        unsigned char* b = out.data() + static_cast<size_t>(h - 1 - y) * row;
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
}

int roundToInt(float v) { return static_cast<int>(std::lround(v)); }

}  // namespace

bool isCpuRasteriser(const std::string& glRenderer) {
    for (const char* name : {"llvmpipe", "softpipe", "swrast"})
        if (glRenderer.find(name) != std::string::npos) return true;
    return false;
}

// ---- render targets -----------------------------------------------------------------------------

class Gles2RenderTarget final : public RenderTarget {
public:
    Gles2RenderTarget(Gles2Renderer& r, int w, int h) : renderer_(r.self_), w_(w), h_(h) {}
    ~Gles2RenderTarget() override {
        if (auto o = made_.lock()) {
            if (tex_) o->deadTextures.push_back(tex_);
            if (fbo_) o->deadFramebuffers.push_back(fbo_);
        }
    }
    int width() const override { return w_; }
    int height() const override { return h_; }

    DrawContext& begin(Color4B clear, Size design) override {
        auto self = renderer_.lock();
        Gles2Renderer* r = self ? *self : nullptr;
        if (!r || !r->ok() || !make(*r)) {
            drawing_ = nullptr;
            return null_;
        }
        drawing_ = r;
        // Held premultiplied while drawn into (blending onto a transparent target then comes out
        // right); end gives straight colour back.
        const auto pm = [&](uint8_t c) { return static_cast<uint8_t>((c * clear.a + 127) / 255); };
        r->flush();
        r->useState();
        r->passes_.push_back(Gles2Renderer::Pass{r->passFbo_, r->passW_, r->passH_, r->sx_, r->sy_, r->clips_});
        r->startPass(fbo_, w_, h_, design, Color4B{pm(clear.r), pm(clear.g), pm(clear.b), clear.a});
        return *r;
    }

    void end(std::vector<unsigned char>& rgba) override {
        Gles2Renderer* r = drawing_;
        drawing_ = nullptr;
        if (!r || !renderer_.lock()) {
            rgba.assign(static_cast<size_t>(w_) * static_cast<size_t>(h_) * 4, 0);
            return;
        }
        r->flush();
        readFlipped(w_, h_, rgba);
        for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
            const unsigned a = rgba[i + 3];
            if (a == 0 || a == 255) continue;
            for (size_t k = 0; k < 3; ++k)
                rgba[i + k] = static_cast<unsigned char>(std::min(255u, (rgba[i + k] * 255u + a / 2) / a));
        }
        if (!r->passes_.empty()) {
            const Gles2Renderer::Pass p = r->passes_.back();
            r->passes_.pop_back();
            r->passFbo_ = p.framebuffer;
            r->passW_ = p.w;
            r->passH_ = p.h;
            r->sx_ = p.sx;
            r->sy_ = p.sy;
            r->clips_ = p.clips;
            r->bindOutput();
            r->applyClip();
        }
    }

private:
    // The framebuffer object in the renderer's current context (made again after a context loss).
    bool make(Gles2Renderer& r) {
        if (sameOwner(made_, r.objects_) && fbo_) return true;
        if (auto old = made_.lock()) {  // same context, an earlier failure
            if (tex_) old->deadTextures.push_back(tex_);
            if (fbo_) old->deadFramebuffers.push_back(fbo_);
        }
        tex_ = fbo_ = 0;
        made_ = r.objects_;
        if (w_ > r.maxTexture_ || h_ > r.maxTexture_) return false;
        const GlDriverCalls calls;
        glGenTextures(1, &tex_);
        glBindTexture(GL_TEXTURE_2D, tex_);
        r.boundTex_ = tex_;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w_, h_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &fbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex_, 0);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, r.passFbo_);
        if (!complete) std::fprintf(stderr, "engine: cannot make a %d x %d render target\n", w_, h_);
        return complete;
    }

    std::weak_ptr<Gles2Renderer*> renderer_;
    std::weak_ptr<Gles2Objects> made_;
    GLuint tex_ = 0, fbo_ = 0;
    int w_, h_;
    Gles2Renderer* drawing_ = nullptr;
    NullDrawContext null_;
};

std::unique_ptr<RenderTarget> Gles2Renderer::createRenderTarget(int width, int height) {
    if (width <= 0 || height <= 0 || !ok_) return nullptr;
    return std::make_unique<Gles2RenderTarget>(*this, width, height);
}

// ---- the renderer -------------------------------------------------------------------------------

Gles2Renderer::Gles2Renderer() : self_(std::make_shared<Gles2Renderer*>(this)) {
    batch_.reserve(6 * 1024);
    ok_ = makeObjects();
}

Gles2Renderer::~Gles2Renderer() {
    if (!objects_) return;
    // The context is still current: what was made in it goes with the renderer.
    const GlDriverCalls calls;
    Gles2Objects& o = *objects_;
    for (GLuint t : o.liveTextures) glDeleteTextures(1, &t);
    for (GLuint t : o.deadTextures)
        if (std::find(o.liveTextures.begin(), o.liveTextures.end(), t) == o.liveTextures.end()) glDeleteTextures(1, &t);
    for (GLuint f : o.deadFramebuffers) glDeleteFramebuffers(1, &f);
    if (o.vbo) glDeleteBuffers(1, &o.vbo);
    if (o.program) glDeleteProgram(o.program);
    o.liveTextures.clear();
    o.deadTextures.clear();
}

bool Gles2Renderer::makeObjects() {
    objects_ = std::make_shared<Gles2Objects>();
    objects_->renderer = this;
    uploads_ = 0;
    boundTex_ = 0;
    boundBlend_ = -1;
    boundTextured_ = -1;
    batch_.clear();
    batchTex_ = 0;
    const GlDriverCalls calls;
    glRenderer_ = glString(GL_RENDERER);
    glVersion_ = glString(GL_VERSION);
    if (glRenderer_.empty()) {
        error_ = "no GL context is current";
        return false;
    }
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture_);
    std::string why;
    const GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader, why);
    const GLuint fs = vs ? compile(GL_FRAGMENT_SHADER, kFragmentShader, why) : 0;
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        error_ = why;
        return false;
    }
    Gles2Objects& o = *objects_;
    o.program = glCreateProgram();
    glAttachShader(o.program, vs);
    glAttachShader(o.program, fs);
    glBindAttribLocation(o.program, kPos, "a_pos");
    glBindAttribLocation(o.program, kColor, "a_color");
    glBindAttribLocation(o.program, kUv, "a_uv");
    glLinkProgram(o.program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = 0;
    glGetProgramiv(o.program, GL_LINK_STATUS, &linked);
    if (!linked) {
        error_ = "the shaders do not link";
        glDeleteProgram(o.program);
        o.program = 0;
        return false;
    }
    o.uScale = glGetUniformLocation(o.program, "u_scale");
    o.uTextured = glGetUniformLocation(o.program, "u_textured");
    o.uTex = glGetUniformLocation(o.program, "u_tex");
    glGenBuffers(1, &o.vbo);
    error_.clear();
    return true;
}

bool Gles2Renderer::contextCreated() {
    // The old context took its objects with it: nothing of it is deleted now.
    if (objects_) {
        objects_->liveTextures.clear();
        objects_->deadTextures.clear();
        objects_->deadFramebuffers.clear();
    }
    passes_.clear();
    clips_.clear();
    ok_ = makeObjects();
    return ok_;
}

void Gles2Renderer::setOutput(unsigned framebuffer, int width, int height) {
    outFbo_ = framebuffer;
    outW_ = std::max(0, width);
    outH_ = std::max(0, height);
}

void Gles2Renderer::bindOutput() {
    const GlDriverCalls calls;
    glBindFramebuffer(GL_FRAMEBUFFER, passFbo_);
    glViewport(0, 0, passW_, passH_);
}

void Gles2Renderer::startPass(unsigned framebuffer, int w, int h, Size design, Color4B clear) {
    passFbo_ = framebuffer;
    passW_ = w;
    passH_ = h;
    clips_.clear();
    const float W = static_cast<float>(w), H = static_cast<float>(h);
    sx_ = design.width > 0.f && std::isfinite(design.width) ? W / design.width : 1.f;
    sy_ = design.height > 0.f && std::isfinite(design.height) ? H / design.height : 1.f;
    bindOutput();
    const GlDriverCalls calls;
    glDisable(GL_SCISSOR_TEST);
    glClearColor(clear.r / 255.f, clear.g / 255.f, clear.b / 255.f, clear.a / 255.f);
    glClear(GL_COLOR_BUFFER_BIT);
}

void Gles2Renderer::begin(Size design, Color4B clear) {
    ++stamp_;
    counts_ = Counts{};
    nonFinite_ = 0;
    batch_.clear();
    batchTex_ = 0;
    passes_.clear();
    if (!ok_) return;
    useState();
    startPass(outFbo_, outW_, outH_, design, clear);
}

void Gles2Renderer::useState() {
    {
        const GlDriverCalls calls;
        Gles2Objects& o = *objects_;
        for (GLuint t : o.deadTextures) {
            glDeleteTextures(1, &t);
            std::erase(o.liveTextures, t);
            if (boundTex_ == t) boundTex_ = 0;
        }
        for (GLuint f : o.deadFramebuffers) glDeleteFramebuffers(1, &f);
        o.deadTextures.clear();
        o.deadFramebuffers.clear();
        // Whoever shares the context may have changed its state: ours is set afresh.
        glUseProgram(o.program);
        glBindBuffer(GL_ARRAY_BUFFER, o.vbo);
        glEnableVertexAttribArray(kPos);
        glEnableVertexAttribArray(kColor);
        glEnableVertexAttribArray(kUv);
        glUniform1i(o.uTex, 0);
        glActiveTexture(GL_TEXTURE0);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_DITHER);
        boundTex_ = 0;
        boundBlend_ = -1;
        boundTextured_ = -1;
    }
}

void Gles2Renderer::finish() { flush(); }

DrawContext& Gles2Renderer::beginFrame(Size design) {
    begin(design, Color4B{0, 0, 0, 255});
    return *this;
}

void Gles2Renderer::endFrame() {
    while (!clips_.empty()) popClip();
    finish();
    lastFrame_ = counts_;
}

void Gles2Renderer::waitUntilDrawn() {
    flush();
    const GlDriverCalls calls;
    glFinish();
}

void Gles2Renderer::readRgba(std::vector<unsigned char>& out) {
    flush();
    if (!ok_) {
        out.assign(static_cast<size_t>(outW_) * static_cast<size_t>(outH_) * 4, 0);
        return;
    }
    {
        const GlDriverCalls calls;
        glBindFramebuffer(GL_FRAMEBUFFER, outFbo_);
    }
    readFlipped(outW_, outH_, out);
    const GlDriverCalls calls;
    glBindFramebuffer(GL_FRAMEBUFFER, passFbo_);
}

// ---- pictures -----------------------------------------------------------------------------------

void Gles2Renderer::prepareTexture(const Texture& tex) {
    if (tex.valid() && ok_) textureFor(tex);
}

GLuint Gles2Renderer::textureFor(const Texture& tex) {
    if (!tex.glData) tex.glData = std::make_shared<GlUploads>();
    auto* uploads = static_cast<GlUploads*>(tex.glData.get());
    GlUpload* up = nullptr;
    for (GlUpload& u : uploads->list)
        if (sameOwner(u.owner, objects_)) {
            up = &u;
            break;
        }
    if (up && up->failed) return 0;
    if (up && up->revision == tex.revision && up->id) return up->id;
    if (!up) {
        std::erase_if(uploads->list, [](const GlUpload& u) { return u.owner.expired(); });
        uploads->list.push_back(GlUpload{objects_, 0, 0, 0, 0, false});
        up = &uploads->list.back();
    }
    flush();  // the batch may still use the old copy

    const size_t need = static_cast<size_t>(tex.width) * static_cast<size_t>(tex.height) * 4;
    if (!tex.pixels || tex.pixels->size() < need) {
        std::fprintf(stderr, "engine: picture \"%s\" has fewer pixels than its size\n", tex.name.c_str());
        up->failed = true;
        return 0;
    }
    if (tex.width > maxTexture_ || tex.height > maxTexture_) {
        std::fprintf(stderr, "engine: cannot make picture \"%s\": %d x %d is larger than the GPU's largest (%d)\n",
                     tex.name.c_str(), tex.width, tex.height, maxTexture_);
        up->failed = true;
        return 0;
    }
    const GlDriverCalls calls;
    if (!up->id) {
        glGenTextures(1, &up->id);
        objects_->liveTextures.push_back(up->id);
    }
    glBindTexture(GL_TEXTURE_2D, up->id);
    boundTex_ = up->id;
    ++counts_.textureBinds;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    if (up->w != tex.width || up->h != tex.height) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, tex.width, tex.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, tex.pixels->data());
        up->w = tex.width;
        up->h = tex.height;
    } else {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, tex.width, tex.height, GL_RGBA, GL_UNSIGNED_BYTE, tex.pixels->data());
    }
    up->revision = tex.revision;
    ++uploads_;
    return up->id;
}

// ---- batching -----------------------------------------------------------------------------------

Gles2Renderer::Vertex* Gles2Renderer::reserve(GLuint tex, BlendMode blend, size_t n) {
    // Alpha and Premultiplied draw alike: one batch.
    const auto same = [](BlendMode a, BlendMode b) {
        const auto k = [](BlendMode m) { return m == BlendMode::Premultiplied ? BlendMode::Alpha : m; };
        return k(a) == k(b);
    };
    if (!batch_.empty() && (tex != batchTex_ || !same(blend, batchBlend_))) flush();
    batchTex_ = tex;
    batchBlend_ = blend;
    const size_t at = batch_.size();
    batch_.resize(at + n);
    return batch_.data() + at;
}

void Gles2Renderer::flush() {
    if (batch_.empty() || !ok_) {
        batch_.clear();
        return;
    }
    const GlDriverCalls calls;
    Gles2Objects& o = *objects_;
    const int blend = static_cast<int>(batchBlend_ == BlendMode::Premultiplied ? BlendMode::Alpha : batchBlend_);
    if (blend != boundBlend_) {
        applyBlend(static_cast<BlendMode>(blend));
        boundBlend_ = blend;
    }
    const int textured = batchTex_ ? 1 : 0;
    if (textured != boundTextured_) {
        glUniform1f(o.uTextured, static_cast<float>(textured));
        boundTextured_ = textured;
    }
    if (batchTex_ && batchTex_ != boundTex_) {
        glBindTexture(GL_TEXTURE_2D, batchTex_);
        boundTex_ = batchTex_;
        ++counts_.textureBinds;
    }
    glUniform2f(o.uScale, passW_ > 0 ? 2.f / static_cast<float>(passW_) : 0.f,
                passH_ > 0 ? 2.f / static_cast<float>(passH_) : 0.f);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch_.size() * sizeof(Vertex)), batch_.data(),
                 GL_STREAM_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    glVertexAttribPointer(kPos, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(Vertex, x)));
    glVertexAttribPointer(kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<const void*>(offsetof(Vertex, r)));
    glVertexAttribPointer(kUv, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(Vertex, u)));
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(batch_.size()));
    ++stamp_;
    ++counts_.drawCalls;
    counts_.vertices += batch_.size();
    batch_.clear();
}

// ---- DrawContext --------------------------------------------------------------------------------

void Gles2Renderer::drawQuad(const DrawQuad& q) {
    if (!ok_ || (!clips_.empty() && clips_.back().empty) || q.color.a == 0) return;
    GLuint t = 0;
    if (q.texture) {
        if (!q.texture->valid()) return;
        t = textureFor(*q.texture);
        if (!t) return;
    }
    const Affine m = Affine{sx_, 0.f, 0.f, -sy_, 0.f, static_cast<float>(passH_)} * q.toWorld;
    const float w = q.size.width, h = q.size.height;
    const float u0 = q.uvTopLeft.x, v0 = q.uvTopLeft.y, u1 = q.uvBottomRight.x, v1 = q.uvBottomRight.y;
    const Vec2 c[4] = {{m.tx, m.ty},
                       {m.a * w + m.tx, m.b * w + m.ty},
                       {m.a * w + m.c * h + m.tx, m.b * w + m.d * h + m.ty},
                       {m.c * h + m.tx, m.d * h + m.ty}};
    for (const Vec2& k : c)
        if (!std::isfinite(k.x) || !std::isfinite(k.y)) ++nonFinite_;
    // Quads wholly outside what can be seen (the output, or the clip in it) are left out.
    const Rect bounds = boundsOf(c);
    float x0 = 0.f, y0 = 0.f, x1 = static_cast<float>(passW_), y1 = static_cast<float>(passH_);
    if (!clips_.empty()) {
        const Clip& r = clips_.back();
        x0 = static_cast<float>(r.x), y0 = static_cast<float>(r.y);
        x1 = static_cast<float>(r.x + r.w), y1 = static_cast<float>(r.y + r.h);
    }
    if (cull_ && !(bounds.maxX() > x0 && bounds.minX() < x1 && bounds.maxY() > y0 && bounds.minY() < y1)) return;
    const Color4B k = q.color;
    Vertex* v = reserve(t, q.blend, 6);
    const Vertex bl{c[0].x, c[0].y, k.r, k.g, k.b, k.a, u0, v1};
    const Vertex br{c[1].x, c[1].y, k.r, k.g, k.b, k.a, u1, v1};
    const Vertex tr{c[2].x, c[2].y, k.r, k.g, k.b, k.a, u1, v0};
    const Vertex tl{c[3].x, c[3].y, k.r, k.g, k.b, k.a, u0, v0};
    v[0] = bl;
    v[1] = br;
    v[2] = tl;
    v[3] = tl;
    v[4] = br;
    v[5] = tr;
}

void Gles2Renderer::drawTriangles(const Texture* tex, const DrawVertex* v, size_t count, BlendMode blend) {
    if (!ok_ || !v || count < 3 || (!clips_.empty() && clips_.back().empty)) return;
    GLuint t = 0;
    if (tex) {
        if (!tex->valid()) return;
        t = textureFor(*tex);
        if (!t) return;
    }
    count -= count % 3;
    Vertex* out = reserve(t, blend, count);
    const size_t start = static_cast<size_t>(out - batch_.data());
    const float W = static_cast<float>(passW_), H = static_cast<float>(passH_);
    size_t kept = 0;
    for (size_t i = 0; i < count; i += 3) {
        Vertex* tri = out + kept;
        for (size_t k = 0; k < 3; ++k) {
            const DrawVertex& in = v[i + k];
            if (!std::isfinite(in.pos.x) || !std::isfinite(in.pos.y) || !std::isfinite(in.uv.x) || !std::isfinite(in.uv.y))
                ++nonFinite_;
            tri[k] = Vertex{in.pos.x * sx_, H - in.pos.y * sy_, in.color.r, in.color.g, in.color.b, in.color.a,
                            in.uv.x, in.uv.y};
        }
        const Vertex &p = tri[0], &q = tri[1], &r = tri[2];
        if (cull_ && ((p.x <= 0.f && q.x <= 0.f && r.x <= 0.f) || (p.x >= W && q.x >= W && r.x >= W) ||
            (p.y <= 0.f && q.y <= 0.f && r.y <= 0.f) || (p.y >= H && q.y >= H && r.y >= H)))
            continue;
        kept += 3;
    }
    batch_.resize(start + kept);
}

void Gles2Renderer::pushClip(const Rect& r) {
    Clip c{0, 0, 0, 0, true};
    const float H = static_cast<float>(passH_);
    const float x0 = r.minX() * sx_, x1 = r.maxX() * sx_;
    const float y0 = H - r.maxY() * sy_, y1 = H - r.minY() * sy_;
    if (!r.isEmpty() && std::isfinite(x0) && std::isfinite(x1) && std::isfinite(y0) && std::isfinite(y1)) {
        int l = std::max(0, roundToInt(x0)), t = std::max(0, roundToInt(y0));
        int rr = std::min(passW_, roundToInt(x1)), b = std::min(passH_, roundToInt(y1));
        if (!clips_.empty()) {
            const Clip& p = clips_.back();
            l = std::max(l, p.x);
            t = std::max(t, p.y);
            rr = std::min(rr, p.x + p.w);
            b = std::min(b, p.y + p.h);
        }
        if (rr > l && b > t && (clips_.empty() || !clips_.back().empty)) c = {l, t, rr - l, b - t, false};
    }
    flush();
    clips_.push_back(c);
    applyClip();
}

void Gles2Renderer::popClip() {
    if (clips_.empty()) return;
    flush();
    clips_.pop_back();
    applyClip();
}

void Gles2Renderer::applyClip() {
    const GlDriverCalls calls;
    if (clips_.empty() || clips_.back().empty) {
        glDisable(GL_SCISSOR_TEST);  // an empty clip draws nothing at all (checked when drawing)
        return;
    }
    const Clip& c = clips_.back();
    glEnable(GL_SCISSOR_TEST);
    glScissor(c.x, passH_ - (c.y + c.h), c.w, c.h);
}

}  // namespace eng::backends
