// Drawing through the SDL renderer, checked by pixel probes on a small off-screen frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/backends/gles2_renderer.h"
#include "engine/backends/sdl_png_file.h"
#include "engine/draw.h"
#include "engine/files.h"
#include "engine/sprite.h"
#include "engine/texture.h"
#include "tests/engine/test_draw_support.h"

using drawtest::DrawTest;
using drawtest::kBlack;
using drawtest::kBlue;
using drawtest::kGreen;
using drawtest::kRed;
using drawtest::kWhite;
using drawtest::near;
using eng::Color4B;
using eng::Vec2;

namespace {

// Each row feeds one source and destination factor pair through blendModeFromGl. The order within
// a pair matters: {770, 771} is Alpha while {1, 771} is Premultiplied. A pair outside the known
// ones must still give a usable mode, and that mode is Alpha.
TEST(BlendModeFromGl, PairsOfFactorsNameTheirMode) {
    using eng::BlendMode;
    namespace gl = eng::gl;
    struct Case {
        unsigned src, dst;
        BlendMode want;
    };
    // Additive and Multiply each have two spellings here, so the mapping is many to one and a mode
    // can't be turned back into the pair it came from.
    const Case cases[] = {
        {770, 771, BlendMode::Alpha},
        {770, 1, BlendMode::Additive},
        {1, 1, BlendMode::Additive},
        {1, 771, BlendMode::Premultiplied},
        {gl::kDstColor, gl::kZero, BlendMode::Multiply},
        {gl::kZero, gl::kSrcColor, BlendMode::Multiply},
        {1, 0, BlendMode::Opaque},
        {gl::kOneMinusDstColor, gl::kDstAlpha, BlendMode::Alpha},  // nothing we know: plain alpha
        {12345, 99, BlendMode::Alpha},
    };
    // EXPECT rather than ASSERT, so one wrong row doesn't hide the rest. The factors are printed
    // because the rows have no names.
    for (const Case& c : cases) EXPECT_EQ(eng::blendModeFromGl(c.src, c.dst), c.want) << c.src << ", " << c.dst;
}

// Tests on this fixture work in a 768 x 1024 window with y pointing up, shown on a frame of 96 x
// 128 pixels. One frame pixel therefore covers 8 x 8 window units, and probes keep some distance
// from edges for that reason.
class Drawing : public DrawTest {
protected:
    // A full-window green background under everything.
    void greenBackground() { scene->addChild(eng::LayerColor::create(kGreen), -100); }
};

// Position, rotation, tint and opacity are checked together, since a mistake in how they combine
// would not show in a test of one alone. The turned picture covers x 320 to 448 and y 384 to 640,
// so the probes at y 600 and 424 fall in its two halves.
TEST_F(Drawing, RotatedTintedHalfOpaqueSpriteLandsWhereAndHowItShould) {
    greenBackground();
    // 256 x 128: left half white, right half blue.
    drawtest::writePng(pictures / "bar.png", 256, 128, [](int x, int) { return x < 128 ? kWhite : kBlue; });
    eng::Sprite* s = eng::Sprite::create("bar.png");
    s->setPosition(384, 512);
    s->setRotation(90.f);  // clockwise: the right half now points down
    s->setColor({255, 0, 0});
    s->setOpacity(128);
    scene->addChild(s);
    draw();

    // The tint stays opaque because the opacity of 128 goes to over() separately; putting it in
    // both places would count it twice. White times this red gives red, blue times it gives black,
    // so the lower probe expects the green at about half strength.
    const Color4B tint{255, 0, 0, 255};
    // Upper part shows the picture's left half, lower part its right half, each tinted and half
    // over the green.
    EXPECT_TRUE(near(at({384, 600}), drawtest::over(drawtest::times(kWhite, tint), kGreen, 128)));
    EXPECT_TRUE(near(at({384, 424}), drawtest::over(drawtest::times(kBlue, tint), kGreen, 128)));
    // Where the unturned picture would be, only the background shows.
    EXPECT_TRUE(near(at({290, 512}), kGreen));
    // An unturned bar would span x 256 to 512, so 290 and 490 would both be covered if the
    // rotation were lost.
    EXPECT_TRUE(near(at({490, 512}), kGreen));
    // The turned box is 128 wide: its sides are at 320 and 448.
    EXPECT_FALSE(near(at({330, 512}), kGreen));
    EXPECT_TRUE(near(at({310, 512}), kGreen));
}

// A child with negative z is drawn before its parent's own picture, and one with z 0 or more after
// it. Only the overlap can tell the two apart; the other two probes check that both pictures are
// there at all.
TEST_F(Drawing, ChildrenBelowZeroAreDrawnUnderTheirParent) {
    greenBackground();
    solid("parent.png", 256, 256, kRed);
    solid("child.png", 256, 256, kBlue);
    struct Case {
        int z;
        Color4B overlap;
    };
    for (const Case c : {Case{-1, kRed}, Case{0, kBlue}, Case{1, kBlue}}) {
        // This takes the green layer away as well, so each round has to add it again before the
        // sprites.
        scene->removeAllChildren();
        greenBackground();
        eng::Sprite* parent = eng::Sprite::create("parent.png");
        parent->setPosition(384, 512);
        scene->addChild(parent);
        eng::Sprite* child = eng::Sprite::create("child.png");
        // Child positions count from the parent's lower-left corner. The parent covers x 256 to
        // 512, so the child's centre lands at 256 + 256 = 512 and it spans 384 to 640. Hence 440
        // is shared, 300 is parent only and 560 is child only.
        child->setPosition(256, 128);  // right half of the parent, and beyond
        parent->addChild(child, c.z);
        draw();
        EXPECT_TRUE(near(at({440, 512}), c.overlap)) << "z " << c.z;
        EXPECT_TRUE(near(at({300, 512}), kRed)) << "z " << c.z;
        EXPECT_TRUE(near(at({560, 512}), kBlue)) << "z " << c.z;
    }
}

// The picture covers x 256 to 512 and y 384 to 640, and each probe sits in the middle of one
// quadrant. Four different colours make every mirroring distinct, which a two-colour picture could
// not do.
TEST_F(Drawing, FlipsAndMirroringScalesMirrorWhatIsDrawnNotTheBox) {
    greenBackground();
    const Color4B tl = kRed, tr = kBlue, bl = kWhite, br = kBlack;
    quadrants("quad.png", 256, 256, tl, tr, bl, br);
    struct Case {
        const char* name;
        bool flipX, flipY;
        float scaleX, scaleY;
        Color4B upperLeft, upperRight, lowerLeft, lowerRight;
    };
    // A flip and a scale of -1 on the same axis give the same picture, and both together cancel
    // out, as the last row expects.
    const Case cases[] = {
        {"plain", false, false, 1.f, 1.f, tl, tr, bl, br},
        {"flip x", true, false, 1.f, 1.f, tr, tl, br, bl},
        {"flip y", false, true, 1.f, 1.f, bl, br, tl, tr},
        {"flip both", true, true, 1.f, 1.f, br, bl, tr, tl},
        {"scale x -1", false, false, -1.f, 1.f, tr, tl, br, bl},
        {"scale y -1", false, false, 1.f, -1.f, bl, br, tl, tr},
        {"flip x and scale x -1", true, false, -1.f, 1.f, tl, tr, bl, br},
    };
    for (const Case& c : cases) {
        scene->removeAllChildren();
        greenBackground();
        eng::Sprite* s = eng::Sprite::create("quad.png");
        s->setPosition(384, 512);
        s->setFlippedX(c.flipX);
        s->setFlippedY(c.flipY);
        s->setScale(c.scaleX, c.scaleY);
        scene->addChild(s);
        // Taken after the flips and scales are set, so the width check below shows that a scale of
        // -1 still gives a positive 256. Comparing again after draw() shows that drawing leaves
        // the box alone.
        const eng::Rect box = s->getBoundingBox();
        draw();
        EXPECT_TRUE(near(at({320, 576}), c.upperLeft)) << c.name;
        EXPECT_TRUE(near(at({448, 576}), c.upperRight)) << c.name;
        EXPECT_TRUE(near(at({320, 448}), c.lowerLeft)) << c.name;
        EXPECT_TRUE(near(at({448, 448}), c.lowerRight)) << c.name;
        EXPECT_EQ(s->getBoundingBox(), box) << c.name;
        EXPECT_FLOAT_EQ(box.size.width, 256.f) << c.name;
    }
}

// The slant is measured from the anchor at y 512. At y 620 the shift is +108, giving x 364 to 620;
// at y 404 it is -108, giving 148 to 404. Each pair of probes has one point that only the slanted
// shape covers and one that only the upright shape would cover.
TEST_F(Drawing, SkewSlantsThePictureAboutItsAnchor) {
    greenBackground();
    solid("sq.png", 256, 256, kRed);
    eng::Sprite* s = eng::Sprite::create("sq.png");
    s->setPosition(384, 512);
    s->setSkewX(45.f);  // x' = x + y: the top edge moves right by half the height, the bottom left
    scene->addChild(s);
    draw();
    // Near the top the picture spans 256 + 128 .. 512 + 128; near the bottom 256 - 128 .. 512 - 128.
    EXPECT_TRUE(near(at({600, 620}), kRed));
    EXPECT_TRUE(near(at({280, 620}), kGreen));
    EXPECT_TRUE(near(at({150, 404}), kRed));
    EXPECT_TRUE(near(at({480, 404}), kGreen));
}

TEST_F(Drawing, ThreeDTurnSqueezesAboutTheVerticalCentreLineAndChangesNoBox) {
    greenBackground();
    solid("sq.png", 256, 256, kRed);
    eng::Sprite* s = eng::Sprite::create("sq.png");
    s->setPosition(300, 512);
    // An anchor on the left edge separates the two possible centres. Squeezing about the anchor
    // would leave x 300 to 428, making 340 red and 484 green, the opposite of what is expected
    // below.
    s->setAnchorPoint({0.f, 0.5f});  // the centre line is at x 428, not at the position
    scene->addChild(s);
    // Taken before the squeeze is set, so the comparison after draw() would notice if the squeeze
    // leaked into the layout.
    const eng::Rect box = s->getBoundingBox();
    s->setDrawSqueezeX(0.5f);
    draw();
    EXPECT_EQ(s->getBoundingBox(), box);
    // Drawn from 428 - 64 to 428 + 64.
    EXPECT_TRUE(near(at({340, 512}), kGreen));
    EXPECT_TRUE(near(at({372, 512}), kRed));
    EXPECT_TRUE(near(at({484, 512}), kRed));
    EXPECT_TRUE(near(at({520, 512}), kGreen));
    // Turned edge-on, nothing shows.
    s->setDrawSqueezeX(0.f);
    draw();
    EXPECT_TRUE(near(at({428, 512}), kGreen));
}

// The overlay is a separate tree held by the director. Neither a scale on the scene nor a z order
// inside it, even 1000, may affect what the overlay shows.
TEST_F(Drawing, OverlayIsDrawnOnTopAndOutsideTheSceneTransform) {
    greenBackground();
    solid("a.png", 128, 128, kRed);
    solid("b.png", 128, 128, kBlue);
    eng::Sprite* inScene = eng::Sprite::create("a.png");
    inScene->setPosition(384, 900);
    scene->addChild(inScene, 1000);
    eng::Sprite* inOverlay = eng::Sprite::create("b.png");
    inOverlay->setPosition(384, 512);
    h.director().overlay()->addChild(inOverlay);
    // The scene shrinks towards the window centre: 900 maps to 512 + 388 x 0.5 = 706.
    scene->setScaleY(0.5f);
    draw();
    EXPECT_TRUE(near(at({384, 706}), kRed));
    // Unscaled, the red sprite would span y 836 to 964 and cover this point. Halved about 512, the
    // whole scene reaches only from 256 to 768, so the bare frame shows here.
    EXPECT_TRUE(near(at({384, 880}), kBlack)) << "the shrunk scene no longer reaches up there";
    // The overlay sprite keeps its place and covers the scene's background.
    EXPECT_TRUE(near(at({384, 512}), kBlue));
    // If the overlay followed the scene's scale, its sprite would span only y 480 to 544 and miss
    // 560.
    EXPECT_TRUE(near(at({384, 560}), kBlue));  // unscaled: 128 high about 512
    // Moving the scene's red sprite under the overlay: the overlay still wins.
    inScene->setPosition(384, 512);
    scene->setScaleY(1.f);
    draw();
    EXPECT_TRUE(near(at({384, 512}), kBlue));
}

// A layer is placed by its lower-left corner, so this one covers x 384 to 768 and y 0 to 512. The
// probes test inside it, to its left and above it. Its opacity comes from the alpha of the colour
// it was created with.
TEST_F(Drawing, ColourLayersFillTheirRectangleInColourAndOpacity) {
    greenBackground();
    eng::LayerColor* l = eng::LayerColor::create({255, 0, 0, 64}, 384, 512);
    l->setPosition(384, 0);
    scene->addChild(l);
    draw();
    EXPECT_TRUE(near(at({600, 200}), drawtest::over(kRed, kGreen, 64)));
    EXPECT_TRUE(near(at({200, 200}), kGreen));
    EXPECT_TRUE(near(at({600, 700}), kGreen));
}

// One half-transparent triangle is drawn over the same background in each mode. The expected
// colours are worked out with integer arithmetic, so the comparison allows a difference of 4 for
// rounding in the renderer.
TEST_F(Drawing, TrianglesBlendAsTheirModeSays) {
    using eng::BlendMode;
    const Color4B bg{0, 128, 255, 255};
    struct Case {
        BlendMode mode;
        Color4B want;
    };
    const Color4B src{200, 100, 0, 128};
    // Sums stop at 255, as in the frame itself; without the min the cast would wrap a bright sum
    // round to a dark one.
    auto add = [](int a, int b) { return static_cast<uint8_t>(std::min(255, a + b)); };
    const int a = src.a;
    // Additive weighs the source by its alpha: red 200 * 128 / 255 = 100 plus 0, green 50 + 128 =
    // 178, blue 0 + 255 = 255. Multiply and Opaque take no account of the source alpha.
    const Case cases[] = {
        {BlendMode::Alpha, drawtest::over(src, bg, a)},
        {BlendMode::Premultiplied, drawtest::over(src, bg, a)},  // straight pictures: drawn as alpha
        {BlendMode::Additive,
         {add(src.r * a / 255, bg.r), add(src.g * a / 255, bg.g), add(src.b * a / 255, bg.b), 255}},
        {BlendMode::Multiply, drawtest::times(src, bg)},
        {BlendMode::Opaque, {src.r, src.g, src.b, 255}},
    };
    for (const Case& c : cases) {
        scene->removeAllChildren();
        scene->addChild(eng::LayerColor::create(bg), -1);
        // A node that draws by itself has to apply its transform to its own vertices, as
        // drawTriangles takes them already placed. The mode and the colour have no defaults here,
        // so both are set before draw().
        struct Tri : eng::Node {
            eng::BlendMode mode;
            Color4B col;
            void draw(eng::DrawContext& ctx, const eng::Affine& m) override {
                const eng::DrawVertex v[3] = {{m.apply({0, 0}), col, {}}, {m.apply({768, 0}), col, {}},
                                              {m.apply({0, 1024}), col, {}}};
                // A null texture means plain vertex colours, which is why the texture coordinates
                // above can stay empty.
                ctx.drawTriangles(nullptr, v, 3, mode);
            }
        };
        auto* t = eng::Node::make<Tri>();
        t->mode = c.mode;
        t->col = src;
        scene->addChild(t);
        draw();
        EXPECT_TRUE(drawtest::nearRgb(at({100, 100}), c.want, 4)) << static_cast<int>(c.mode);
        // The triangle fills the lower-left half of the window. A point is inside while x / 768 +
        // y / 1024 is below 1; here that is about 1.84.
        EXPECT_TRUE(near(at({700, 950}), bg)) << "outside the triangle";
    }
}

// There is no background layer in this test, so black means that nothing was drawn. The probes for
// missing output are at places where the picture itself is white or blue, which keeps its black
// quadrant from being mistaken for an empty frame.
TEST_F(Drawing, TrianglesWithAPictureMapItsCornersAndSkipBadInput) {
    quadrants("q.png", 64, 64, kRed, kBlue, kWhite, kBlack);
    // The test holds this pointer for all the draws below, since the node keeps only a raw pointer
    // to the texture.
    eng::TexturePtr tex = eng::textureCache().get("q.png");
    struct Tri : eng::Node {
        const eng::Texture* tex = nullptr;
        size_t count = 6;
        // The transform is ignored, so the vertices are window coordinates as they stand. Window y
        // goes up while v goes down, so y 0 is paired with v 1.
        void draw(eng::DrawContext& ctx, const eng::Affine&) override {
            const Color4B w{255, 255, 255, 255};
            // The whole window, uv (0, 0) at the top-left.
            const eng::DrawVertex v[6] = {{{0, 0}, w, {0, 1}},    {{768, 0}, w, {1, 1}},    {{0, 1024}, w, {0, 0}},
                                          {{0, 1024}, w, {0, 0}}, {{768, 0}, w, {1, 1}}, {{768, 1024}, w, {1, 0}}};
            ctx.drawTriangles(tex, v, count, eng::BlendMode::Alpha);
            ctx.drawTriangles(tex, nullptr, 6, eng::BlendMode::Alpha);  // no vertices: nothing
        }
    };
    auto* t = eng::Node::make<Tri>();
    t->tex = tex.get();
    scene->addChild(t);
    draw();
    EXPECT_TRUE(near(at({100, 900}), kRed));
    EXPECT_TRUE(near(at({700, 900}), kBlue));
    EXPECT_TRUE(near(at({100, 100}), kWhite));
    EXPECT_TRUE(near(at({700, 100}), kBlack));
    // A count that is not a multiple of three draws only the whole triangles.
    t->count = 5;
    draw();
    EXPECT_TRUE(near(at({100, 100}), kWhite));   // first triangle: lower-left half
    EXPECT_TRUE(near(at({700, 900}), kBlack)) << "the second triangle is left out";
    // An invalid picture draws nothing.
    eng::Texture empty;
    // The node now points at a local with no pixels and no size. It has to outlive the draw()
    // below, the last in this test.
    t->tex = &empty;
    t->count = 6;
    draw();
    EXPECT_TRUE(near(at({100, 100}), kBlack));
}

// A sprite keeps its picture usable even after the cache has let go of it. Two sprites share the
// picture: one has been on screen before the cache is emptied, the other has not.
TEST_F(Drawing, EmptyingTheCacheKeepsPicturesOfSpritesThatShowThem) {
    solid("keep.png", 256, 256, kRed);
    eng::Sprite* shown = eng::Sprite::create("keep.png");
    shown->setPosition(200, 512);
    scene->addChild(shown);
    eng::Sprite* notYetDrawn = eng::Sprite::create("keep.png");
    notYetDrawn->setPosition(560, 512);
    // Hidden during the first draw(), so this sprite can't have shown its picture before the cache
    // is emptied.
    notYetDrawn->setVisible(false);
    scene->addChild(notYetDrawn);
    draw();
    ASSERT_TRUE(near(at({200, 512}), kRed));

    eng::textureCache().clear();
    // With the file gone the picture can't be loaded a second time, so red in the next frame must
    // come from what was kept.
    std::filesystem::remove(pictures / "keep.png");
    notYetDrawn->setVisible(true);
    draw();
    EXPECT_TRUE(near(at({200, 512}), kRed));
    // The second sprite shows the same picture, already loaded for the first one.
    EXPECT_TRUE(near(at({560, 512}), kRed));
    // A new sprite of that name after the cache was emptied finds no picture.
    eng::Sprite* later = eng::Sprite::create("keep.png");
    // A missing picture still yields a sprite, but with size zero, so callers get an object and
    // not null.
    EXPECT_EQ(later->getContentSize(), eng::Size{});
    EXPECT_EQ(shown->getContentSize(), (eng::Size{256, 256}));
}

// The revision number is what tells the renderer that pixels changed. Code that edits a picture's
// pixels must raise it afterwards, or the old upload stays on screen.
TEST_F(Drawing, RunTimePicturesAreUploadedAgainWhenTheirPixelsChange) {
    auto tex = std::make_shared<eng::Texture>();
    tex->name = "made";
    tex->width = 2;
    tex->height = 2;
    // 2 x 2 pixels of four bytes each make 16. Filling with 255 gives opaque white.
    tex->pixels = std::make_shared<std::vector<unsigned char>>(16, 255);  // white
    tex->revision = 1;
    eng::Sprite* s = eng::Sprite::create();
    s->setTexture(tex);
    s->setScale(200.f);
    s->setPosition(384, 512);
    scene->addChild(s);
    draw();
    EXPECT_TRUE(near(at({384, 512}), kWhite));
    // Clears green and blue in place, leaving red and alpha at 255. The sprite shares this buffer,
    // yet the next frame stays white because the revision is still 1.
    for (size_t i = 0; i < 16; i += 4) (*tex->pixels)[i + 1] = (*tex->pixels)[i + 2] = 0;  // red
    draw();
    EXPECT_TRUE(near(at({384, 512}), kWhite)) << "unchanged revision: the uploaded copy stays";
    ++tex->revision;
    draw();
    EXPECT_TRUE(near(at({384, 512}), kRed));
    // Too few pixels for the size: drawn as nothing, no read past the end.
    tex->pixels->resize(8);
    // The shrunken buffer, 8 bytes where the size calls for 16, is looked at only because the
    // revision moves; without this line the red upload would stay.
    ++tex->revision;
    draw();
    EXPECT_TRUE(near(at({384, 512}), kBlack));
}

// Both sprites are centred on the probed point, so anything drawn for either of them would cover
// the green there.
TEST_F(Drawing, MissingOrBrokenPicturesDrawNothing) {
    greenBackground();
    {
        std::FILE* f = std::fopen((pictures / "broken.png").string().c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // A PNG signature and header with a size, then nothing.
        const unsigned char head[] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                      0, 0, 0, 64, 0, 0, 0, 64, 8, 6, 0, 0, 0};
        // These 29 bytes announce a 64 x 64 picture and stop before the header's checksum, so a
        // loader that trusts the size alone would go on to pixels that aren't there.
        std::fwrite(head, 1, sizeof head, f);
        std::fclose(f);
    }
    for (const char* name : {"missing.png", "broken.png"}) {
        eng::Sprite* s = eng::Sprite::create(name);
        s->setPosition(384, 512);
        s->setScale(4.f);
        scene->addChild(s);
    }
    draw();
    // Drawn twice so that the frame after a failed load is covered as well as the one in which the
    // load fails.
    draw();
    EXPECT_TRUE(near(at({384, 512}), kGreen));
}

// The file has the size of the frame, 96 x 128, not of the 768 x 1024 window. The sprite covers
// the left 384 units, which is 48 pixels, so column 10 is red and column 80 green.
TEST_F(Drawing, ScreenshotWritesTheFrameAsPng) {
    greenBackground();
    solid("r.png", 384, 1024, kRed);
    eng::Sprite* s = eng::Sprite::create("r.png");
    s->setAnchorPoint({0, 0});
    scene->addChild(s);
    draw();
    const auto path = h.dataDir() / "frame.png";
    ASSERT_TRUE(canvas.screenshot(path.string()));
    SDL_Surface* img = IMG_Load(path.string().c_str());
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->w, 96);
    EXPECT_EQ(img->h, 128);
    // Brings whatever layout the loader chose into bytes ordered red, green, blue, alpha, which
    // the lambda below relies on. Rows are stepped by pitch because they may be padded.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(img, SDL_PIXELFORMAT_RGBA32, 0);
    ASSERT_NE(rgba, nullptr);
    auto px = [&](int x, int y) {
        const auto* p = static_cast<const unsigned char*>(rgba->pixels) + y * rgba->pitch + x * 4;
        return Color4B{p[0], p[1], p[2], p[3]};
    };
    EXPECT_TRUE(near(px(10, 64), kRed));
    EXPECT_TRUE(near(px(80, 64), kGreen));
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(img);

    // An unwritable path fails, saying which file and why.
    const std::string nowhere = (h.dataDir() / "no such folder" / "x.png").string();
    ::testing::internal::CaptureStderr();
    // Standard error is captured around this one call, so the comparison below covers the whole
    // message and would also fail on an extra line.
    EXPECT_FALSE(canvas.screenshot(nowhere));
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(log, "engine: cannot write \"" + nowhere + "\": cannot create a file beside it: No such file or directory\n");
}

// Compares the saved file with the canvas pixel by pixel and with no tolerance, so lossy saving or
// a reduced palette would show up.
TEST_F(Drawing, ScreenshotHoldsEveryPixelOfTheFrameExactly) {
    greenBackground();
    // Many colours: a ramp across the top band, a half-transparent tinted square blended below it.
    drawtest::writePng(pictures / "ramp.png", 96, 16, [](int x, int y) {
        return Color4B{static_cast<uint8_t>(x * 2 + y), static_cast<uint8_t>(255 - x), static_cast<uint8_t>(y * 15), 255};
    });
    eng::Sprite* ramp = eng::Sprite::create("ramp.png");
    ramp->setAnchorPoint({0, 1});
    ramp->setPosition(0, 1024);
    // At 8 units to a frame pixel this puts one picture pixel on each frame pixel. The ramp
    // becomes 768 x 128 and fills the top 16 rows of the frame.
    ramp->setScale(8.f);
    scene->addChild(ramp);
    solid("sq.png", 256, 256, kWhite);
    eng::Sprite* sq = eng::Sprite::create("sq.png");
    sq->setPosition(300, 500);
    sq->setRotation(30.f);
    sq->setColor({200, 40, 90});
    sq->setOpacity(100);
    scene->addChild(sq);
    draw();

    const auto path = h.dataDir() / "frame.png";
    ASSERT_TRUE(canvas.screenshot(path.string()));
    const eng::DecodedImage shot = drawtest::decodedPng(path);
    ASSERT_EQ(shot.width, 96);
    ASSERT_EQ(shot.height, 128);
    EXPECT_EQ(drawtest::differingPixels(shot, [&](int x, int y) { return canvas.pixel(x, y); }), 0);
    std::set<uint32_t> colours;
    for (size_t i = 0; i < shot.rgba.size(); i += 4)
        colours.insert(uint32_t{shot.rgba[i]} << 16 | uint32_t{shot.rgba[i + 1]} << 8 | shot.rgba[i + 2]);
    // The ramp alone has 96 * 16 = 1536 different colours, since green fixes x and blue fixes y.
    // This guards the test itself: an almost plain frame would make the exact comparison say
    // little.
    EXPECT_GT(colours.size(), 500u);
}

// Covers savePngFile for layouts with and without alpha, and with three or four bytes a pixel. The
// colour type in the file must follow the surface, so one without alpha is saved as RGB.
TEST(PngFiles, SurfacesKeepTheirPixelsAndTheirAlphaOrItsAbsence) {
    harness::Harness h;
    struct Case {
        Uint32 format;
        int colourType;  // 6 RGBA, 2 RGB
    };
    for (const Case c : {Case{SDL_PIXELFORMAT_ARGB8888, 6}, Case{SDL_PIXELFORMAT_RGBA32, 6},
                         Case{SDL_PIXELFORMAT_RGB888, 2}, Case{SDL_PIXELFORMAT_RGB24, 2}}) {
        SCOPED_TRACE(SDL_GetPixelFormatName(c.format));
        // The width of 37 is deliberate: at three bytes a pixel a row holds 111 bytes, which SDL
        // pads to 112. Code that ignored the pitch would drift by a byte with every row.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 37, 9, 32, c.format);
        ASSERT_NE(s, nullptr);
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x) {
                // The product x * y reaches 36 * 8 = 288 and wraps to 32 in the cast, which does
                // no harm as the surface is the reference later. Formats without alpha drop the
                // last value.
                const Uint32 v = SDL_MapRGBA(s->format, static_cast<Uint8>(x * 7), static_cast<Uint8>(y * 29),
                                             static_cast<Uint8>(x * y), static_cast<Uint8>(255 - x * 3));
                std::memcpy(static_cast<unsigned char*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel, &v,
                            s->format->BytesPerPixel);
            }
        const auto path = h.dataDir() / "surface.png";
        std::string why;
        ASSERT_TRUE(eng::backends::savePngFile(s, path.string(), &why)) << why;
        std::string bytes;
        eng::readRegularFile(path.string(), 1u << 20, bytes);
        ASSERT_GT(bytes.size(), 25u);
        // Byte 25 is the colour type in a PNG: 8 bytes of signature, 4 of length, 4 of chunk name,
        // 8 of width and height and 1 of bit depth come before it.
        EXPECT_EQ(bytes[25], c.colourType);
        const eng::DecodedImage back = drawtest::decodedPng(path);
        ASSERT_EQ(back.width, 37);
        ASSERT_EQ(back.height, 9);
        EXPECT_EQ(drawtest::differingPixels(back, [s](int x, int y) {
                      // Starts at zero because a three-byte format fills only part of it. Reading
                      // back from the surface, not from the formula above, gives alpha 255 for
                      // formats that have none, as the decoded file should.
                      Uint32 v = 0;
                      std::memcpy(&v, static_cast<unsigned char*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel,
                                  s->format->BytesPerPixel);
                      Color4B got;
                      SDL_GetRGBA(v, s->format, &got.r, &got.g, &got.b, &got.a);
                      return got;
                  }),
                  0);
        SDL_FreeSurface(s);
    }
}

class StretchedFrame : public DrawTest {
protected:
    StretchedFrame() : DrawTest(200.f, 100.f) {}  // a landscape frame: 1024 x 768 design, stretched
};

// Width and height scale separately: 512 units of 1024 become 100 of 200 pixels, and 192 of 768
// become 25 of 100. Frame rows count from the top, so the strip at the bottom is y 75 to 100. The
// probes lie about two pixels either side of its edges.
TEST_F(StretchedFrame, DesignMapsOntoTheFrameByEachAxis) {
    const eng::Size design = h.director().getWinSize();
    eng::LayerColor* l = eng::LayerColor::create(kRed, design.width / 2, design.height / 4);
    scene->addChild(l);
    draw();
    // The lower-left quarter-height strip of the left half: frame x 0..100, y 75..100.
    EXPECT_TRUE(near(canvas.pixel(98, 98), kRed));
    EXPECT_TRUE(near(canvas.pixel(102, 98), kBlack));
    EXPECT_TRUE(near(canvas.pixel(50, 77), kRed));
    EXPECT_TRUE(near(canvas.pixel(50, 73), kBlack));
}

// A zero, a negative, a NaN and a huge size must each leave a canvas that can still be called: no
// drawer, a failed screenshot and transparent black pixels. Callers tell by ok(). NaN is a case of
// its own because every ordered comparison with it is false.
TEST(HeadlessCanvasSetup, BadFrameSizesGiveNoCanvasAndNoCrash) {
    for (eng::Size s : {eng::Size{0, 10}, eng::Size{10, -1}, eng::Size{std::nanf(""), 5}, eng::Size{1e9f, 1e9f}}) {
        eng::backends::HeadlessCanvas c(s);
        EXPECT_FALSE(c.ok());
        EXPECT_EQ(c.drawer(), nullptr);
        EXPECT_FALSE(c.screenshot("/tmp/never.png"));
        EXPECT_EQ(c.pixel(0, 0), (Color4B{0, 0, 0, 0}));
    }
    eng::backends::HeadlessCanvas good({4, 4});
    EXPECT_TRUE(good.ok());
    // Column 4 is the first one past a width of 4. Reading outside a working canvas gives the same
    // transparent black as reading from a failed one.
    EXPECT_EQ(good.pixel(4, 0), (Color4B{0, 0, 0, 0}));
    EXPECT_EQ(good.pixel(-1, 0), (Color4B{0, 0, 0, 0}));
}

// Sprites that cross the frame's edge are cut to it before a GPU renderer sees them (the software
// one gets them whole); what shows must not change: every pixel within one level of the same quads
// handed over whole.
TEST_F(Drawing, QuadsCrossingTheFrameEdgeLookAsTheyDidWhole) {
    greenBackground();
    drawtest::writePng(pictures / "ramp.png", 64, 64, [](int x, int y) {
        return Color4B{static_cast<uint8_t>(x * 4), static_cast<uint8_t>(y * 4), 128, static_cast<uint8_t>(120 + x * 2)};
    });
    struct Case {
        Vec2 at;
        float scale, degrees;
        bool flip;
    };
    // All four sprites go into the same scene and overlap, half-transparent, so an error in one
    // cut edge also shows through the sprites drawn over it.
    const Case cases[] = {
        {{0, 500}, 3.f, 30.f, false},      // over the left edge, turned
        {{768, 900}, 2.5f, -75.f, true},   // over the right and top edges, mirrored
        {{400, 0}, 4.f, 0.f, false},       // over the bottom edge, upright
        {{384, 512}, 30.f, 12.f, false},   // far larger than the frame, as on a zoomed map
    };
    for (const Case& c : cases) {
        eng::Sprite* s = eng::Sprite::create("ramp.png");
        s->setPosition(c.at);
        s->setScale(c.scale);
        s->setRotation(c.degrees);
        s->setFlippedX(c.flip);
        s->setOpacity(200);
        scene->addChild(s);
    }
    // Pixels are collected row by row, which is what lets the loop below turn index i back into
    // column i % 96 and row i / 96.
    auto frame = [&] {
        draw();
        std::vector<Color4B> px;
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 96; ++x) px.push_back(canvas.pixel(x, y));
        return px;
    };
    // Clipping is on unless switched off, so the cut frame is taken first. The same nodes are then
    // drawn again whole, leaving the clipping as the only difference.
    const std::vector<Color4B> cut = frame();
    canvas.setGeometryClipping(false);
    const std::vector<Color4B> whole = frame();
    int worst = 0;
    for (size_t i = 0; i < cut.size(); ++i) {
        EXPECT_TRUE(near(cut[i], whole[i], 1)) << "pixel " << i % 96 << ", " << i / 96;
        worst = std::max({worst, std::abs(cut[i].r - whole[i].r), std::abs(cut[i].g - whole[i].g)});
    }
    EXPECT_LE(worst, 1);
}

TEST_F(Drawing, QuadsWhollyOutsideTheFrameAreNotHandedOver) {
    solid("dot.png", 16, 16, kRed);
    // Turned by 45 degrees, a 16 x 16 sprite reaches about 11.3 units from its centre. The nearest
    // of these points is 40 units outside, so not even a corner touches the frame.
    const Vec2 outside[] = {{-40, 500}, {820, 500}, {384, 1100}, {384, -60}, {-300, -300}, {2000, 3000}};
    for (Vec2 p : outside) {
        eng::Sprite* s = eng::Sprite::create("dot.png");
        s->setPosition(p);
        s->setRotation(45.f);
        scene->addChild(s);
    }
    eng::Sprite* shown = eng::Sprite::create("dot.png");
    shown->setPosition(384, 512);
    scene->addChild(shown);
    draw();
    // A quad is two triangles, hence 6 vertices. No background layer is added in this test, as its
    // vertices would be counted too.
    EXPECT_EQ(canvas.lastFrameVertices(), 6u);  // the one quad in the frame
    EXPECT_TRUE(near(at({384, 512}), kRed));
    canvas.setGeometryClipping(false);
    draw();
    // With clipping off, the six outside sprites are handed over along with the visible one, seven
    // quads in all.
    EXPECT_EQ(canvas.lastFrameVertices(), 6u * 7u);
}

// The renderer the canvas runs, and the fall-back when no GPU renderer can be made.
TEST(GpuPath, AutoTakesGles2OnAGpuAndSoftwareWhereGles2WouldRasteriseOnTheCpu) {
    eng::backends::HeadlessCanvas gles2({8, 8}, eng::backends::RendererChoice::Gles2);
    const bool gpu = gles2.ok() && !eng::backends::isCpuRasteriser(gles2.glRenderer());
    eng::backends::HeadlessCanvas c({8, 8}, eng::backends::RendererChoice::Auto);
    ASSERT_TRUE(c.ok());
    if (gpu) {
        EXPECT_EQ(c.rendererName(), "gles2");
        EXPECT_EQ(c.fallbackReason(), "");
    } else {
        EXPECT_EQ(c.rendererName(), "software");
        EXPECT_NE(c.fallbackReason(), "");
        if (gles2.ok()) {
            EXPECT_EQ(c.fallbackReason(), gles2.glRenderer() + " rasterises on the CPU");
        }
    }
    if (gles2.ok()) {
        EXPECT_EQ(gles2.rendererName(), "gles2");  // named, it is used all the same
    }
    eng::backends::HeadlessCanvas soft({8, 8}, eng::backends::RendererChoice::Software);
    EXPECT_EQ(soft.rendererName(), "software");
}

TEST(GpuPath, MesasCpuRasterisersAreKnownByName) {
    struct Case {
        const char* glRenderer;
        bool cpu;
    };
    const Case cases[] = {{"llvmpipe (LLVM 15.0.6, 256 bits)", true},
                          {"softpipe", true},
                          {"Software Rasterizer (swrast)", true},
                          {"Mali-G78", false},
                          {"Adreno (TM) 650", false},
                          {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", false},
                          {"", false}};
    for (const Case& c : cases) EXPECT_EQ(eng::backends::isCpuRasteriser(c.glRenderer), c.cpu) << c.glRenderer;
}

TEST(GpuPath, WithoutEglAutoFallsBackToSoftwareAndANamedRendererIsRefused) {
    // EGL's vendor list is read once per process: the check runs in a fresh one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("__EGL_VENDOR_LIBRARY_FILENAMES", "/no/such/egl_vendor.json", 1);
            setenv("SDL_VIDEO_EGL_DRIVER", "/no/such/libEGL.so", 1);
            setenv("SDL_VIDEO_GL_DRIVER", "/no/such/libGL.so", 1);
            eng::backends::HeadlessCanvas autoCanvas({8, 8}, eng::backends::RendererChoice::Auto);
            eng::backends::HeadlessCanvas named({8, 8}, eng::backends::RendererChoice::Gles2);
            const bool right = autoCanvas.ok() && autoCanvas.rendererName() == "software" &&
                               !autoCanvas.fallbackReason().empty() && !named.ok() && named.drawer() == nullptr &&
                               !named.fallbackReason().empty();
            std::fprintf(stderr, "auto: %s (%s); gles2: %s (%s)\n", autoCanvas.rendererName().c_str(),
                         autoCanvas.fallbackReason().c_str(), named.ok() ? "made" : "refused",
                         named.fallbackReason().c_str());
            std::_Exit(right ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "auto: software \\(.+\\); gles2: refused \\(.+\\)");
}

// Pixels read back from the GPU are those of the latest frame, not of the one read first.
TEST_F(Drawing, EveryFrameReadsBackAfresh) {
    eng::LayerColor* layer = eng::LayerColor::create(kRed);
    scene->addChild(layer);
    draw();
    EXPECT_TRUE(near(at({100, 100}), kRed));
    layer->setColor({0, 0, 255});
    draw();
    EXPECT_TRUE(near(at({100, 100}), kBlue));
    const std::filesystem::path shot = h.dataDir() / "shot.png";
    ASSERT_TRUE(canvas.screenshot(shot.string()));
    EXPECT_TRUE(near(at({700, 1000}), kBlue));  // a screenshot leaves the frame readable
}

}  // namespace
