// Test tones written as WAV files, and measurements of rendered stereo output.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace soundtest {

inline void putU32(std::string& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
inline void putU16(std::string& b, uint16_t v) {
    b.push_back(static_cast<char>(v & 0xff));
    b.push_back(static_cast<char>(v >> 8));
}

// A 16-bit PCM WAV of interleaved samples.
inline std::string wavBytes(uint32_t rate, uint16_t channels, const std::vector<int16_t>& samples) {
    std::string b = "RIFF";
    const uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
    putU32(b, 36 + bytes);
    b += "WAVEfmt ";
    putU32(b, 16);
    putU16(b, 1);
    putU16(b, channels);
    putU32(b, rate);
    putU32(b, rate * channels * 2);
    putU16(b, static_cast<uint16_t>(channels * 2));
    putU16(b, 16);
    b += "data";
    putU32(b, bytes);
    for (int16_t s : samples) putU16(b, static_cast<uint16_t>(s));
    return b;
}

// `seconds` of a sine at `hz`, peak `amplitude` (of full scale), starting at phase 0.
inline std::vector<int16_t> sine(uint32_t rate, double hz, double seconds, double amplitude) {
    const size_t n = static_cast<size_t>(std::lround(rate * seconds));
    std::vector<int16_t> s(n);
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<int16_t>(std::lround(32767.0 * amplitude * std::sin(2.0 * M_PI * hz * static_cast<double>(i) / rate)));
    return s;
}

// Left and right of two mono signals, sample by sample (the shorter padded with silence).
inline std::vector<int16_t> interleave(const std::vector<int16_t>& left, const std::vector<int16_t>& right) {
    const size_t n = std::max(left.size(), right.size());
    std::vector<int16_t> s(2 * n, 0);
    for (size_t i = 0; i < n; ++i) {
        s[2 * i] = i < left.size() ? left[i] : 0;
        s[2 * i + 1] = i < right.size() ? right[i] : 0;
    }
    return s;
}

inline void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.string().c_str(), "wb");
    if (!f) return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// Rendered stereo output: frames of left and right.
struct Stereo {
    int rate = 44100;
    std::vector<float> samples;  // L R L R ...
    size_t frames() const { return samples.size() / 2; }
    float at(size_t frame, int channel) const { return samples[2 * frame + static_cast<size_t>(channel)]; }
    size_t frameAt(double seconds) const {
        return std::min(frames(), static_cast<size_t>(std::max(0.0, seconds) * rate));
    }

    // Root mean square of a channel (0 left, 1 right, 2 both mixed) over [from, to) seconds.
    double rms(int channel, double from, double to) const {
        const size_t a = frameAt(from), b = frameAt(to);
        if (b <= a) return 0.0;
        double sum = 0.0;
        for (size_t i = a; i < b; ++i) {
            const double v = channel == 2 ? 0.5 * (at(i, 0) + at(i, 1)) : at(i, channel);
            sum += v * v;
        }
        return std::sqrt(sum / static_cast<double>(b - a));
    }
    double peak(int channel, double from, double to) const {
        double p = 0.0;
        for (size_t i = frameAt(from); i < frameAt(to); ++i)
            p = std::max(p, static_cast<double>(std::fabs(channel == 2 ? 0.5f * (at(i, 0) + at(i, 1)) : at(i, channel))));
        return p;
    }
    // Seconds from the first to the last sample of either channel above `threshold`; 0 for none.
    double soundingSpan(double threshold = 1e-3) const {
        size_t first = frames(), last = 0;
        for (size_t i = 0; i < frames(); ++i)
            if (std::fabs(at(i, 0)) > threshold || std::fabs(at(i, 1)) > threshold) {
                first = std::min(first, i);
                last = i;
            }
        return first > last ? 0.0 : static_cast<double>(last - first + 1) / rate;
    }
    double firstSound(double threshold = 1e-3) const {
        for (size_t i = 0; i < frames(); ++i)
            if (std::fabs(at(i, 0)) > threshold || std::fabs(at(i, 1)) > threshold) return static_cast<double>(i) / rate;
        return -1.0;
    }
    // The frequency of a tone in a channel over [from, to) seconds, from its upward zero crossings.
    double frequency(int channel, double from, double to) const {
        const size_t a = frameAt(from), b = frameAt(to);
        size_t firstUp = 0, lastUp = 0, ups = 0;
        for (size_t i = a + 1; i < b; ++i) {
            const float p = channel == 2 ? at(i - 1, 0) + at(i - 1, 1) : at(i - 1, channel);
            const float q = channel == 2 ? at(i, 0) + at(i, 1) : at(i, channel);
            if (p < 0.f && q >= 0.f) {
                if (!ups) firstUp = i;
                lastUp = i;
                ++ups;
            }
        }
        if (ups < 2) return 0.0;
        return static_cast<double>(ups - 1) * rate / static_cast<double>(lastUp - firstUp);
    }
};

}  // namespace soundtest
