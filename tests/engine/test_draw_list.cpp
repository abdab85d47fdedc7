// Frames as recorded draw lists: what counts as a change, and where it damages the frame.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/draw_list.h"
#include "engine/texture.h"

namespace {

using eng::DrawList;
using eng::DrawQuad;
using eng::Rect;

DrawQuad quadAt(float x, float y, float w, float h, const eng::Texture* tex = nullptr) {
    DrawQuad q;
    q.texture = tex;
    q.toWorld = eng::Affine{1.f, 0.f, 0.f, 1.f, x, y};
    q.size = {w, h};
    return q;
}

std::shared_ptr<eng::Texture> picture() {
    auto t = std::make_shared<eng::Texture>();
    t->width = t->height = 2;
    t->pixels = std::make_shared<std::vector<unsigned char>>(16, 255);
    return t;
}

struct DamageCase {
    std::string name;
    std::function<void(DrawList&)> before, now;
    std::vector<Rect> damage;  // expected, in order
};

TEST(DrawLists, ChangesDamageWhatTheEntryCoveredBeforeAndCoversNow) {
    const auto pic = picture();
    const auto other = picture();
    auto background = [](DrawList& l) { l.drawQuad(quadAt(0, 0, 768, 1024)); };
    const std::vector<DamageCase> cases = {
        {"nothing changed",
         [&](DrawList& l) { background(l), l.drawQuad(quadAt(10, 10, 20, 20, pic.get())); },
         [&](DrawList& l) { background(l), l.drawQuad(quadAt(10, 10, 20, 20, pic.get())); },
         {}},
        {"a quad moved",
         [&](DrawList& l) { background(l), l.drawQuad(quadAt(10, 10, 20, 20, pic.get())); },
         [&](DrawList& l) { background(l), l.drawQuad(quadAt(50, 10, 20, 20, pic.get())); },
         {{10, 10, 20, 20}, {50, 10, 20, 20}}},
        {"another picture in its place",
         [&](DrawList& l) { l.drawQuad(quadAt(10, 10, 20, 20, pic.get())); },
         [&](DrawList& l) { l.drawQuad(quadAt(10, 10, 20, 20, other.get())); },
         {{10, 10, 20, 20}, {10, 10, 20, 20}}},
        {"a faded colour",
         [&](DrawList& l) { l.drawQuad(quadAt(100, 200, 40, 30)); },
         [&](DrawList& l) {
             DrawQuad q = quadAt(100, 200, 40, 30);
             q.color.a = 254;
             l.drawQuad(q);
         },
         {{100, 200, 40, 30}, {100, 200, 40, 30}}},
        {"one quad more",
         [&](DrawList& l) { background(l); },
         [&](DrawList& l) { background(l), l.drawQuad(quadAt(300, 400, 8, 8)); },
         {{300, 400, 8, 8}}},
        {"one quad more among others: only it",
         [&](DrawList& l) { background(l), l.drawQuad(quadAt(10, 10, 5, 5)), l.drawQuad(quadAt(600, 900, 5, 5)); },
         [&](DrawList& l) {
             background(l), l.drawQuad(quadAt(10, 10, 5, 5)), l.drawQuad(quadAt(300, 400, 8, 8)),
                 l.drawQuad(quadAt(600, 900, 5, 5));
         },
         {{300, 400, 8, 8}}},
        {"one quad fewer, another moved after it: both between the alike ends",
         [&](DrawList& l) {
             background(l), l.drawQuad(quadAt(300, 400, 8, 8)), l.drawQuad(quadAt(20, 30, 4, 4)),
                 l.drawQuad(quadAt(600, 900, 5, 5));
         },
         [&](DrawList& l) { background(l), l.drawQuad(quadAt(25, 30, 4, 4)), l.drawQuad(quadAt(600, 900, 5, 5)); },
         {{300, 400, 8, 8}, {20, 30, 4, 4}, {25, 30, 4, 4}}},
        {"a quad cut by its clip",
         [&](DrawList& l) {
             l.pushClip({0, 0, 100, 100});
             l.drawQuad(quadAt(80, 80, 50, 50));
             l.popClip();
         },
         [&](DrawList& l) {
             l.pushClip({0, 0, 100, 100});
             l.drawQuad(quadAt(90, 80, 50, 50));
             l.popClip();
         },
         {{80, 80, 20, 20}, {90, 80, 10, 20}}},
        {"the clip changed under the same quad",
         [&](DrawList& l) {
             l.pushClip({0, 0, 100, 100});
             l.drawQuad(quadAt(0, 0, 768, 1024));
             l.popClip();
         },
         [&](DrawList& l) {
             l.pushClip({0, 0, 200, 100});
             l.drawQuad(quadAt(0, 0, 768, 1024));
             l.popClip();
         },
         {{0, 0, 100, 100}, {0, 0, 200, 100}}},
        {"triangles moved",
         [&](DrawList& l) {
             const eng::DrawVertex v[3] = {{{0, 0}, {255, 255, 255, 255}, {0, 0}},
                                           {{10, 0}, {255, 255, 255, 255}, {1, 0}},
                                           {{0, 10}, {255, 255, 255, 255}, {0, 1}}};
             l.drawTriangles(nullptr, v, 3, eng::BlendMode::Additive);
         },
         [&](DrawList& l) {
             const eng::DrawVertex v[3] = {{{5, 0}, {255, 255, 255, 255}, {0, 0}},
                                           {{15, 0}, {255, 255, 255, 255}, {1, 0}},
                                           {{5, 20}, {255, 255, 255, 255}, {0, 1}}};
             l.drawTriangles(nullptr, v, 3, eng::BlendMode::Additive);
         },
         {{0, 0, 10, 10}, {5, 0, 10, 20}}},
    };
    for (const DamageCase& c : cases) {
        DrawList before, now;
        c.before(before);
        c.now(now);
        EXPECT_EQ(now.sameAs(before), c.damage.empty()) << c.name;
        std::vector<Rect> damage;
        ASSERT_TRUE(DrawList::damage(before, now, &damage)) << c.name;
        ASSERT_EQ(damage.size(), c.damage.size()) << c.name;
        for (size_t i = 0; i < damage.size(); ++i) EXPECT_EQ(damage[i], c.damage[i]) << c.name << " #" << i;
    }
}

TEST(DrawLists, NewPixelsInThePictureAreAChangeThoughNothingMoved) {
    const auto pic = picture();
    DrawList before, now;
    before.drawQuad(quadAt(10, 20, 30, 40, pic.get()));
    ++pic->revision;  // a render texture written, a label drawn again
    now.drawQuad(quadAt(10, 20, 30, 40, pic.get()));
    EXPECT_FALSE(now.sameAs(before));
    std::vector<Rect> damage;
    ASSERT_TRUE(DrawList::damage(before, now, &damage));
    ASSERT_EQ(damage.size(), 2u);
    EXPECT_EQ(damage[1], (Rect{10, 20, 30, 40}));
}

TEST(DrawLists, ANewPictureIsNeverTakenForTheOneBefore) {
    // Made, drawn, freed; the next one may well live at the same address.
    DrawList before, now;
    const eng::Texture* first = nullptr;
    {
        const auto a = picture();
        first = a.get();
        before.drawQuad(quadAt(0, 0, 10, 10, a.get()));
    }
    const auto b = picture();
    DrawQuad q = quadAt(0, 0, 10, 10, b.get());
    now.drawQuad(q);
    EXPECT_FALSE(now.sameAs(before)) << (first == b.get() ? "same address" : "another address");
}

TEST(DrawLists, AChangeWithoutFiniteBoundsMeansTheWholeFrame) {
    DrawList before, now;
    before.drawQuad(quadAt(0, 0, 10, 10));
    now.drawQuad(quadAt(std::nanf(""), 0, 10, 10));
    std::vector<Rect> damage;
    EXPECT_FALSE(DrawList::damage(before, now, &damage));
    EXPECT_TRUE(damage.empty());
}

// What is recorded is handed on in the same order, clips included.
TEST(DrawLists, ReplayHandsOnWhatWasRecorded) {
    struct Log final : eng::DrawContext {
        std::string text;
        void drawQuad(const DrawQuad& q) override { text += "q" + std::to_string(static_cast<int>(q.toWorld.tx)) + " "; }
        void drawTriangles(const eng::Texture*, const eng::DrawVertex*, size_t n, eng::BlendMode) override {
            text += "t" + std::to_string(n) + " ";
        }
        void pushClip(const Rect& r) override { text += "c" + std::to_string(static_cast<int>(r.size.width)) + " "; }
        void popClip() override { text += "p "; }
    };
    DrawList list;
    list.drawQuad(quadAt(1, 0, 1, 1));
    list.pushClip({0, 0, 50, 50});
    const eng::DrawVertex v[6] = {};
    list.drawTriangles(nullptr, v, 6, eng::BlendMode::Alpha);
    list.pushClip({0, 0, 20, 20});
    list.drawQuad(quadAt(2, 0, 1, 1));
    list.closeClips();
    Log log;
    list.replay(log);
    EXPECT_EQ(log.text, "q1 c50 t6 c20 q2 p p ");
}

}  // namespace
