// Draws the pictures of pictures.txt in the game's look with cairo: soft rounded shapes with a
// darker outline of their own hue, a gentle top-to-bottom gradient and a highlight, a drop shadow
// under what stands, rooms for the backgrounds, icons on the buttons, the girl as one figure whose
// face lies where her eyes, lips and hair are put, and the tools by their shapes. Text is not drawn
// here (the generator writes the words a game shows with the game font, at wordsPlace()).
#pragma once

#include "asset_lists.h"
#include "shapes.h"

#include <string>
#include <vector>

namespace velvetora::assets {

// What a picture is drawn from besides its own row: the rows that place other pictures on it
// (their eyes, lips and hair say where a girl's face is).
struct Related {
    std::vector<std::pair<const Picture*, std::pair<double, double>>> parts;  // picture, its centre in this picture's space (y up)
};
Related relatedParts(const Picture& pic, const PictureManifest& manifest);

// Draws everything of the picture but its words.
void drawStyled(Canvas& canvas, const Picture& pic, Colour fill, Colour family, const Related& related);

// Where a picture's words go (pixels from the top-left) and in which colours.
struct WordsPlace {
    double cx = 0, cy = 0, maxW = 0, maxH = 0;
    Colour ink{255, 255, 255, 255};
    Colour rim{0, 0, 0, 255};
};
WordsPlace wordsPlace(const Picture& pic, Colour fill);

}  // namespace velvetora::assets
