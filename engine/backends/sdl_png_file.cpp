/*
 * Converts a surface of whatever pixel format and pitch into tightly packed RGB or RGBA rows, then
 * leaves encoding and writing to writePngFile.
 */
#include "engine/backends/sdl_png_file.h"

#include <cstddef>
#include <vector>

#include "engine/image_encoder.h"

namespace eng::backends {

bool savePngFile(SDL_Surface* surface, const std::string& path, std::string* why) {
    const auto fail = [&](const std::string& reason) {
        if (why) *why = reason;
        return false;
    };
    if (!surface || surface->w <= 0 || surface->h <= 0) return fail("cannot encode the picture: it has no pixels");
    const bool alpha = SDL_ISPIXELFORMAT_ALPHA(surface->format->format);
    const PngLayout layout = alpha ? PngLayout::Rgba : PngLayout::Rgb;
    // The layout's numeric value serves as bytes per pixel, so it must match the SDL format chosen
    // below: 4 for RGBA32, 3 for RGB24.
    const int rowBytes = surface->w * static_cast<int>(layout);
    std::vector<unsigned char> pixels(static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(surface->h));
    // Some surfaces, such as RLE ones, have readable pixels only while locked.
    if (SDL_LockSurface(surface) != 0) return fail(std::string("cannot read the picture: ") + SDL_GetError());
    const int converted =
        SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels, surface->pitch,
                          alpha ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB24, pixels.data(), rowBytes);
    // Unlocked before the result is checked, so a failed conversion releases the surface too.
    SDL_UnlockSurface(surface);
    if (converted != 0) return fail(std::string("cannot read the picture: ") + SDL_GetError());
    return writePngFile(path, pixels.data(), surface->w, surface->h, layout, why);
}

}  // namespace eng::backends
