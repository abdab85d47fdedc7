// Sound files decoded from memory: MP3 (libmpg123, gapless: the encoder's delay and padding are
// cut, so a tune made to loop loops without a gap) and PCM WAV (8 or 16 bits). One or two
// channels; the output is always interleaved signed 16-bit samples at the file's own rate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng::backends {

// Reads a sound bit by bit, as music streams it.
class SoundStream {
public:
    SoundStream();
    ~SoundStream();
    SoundStream(const SoundStream&) = delete;
    SoundStream& operator=(const SoundStream&) = delete;

    // Starts on `bytes`, which must stay unchanged and alive while the stream is used. A WAV is told
    // by its RIFF header; anything else is tried as MP3. False (with the reason) when the bytes are
    // neither, or name a layout this decoder does not play.
    bool open(const std::string& bytes, std::string* why);
    int channels() const { return channels_; }
    int rate() const { return rate_; }
    // Up to `frames` frames into `out` (frames x channels samples); fewer only at the end of the
    // sound, 0 there (and after a decoding error, which ends the sound).
    size_t read(int16_t* out, size_t frames);
    // Back to the first sample; false when that cannot be done.
    bool rewind();
    // Lets go of the bytes: reads give nothing until the next open.
    void close();

private:
    struct Mp3;
    bool openWav(std::string* why);
    bool openMp3(std::string* why);

    const std::string* bytes_ = nullptr;
    int channels_ = 0;
    int rate_ = 0;
    // WAV: the sample bytes and where the reading is.
    size_t dataBegin_ = 0;
    size_t dataEnd_ = 0;
    size_t cursor_ = 0;
    int bytesPerSample_ = 2;
    std::unique_ptr<Mp3> mp3_;
    bool ended_ = false;  // the MP3 ended (or broke off) here: nothing more until a rewind
};

struct DecodedSound {
    int channels = 0;
    int rate = 0;
    std::vector<int16_t> samples;  // interleaved
    size_t frames() const { return channels ? samples.size() / static_cast<size_t>(channels) : 0; }
};

// The whole sound, as an effect is kept; false (with the reason) when it cannot be decoded, holds no
// sample, or would decode to more than `maxFrames` frames.
bool decodeSound(const std::string& bytes, DecodedSound* out, std::string* why, size_t maxFrames = size_t{1} << 24);

}  // namespace eng::backends
