// Encoding pictures as PNG: screenshots and saved render textures.
//
// The pixels are 8-bit samples, rows from the top with no gap between them, as RGBA (straight
// alpha) or RGB; the file has the same colour type, 8 bits per sample, no interlacing and no
// chunks beyond IHDR, IDAT and IEND. Every row uses the SUB filter (each byte minus the one a pixel
// to its left) and zlib compresses at level 1: a game frame takes about a third of the time it took
// through SDL_image at its default compression, for a file about a third larger, and reads back as
// the same pixels (bench/bench_saving).
#pragma once

#include <string>

namespace eng {

enum class PngLayout { Rgb = 3, Rgba = 4 };  // the value is the bytes per pixel

// The PNG file of width x height pixels in `png`. False, with the reason in `error` and `png`
// empty, for a side that is not positive or beyond what PNG allows, or when libpng fails.
bool encodePng(const unsigned char* pixels, int width, int height, PngLayout layout, std::string& png,
               std::string& error);

// Encodes the pixels and writes them with writeFileReplacing (files.h): the file is complete or
// absent. False with the reason in *why ("cannot encode the picture: ...", or the write's reason).
bool writePngFile(const std::string& path, const unsigned char* pixels, int width, int height, PngLayout layout,
                  std::string* why);

}  // namespace eng
