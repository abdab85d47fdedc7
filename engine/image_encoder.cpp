/*
 * Turns rows of 8-bit samples into a PNG in memory with libpng, and can store the result as a
 * file. encodePng checks the input, fills a PngWrite that the libpng callbacks reach through their
 * user pointers, and leaves the writing to writePng, the one frame that setjmp guards. Output is
 * appended to the caller's string piece by piece, and an error jumps back with its first message
 * kept. writePngFile encodes the whole picture before it asks for a file to be written.
 */
#include "engine/image_encoder.h"

#include <png.h>

#include <csetjmp>
#include <cstddef>

#include "engine/files.h"

namespace eng {

namespace {

// What the guarded writer works on; it lives outside the frame that libpng may leave by longjmp.
struct PngWrite {
    const unsigned char* pixels = nullptr;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int colourType = PNG_COLOR_TYPE_RGBA;
    std::size_t rowBytes = 0;
    std::string* out = nullptr;
    std::string* error = nullptr;
};

void pngWriteBytes(png_structp png, png_bytep data, png_size_t n) {
    static_cast<PngWrite*>(png_get_io_ptr(png))->out->append(reinterpret_cast<const char*>(data), n);
}

void pngFlushNothing(png_structp) {}

// libpng requires that its error callback does not return, so this one jumps to the setjmp in
// writePng, which then returns false.
[[noreturn]] void pngFail(png_structp png, png_const_charp message) {
    auto* write = static_cast<PngWrite*>(png_get_error_ptr(png));
    if (write->error->empty()) *write->error = message ? message : "unknown error";
    png_longjmp(png, 1);
}

void pngIgnoreWarning(png_structp, png_const_charp) {}

// Everything libpng does happens here. No object with a destructor lives in this frame, and no
// local is changed after setjmp, so leaving it by longjmp is sound.
bool writePng(png_structp png, png_infop info, const PngWrite* w) {
    // setjmp gives 0 on the direct call and 1 when pngFail jumps back, so it has to come before
    // the first libpng call below that can fail.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, w->width, w->height, 8, w->colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    // Row y starts y * rowBytes bytes in: for an RGBA picture 100 pixels wide, row 2 starts at
    // byte 800.
    for (png_uint_32 y = 0; y < w->height; ++y) png_write_row(png, w->pixels + static_cast<std::size_t>(y) * w->rowBytes);
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

bool encodePng(const unsigned char* pixels, int width, int height, PngLayout layout, std::string& png,
               std::string& error) {
    png.clear();
    error.clear();
    if (!pixels || width <= 0 || height <= 0) {
        error = "the picture has no pixels";
        return false;
    }
    const auto bytesPerPixel = static_cast<std::size_t>(layout);
    PngWrite w{pixels,
               static_cast<png_uint_32>(width),
               static_cast<png_uint_32>(height),
               layout == PngLayout::Rgba ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
               static_cast<std::size_t>(width) * bytesPerPixel,
               &png,
               &error};
    png_structp writer = png_create_write_struct(PNG_LIBPNG_VER_STRING, &w, pngFail, pngIgnoreWarning);
    png_infop info = writer ? png_create_info_struct(writer) : nullptr;
    if (!info) {
        // Reached with no writer or with a writer but no info; libpng accepts a null writer here.
        png_destroy_write_struct(&writer, nullptr);
        error = "out of memory";
        return false;
    }
    png_set_write_fn(writer, &w, pngWriteBytes, pngFlushNothing);
    const bool ok = writePng(writer, info, &w);
    png_destroy_write_struct(&writer, &info);
    if (!ok) {
        // Part of the file may have been appended before the failure, so it is dropped.
        png.clear();
        if (error.empty()) error = "libpng failed";
    }
    return ok;
}

bool writePngFile(const std::string& path, const unsigned char* pixels, int width, int height, PngLayout layout,
                  std::string* why) {
    std::string png;
    std::string error;
    if (!encodePng(pixels, width, height, layout, png, error)) {
        if (why) *why = "cannot encode the picture: " + error;
        return false;
    }
    return writeFileReplacing(path, png, why);
}

}  // namespace eng
