// What the OpenAL backend plays, measured in its mixed output: a loopback device renders the mix
// as fast as the test asks, so nothing here waits for a sound card.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

#include "engine/audio.h"
#include "engine/backends/openal_audio.h"
#include "engine/backends/sound_decoder.h"
#include "engine/engine.h"
#include "engine/files.h"
#include "tests/engine/sound_test_support.h"

namespace {

using eng::backends::OpenAlAudioBackend;
using soundtest::Stereo;

constexpr int kRate = 44100;
// The asset pipeline's tools made this one: one second of a 441 Hz sine at half of full scale, as MP3.
const std::string kToneMp3 = std::string(VELVETORA_TEST_SOUND_DIR) + "/tone 441.mp3";

class SoundOutput : public ::testing::Test {
protected:
    void SetUp() override {
        eng::backends::setSoundMuted(false);
        dir = std::filesystem::temp_directory_path() /
              ("velvetora-sound-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        // Half a second of 441 Hz at half of full scale, mono.
        tone = write("tone.wav", soundtest::wavBytes(kRate, 1, soundtest::sine(kRate, 441, 0.5, 0.5)));
        backend = OpenAlAudioBackend::openLoopback(kRate);
        ASSERT_NE(backend, nullptr);
    }
    void TearDown() override {
        backend.reset();
        eng::backends::setSoundMuted(false);
        std::filesystem::remove_all(dir);
    }

    std::string write(const std::string& name, const std::string& bytes) {
        const auto path = dir / name;
        soundtest::writeFile(path, bytes);
        return path.string();
    }

    Stereo render(double seconds, OpenAlAudioBackend* b = nullptr) {
        Stereo out;
        out.rate = kRate;
        out.samples.assign(2 * static_cast<size_t>(std::lround(seconds * kRate)), 1.f);
        (b ? b : backend.get())->render(out.samples.data(), out.frames());
        return out;
    }

    std::filesystem::path dir;
    std::string tone;
    std::unique_ptr<OpenAlAudioBackend> backend;
};

// ---- effects ---------------------------------------------------------------------------------------

enum class Side { Both, Left, Right, MostlyLeft };

struct EffectCase {
    const char* what;
    float pitch;
    float pan;
    float gain;
    float volume;
    double seconds;  // how long the half-second tone is heard
    double hz;       // the tone heard
    double level;    // its peak against the tone played as it is
    Side side;
};

TEST_F(SoundOutput, EffectsPlayAtTheirPitchPanAndGain) {
    // The tone as it is: its peak in the mix of both channels is the reference level.
    backend->playEffect(1, tone, false, 1.f, 0.f, 1.f, 1.f);
    const Stereo plain = render(0.7);
    const double reference = plain.peak(2, 0.0, 0.5);
    ASSERT_GT(reference, 0.1);
    EXPECT_NEAR(plain.peak(0, 0.0, 0.5), plain.peak(1, 0.0, 0.5), 1e-4) << "pan 0 is ahead: both sides alike";

    const EffectCase cases[] = {
        {"as recorded", 1.f, 0.f, 1.f, 1.f, 0.5, 441, 1.0, Side::Both},
        {"pitch 2: half as long, an octave up", 2.f, 0.f, 1.f, 1.f, 0.25, 882, 1.0, Side::Both},
        {"pitch 0.5: twice as long, an octave down", 0.5f, 0.f, 1.f, 1.f, 1.0, 220.5, 1.0, Side::Both},
        {"pan -1: the left speaker only", 1.f, -1.f, 1.f, 1.f, 0.5, 441, -1, Side::Left},
        {"pan 1: the right speaker only", 1.f, 1.f, 1.f, 1.f, 0.5, 441, -1, Side::Right},
        {"pan -0.5: more left than right", 1.f, -0.5f, 1.f, 1.f, 0.5, 441, -1, Side::MostlyLeft},
        {"gain 0.5 halves the amplitude", 1.f, 0.f, 0.5f, 1.f, 0.5, 441, 0.5, Side::Both},
        {"gain 0.5 at effects volume 0.5", 1.f, 0.f, 0.5f, 0.5f, 0.5, 441, 0.25, Side::Both},
        {"gain 0", 1.f, 0.f, 0.f, 1.f, 0.0, 0, 0.0, Side::Both},
        {"pitch 2, pan 1, gain 0.5 at once", 2.f, 1.f, 0.5f, 1.f, 0.25, 882, -1, Side::Right},
    };
    int id = 10;
    for (const EffectCase& c : cases) {
        SCOPED_TRACE(c.what);
        backend->playEffect(++id, tone, false, c.pitch, c.pan, c.gain, c.volume);
        EXPECT_TRUE(backend->isEffectPlaying(id));
        const Stereo out = render(1.3);
        EXPECT_NEAR(out.soundingSpan(), c.seconds, 0.003);
        EXPECT_FALSE(backend->isEffectPlaying(id)) << "a non-looping effect ends by itself";
        if (c.seconds == 0.0) continue;
        const double left = out.rms(0, 0.0, c.seconds), right = out.rms(1, 0.0, c.seconds);
        switch (c.side) {
            case Side::Both: EXPECT_NEAR(left, right, 1e-4); break;
            case Side::Left: EXPECT_LT(right, 0.01 * left); break;
            case Side::Right: EXPECT_LT(left, 0.01 * right); break;
            case Side::MostlyLeft:
                EXPECT_GT(left, 1.5 * right);
                EXPECT_GT(right, 0.1 * left);
                break;
        }
        EXPECT_NEAR(out.frequency(c.side == Side::Right ? 1 : 0, 0.0, c.seconds), c.hz, c.hz * 0.005);
        if (c.level >= 0) {
            EXPECT_NEAR(out.peak(2, 0.0, c.seconds) / reference, c.level, 0.02);
        }
    }
}

TEST_F(SoundOutput, TheEffectsVolumeChangesPlayingEffects) {
    backend->playEffect(1, tone, true, 1.f, 0.f, 0.8f, 1.f);
    const double before = render(0.2).peak(2, 0.05, 0.2);
    ASSERT_GT(before, 0.1);
    backend->setEffectsVolume(0.5f);
    EXPECT_NEAR(render(0.2).peak(2, 0.05, 0.2) / before, 0.5, 0.02);
    backend->setEffectsVolume(0.f);
    EXPECT_EQ(render(0.2).peak(2, 0.05, 0.2), 0.0);
    EXPECT_TRUE(backend->isEffectPlaying(1)) << "a silent effect still plays";
    backend->setEffectsVolume(1.f);
    EXPECT_NEAR(render(0.2).peak(2, 0.05, 0.2) / before, 1.0, 0.02);
}

TEST_F(SoundOutput, LoopingEffectsLastUntilStoppedAndStopEndsOnlyThatOne) {
    backend->playEffect(1, tone, true, 1.f, -1.f, 1.f, 1.f);  // left
    backend->playEffect(2, tone, true, 1.f, 1.f, 1.f, 1.f);   // right
    Stereo out = render(1.6);
    EXPECT_GT(out.rms(0, 1.3, 1.6), 0.1) << "the half-second tone loops on";
    EXPECT_GT(out.rms(1, 1.3, 1.6), 0.1);

    backend->stopEffect(1);
    EXPECT_FALSE(backend->isEffectPlaying(1));
    EXPECT_TRUE(backend->isEffectPlaying(2));
    out = render(0.3);
    EXPECT_EQ(out.peak(0, 0.005, 0.3), 0.0) << "the stopped effect has ended";
    EXPECT_GT(out.rms(1, 0.005, 0.3), 0.1) << "the other goes on";

    backend->playMusic(tone, true, 1.f);
    backend->stopAllEffects();
    EXPECT_FALSE(backend->isEffectPlaying(2));
    out = render(0.3);
    EXPECT_GT(out.rms(0, 0.005, 0.3), 0.1) << "stopping the effects leaves the music";
    EXPECT_NEAR(out.rms(0, 0.005, 0.3), out.rms(1, 0.005, 0.3), 1e-4);
    backend->stopMusic();
    EXPECT_EQ(render(0.3).peak(2, 0.005, 0.3), 0.0);

    // Stopping an unknown id, or one that ended, does nothing.
    backend->playEffect(3, tone, false, 1.f, 0.f, 1.f, 1.f);
    render(0.6);
    backend->stopEffect(3);
    backend->stopEffect(0);
    backend->stopEffect(424242);
    EXPECT_FALSE(backend->isEffectPlaying(3));
}

TEST_F(SoundOutput, StereoEffectsKeepTheirSidesAndPanSwingsTheFarOne) {
    // 441 Hz on the left, 882 Hz on the right.
    const std::string stereo = write("stereo.wav", soundtest::wavBytes(kRate, 2, soundtest::interleave(
                                                                                   soundtest::sine(kRate, 441, 0.5, 0.5),
                                                                                   soundtest::sine(kRate, 882, 0.5, 0.5))));
    backend->playEffect(1, stereo, false, 1.f, 0.f, 1.f, 1.f);
    Stereo out = render(0.6);
    EXPECT_NEAR(out.frequency(0, 0.0, 0.5), 441, 2.5);
    EXPECT_NEAR(out.frequency(1, 0.0, 0.5), 882, 4.5);
    EXPECT_NEAR(out.rms(0, 0.0, 0.5), out.rms(1, 0.0, 0.5), 0.01);

    // A sound on its left channel only stays on the left speaker.
    const std::string leftOnly = write("left.wav", soundtest::wavBytes(kRate, 2, soundtest::interleave(
                                                                                   soundtest::sine(kRate, 441, 0.5, 0.5), {})));
    backend->playEffect(4, leftOnly, false, 1.f, 0.f, 1.f, 1.f);
    out = render(0.6);
    EXPECT_GT(out.rms(0, 0.0, 0.5), 0.1);
    EXPECT_LT(out.rms(1, 0.0, 0.5), 0.01 * out.rms(0, 0.0, 0.5));

    backend->playEffect(2, stereo, false, 1.f, -1.f, 1.f, 1.f);
    out = render(0.6);
    EXPECT_GT(out.rms(0, 0.0, 0.5), 0.1);
    EXPECT_LT(out.rms(1, 0.0, 0.5), 0.01 * out.rms(0, 0.0, 0.5)) << "pan -1: both channels on the left";

    backend->playEffect(3, stereo, false, 2.f, 1.f, 1.f, 1.f);
    out = render(0.6);
    EXPECT_LT(out.rms(0, 0.0, 0.25), 0.01 * out.rms(1, 0.0, 0.25)) << "pan 1: both on the right";
    EXPECT_NEAR(out.soundingSpan(), 0.25, 0.003);
}

// ---- music -----------------------------------------------------------------------------------------

TEST_F(SoundOutput, AnMp3TuneStreamsLoopsWithoutAGapAndStops) {
    backend->playMusic(kToneMp3, true, 1.f);
    ASSERT_TRUE(backend->isMusicPlaying());
    const Stereo out = render(3.5);
    const double level = out.rms(2, 0.1, 0.9);
    ASSERT_GT(level, 0.2);
    // Every 5 ms across three loops of the one-second tune holds the tone at its level.
    for (double t = 0.01; t + 0.005 <= 3.5; t += 0.005) {
        EXPECT_NEAR(out.rms(2, t, t + 0.005), level, 0.08 * level) << "at " << t << " s";
        if (HasFailure()) break;
    }
    EXPECT_NEAR(out.frequency(2, 0.1, 3.4), 441, 0.5);
    EXPECT_TRUE(backend->isMusicPlaying());

    backend->setMusicVolume(0.5f);
    EXPECT_NEAR(render(0.5).rms(2, 0.05, 0.5) / level, 0.5, 0.03);

    backend->stopMusic();
    EXPECT_FALSE(backend->isMusicPlaying());
    EXPECT_EQ(render(0.3).peak(2, 0.005, 0.3), 0.0);
}

TEST_F(SoundOutput, ATuneThatDoesNotLoopPlaysOnceFromItsFirstSample) {
    backend->playMusic(kToneMp3, false, 1.f);
    const Stereo out = render(1.5);
    // The encoder's delay and padding are cut: one second of sound from the start.
    EXPECT_LT(out.firstSound(), 0.002);
    EXPECT_NEAR(out.soundingSpan(), 1.0, 0.005);
    EXPECT_FALSE(backend->isMusicPlaying());

    // A new tune replaces the one playing.
    backend->playMusic(tone, true, 1.f);
    backend->playMusic(kToneMp3, false, 0.5f);
    EXPECT_NEAR(render(1.5).soundingSpan(), 1.0, 0.005);
}

TEST_F(SoundOutput, TheMp3DecoderIsGapless) {
    std::string bytes;
    ASSERT_EQ(eng::readRegularFile(kToneMp3, 1 << 20, bytes).result, eng::ReadResult::Ok);
    eng::backends::DecodedSound pcm;
    std::string why;
    ASSERT_TRUE(eng::backends::decodeSound(bytes, &pcm, &why)) << why;
    EXPECT_EQ(pcm.channels, 1);
    EXPECT_EQ(pcm.rate, 44100);
    EXPECT_EQ(pcm.frames(), 44100u) << "exactly the samples that were encoded";
}

// ---- muting ----------------------------------------------------------------------------------------

TEST_F(SoundOutput, MutingFromAnotherThreadSilencesAtOnce) {
    // An octave above the tune, so that their levels add whatever their phases.
    const std::string high = write("high.wav", soundtest::wavBytes(kRate, 1, soundtest::sine(kRate, 882, 0.5, 0.5)));
    backend->playMusic(kToneMp3, true, 1.f);
    backend->playEffect(1, high, true, 1.f, 0.f, 1.f, 1.f);
    const double heard = render(0.1).rms(2, 0.05, 0.1);
    ASSERT_GT(heard, 0.1);

    std::thread([] { eng::backends::setSoundMuted(true); }).join();
    EXPECT_TRUE(eng::backends::soundMuted());
    Stereo out = render(0.3);
    EXPECT_EQ(out.peak(2, 0.024, 0.3), 0.0) << "silent from the next slice of the mix";
    EXPECT_TRUE(backend->isMusicPlaying());
    EXPECT_TRUE(backend->isEffectPlaying(1));

    // A backend opened while muted starts muted.
    auto second = OpenAlAudioBackend::openLoopback(kRate);
    ASSERT_NE(second, nullptr);
    second->playEffect(1, tone, true, 1.f, 0.f, 1.f, 1.f);
    EXPECT_EQ(render(0.3, second.get()).peak(2, 0.0, 0.3), 0.0);

    std::thread([] { eng::backends::setSoundMuted(false); }).join();
    out = render(0.3);
    EXPECT_NEAR(out.rms(2, 0.03, 0.3), heard, 0.03 * heard) << "heard again, as loud as before";
    EXPECT_GT(render(0.3, second.get()).rms(2, 0.03, 0.3), 0.1);
}

// ---- through the engine ----------------------------------------------------------------------------

TEST_F(SoundOutput, TheEnginesEffectsReachTheMix) {
    eng::Engine context;  // this test's own files and audio, ended with it
    eng::files().setSearchPaths({dir.string()});
    auto owned = OpenAlAudioBackend::openLoopback(kRate);
    ASSERT_NE(owned, nullptr);
    OpenAlAudioBackend* b = owned.get();
    eng::audio().setBackend(std::move(owned));
    eng::audio().setEffectsVolume(0.5f);
    const int id = eng::audio().playEffect("tone.wav", false, 2.f, -1.f, 1.f);
    const Stereo out = render(0.5, b);
    EXPECT_NEAR(out.soundingSpan(), 0.25, 0.003);
    EXPECT_LT(out.rms(1, 0.0, 0.25), 0.01 * out.rms(0, 0.0, 0.25));
    eng::audio().stopEffect(id);
}

}  // namespace
