// The backend on a real OpenAL device: OpenAL Soft's wave-file writer, which ctest selects for the
// "wave:" runs of these tests (ALSOFT_DRIVERS=wave); each test names its file in a configuration
// it writes before OpenAL starts in its process. Elsewhere they skip.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/backends/openal_audio.h"
#include "engine/files.h"
#include "tests/engine/sound_test_support.h"

namespace {

class WaveDevice : public ::testing::Test {
protected:
    void SetUp() override {
        const char* drivers = std::getenv("ALSOFT_DRIVERS");
        if (!drivers || std::string(drivers) != "wave") GTEST_SKIP() << "runs as wave:" << name() << " under ctest";
        dir = std::filesystem::temp_directory_path() / ("velvetora-wave-" + std::to_string(getpid()) + "-" + name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        tone = (dir / "tone.wav").string();
        soundtest::writeFile(tone, soundtest::wavBytes(44100, 1, soundtest::sine(44100, 441, 0.5, 0.5)));
    }
    void TearDown() override {
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }
    static std::string name() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }

    // The configuration OpenAL Soft reads when it first starts in this process.
    void configure(const std::string& outputFile) {
        const std::string conf = (dir / "alsoft.conf").string();
        soundtest::writeFile(conf, "[general]\nchannels = stereo\nfrequency = 48000\n[wave]\nfile = " + outputFile + "\n");
        setenv("ALSOFT_CONF", conf.c_str(), 1);
    }

    std::filesystem::path dir;
    std::string tone;
};

TEST_F(WaveDevice, TheDeviceBackendPlaysIntoTheNamedFile) {
    const std::string out = (dir / "out.wav").string();
    configure(out);
    auto sound = eng::backends::makeOpenAlAudioBackend();
    ASSERT_NE(sound, nullptr);
    sound->playEffect(1, tone, true, 1.f, 0.f, 1.f, 1.f);
    EXPECT_TRUE(sound->isEffectPlaying(1));
    sound->playMusic(tone, true, 1.f);
    EXPECT_TRUE(sound->isMusicPlaying());
    eng::backends::setSoundMuted(true);
    EXPECT_TRUE(sound->isEffectPlaying(1)) << "a paused device keeps its effects";
    eng::backends::setSoundMuted(false);
    sound->stopEffect(1);
    EXPECT_FALSE(sound->isEffectPlaying(1));
    sound->shutdown();
    EXPECT_FALSE(sound->isMusicPlaying());

    // The writer left a WAV of the device's layout: two channels at 48 kHz.
    std::string bytes;
    ASSERT_EQ(eng::readRegularFile(out, 1 << 26, bytes).result, eng::ReadResult::Ok);
    ASSERT_GE(bytes.size(), 44u);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(bytes.substr(8, 4), "WAVE");
    const size_t fmt = bytes.find("fmt ");
    ASSERT_NE(fmt, std::string::npos);
    const auto u16 = [&](size_t at) { return static_cast<unsigned>(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8); };
    EXPECT_EQ(u16(fmt + 10), 2u);
    EXPECT_EQ(u16(fmt + 12) | u16(fmt + 14) << 16, 48000u);
}

TEST_F(WaveDevice, NoDeviceMeansSilenceAndOneLine) {
    configure((dir / "no such folder" / "out.wav").string());  // the writer cannot open its file
    ::testing::internal::CaptureStderr();
    auto sound = eng::backends::makeOpenAlAudioBackend();
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(sound, nullptr);
    size_t ours = 0;
    for (size_t at = log.find("engine: "); at != std::string::npos; at = log.find("engine: ", at + 1)) ++ours;
    EXPECT_EQ(ours, 1u) << log;
    EXPECT_NE(log.find("engine: no sound device; the game plays silently\n"), std::string::npos) << log;
}

}  // namespace
