// PNG files from SDL surfaces, written whole or not at all (screenshots, saved render textures).
#pragma once

#include <SDL.h>

#include <string>

namespace eng::backends {

// Encodes the surface as PNG in memory, then writes it with writeFileReplacing: a full disk, a
// device or a folder in the way fails with the reason in *why, never leaving a truncated picture.
bool savePngFile(SDL_Surface* surface, const std::string& path, std::string* why);

}  // namespace eng::backends
