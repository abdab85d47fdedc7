// The sound decoder (WAV and MP3 from memory): any bytes decode to one or two channels at a
// positive rate with whole frames, or fail with a reason; streaming, rewinding and streaming again
// gives the same samples as the whole decode.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/backends/sound_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    eng::backends::DecodedSound whole;
    std::string why;
    const bool ok = eng::backends::decodeSound(bytes, &whole, &why, size_t{1} << 20);
    if (!ok && why.empty()) std::abort();
    if (ok && ((whole.channels != 1 && whole.channels != 2) || whole.rate <= 0 || whole.frames() == 0 ||
               whole.samples.size() % static_cast<size_t>(whole.channels) != 0))
        std::abort();
    if (!ok) return 0;
    eng::backends::SoundStream stream;
    if (!stream.open(bytes, &why)) std::abort();
    std::vector<int16_t> buffer(997 * static_cast<size_t>(stream.channels()));
    for (int pass = 0; pass < 2; ++pass) {
        size_t at = 0;
        for (size_t n; (n = stream.read(buffer.data(), 997)) > 0;) {
            const size_t samples = n * static_cast<size_t>(stream.channels());
            if (at + samples > whole.samples.size()) std::abort();
            for (size_t i = 0; i < samples; ++i)
                if (buffer[i] != whole.samples[at + i]) std::abort();
            at += samples;
        }
        if (at != whole.samples.size()) std::abort();
        if (!stream.rewind()) std::abort();
    }
    return 0;
}
