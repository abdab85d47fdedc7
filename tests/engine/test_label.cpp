// Text labels: sizes that follow the text, bold, colour, shadow, opacity.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine/graphics.h"
#include "engine/label.h"
#include "tests/engine/test_draw_support.h"

using drawtest::DrawTest;
using eng::Color4B;
using eng::Label;

namespace {

// An absolute path on the test machine; the LabelSize tests fail in SetUp when the file is not
// there.
const char* const kSystemFont = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

// Labels are measured by the graphics services alone: no canvas, no window.
class LabelSize : public ::testing::Test {
protected:
    LabelSize() {
        // The members are built before this body runs, so the harness already exists when the
        // services are installed and its data folder is asked for.
        eng::backends::installSdlGraphicsServices();
        fonts = h.dataDir() / "assets";
        std::filesystem::create_directories(fonts / "fonts");
        // The copy would throw if the font were missing, so it is skipped here and SetUp reports
        // the problem.
        if (std::filesystem::exists(kSystemFont))
            std::filesystem::copy_file(kSystemFont, fonts / "fonts" / "arial.ttf");
        eng::files().addSearchPath(fonts.string());
    }
    // A fatal assertion cannot be used in a constructor, so the check stands here, where a failure
    // also keeps the test body from running.
    void SetUp() override { ASSERT_TRUE(std::filesystem::exists(kSystemFont)) << "the test font is missing"; }

    harness::Harness h;
    std::filesystem::path fonts;
};

TEST_F(LabelSize, FollowsTheText) {
    Label* shortText = Label::create("60", "fonts/arial.ttf", 50);
    Label* longText = Label::create("6000", "fonts/arial.ttf", 50);
    Label* twoLines = Label::create("60\n60", "fonts/arial.ttf", 50);
    Label* bigger = Label::create("60", "fonts/arial.ttf", 100);
    const eng::Size s = shortText->getContentSize();
    EXPECT_GT(s.width, 0.f);
    EXPECT_GT(s.height, 0.f);
    // The factor is 1.8 and not 2 to leave room for rounding and glyph spacing.
    EXPECT_GT(longText->getContentSize().width, s.width * 1.8f);
    // The height follows the font and the number of lines, not the length of the text.
    EXPECT_FLOAT_EQ(longText->getContentSize().height, s.height);
    // The width is that of the widest line, and both lines here are "60".
    EXPECT_FLOAT_EQ(twoLines->getContentSize().width, s.width);
    EXPECT_GT(twoLines->getContentSize().height, s.height * 1.8f);
    EXPECT_GT(bigger->getContentSize().width, s.width * 1.8f);
    EXPECT_GT(bigger->getContentSize().height, s.height * 1.8f);
    EXPECT_EQ(shortText->getAnchorPoint(), (eng::Vec2{0.5f, 0.5f}));
    EXPECT_EQ(shortText->kind(), eng::NodeKind::Label);
}

TEST_F(LabelSize, BoldIsWiderThanRegular) {
    Label* regular = Label::create("Well done", "fonts/arial.ttf", 40);
    Label* bold = Label::create("Well done", "fonts/arial.ttf", 40);
    bold->setBold(true);
    EXPECT_GT(bold->getContentSize().width, regular->getContentSize().width);
    // Turning bold off must bring back the exact regular width, so the size is measured afresh and
    // not adjusted step by step.
    bold->setBold(false);
    EXPECT_FLOAT_EQ(bold->getContentSize().width, regular->getContentSize().width);
}

TEST_F(LabelSize, ReplacedTextResizesAtOnce) {
    Label* l = Label::create("60", "fonts/arial.ttf", 50);
    const float two = l->getContentSize().width;
    l->setString("9");
    EXPECT_LT(l->getContentSize().width, two);
    EXPECT_EQ(l->getString(), "9");
    l->setString("60");
    EXPECT_FLOAT_EQ(l->getContentSize().width, two);
    // Empty text gives a zero size and no picture, and the label must recover when text comes
    // back.
    l->setString("");
    EXPECT_EQ(l->getContentSize(), eng::Size{});
    EXPECT_EQ(l->getTextPicture(), nullptr);
    l->setString("60");
    EXPECT_FLOAT_EQ(l->getContentSize().width, two);
    // The bounding box follows the new size about the centre anchor.
    l->setPosition(100, 100);
    EXPECT_FLOAT_EQ(l->getBoundingBox().midX(), 100.f);
}

TEST_F(LabelSize, AFontThatCannotBeOpenedGivesAnEmptyLabel) {
    std::filesystem::create_directories(fonts / "bad");
    {
        std::FILE* f = std::fopen((fonts / "bad" / "junk.ttf").string().c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("not a font at all", f);
        std::fclose(f);
    }
    for (const char* font : {"fonts/none.ttf", "bad/junk.ttf", ""}) {
        Label* l = Label::create("Hello", font, 30);
        EXPECT_EQ(l->getContentSize(), eng::Size{}) << font;
        l->setString("Hello again");
        EXPECT_EQ(l->getContentSize(), eng::Size{}) << font;
    }
    // Nonsense sizes too, each said once.
    for (float size : {0.f, -5.f, std::nanf("")}) {
        ::testing::internal::CaptureStderr();
        Label* l = Label::create("Hello", "fonts/arial.ttf", size);
        l->setString("Hello again");
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(l->getContentSize(), eng::Size{}) << size;
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_NE(log.find("cannot be drawn at size"), std::string::npos) << log;
    }
    // An absolute path works as well as an asset name.
    EXPECT_GT(Label::create("Hello", kSystemFont, 30)->getContentSize().width, 0.f);
}

TEST_F(LabelSize, AMissingOrTruncatedFontIsLoggedOnceByName) {
    // Captions used to vanish without a word when the font file was cut short.
    std::filesystem::create_directories(fonts / "cut");
    std::filesystem::copy_file(kSystemFont, fonts / "cut" / "head.ttf");
    // The first 2000 bytes are kept, so the file still begins like a real font and only its later
    // data is missing.
    std::filesystem::resize_file(fonts / "cut" / "head.ttf", 2000);
    std::filesystem::copy_file(kSystemFont, fonts / "cut" / "empty.ttf");
    std::filesystem::resize_file(fonts / "cut" / "empty.ttf", 0);
    for (const char* font : {"cut/head.ttf", "cut/empty.ttf", "fonts/gone.ttf"}) {
        SCOPED_TRACE(font);
        ::testing::internal::CaptureStderr();
        // Two sizes with two texts each give four occasions to complain about a font, yet one line
        // is expected in all.
        for (float size : {30.f, 40.f}) {
            Label* l = Label::create("Hello, captions", font, size);
            l->setString("Still nothing");
            EXPECT_EQ(l->getContentSize(), eng::Size{});
        }
        const std::string log = ::testing::internal::GetCapturedStderr();
        // Line ends are counted, so this holds only if the message takes exactly one line.
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_NE(log.find(std::filesystem::path(font).filename().string()), std::string::npos) << log;
    }
}

// A font cut to half its size opened, and then every label was blank without a word.
TEST_F(LabelSize, AFontThatOpensButCannotDrawIsSaidOnce) {
    std::filesystem::create_directories(fonts / "cut");
    std::filesystem::copy_file(kSystemFont, fonts / "cut" / "half.ttf");
    std::filesystem::resize_file(fonts / "cut" / "half.ttf", std::filesystem::file_size(kSystemFont) / 2);
    ::testing::internal::CaptureStderr();
    for (float size : {30.f, 40.f}) {
        Label* l = Label::create("Gym 60", "cut/half.ttf", size);
        l->setString("59");
        l->setString("Well done!");
        EXPECT_EQ(l->getContentSize(), eng::Size{});
    }
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_NE(log.find("half.ttf"), std::string::npos) << log;
    EXPECT_NE(log.find("cannot draw"), std::string::npos) << log;
    // The whole font still draws.
    EXPECT_GT(Label::create("Gym 60", "fonts/arial.ttf", 30)->getContentSize().width, 0.f);
}

TEST(LabelWithoutServices, HasNoSizeAndDrawsNothing) {
    harness::Harness h;
    // Set explicitly because the services are global and an earlier test in the same process may
    // have installed the SDL ones.
    eng::setGraphicsServices(nullptr);
    Label* l = Label::create("Hello", kSystemFont, 30);
    EXPECT_EQ(l->getContentSize(), eng::Size{});
    EXPECT_EQ(l->getTextPicture(), nullptr);
}

// Drawing: a large red label with a blue shadow on a black frame.
class LabelDrawing : public DrawTest {
protected:
    // The frame is an eighth of the design size in each direction, so the font size of 240 comes
    // to about 30 frame pixels and position (384, 512) falls on pixel (48, 64).
    LabelDrawing() {
        label = Label::create("HH", kSystemFont, 240);
        label->setPosition(384, 512);
        label->setTextColor({255, 0, 0});
        // Design y grows upwards, so -40 moves the shadow down. Pure red and pure blue let the two
        // be told apart by colour channel alone.
        label->enableShadow({0, 0, 255, 255}, {40, -40});
        scene->addChild(label);
    }
    struct Seen {
        int text = 0, shadow = 0, maxRed = 0, maxBlue = 0;
        double textX = 0, textY = 0, shadowX = 0, shadowY = 0;  // centres, frame pixels
    };
    // Draws afresh and then scans the whole 96 x 128 frame, so each call shows the label as it is
    // set at that moment.
    Seen look() {
        draw();
        Seen s;
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 96; ++x) {
                const Color4B c = canvas.pixel(x, y);
                s.maxRed = std::max(s.maxRed, int(c.r));
                s.maxBlue = std::max(s.maxBlue, int(c.b));
                // The threshold leaves out faint edge pixels, yet still counts text at half
                // opacity, which peaks near 128.
                if (c.r > 100) {
                    ++s.text;
                    s.textX += x;
                    s.textY += y;
                }
                if (c.b > 100) {
                    ++s.shadow;
                    s.shadowX += x;
                    s.shadowY += y;
                }
            }
        // With no pixel counted the centre stays at 0, which avoids dividing by zero for a hidden
        // label.
        if (s.text) s.textX /= s.text, s.textY /= s.text;
        if (s.shadow) s.shadowX /= s.shadow, s.shadowY /= s.shadow;
        return s;
    }
    Label* label = nullptr;
};

TEST_F(LabelDrawing, TextAndShadowShowAndFadeTogether) {
    const Seen full = look();
    EXPECT_GT(full.text, 20);
    EXPECT_GT(full.shadow, 5);
    EXPECT_GT(full.maxRed, 240);
    EXPECT_GT(full.maxBlue, 240);
    // The shadow lies right of and below the text (offset 40 design units = 5 frame pixels each way;
    // the text hides part of it, which pushes what shows further out).
    EXPECT_GT(full.shadowX, full.textX + 3);
    EXPECT_GT(full.shadowY, full.textY + 3);
    // The text is centred on the label's position.
    EXPECT_NEAR(full.textX, 48, 3);
    EXPECT_NEAR(full.textY, 64, 3);
    label->setOpacity(128);
    const Seen half = look();
    // Over black, full red at opacity 128 comes out as 255 * 128 / 255 = 128, and the shadow's
    // blue does the same.
    EXPECT_NEAR(half.maxRed, 128, 4);
    EXPECT_NEAR(half.maxBlue, 128, 4);
    label->setOpacity(0);
    const Seen none = look();
    EXPECT_EQ(none.maxRed, 0);
    EXPECT_EQ(none.maxBlue, 0);
}

TEST_F(LabelDrawing, NodeColourMultipliesTheTextNotTheShadow) {
    label->setColor({0, 255, 0});  // red x green = black text
    const Seen s = look();
    EXPECT_EQ(s.maxRed, 0);
    // Multiplying the shadow by green too would turn its blue to 0, so a strong blue shows that it
    // was left alone.
    EXPECT_GT(s.maxBlue, 240);
    // The text colour's alpha fades the text alone.
    label->setColor({255, 255, 255});
    label->setTextColor({255, 0, 0, 128});
    const Seen faintText = look();
    EXPECT_NEAR(faintText.maxRed, 128, 4);
    EXPECT_GT(faintText.maxBlue, 240);
    // A colour given without alpha is opaque again, as the strong red below confirms.
    label->setTextColor({255, 0, 0});
    label->disableShadow();
    const Seen noShadow = look();
    EXPECT_GT(noShadow.maxRed, 240);
    // Nothing else in the frame is blue, so a single leftover shadow pixel would fail this.
    EXPECT_EQ(noShadow.maxBlue, 0);
}

}  // namespace
