// Pictures as files hold them: every PNG colour type, bit depth, palette, transparency chunk and
// interlacing decoded to RGBA at load and drawn as stored; damaged files refused at load with
// the decoder's reason.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/image_decoder.h"
#include "engine/image_encoder.h"
#include "engine/sprite.h"
#include "tests/engine/test_draw_support.h"
#include "tests/harness/picture_files.h"

namespace {

using drawtest::near;
using eng::Color4B;
using harness::PngLayout;

// A stored sample (one value per channel, at the file's bit depth) and what it must become.
struct Entry {
    // Raw values as the file stores them, before any scaling: a 4-bit grey 5 is written as 5 and
    // must decode to 5 * 255 / 15 = 85.
    std::vector<uint16_t> sample;
    Color4B want;
};

// One file layout with the samples to store in it. There must be at least one entry, since entryAt
// takes the pixel number modulo their count, and each sample needs as many values as its colour
// type has channels.
struct PictureCase {
    std::string what;
    PngLayout layout;
    std::vector<Entry> entries;  // the 8 x 8 picture cycles through them
};

// Opaque green behind the picture makes alpha visible in the drawn frame: a texel with alpha 0
// must read as this green, whatever colour is stored in it.
constexpr Color4B kGreenBackground{0, 255, 0, 255};

std::vector<uint8_t> rgb(std::initializer_list<uint8_t> v) { return v; }

// The size is fixed at 8 x 8 because entryAt, encode and the drawing checks count on it. trns
// holds the chunk's raw bytes: one alpha per palette entry for palette pictures, 16-bit samples
// from trns16 for grey and RGB.
PngLayout layout(int colourType, int depth, std::vector<uint8_t> trns = {}, std::vector<uint8_t> palette = {},
               bool interlaced = false) {
    PngLayout s;
    s.width = s.height = 8;
    s.colourType = colourType;
    s.bitDepth = depth;
    s.trns = std::move(trns);
    s.palette = std::move(palette);
    s.interlaced = interlaced;
    return s;
}

// Takes its argument by value, so the case the layout came from stays non-interlaced.
PngLayout interlacedSpec(PngLayout s) {
    s.interlaced = true;
    return s;
}

// Grey, palette and RGB transparency chunks hold 16-bit samples, big-endian.
std::vector<uint8_t> trns16(std::initializer_list<uint16_t> v) {
    // The high byte goes first and the second cast keeps the low one: 0x4040 gives 40 40 in hex,
    // and the 1-bit grey sample 1 still takes two bytes, 00 01.
    std::vector<uint8_t> out;
    for (uint16_t x : v) {
        out.push_back(static_cast<uint8_t>(x >> 8));
        out.push_back(static_cast<uint8_t>(x));
    }
    return out;
}

// Four RGB triples, so index 0 is red, 1 blue, 2 yellow and 3 the dark 10, 20, 30. The palette
// cases expect these colours by index, and four entries are just what 2-bit indices can reach.
const std::vector<uint8_t> kPalette = rgb({255, 0, 0, 0, 0, 255, 255, 255, 0, 10, 20, 30});

std::vector<PictureCase> pictureCases() {
    using harness::Grey, harness::GreyAlpha, harness::Palette, harness::Rgb, harness::Rgba;
    const Color4B white{255, 255, 255, 255}, black{0, 0, 0, 255};
    // Low depths stretch to the full range: 1-bit values times 255, 2-bit times 85, 4-bit times
    // 17. 16-bit values shrink to 8 bits, 0x8080 to 128. A sample matched by the transparency
    // chunk loses only its alpha and keeps its colour, as white does in grey1_trns.
    std::vector<PictureCase> cases = {
        {"grey1", layout(Grey, 1), {{{0}, black}, {{1}, white}}},
        {"grey1_trns", layout(Grey, 1, trns16({1})), {{{0}, black}, {{1}, {255, 255, 255, 0}}}},
        {"grey2", layout(Grey, 2), {{{0}, black}, {{1}, {85, 85, 85, 255}}, {{2}, {170, 170, 170, 255}}, {{3}, white}}},
        {"grey4", layout(Grey, 4), {{{0}, black}, {{5}, {85, 85, 85, 255}}, {{10}, {170, 170, 170, 255}}, {{15}, white}}},
        {"grey4_trns", layout(Grey, 4, trns16({10})),
         {{{0}, black}, {{5}, {85, 85, 85, 255}}, {{10}, {170, 170, 170, 0}}, {{15}, white}}},
        {"grey8", layout(Grey, 8), {{{0}, black}, {{77}, {77, 77, 77, 255}}, {{200}, {200, 200, 200, 255}}}},
        {"grey8_trns", layout(Grey, 8, trns16({77})), {{{77}, {77, 77, 77, 0}}, {{200}, {200, 200, 200, 255}}}},
        {"grey16", layout(Grey, 16),
         {{{0}, black}, {{0x4040}, {64, 64, 64, 255}}, {{0x8080}, {128, 128, 128, 255}}, {{0xFFFF}, white}}},
        // The transparent sample is compared at full depth: its neighbour 0x8081 stays opaque.
        {"grey16_trns", layout(Grey, 16, trns16({0x8080})),
         {{{0x8080}, {128, 128, 128, 0}}, {{0x8081}, {128, 128, 128, 255}}, {{0xFFFF}, white}}},
        {"grey_alpha8", layout(GreyAlpha, 8),
         {{{200, 128}, {200, 200, 200, 128}}, {{50, 255}, {50, 50, 50, 255}}, {{9, 0}, {9, 9, 9, 0}}}},
        {"grey_alpha16", layout(GreyAlpha, 16),
         {{{0xFFFF, 0x8080}, {255, 255, 255, 128}}, {{0x4040, 0xFFFF}, {64, 64, 64, 255}}}},
        {"palette1", layout(Palette, 1, {}, kPalette), {{{0}, {255, 0, 0, 255}}, {{1}, {0, 0, 255, 255}}}},
        {"palette2", layout(Palette, 2, {}, kPalette),
         {{{0}, {255, 0, 0, 255}}, {{1}, {0, 0, 255, 255}}, {{2}, {255, 255, 0, 255}}, {{3}, {10, 20, 30, 255}}}},
        // Alpha for the first two entries only: the others stay opaque.
        {"palette4_trns", layout(Palette, 4, {0, 128}, kPalette),
         {{{0}, {255, 0, 0, 0}}, {{1}, {0, 0, 255, 128}}, {{2}, {255, 255, 0, 255}}, {{3}, {10, 20, 30, 255}}}},
        {"palette8", layout(Palette, 8, {}, kPalette), {{{3}, {10, 20, 30, 255}}, {{2}, {255, 255, 0, 255}}}},
        {"rgb8", layout(Rgb, 8), {{{255, 0, 0}, {255, 0, 0, 255}}, {{0, 128, 255}, {0, 128, 255, 255}}}},
        {"rgb8_trns", layout(Rgb, 8, trns16({0, 128, 255})),
         {{{255, 0, 0}, {255, 0, 0, 255}}, {{0, 128, 255}, {0, 128, 255, 0}}, {{0, 128, 254}, {0, 128, 254, 255}}}},
        {"rgb16", layout(Rgb, 16),
         {{{0xFFFF, 0, 0x8080}, {255, 0, 128, 255}}, {{0x4040, 0xFFFF, 0}, {64, 255, 0, 255}}}},
        {"rgb16_trns", layout(Rgb, 16, trns16({0x4040, 0xFFFF, 0})),
         {{{0xFFFF, 0, 0x8080}, {255, 0, 128, 255}}, {{0x4040, 0xFFFF, 0}, {64, 255, 0, 0}}}},
        {"rgba8", layout(Rgba, 8),
         {{{255, 0, 0, 255}, {255, 0, 0, 255}}, {{0, 0, 255, 128}, {0, 0, 255, 128}}, {{1, 2, 3, 0}, {1, 2, 3, 0}}}},
        {"rgba16", layout(Rgba, 16),
         {{{0xFFFF, 0x8080, 0, 0xFFFF}, {255, 128, 0, 255}}, {{0, 0, 0xFFFF, 0x4040}, {0, 0, 255, 64}}}},
    };
    // Interlaced versions of one case of each colour type.
    for (const char* name : {"grey1_trns", "grey16", "grey_alpha8", "palette4_trns", "rgb8_trns", "rgba16"}) {
        // The search runs afresh for each name because push_back may move the vector and leave
        // older iterators dangling. The new case is built in full from the found one before the
        // vector grows, so reading through the iterator in that call is fine.
        const auto it = std::find_if(cases.begin(), cases.end(), [name](const PictureCase& c) { return c.what == name; });
        if (it != cases.end()) cases.push_back({it->what + "_interlaced", interlacedSpec(it->layout), it->entries});
    }
    return cases;
}

// Pixel k (row by row) holds entry k mod n, so neighbours differ and every Adam7 pass sees all.
const Entry& entryAt(const PictureCase& c, int x, int y) {
    // With three entries, texel (2, 1) is pixel 10 and holds entry 10 mod 3 = 1. Both the encoder
    // and the checks ask here, so what is written and what is expected cannot drift apart.
    return c.entries[static_cast<size_t>(y * 8 + x) % c.entries.size()];
}

// Flattens the picture to one 16-bit value per channel, row by row, whatever the depth: 64 values
// for grey, 256 for RGBA. The layout passed along tells the harness encoder how to store them.
std::vector<uint8_t> encode(const PictureCase& c) {
    std::vector<uint16_t> samples;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            for (uint16_t v : entryAt(c, x, y).sample) samples.push_back(v);
    return harness::encodePng(c.layout, samples);
}

// Adds to the drawing fixture a way to show one small picture enlarged, with sample points that
// hit single texels.
class PictureFormats : public drawtest::DrawTest {
protected:
    // The picture, 8 x 8 texels, on a green layer at a scale where one texel is one frame pixel
    // (8 design units), over x 352..416 and y 480..544; texel (x, y) counts from the top left.
    eng::Sprite* show(const std::string& name) {
        // Order -1 keeps the layer beneath the sprite, which is added without an order of its own.
        scene->addChild(eng::LayerColor::create(kGreenBackground), -1);
        eng::Sprite* s = eng::Sprite::create(name);
        s->setPosition(384, 512);
        s->setScale(8.f);
        scene->addChild(s);
        return s;
    }
    // Texel rows count downwards while design y grows upwards, hence the subtraction. Texel (0, 0)
    // is read at (356, 540) and texel (7, 7) at (412, 484), each 4 units from its edges so that no
    // neighbour mixes in.
    static eng::Vec2 texelCentre(int x, int y) { return {352.f + 8.f * x + 4.f, 544.f - 8.f * y - 4.f}; }
};

// Checks each case twice, first the decoded bytes in the cache and then the drawn frame, so a
// failure tells a decoding mistake from a drawing one.
TEST_F(PictureFormats, EveryColourTypeDepthPaletteAndTransparencyDrawsAsStored) {
    for (const PictureCase& c : pictureCases()) {
        SCOPED_TRACE(c.what);
        // A name of its own for each case keeps the cache, which finds pictures by name, from
        // answering with an earlier case's picture.
        const std::string name = c.what + ".png";
        ASSERT_TRUE(harness::writeFile(pictures / name, encode(c)));
        eng::TexturePtr tex = eng::textureCache().get(name);
        ASSERT_EQ(tex->width, 8);
        ASSERT_EQ(tex->height, 8);
        // The pointer is tested before the size is read, and the size of 256 bytes must hold
        // before the loops below index into the pixels.
        ASSERT_TRUE(tex->pixels && tex->pixels->size() == 8u * 8u * 4u);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                // Four bytes per texel, top row first: texel (2, 1) starts at byte 40.
                const unsigned char* p = tex->pixels->data() + (y * 8 + x) * 4;
                // Alpha must not be multiplied into the colour at load: the rgba8 sample 1, 2, 3
                // with alpha 0 has to come out as exactly those four bytes.
                EXPECT_TRUE(near({p[0], p[1], p[2], p[3]}, entryAt(c, x, y).want, 0)) << "texel " << x << ", " << y;
            }

        show(name);
        draw();
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const Color4B want = entryAt(c, x, y).want;
                // The wanted colour is blended over the green by its own alpha, so half
                // transparent blue must read as about half blue and half green.
                EXPECT_TRUE(drawtest::nearRgb(at(texelCentre(x, y)), drawtest::over(want, kGreenBackground, want.a)))
                    << "drawn texel " << x << ", " << y;
            }
        // Takes away both the sprite and its layer. A picture left behind would show through the
        // transparent texels of the next case.
        scene->removeAllChildren();
    }
}

// ---- damaged files ------------------------------------------------------------------------------

using Bytes = std::vector<uint8_t>;

// A good 4 x 4 RGBA picture, split into its parts so that cases can damage one.
struct Parts {
    // Each chunk is kept whole, with length, type, data and CRC. The signature takes 8 bytes, IHDR
    // 25 and IEND 12.
    Bytes signature, ihdr, idat, iend;
    Bytes join() const {
        Bytes b = signature;
        // Parts are joined in file order, and an emptied part simply disappears, which is how the
        // case without IDAT is made.
        for (const Bytes* p : {&ihdr, &idat, &iend}) b.insert(b.end(), p->begin(), p->end());
        return b;
    }
};

// Splits the file by walking its chunk lengths. Types are not looked at, so this relies on the
// encoder writing exactly IHDR, one IDAT and IEND in that order.
Parts goodParts() {
    const Bytes file = harness::encodeRgbaPng(4, 4, [](int x, int) { return x < 2 ? 0xFF0000FFu : 0x0000FFFFu; });
    Parts p;
    p.signature.assign(file.begin(), file.begin() + 8);
    size_t at = 8;
    for (Bytes* part : {&p.ihdr, &p.idat, &p.iend}) {
        // Chunk lengths are big-endian. Widening to size_t before the shift keeps a first byte of
        // 128 or more from overflowing an int.
        const size_t len = (size_t{file[at]} << 24) | (size_t{file[at + 1]} << 16) | (size_t{file[at + 2]} << 8) | file[at + 3];
        // A chunk is 12 bytes longer than its data: 4 for the length, 4 for the type and 4 for the
        // CRC. IHDR with its 13 data bytes thus spans 8 to 33, and IDAT starts at 33.
        part->assign(file.begin() + static_cast<std::ptrdiff_t>(at), file.begin() + static_cast<std::ptrdiff_t>(at + 12 + len));
        at += 12 + len;
    }
    return p;
}

// IHDR with one data byte changed (offset within the 13 data bytes), its CRC made right again.
Bytes ihdrWith(const Parts& p, size_t field, uint8_t value) {
    // Drops the 8 bytes of length and type in front and the 4 CRC bytes behind. Useful offsets are
    // 3 for the low byte of the width, 8 for depth, 9 for colour type, 10 for compression and 12
    // for interlacing. The right CRC lets the decoder get as far as judging the changed value.
    Bytes data(p.ihdr.begin() + 8, p.ihdr.end() - 4);
    data.at(field) = value;
    return harness::pngChunk("IHDR", data);
}

struct DamageCase {
    const char* what;
    Bytes bytes;
    const char* reason;  // part of the decoder's reason
};

std::vector<DamageCase> damageCases() {
    const Parts good = goodParts();
    std::vector<DamageCase> cases;
    // Every case damages its own copy of the good parts, so no damage carries over to the next.
    auto with = [&good](auto change) {
        Parts p = good;
        change(p);
        return p.join();
    };
    const Bytes whole = good.join();
    // Keeps the signature, the whole IHDR and 20 bytes of IDAT, which are its length and type and
    // 12 bytes of data.
    cases.push_back({"cut in the image data", Bytes(whole.begin(), whole.begin() + 8 + 25 + 20), ""});
    cases.push_back({"cut before the end chunk", Bytes(whole.begin(), whole.end() - 12), ""});
    // The last byte of a chunk belongs to its CRC, and XOR with a value other than 0 is sure to
    // change it while the data stays as it was.
    cases.push_back({"bad IDAT CRC", with([](Parts& p) { p.idat.back() ^= 0x55; }), "CRC"});
    cases.push_back({"bad IHDR CRC", with([](Parts& p) { p.ihdr.back() ^= 0x55; }), "CRC"});
    cases.push_back({"colour type 5", with([&](Parts& p) { p.ihdr = ihdrWith(p, 9, 5); }), "color type"});
    cases.push_back({"bit depth 3", with([&](Parts& p) { p.ihdr = ihdrWith(p, 8, 3); }), "bit depth"});
    // Four bits are allowed for grey and palette pictures but not for RGBA, so here the
    // combination is refused, unlike depth 3, which no colour type allows.
    cases.push_back({"RGBA at 4 bits", with([&](Parts& p) { p.ihdr = ihdrWith(p, 8, 4); }), "bit depth"});
    cases.push_back({"compression method 1", with([&](Parts& p) { p.ihdr = ihdrWith(p, 10, 1); }), "compression"});
    cases.push_back({"interlace method 2", with([&](Parts& p) { p.ihdr = ihdrWith(p, 12, 2); }), "interlac"});
    // The width of 4 sits in the lowest of its four bytes, so clearing that one byte makes the
    // whole width 0.
    cases.push_back({"zero width", with([&](Parts& p) { p.ihdr = ihdrWith(p, 3, 0); }), "width"});
    cases.push_back({"no IDAT", with([](Parts& p) { p.idat.clear(); }), ""});
    // The chunk itself is well formed with a matching CRC, so it is the decompression that has to
    // refuse these five bytes.
    cases.push_back({"image data not zlib", with([](Parts& p) { p.idat = harness::pngChunk("IDAT", {1, 2, 3, 4, 5}); }), ""});
    cases.push_back({"palette picture without a palette", with([&](Parts& p) {
                         // Colour type 3 is set first, and the inner lambda then reads that
                         // changed header before the assignment replaces it. Depth 8 is valid for
                         // a palette picture, which leaves the absent palette as the thing to
                         // refuse.
                         p.ihdr = ihdrWith(p, 9, 3);
                         p.ihdr = harness::pngChunk("IHDR", [&] {
                             Bytes d(p.ihdr.begin() + 8, p.ihdr.end() - 4);
                             d[8] = 8;
                             return d;
                         }());
                     }),
                     "PLTE"});
    cases.push_back({"text under a picture's name", Bytes{'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'},
                     "neither a PNG nor a TIFF"});
    cases.push_back({"empty file", Bytes{}, "empty"});
    return cases;
}

TEST_F(PictureFormats, DamagedFilesAreRefusedAtLoadWithTheDecodersReason) {
    int n = 0;
    for (const DamageCase& c : damageCases()) {
        SCOPED_TRACE(c.what);
        // The running number gives each case a fresh name, since the cache would otherwise
        // remember the failure of the one before.
        const std::string name = "damaged" + std::to_string(n++) + ".png";
        ASSERT_TRUE(harness::writeFile(pictures / name, c.bytes));
        // The capture spans both requests for the picture, so the single line counted below also
        // proves that the second request stayed silent.
        testing::internal::CaptureStderr();
        eng::Sprite* s = show(name);
        eng::Sprite::create(name);  // asked for again: said once
        const std::string log = testing::internal::GetCapturedStderr();
        // Refused before any drawing: no size, and one line naming the file and the reason.
        EXPECT_EQ(s->getContentSize(), eng::Size(0, 0));
        const std::string start = "engine: picture \"" + name + "\" cannot be decoded: ";
        // Searching backwards from position 0 can only match at the very start, so this asks
        // whether the log begins with that text.
        EXPECT_EQ(log.rfind(start, 0), 0u) << log;
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        // The extra 1 stands for the closing newline: the log must be longer than prefix and
        // newline together, so at least one character of reason lies between.
        EXPECT_GT(log.size(), start.size() + 1) << "a reason is given";
        EXPECT_NE(log.find(c.reason), std::string::npos) << log;
        // A refused picture must still be harmless in a scene: the frame draws, and the spot where
        // the sprite sits shows only the background.
        draw();
        EXPECT_TRUE(near(at({384, 512}), kGreenBackground));
        scene->removeAllChildren();
    }
}

// ---- the size bound ---------------------------------------------------------------------------

// A PNG whose header declares width x height (RGBA, 8 bits), followed by a few bytes of image data.
Bytes declaredPng(uint32_t width, uint32_t height) {
    Parts p = goodParts();
    Bytes data(p.ihdr.begin() + 8, p.ihdr.end() - 4);
    for (int i = 0; i < 4; ++i) {
        data[static_cast<size_t>(i)] = static_cast<uint8_t>(width >> (24 - 8 * i));
        data[static_cast<size_t>(4 + i)] = static_cast<uint8_t>(height >> (24 - 8 * i));
    }
    p.ihdr = harness::pngChunk("IHDR", data);
    return p.join();
}

// A TIFF whose directory declares width x height over the pixels of a 1 x 1 picture.
Bytes declaredTiff(uint32_t width, uint32_t height) {
    Bytes b = harness::encodeRgbaTiff(1, 1, [](int, int) { return 0xFF0000FFu; });
    // Header (8), the one pixel (4), the entry count (2), then 12-byte entries: width, height.
    for (int i = 0; i < 4; ++i) {
        b.at(22 + static_cast<size_t>(i)) = static_cast<uint8_t>(width >> (8 * i));
        b.at(34 + static_cast<size_t>(i)) = static_cast<uint8_t>(height >> (8 * i));
    }
    return b;
}

long peakKilobytes() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// A 1 MB PNG declaring 16384 x 16384 was taken: 2.23 GB at the peak for one picture.
TEST_F(PictureFormats, PicturesOverTheirPixelBudgetAreRefusedFromTheHeader) {
    struct Case {
        const char* what;
        Bytes bytes;
        bool tooLarge;
    };
    const Case cases[] = {
        {"PNG 16384 x 16384", declaredPng(16384, 16384), true},
        {"PNG 4097 x 4096", declaredPng(4097, 4096), true},
        {"PNG 4096 x 4097", declaredPng(4096, 4097), true},
        {"PNG 4096 x 4096", declaredPng(4096, 4096), false},
        {"PNG 16384 x 1", declaredPng(16384, 1), false},
        {"PNG 16385 x 1", declaredPng(16385, 1), true},
        {"TIFF 5000 x 5000", declaredTiff(5000, 5000), true},
        {"TIFF 4097 x 4096", declaredTiff(4097, 4096), true},
        {"TIFF 1 x 16385", declaredTiff(1, 16385), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        eng::DecodedImage out;
        std::string error;
        const long before = peakKilobytes();
        EXPECT_FALSE(eng::decodeImage(c.bytes, out, error));  // too large, or too little image data
        EXPECT_EQ(error.find("too large") != std::string::npos, c.tooLarge) << error;
        EXPECT_TRUE(out.rgba.empty());
        if (c.tooLarge) {
            EXPECT_LT(peakKilobytes() - before, 64 * 1024) << "no room was made for the pixels";
        }
    }
    // Through a sprite: refused like a corrupt file, in one line, and nothing drawn.
    ASSERT_TRUE(harness::writeFile(pictures / "declared-16384.png", declaredPng(16384, 16384)));
    testing::internal::CaptureStderr();
    eng::Sprite* s = show("declared-16384.png");
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(s->getContentSize(), eng::Size(0, 0));
    EXPECT_EQ(log.rfind("engine: picture \"declared-16384.png\" cannot be decoded: the picture is too large", 0), 0u) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    draw();
    EXPECT_TRUE(near(at({384, 512}), kGreenBackground));
}

// The whole log is compared, so a missing file must give this one line and no decoding error
// beside it.
TEST_F(PictureFormats, OnlyAMissingFileIsNotFound) {
    testing::internal::CaptureStderr();
    eng::Sprite* s = show("nowhere.png");
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(s->getContentSize(), eng::Size(0, 0));
    EXPECT_EQ(log, "engine: picture not found: \"nowhere.png\"\n");
}

// ---- the wrappings of embedded pictures ---------------------------------------------------------

TEST(PictureWrappings, Base64ReadsAcrossLinesAndRefusesOtherText) {
    std::vector<uint8_t> out;
    std::string error;
    // The groups decode to "Hel", "lo," and "!", with line breaks, a space and a tab between them
    // skipped.
    ASSERT_TRUE(eng::decodeBase64("SGVs\n bG8s\r\n\tIQ==", out, error)) << error;
    EXPECT_EQ(std::string(out.begin(), out.end()), "Hello,!");
    // Three characters carry 18 bits: two whole bytes, with the last 2 bits dropped.
    ASSERT_TRUE(eng::decodeBase64("SGk", out, error));  // no padding
    EXPECT_EQ(std::string(out.begin(), out.end()), "Hi");
    // In turn: a character outside the alphabet, text after the padding, and a lone character
    // whose 6 bits cannot fill a byte.
    for (const char* bad : {"SGk*", "SGk=x", "S"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(eng::decodeBase64(bad, out, error));
        // The buffer still held "Hi" when the first bad text was tried, so a failed call has to
        // empty it.
        EXPECT_TRUE(out.empty());
        EXPECT_NE(error.find("base64"), std::string::npos);
    }
}

// ---- writing ------------------------------------------------------------------------------------

// The chunk types of a PNG file in order, and its colour type and bit depth from the header.
struct PngOutline {
    std::vector<std::string> chunks;
    int colourType = -1;
    int bitDepth = -1;
};

// Walks the chunks by their lengths without checking signature or CRCs; the decoder judges those
// in the test that uses this.
PngOutline outline(const std::string& png) {
    PngOutline o;
    // Plain char may be signed, and a byte of 128 or more would then turn negative and spoil the
    // lengths put together below.
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(png[i]); };
    // Starts behind the 8-byte signature. Even an empty chunk takes 12 bytes, so the loop ends
    // when fewer remain.
    for (size_t at = 8; at + 12 <= png.size();) {
        const size_t length = size_t{byte(at)} << 24 | size_t{byte(at + 1)} << 16 | size_t{byte(at + 2)} << 8 | byte(at + 3);
        o.chunks.push_back(png.substr(at + 4, 4));
        // Depth and colour type are data bytes 8 and 9 of the header, and the data begins 8 bytes
        // into the chunk, hence 16 and 17.
        if (o.chunks.back() == "IHDR" && length == 13) o.bitDepth = byte(at + 16), o.colourType = byte(at + 17);
        at += 12 + length;
    }
    return o;
}

TEST(PngWriting, PicturesReadBackExactlyInTheirOwnLayout) {
    struct Case {
        const char* what;
        int width, height;
        eng::PngLayout layout;
        int colourType;
    };
    const Case cases[] = {
        {"one RGBA pixel", 1, 1, eng::PngLayout::Rgba, harness::Rgba},
        {"RGBA, every byte value, odd width", 333, 7, eng::PngLayout::Rgba, harness::Rgba},
        {"RGB, odd width", 17, 5, eng::PngLayout::Rgb, harness::Rgb},
        {"a frame", 768, 1024, eng::PngLayout::Rgba, harness::Rgba},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The enumerator's value serves as the channel count, so this test needs Rgb to be 3 and
        // Rgba to be 4.
        const int channels = static_cast<int>(c.layout);
        std::vector<unsigned char> pixels(static_cast<size_t>(c.width) * c.height * channels);
        // The second term shifts the pattern every 997 bytes. Without it the values repeat every
        // 256 bytes, and since a frame row is 3072 = 12 * 256 bytes, all its rows would be alike
        // and a misplaced row would pass.
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>(i * 7 + i / 997);
        std::string png, error;
        ASSERT_TRUE(eng::encodePng(pixels.data(), c.width, c.height, c.layout, png, error)) << error;
        EXPECT_TRUE(error.empty());

        const PngOutline o = outline(png);
        EXPECT_EQ(o.colourType, c.colourType);
        EXPECT_EQ(o.bitDepth, 8);
        ASSERT_GE(o.chunks.size(), 3u);
        EXPECT_EQ(o.chunks.front(), "IHDR");
        EXPECT_EQ(o.chunks.back(), "IEND");
        // Nothing but image data may stand between header and end. Adding to i rather than
        // subtracting from the size avoids unsigned wrap-around.
        for (size_t i = 1; i + 1 < o.chunks.size(); ++i) EXPECT_EQ(o.chunks[i], "IDAT");

        eng::DecodedImage back;
        const auto* bytes = reinterpret_cast<const uint8_t*>(png.data());
        ASSERT_TRUE(eng::decodePng({bytes, png.size()}, back, error)) << error;
        ASSERT_EQ(back.width, c.width);
        ASSERT_EQ(back.height, c.height);
        // Mismatches are counted and checked once, because a bad frame could otherwise print
        // millions of failures.
        size_t wrong = 0;
        for (size_t p = 0; p < static_cast<size_t>(c.width) * c.height; ++p)
            for (int k = 0; k < 4; ++k) {
                // The decoder returns RGBA even for an RGB file, so source pixels step by 3 and
                // decoded ones by 4, and the alpha that was never stored must read 255.
                const unsigned char want = k < channels ? pixels[p * channels + k] : 255;
                wrong += back.rgba[p * 4 + k] != want;
            }
        EXPECT_EQ(wrong, 0u);
    }
}

TEST(PngWriting, NoPixelsGiveNoFileAndSayWhy) {
    const unsigned char one[4] = {1, 2, 3, 4};
    struct Case {
        const unsigned char* pixels;
        int width, height;
    };
    for (const Case& c : {Case{one, 0, 1}, Case{one, 1, -1}, Case{nullptr, 1, 1}}) {
        // Old content in the output string shows that a failed call clears it instead of leaving
        // it as it was.
        std::string png = "stale", error;
        EXPECT_FALSE(eng::encodePng(c.pixels, c.width, c.height, eng::PngLayout::Rgba, png, error));
        EXPECT_TRUE(png.empty());
        EXPECT_EQ(error, "the picture has no pixels");
    }
    // Wider than libpng writes (a million pixels): refused with libpng's reason, nothing half made.
    const std::vector<unsigned char> wide(size_t{2000000} * 4);
    std::string png = "stale", error;
    EXPECT_FALSE(eng::encodePng(wide.data(), 2000000, 1, eng::PngLayout::Rgba, png, error));
    EXPECT_TRUE(png.empty());
    EXPECT_NE(error.find("IHDR"), std::string::npos) << error;

    std::string why;
    // The file writer puts its own words in front of the encoder's reason and passes both on
    // through the pointer.
    EXPECT_FALSE(eng::writePngFile("/tmp/never-written.png", one, 0, 0, eng::PngLayout::Rgba, &why));
    EXPECT_EQ(why, "cannot encode the picture: the picture has no pixels");
}

}  // namespace
