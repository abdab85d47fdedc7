// PNG files from SDL surfaces, written whole or not at all (screenshots).
#pragma once

#include <SDL.h>

#include <string>

namespace eng::backends {

// Writes the surface's pixels with writePngFile (image_encoder.h): RGBA when its format has an
// alpha channel, RGB otherwise. A full disk, a device or a folder in the way fails with the reason
// in *why, never leaving a truncated picture.
bool savePngFile(SDL_Surface* surface, const std::string& path, std::string* why);

}  // namespace eng::backends
