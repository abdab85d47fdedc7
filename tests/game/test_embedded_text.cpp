// The shared library's labels: text drawn with FreeType, no SDL in the library.
#include <gtest/gtest.h>

#if VELVETORA_HAVE_EMBEDDED

#include <filesystem>
#include <string>
#include <unistd.h>

#include "apps/libvelvetora/embedded_game.h"
#include "engine/graphics.h"
#include "engine/label.h"
#include "tests/game/embedded_fixture.h"

namespace {

// How much ink a label's picture holds: the sum of its coverage over 255.
double ink(const eng::Label* l) {
    const eng::TexturePtr& p = l->getTextPicture();
    if (!p || !p->pixels) return 0;
    double sum = 0;
    for (size_t i = 3; i < p->pixels->size(); i += 4) sum += (*p->pixels)[i];
    return sum / 255.0;
}

class EmbeddedText : public embeddedtest::EmbeddedGame {
protected:
    EmbeddedText() : EmbeddedGame("text") {
        eng::setGraphicsServices(nullptr);  // as in the library: nothing lent by a desktop backend
    }
    void TearDown() override {
        embedded::end();
        eng::setGraphicsServices(nullptr);
    }
};

TEST_F(EmbeddedText, TheLibrarysLabelsDrawTheirText) {
    std::string error;
    ASSERT_TRUE(embedded::create(setup(), &error)) << error;
    ASSERT_NE(eng::graphicsServices(), nullptr) << "the library installs its text drawing";

    // A caption in the game's font, as the scenes make them.
    eng::Label* caption = eng::Label::create("Well done", "fonts/arial.ttf", 40);
    EXPECT_EQ(caption->getContentSize(), (eng::Size{176.f, 45.f}));
    EXPECT_GT(ink(caption), 300.0) << "the picture holds the drawn text, not an empty box";
    caption->setBold(true);
    EXPECT_EQ(caption->getContentSize().width, 179.f);

}

}  // namespace

#endif
