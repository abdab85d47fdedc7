// Text drawn with FreeType: no SDL here, so the desktop executable and the shared library draw
// labels alike.
//
// A font is read through the engine's file reading (eng::files().readFile) and opened from those
// bytes, so a host that packs its assets some other way can provide the font as well. Faces are
// kept per (font, size, boldness) for the whole run. The size in design units is taken as a point
// size at 72 dots per inch, rounded to whole points, which makes one point one pixel per em.
// Lines are laid out, hinted, kerned and made bold as the game's text always looked: ascent,
// descent, height and line skip from the face's scaled metrics rounded up to whole pixels; glyphs
// hinted for grey rendering and placed on whole pixels with the hinter's side-bearing deltas;
// bold drawn by smearing each glyph a tenth of an em to the right.
//
// Every problem is said once on stderr: a font that cannot be opened (by path), a font that opens
// but cannot draw (its glyphs fail or come out blank), a size that is not a positive number.
#pragma once

#include <memory>
#include <string>

#include "engine/graphics.h"

namespace eng::backends {

class FreeTypeText {
public:
    FreeTypeText();
    ~FreeTypeText();
    FreeTypeText(const FreeTypeText&) = delete;
    FreeTypeText& operator=(const FreeTypeText&) = delete;

    // As GraphicsServices::renderText: lines split at '\n', each centred, white with the coverage
    // as alpha; false when the font cannot be opened or cannot draw, or the size is not positive.
    bool renderText(const TextStyle& style, const std::string& text, TextImage& out);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Installs graphics services with FreeType text, PNG files through the engine's encoder and no
// render targets (hosts without SDL: the shared library). Nothing changes when such services are
// installed already.
void installFreeTypeGraphicsServices();

}  // namespace eng::backends
