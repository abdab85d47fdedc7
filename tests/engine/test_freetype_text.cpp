// FreeType text: the measurements and the ink of known strings at known sizes, as the labels have
// always measured and drawn them (Liberation Sans, the game's font).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#include "engine/backends/freetype_text.h"
#include "engine/files.h"

namespace {

const char* const kSystemFont = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

struct Measured {
    const char* text;
    float size;
    bool bold;
    int width, height;
    std::int64_t coverage;  // the sum of the alpha bytes
    // Where `long` has 32 bits (32-bit ARM) FreeType's rasterizer takes its 32-bit arithmetic and
    // rounds a few edge pixels of large glyphs apart, a few parts in a million of the ink: the
    // sum there, when it differs (0: the same).
    std::int64_t coverageWithLong32 = 0;
};

class FreeTypeText : public ::testing::TestWithParam<Measured> {
protected:
    void SetUp() override { ASSERT_TRUE(std::filesystem::exists(kSystemFont)) << "the test font is missing"; }
};

TEST_P(FreeTypeText, MeasuresAndDrawsAsTheLabelsAlwaysDid) {
    const Measured& m = GetParam();
    eng::backends::FreeTypeText text;
    eng::TextStyle style;
    style.fontPath = kSystemFont;
    style.fontSize = m.size;
    style.bold = m.bold;
    eng::TextImage image;
    ASSERT_TRUE(text.renderText(style, m.text, image));
    EXPECT_EQ(image.width, m.width);
    EXPECT_EQ(image.height, m.height);
    ASSERT_EQ(image.rgba.size(), static_cast<size_t>(m.width) * static_cast<size_t>(m.height) * 4);
    std::int64_t coverage = 0;
    bool white = true;
    for (size_t i = 0; i < image.rgba.size(); i += 4) {
        white = white && image.rgba[i] == 255 && image.rgba[i + 1] == 255 && image.rgba[i + 2] == 255;
        coverage += image.rgba[i + 3];
    }
    EXPECT_TRUE(white) << "text is white; colour comes when it is drawn";
    const bool long32 = sizeof(long) == 4;
    EXPECT_EQ(coverage, long32 && m.coverageWithLong32 != 0 ? m.coverageWithLong32 : m.coverage);
}

// Line height 14, 34 and 112 at 12, 30 and 100; the line skip is 14, 35 and 115.
const Measured kKnownStrings[] = {
        {"60", 12.f, false, 14, 14, 10798},
        {"Well done", 12.f, false, 54, 14, 36770},
        {"AVATAR Wo", 12.f, false, 65, 14, 44648},
        {"60\n60", 12.f, false, 14, 28, 21596},
        {"Top\n\nBottom line", 12.f, false, 61, 42, 54998},
        {" ", 12.f, false, 3, 14, 0},
        {"60", 30.f, false, 34, 34, 63702},
        {"Well done", 30.f, false, 134, 34, 219220},
        {"AVATAR Wo", 30.f, false, 163, 34, 272631},
        {"60\n60", 30.f, false, 34, 69, 127404},
        {"Top\n\nBottom line", 30.f, false, 151, 104, 324938},
        {" ", 30.f, false, 8, 34, 0},
        {"60", 100.f, false, 112, 112, 722298, 722307},
        {"Well done", 100.f, false, 444, 112, 2445811, 2445783},
        {"AVATAR Wo", 100.f, false, 547, 112, 2993807, 2993805},
        {"60\n60", 100.f, false, 112, 227, 1444596, 1444614},
        {"Top\n\nBottom line", 100.f, false, 502, 342, 3638137, 3638083},
        {" ", 100.f, false, 28, 112, 0},
        {"60", 12.f, true, 15, 14, 19096},
        {"Well done", 12.f, true, 55, 14, 65502},
        {"AVATAR Wo", 12.f, true, 66, 14, 78253},
        {"60\n60", 12.f, true, 15, 28, 38192},
        {"Top\n\nBottom line", 12.f, true, 62, 42, 96162},
        {" ", 12.f, true, 3, 14, 0},
        {"60", 30.f, true, 36, 34, 120671},
        {"Well done", 30.f, true, 136, 34, 417000},
        {"AVATAR Wo", 30.f, true, 165, 34, 509806},
        {"60\n60", 30.f, true, 36, 69, 241342},
        {"Top\n\nBottom line", 30.f, true, 153, 104, 611043},
        {" ", 30.f, true, 8, 34, 0},
        {"60", 100.f, true, 118, 112, 1348685, 1348693},
        {"Well done", 100.f, true, 450, 112, 4621721, 4621710},
        {"AVATAR Wo", 100.f, true, 553, 112, 5517441, 5517446},
        {"60\n60", 100.f, true, 118, 227, 2697370, 2697386},
        {"Top\n\nBottom line", 100.f, true, 508, 342, 6752455, 6752425},
        {" ", 100.f, true, 28, 112, 0},
        // A size between whole points takes the nearest one.
        {"60", 29.6f, false, 34, 34, 63702},
        {"60", 30.4f, true, 36, 34, 120671},
};
INSTANTIATE_TEST_SUITE_P(KnownStrings, FreeTypeText, ::testing::ValuesIn(kKnownStrings));

TEST(FreeTypeTextFaces, OneTextDrawsManyFontsSizesAndWeightsAndEmptyText) {
    eng::backends::FreeTypeText text;
    eng::TextStyle style;
    style.fontPath = kSystemFont;
    eng::TextImage image;
    for (float size : {12.f, 30.f, 12.f}) {
        style.fontSize = size;
        for (bool bold : {false, true, false}) {
            style.bold = bold;
            ASSERT_TRUE(text.renderText(style, "60", image));
            EXPECT_EQ(image.width, size == 12.f ? (bold ? 15 : 14) : (bold ? 36 : 34));
        }
    }
    EXPECT_TRUE(text.renderText(style, "", image));
    EXPECT_EQ(image.width, 0);
    EXPECT_EQ(image.height, 0);
    EXPECT_TRUE(image.rgba.empty());
}

}  // namespace
