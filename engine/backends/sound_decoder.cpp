#include "engine/backends/sound_decoder.h"

#include <mpg123.h>
#include <sys/types.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace eng::backends {

namespace {

uint32_t le32(const std::string& b, size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

uint16_t le16(const std::string& b, size_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

bool fail(std::string* why, const char* text) {
    if (why) *why = text;
    return false;
}

}  // namespace

// ---- MP3 through libmpg123, reading from the bytes in memory --------------------------------------

struct SoundStream::Mp3 {
    mpg123_handle* handle = nullptr;
    const std::string* bytes = nullptr;
    size_t position = 0;

    ~Mp3() {
        if (handle) mpg123_delete(handle);
    }

    static mpg123_ssize_t readBytes(void* self, void* into, size_t count) {
        auto* m = static_cast<Mp3*>(self);
        const size_t n = std::min(count, m->bytes->size() - m->position);
        std::memcpy(into, m->bytes->data() + m->position, n);
        m->position += n;
        return static_cast<mpg123_ssize_t>(n);
    }

    static off_t seekBytes(void* self, off_t offset, int whence) {
        auto* m = static_cast<Mp3*>(self);
        const off_t size = static_cast<off_t>(m->bytes->size());
        off_t base = 0;
        if (whence == SEEK_CUR) base = static_cast<off_t>(m->position);
        else if (whence == SEEK_END) base = size;
        else if (whence != SEEK_SET) return -1;
        if (offset < -base || offset > size - base) return -1;
        m->position = static_cast<size_t>(base + offset);
        return static_cast<off_t>(m->position);
    }
};

SoundStream::SoundStream() = default;
SoundStream::~SoundStream() = default;

bool SoundStream::open(const std::string& bytes, std::string* why) {
    close();
    bytes_ = &bytes;
    if (bytes.empty()) return fail(why, "the file is empty");
    if (bytes.size() >= 12 && bytes.compare(0, 4, "RIFF") == 0 && bytes.compare(8, 4, "WAVE") == 0) return openWav(why);
    return openMp3(why);
}

bool SoundStream::openWav(std::string* why) {
    const std::string& b = *bytes_;
    bool haveFormat = false;
    bool haveData = false;
    int format = 0;
    int bits = 0;
    for (size_t at = 12; at + 8 <= b.size();) {
        const uint32_t size = le32(b, at + 4);
        const size_t body = at + 8;
        const size_t available = b.size() - body;
        if (b.compare(at, 4, "fmt ") == 0) {
            if (size < 16 || available < 16) return fail(why, "the WAV format chunk is cut short");
            format = le16(b, body);
            channels_ = le16(b, body + 2);
            rate_ = static_cast<int>(std::min<uint32_t>(le32(b, body + 4), 0x7fffffff));
            bits = le16(b, body + 14);
            // The extensible layout names its real format in the first two bytes of its sub-format.
            if (format == 0xFFFE && size >= 26 && available >= 26) format = le16(b, body + 24);
            haveFormat = true;
        } else if (b.compare(at, 4, "data") == 0) {
            dataBegin_ = body;
            dataEnd_ = body + std::min<size_t>(size, available);
            haveData = true;
            break;
        }
        if (size >= available) break;
        at = body + size + (size & 1);
    }
    if (!haveFormat) return fail(why, "the WAV file has no format chunk");
    if (!haveData) return fail(why, "the WAV file has no sample data");
    if (format != 1) return fail(why, "the WAV file is not plain PCM");
    if (channels_ != 1 && channels_ != 2) return fail(why, "the WAV file has neither one nor two channels");
    if (bits != 8 && bits != 16) return fail(why, "the WAV samples are neither 8 nor 16 bits");
    if (rate_ < 1000 || rate_ > 384000) return fail(why, "the WAV sample rate is out of range");
    bytesPerSample_ = bits / 8;
    const size_t frameBytes = static_cast<size_t>(bytesPerSample_ * channels_);
    dataEnd_ = dataBegin_ + (dataEnd_ - dataBegin_) / frameBytes * frameBytes;
    cursor_ = dataBegin_;
    return true;
}

bool SoundStream::openMp3(std::string* why) {
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
    auto m = std::make_unique<Mp3>();
    m->bytes = bytes_;
    int err = MPG123_OK;
    m->handle = mpg123_new(nullptr, &err);
    if (!m->handle) return fail(why, "the MP3 decoder cannot be made");
    mpg123_param(m->handle, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.);
    // Every rate the decoder knows, as 16-bit samples in the file's own channels.
    mpg123_format_none(m->handle);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i) mpg123_format(m->handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_replace_reader_handle(m->handle, &Mp3::readBytes, &Mp3::seekBytes, nullptr) != MPG123_OK ||
        mpg123_open_handle(m->handle, m.get()) != MPG123_OK)
        return fail(why, "the MP3 decoder cannot read the bytes");
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_getformat(m->handle, &rate, &channels, &encoding) != MPG123_OK || encoding != MPG123_ENC_SIGNED_16 ||
        (channels != 1 && channels != 2) || rate <= 0)
        return fail(why, "no MP3 audio found");
    rate_ = static_cast<int>(rate);
    channels_ = channels;
    mp3_ = std::move(m);
    return true;
}

size_t SoundStream::read(int16_t* out, size_t frames) {
    if (!channels_ || !frames) return 0;
    const size_t frameBytes = sizeof(int16_t) * static_cast<size_t>(channels_);
    if (!mp3_) {
        const size_t sampleBytes = static_cast<size_t>(bytesPerSample_);
        const size_t n = std::min(frames, (dataEnd_ - cursor_) / (sampleBytes * static_cast<size_t>(channels_)));
        const size_t samples = n * static_cast<size_t>(channels_);
        const std::string& b = *bytes_;
        for (size_t i = 0; i < samples; ++i) {
            const size_t at = cursor_ + i * sampleBytes;
            out[i] = sampleBytes == 2 ? static_cast<int16_t>(le16(b, at))
                                      : static_cast<int16_t>((static_cast<unsigned char>(b[at]) - 128) * 256);
        }
        cursor_ += samples * sampleBytes;
        return n;
    }
    if (ended_) return 0;
    auto* into = reinterpret_cast<unsigned char*>(out);
    const size_t want = frames * frameBytes;
    size_t got = 0;
    for (int idle = 0; got < want && idle < 64;) {
        size_t done = 0;
        const int r = mpg123_read(mp3_->handle, into + got, want - got, &done);
        got += done;
        idle = done ? 0 : idle + 1;
        if (r == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0;
            int encoding = 0;
            mpg123_getformat(mp3_->handle, &rate, &channels, &encoding);
            if (rate != rate_ || channels != channels_) {  // a change of layout ends the sound here
                ended_ = true;
                break;
            }
        } else if (r != MPG123_OK) {
            ended_ = true;
            break;
        }
    }
    if (got < want) ended_ = true;
    return got / frameBytes;
}

bool SoundStream::rewind() {
    if (!channels_) return false;
    if (!mp3_) {
        cursor_ = dataBegin_;
        return true;
    }
    // A fresh decoder rather than a seek: a seek back to the start need not give the very samples
    // of the first pass (the fuzzer found an MP3 whose last frame then differed).
    const int rate = rate_, channels = channels_;
    std::string why;
    ended_ = false;
    if (openMp3(&why) && rate_ == rate && channels_ == channels) return true;
    close();
    return false;
}

void SoundStream::close() {
    mp3_.reset();
    ended_ = false;
    bytes_ = nullptr;
    channels_ = rate_ = 0;
}

bool decodeSound(const std::string& bytes, DecodedSound* out, std::string* why, size_t maxFrames) {
    SoundStream stream;
    if (!stream.open(bytes, why)) return false;
    out->channels = stream.channels();
    out->rate = stream.rate();
    out->samples.clear();
    const size_t ch = static_cast<size_t>(stream.channels());
    constexpr size_t kSlice = 4096;
    for (;;) {
        const size_t have = out->samples.size();
        out->samples.resize(have + kSlice * ch);
        const size_t n = stream.read(out->samples.data() + have, kSlice);
        out->samples.resize(have + n * ch);
        if (out->frames() > maxFrames) return fail(why, "the sound is too long");
        if (n < kSlice) break;
    }
    if (out->samples.empty()) return fail(why, "the file holds no sound");
    return true;
}

}  // namespace eng::backends
