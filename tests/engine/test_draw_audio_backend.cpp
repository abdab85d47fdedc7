// The OpenAL backend behind the engine's audio, on a loopback device: nothing is mixed unless a
// test renders, so what is started stays playing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "engine/audio.h"
#include "engine/backends/openal_audio.h"
#include "engine/files.h"
#include "tests/harness/harness.h"

namespace {

using namespace std::string_literals;

// A mono 16-bit WAV of a 440 Hz tone.
void writeWav(const std::filesystem::path& path, double seconds) {
    const uint32_t rate = 22050;
    const uint32_t samples = static_cast<uint32_t>(rate * seconds);
    std::vector<int16_t> pcm(samples);
    for (uint32_t i = 0; i < samples; ++i) pcm[i] = static_cast<int16_t>((i / 25) % 2 ? 8000 : -8000);
    std::FILE* f = std::fopen(path.string().c_str(), "wb");
    ASSERT_NE(f, nullptr);
    auto u32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, f); };
    auto u16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, f); };
    const uint32_t bytes = samples * 2;
    std::fwrite("RIFF", 1, 4, f);
    u32(36 + bytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    std::fwrite("data", 1, 4, f);
    u32(bytes);
    std::fwrite(pcm.data(), 2, samples, f);
    std::fclose(f);
}

class OpenAlBackend : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::path dir = h.dataDir() / "sounds";
        std::filesystem::create_directories(dir);
        writeWav(dir / "pop.wav", 5.0);
        eng::files().addSearchPath(dir.string());
        auto backend = eng::backends::OpenAlAudioBackend::openLoopback();
        ASSERT_NE(backend, nullptr);
        raw = backend.get();
        eng::audio().setBackend(std::move(backend));
    }
    harness::Harness h;
    eng::AudioBackend* raw = nullptr;
};

TEST_F(OpenAlBackend, EffectsPlayUntilStoppedAndIdsMapToSources) {
    const int a = eng::audio().playEffect("pop.wav");
    const int b = eng::audio().playEffect("pop.wav", true);
    ASSERT_NE(a, 0);
    ASSERT_NE(b, a);
    EXPECT_TRUE(raw->isEffectPlaying(a));
    EXPECT_TRUE(raw->isEffectPlaying(b));
    eng::audio().stopEffect(a);
    EXPECT_FALSE(raw->isEffectPlaying(a));
    EXPECT_TRUE(raw->isEffectPlaying(b));
    // Many effects at once: each keeps its own source.
    std::vector<int> many;
    for (int i = 0; i < 40; ++i) many.push_back(eng::audio().playEffect("pop.wav", true, 1.f, i % 2 ? -1.f : 1.f, 0.5f));
    for (int id : many) EXPECT_TRUE(raw->isEffectPlaying(id)) << id;
    eng::audio().stopEffect(many[3]);
    EXPECT_FALSE(raw->isEffectPlaying(many[3]));
    EXPECT_TRUE(raw->isEffectPlaying(many[4]));
    eng::audio().setEffectsVolume(0.25f);
    EXPECT_TRUE(raw->isEffectPlaying(b));
    eng::audio().stopAllEffects();
    EXPECT_FALSE(raw->isEffectPlaying(b));
    for (int id : many) EXPECT_FALSE(raw->isEffectPlaying(id));
    // Unknown ids and id 0 do nothing.
    raw->stopEffect(0);
    raw->stopEffect(123456);
    EXPECT_FALSE(raw->isEffectPlaying(123456));
}

TEST_F(OpenAlBackend, MusicLoopsStopsAndMissingFilesPlayNothing) {
    eng::audio().playBackgroundMusic("pop.wav", true);
    EXPECT_TRUE(raw->isMusicPlaying());
    eng::audio().setBackgroundMusicVolume(0.5f);
    EXPECT_TRUE(raw->isMusicPlaying());
    eng::audio().stopAllEffects();
    EXPECT_TRUE(raw->isMusicPlaying()) << "stopping the effects leaves the music";
    eng::audio().stopBackgroundMusic();
    EXPECT_FALSE(raw->isMusicPlaying());

    // Files that are not sound: nothing plays, nothing breaks.
    const auto junk = h.dataDir() / "sounds" / "junk.mp3";
    std::FILE* f = std::fopen(junk.string().c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("definitely not audio", f);
    std::fclose(f);
    raw->playEffect(77, junk.string(), false, 1.f, 0.f, 1.f, 1.f);
    EXPECT_FALSE(raw->isEffectPlaying(77));
    raw->playMusic(junk.string(), true, 1.f);
    EXPECT_FALSE(raw->isMusicPlaying());
    raw->playEffect(78, "/no/such/file.wav", true, 1.f, 0.f, 1.f, 1.f);
    EXPECT_FALSE(raw->isEffectPlaying(78));
}

TEST_F(OpenAlBackend, AfterShutdownNothingPlays) {
    const int id = eng::audio().playEffect("pop.wav", true);
    EXPECT_TRUE(raw->isEffectPlaying(id));
    eng::audio().end();
    EXPECT_FALSE(raw->isEffectPlaying(id));
    raw->playEffect(999, (h.dataDir() / "sounds" / "pop.wav").string(), true, 1.f, 0.f, 1.f, 1.f);
    EXPECT_FALSE(raw->isEffectPlaying(999));
    EXPECT_FALSE(raw->isMusicPlaying());
    // A second backend opens the device again.
    auto again = eng::backends::OpenAlAudioBackend::openLoopback();
    ASSERT_NE(again, nullptr);
    again->shutdown();
}

}  // namespace

namespace {

// Tiny and empty sound files (once a leak of the old mixer's loaders) play nothing, say so once
// per file, and leave nothing open.
TEST_F(OpenAlBackend, TinyAndEmptySoundFilesPlayNothingAndLeaveNothingOpen) {
    const auto dir = h.dataDir() / "sounds";
    // Short starts of sound formats, and of none.
    const std::string starts[] = {"", "R", "RIFF", "RIFF\x24\0\0\0WAV", "OggS\0\0\0\0\0\0\0"s,
                                  "fLaC\0\0\0\0\0\0\0"s, "FORM\0\0\0\0\0\0\0"s, "ID3\3\0\0\0\0\0\0\0"s,
                                  "\xff\xfb\x90\0\0\0\0\0\0\0\0"s, "MThd\0\0\0\0\0\0\0"s, "abcdefghijk"};
    int n = 0;
    for (const std::string& start : starts) {
        const auto file = dir / ("tiny" + std::to_string(n) + ".mp3");
        std::FILE* f = std::fopen(file.string().c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(start.data(), 1, start.size(), f);
        std::fclose(f);
        SCOPED_TRACE(file.filename().string());
        ::testing::internal::CaptureStderr();
        raw->playEffect(500 + n, file.string(), false, 1.f, 0.f, 1.f, 1.f);
        raw->playEffect(600 + n, file.string(), false, 1.f, 0.f, 1.f, 1.f);  // the failure is kept
        raw->playMusic(file.string(), true, 1.f);
        raw->playMusic(file.string(), true, 1.f);  // a tune that cannot be loaded is said once too
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(raw->isEffectPlaying(500 + n));
        EXPECT_FALSE(raw->isMusicPlaying());
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;  // one for the sound, one for the tune
        ++n;
    }
    // A real sound still plays afterwards, from memory as every sound.
    const int id = eng::audio().playEffect("pop.wav", true);
    EXPECT_TRUE(raw->isEffectPlaying(id));
    eng::audio().playBackgroundMusic("pop.wav", true);
    EXPECT_TRUE(raw->isMusicPlaying());
}

}  // namespace
