// Our GLES2 renderer on its own, in an off-screen EGL context: batching by picture and blend (draw
// calls and texture binds counted), and frames that follow the surface's size when it changes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/backends/egl_context.h"
#include "engine/backends/gles2_renderer.h"
#include "engine/texture.h"
#include "tests/engine/test_draw_support.h"

namespace {

using eng::backends::EglContext;
using eng::backends::Gles2Renderer;

eng::TexturePtr picture(const std::string& name, eng::Color4B c) {
    auto t = std::make_shared<eng::Texture>();
    t->name = name;
    t->width = 4;
    t->height = 4;
    t->pixels = std::make_shared<std::vector<unsigned char>>();
    for (int i = 0; i < 16; ++i) t->pixels->insert(t->pixels->end(), {c.r, c.g, c.b, c.a});
    return t;
}

class Gles2RendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        context = EglContext::create(64, 64, &why);
        if (!context) {
            if (drawtest::gpuRequired()) FAIL() << "no EGL context: " << why;
            GTEST_SKIP() << "no EGL context here: " << why;
        }
        renderer = std::make_unique<Gles2Renderer>();
        ASSERT_TRUE(renderer->ok()) << renderer->error();
        renderer->setOutput(context->framebuffer(), 64, 64);
    }
    void TearDown() override { renderer.reset(); }

    // A quad of the picture (or the colour alone) over the design rectangle (x, y, w, h).
    void quad(const eng::Texture* tex, float x, float y, float w, float h, eng::BlendMode blend = eng::BlendMode::Alpha,
              eng::Color4B colour = {255, 255, 255, 255}) {
        eng::DrawQuad q;
        q.texture = tex;
        q.toWorld = eng::Affine{1.f, 0.f, 0.f, 1.f, x, y};
        q.size = {w, h};
        q.color = colour;
        q.blend = blend;
        renderer->drawQuad(q);
    }
    eng::Color4B at(const std::vector<unsigned char>& rgba, int w, int x, int y) {
        const unsigned char* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }

    std::unique_ptr<EglContext> context;
    std::unique_ptr<Gles2Renderer> renderer;
};

TEST_F(Gles2RendererTest, OneDrawCallPerRunOfTheSamePictureAndBlend) {
    const eng::TexturePtr a = picture("a", drawtest::kRed), b = picture("b", drawtest::kBlue);
    struct Case {
        const char* name;
        std::vector<std::pair<const eng::Texture*, eng::BlendMode>> quads;
        size_t drawCalls, binds;
    };
    const eng::BlendMode alpha = eng::BlendMode::Alpha, add = eng::BlendMode::Additive;
    const Case cases[] = {
        {"a a a", {{a.get(), alpha}, {a.get(), alpha}, {a.get(), alpha}}, 1, 1},
        {"a b a", {{a.get(), alpha}, {b.get(), alpha}, {a.get(), alpha}}, 3, 3},
        {"a, a additive", {{a.get(), alpha}, {a.get(), add}}, 2, 1},
        {"a, colour, a", {{a.get(), alpha}, {nullptr, alpha}, {a.get(), alpha}}, 3, 1},
        {"premultiplied draws as alpha", {{a.get(), alpha}, {a.get(), eng::BlendMode::Premultiplied}}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first frame uploads the pictures; the second is counted.
        for (int frame = 0; frame < 2; ++frame) {
            renderer->beginFrame({64, 64});
            float x = 0.f;
            for (const auto& [tex, blend] : c.quads) {
                quad(tex, x, 0.f, 8.f, 8.f, blend);
                x += 8.f;
            }
            renderer->endFrame();
        }
        EXPECT_EQ(renderer->lastFrame().drawCalls, c.drawCalls);
        EXPECT_EQ(renderer->lastFrame().textureBinds, c.binds);
        EXPECT_EQ(renderer->lastFrame().vertices, 6u * c.quads.size());
    }
    EXPECT_EQ(renderer->uploads(), 2u);  // each picture once, however often drawn
}

TEST_F(Gles2RendererTest, FramesFollowTheSurfaceWhenItChangesSize) {
    // The left half of the design red, on a 64 x 64 output, then on 32 x 16.
    for (const auto& [w, h] : {std::pair{64, 64}, std::pair{32, 16}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        renderer->setOutput(context->framebuffer(), w, h);
        renderer->beginFrame({100, 100});
        quad(nullptr, 0.f, 0.f, 50.f, 100.f, eng::BlendMode::Alpha, drawtest::kRed);
        renderer->endFrame();
        std::vector<unsigned char> rgba;
        renderer->readRgba(rgba);
        ASSERT_EQ(rgba.size(), static_cast<size_t>(w) * h * 4);
        EXPECT_TRUE(drawtest::near(at(rgba, w, 0, 0), drawtest::kRed, 0));
        EXPECT_TRUE(drawtest::near(at(rgba, w, w / 2 - 1, h - 1), drawtest::kRed, 0));
        EXPECT_TRUE(drawtest::near(at(rgba, w, w / 2, 0), drawtest::kBlack, 0));
        EXPECT_TRUE(drawtest::near(at(rgba, w, w - 1, h - 1), drawtest::kBlack, 0));
    }
}

TEST_F(Gles2RendererTest, BlendModesOnStraightAlphaAsTheSoftwareRendererBlends) {
    struct Case {
        eng::BlendMode blend;
        eng::Color4B want;  // half-opaque (128) red over (0, 128, 255)
    };
    const Case cases[] = {{eng::BlendMode::Alpha, {128, 64, 127, 255}},
                          {eng::BlendMode::Premultiplied, {128, 64, 127, 255}},
                          {eng::BlendMode::Additive, {128, 128, 255, 255}},
                          {eng::BlendMode::Multiply, {0, 0, 0, 255}},
                          {eng::BlendMode::Opaque, {255, 0, 0, 128}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.blend));
        renderer->beginFrame({64, 64});
        quad(nullptr, 0.f, 0.f, 64.f, 64.f, eng::BlendMode::Opaque, {0, 128, 255, 255});
        quad(nullptr, 0.f, 0.f, 64.f, 64.f, c.blend, {255, 0, 0, 128});
        renderer->endFrame();
        std::vector<unsigned char> rgba;
        renderer->readRgba(rgba);
        EXPECT_TRUE(drawtest::near(at(rgba, 64, 10, 10), c.want, 1));
    }
}

}  // namespace
