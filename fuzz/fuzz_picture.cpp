// Whole pictures through the engine's decoder, PNG and TIFF alike: any bytes either decode into a
// picture within the size bounds (both sides 1 .. 16384, at most 4096 x 4096 pixels) with exactly
// width x height x 4 bytes of RGBA, or are refused with a reason and nothing kept. The seed corpus
// (corpus/picture/) holds small pictures of the asset set and one of each PNG kind: every colour
// type and bit depth, palettes, tRNS and interlacing, and TIFFs uncompressed, LZW, Deflate and
// PackBits.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "engine/image_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::DecodedImage out;
    std::string error;
    const bool ok = eng::decodeImage(std::span<const std::uint8_t>(data, size), out, error);
    if (ok) {
        if (out.width < 1 || out.height < 1 || out.width > 16384 || out.height > 16384) std::abort();
        if (std::uint64_t(out.width) * std::uint64_t(out.height) > std::uint64_t{4096} * 4096) std::abort();
        if (out.rgba.size() != std::size_t(out.width) * std::size_t(out.height) * 4) std::abort();
    } else if (error.empty() || out.width != 0 || out.height != 0 || !out.rgba.empty()) {
        std::abort();
    }
    return 0;
}
