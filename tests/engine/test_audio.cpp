#include "engine/audio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/engine.h"
#include "engine/files.h"

namespace fs = std::filesystem;
using eng::AudioEngine;
using eng::RecordingAudioBackend;
using Call = RecordingAudioBackend::Call;

namespace {

// NaN compares unequal even to itself, so tests pass it in and expect an ordinary number back.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// A sound folder on the search path, an engine with a recording backend on a clock the test moves.
class AudioTest : public ::testing::Test {
protected:
    eng::Engine context_;  // the search paths set here are this test's only
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("velvetora-audio-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        for (const char* name : {"bubble pop.mp3", "particle 1.mp3", "add_water.mp3", "MAIN SCREEN.mp3", "sfx/nice.mp3"}) {
            fs::create_directories((dir_ / name).parent_path());
            std::ofstream(dir_ / name) << "sound";
        }
        eng::files().setSearchPaths({dir_.string()});
        auto backend = std::make_unique<RecordingAudioBackend>([this] { return now_; });
        rec_ = backend.get();
        engine_.setBackend(std::move(backend));
        engine_.setObserver([this](const eng::AudioEvent& e) { events_.push_back(eng::describeAudioEvent(e)); });
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    // Counts only the records still held. The backend drops the oldest beyond its limit, so this
    // is a full total only in tests with few calls.
    size_t count(Call kind) const {
        return static_cast<size_t>(std::count_if(rec_->records().begin(), rec_->records().end(),
                                                 [&](const auto& r) { return r.kind == kind; }));
    }

    fs::path dir_;
    double now_ = 0.0;
    AudioEngine engine_;
    RecordingAudioBackend* rec_ = nullptr;
    std::vector<std::string> events_;
};

TEST_F(AudioTest, EffectIdsAreNonZeroAndNeverReused) {
    std::vector<int> ids;
    ids.push_back(engine_.playEffect("bubble pop.mp3"));
    ids.push_back(engine_.playEffect("bubble pop.mp3", true));
    ::testing::internal::CaptureStderr();
    // A missing file still uses up an id. The captured stderr keeps the expected log line out of
    // the test output.
    ids.push_back(engine_.playEffect("no such sound.mp3"));
    ::testing::internal::GetCapturedStderr();
    engine_.stopEffect(ids[0]);
    engine_.stopAllEffects();
    ids.push_back(engine_.playEffect("bubble pop.mp3"));
    // Destroys the fixture's backend, so rec_ is invalid from here on. The new one must not
    // restart the numbering.
    engine_.setBackend(std::make_unique<RecordingAudioBackend>());
    ids.push_back(engine_.playEffect("bubble pop.mp3"));
    engine_.end();
    ids.push_back(engine_.playEffect("bubble pop.mp3"));
    ids.push_back(engine_.playEffect("particle 1.mp3"));

    EXPECT_TRUE(std::none_of(ids.begin(), ids.end(), [](int id) { return id == 0; }));
    // A set drops duplicates, so equal sizes mean that the seven ids all differ.
    EXPECT_EQ(std::set<int>(ids.begin(), ids.end()).size(), ids.size());
}

TEST_F(AudioTest, PlayHandsTheResolvedFileAndSettingsToTheBackend) {
    now_ = 2.5;
    const int id = engine_.playEffect("sfx/nice.mp3", true, 1.5f, -0.25f, 0.5f);
    ASSERT_EQ(rec_->records().size(), 1u);
    const auto& r = rec_->records()[0];
    EXPECT_EQ(r.kind, Call::PlayEffect);
    EXPECT_EQ(r.time, 2.5);
    EXPECT_EQ(r.file, path("sfx/nice.mp3"));
    EXPECT_EQ(r.id, id);
    EXPECT_TRUE(r.loop);
    EXPECT_EQ(r.pitch, 1.5f);
    EXPECT_EQ(r.pan, -0.25f);
    EXPECT_EQ(r.gain, 0.5f);
    // The engine-wide volume is recorded beside the effect's own gain of 0.5, not multiplied into
    // it; it starts at 1.
    EXPECT_EQ(r.effectsVolume, 1.f);
}

TEST_F(AudioTest, OutOfRangePitchPanAndGainAreMadeSafe) {
    struct Case {
        float pitch, pan, gain;
        float wantPitch, wantPan, wantGain;
    };
    // A pitch that is NaN, infinite, zero or negative falls back to 1 instead of the nearest
    // limit. Pan is clamped to -1..1 and gain to 0..1, with NaN giving 0 and 1. So pitch -2, pan
    // 3, gain 5 is recorded as 1, 1, 1, while the last row passes unchanged.
    const Case cases[] = {
        {kNaN, kNaN, kNaN, 1.f, 0.f, 1.f},
        {0.f, -3.f, -1.f, 1.f, -1.f, 0.f},
        {-2.f, 3.f, 5.f, 1.f, 1.f, 1.f},
        {kInf, kInf, kInf, 1.f, 1.f, 1.f},
        {0.5f, 0.3f, 0.25f, 0.5f, 0.3f, 0.25f},
    };
    for (const Case& c : cases) {
        engine_.playEffect("bubble pop.mp3", false, c.pitch, c.pan, c.gain);
        const auto& r = rec_->records().back();
        EXPECT_EQ(r.pitch, c.wantPitch);
        EXPECT_EQ(r.pan, c.wantPan);
        EXPECT_EQ(r.gain, c.wantGain);
    }
}

TEST_F(AudioTest, StoppingIdZeroUnknownOrFinishedEffectsDoesNothing) {
    // Set to end at exactly 0.5, the time the clock is moved to below: an effect is already over
    // at the instant its duration is reached.
    rec_->setEffectDuration("bubble pop.mp3", 0.5);
    const int finished = engine_.playEffect("bubble pop.mp3");
    const int looping = engine_.playEffect("add_water.mp3", true);
    const int stopped = engine_.playEffect("particle 1.mp3", true);
    ::testing::internal::CaptureStderr();
    const int missing = engine_.playEffect("missing.mp3");
    ::testing::internal::GetCapturedStderr();
    engine_.stopEffect(stopped);
    now_ = 0.5;  // the non-looping effect is over; looping ones go on for ever
    EXPECT_FALSE(rec_->isEffectPlaying(finished));

    // Taken after the valid stop above, so any growth in the loop comes from an id that should
    // have no effect.
    const size_t records = rec_->records().size();
    const size_t events = events_.size();
    // The ids cover zero, a negative one, an effect that ran out, one already stopped, one whose
    // file was missing and one never handed out.
    for (int id : {0, -1, finished, stopped, missing, looping + 1000}) {
        SCOPED_TRACE(id);
        engine_.stopEffect(id);
        EXPECT_EQ(rec_->records().size(), records);
        EXPECT_EQ(events_.size(), events);
    }

    now_ = 1e6;
    ASSERT_TRUE(rec_->isEffectPlaying(looping));
    engine_.stopEffect(looping);
    EXPECT_EQ(rec_->records().back().kind, Call::StopEffect);
    EXPECT_EQ(rec_->records().back().id, looping);
    EXPECT_EQ(events_.back(), "EffectStopped id=" + std::to_string(looping));
    EXPECT_FALSE(rec_->isEffectPlaying(looping));
    engine_.stopEffect(looping);  // twice is once
    // One stop belongs to the particle effect and one to the looping effect; the repeated call
    // adds none.
    EXPECT_EQ(count(Call::StopEffect), 2u);
}

TEST_F(AudioTest, EffectDurationsAreConfigurablePerFile) {
    // Applies to files without an entry of their own, here "particle 1.mp3", which therefore ends
    // at 2.0.
    rec_->setDefaultEffectDuration(2.0);
    rec_->setEffectDuration("bubble pop.mp3", 0.25);
    // The resolved full path works as a key just as a bare file name does.
    rec_->setEffectDuration(path("sfx/nice.mp3"), 3.0);
    rec_->setEffectDuration("pop.mp3", 9.0);  // not a whole name of "bubble pop.mp3"
    const int pop = engine_.playEffect("bubble pop.mp3");
    const int nice = engine_.playEffect("sfx/nice.mp3");
    const int other = engine_.playEffect("particle 1.mp3");
    struct Step {
        double t;
        bool pop, nice, other;
    };
    // The steps sit on both sides of each end: 0.2499 and 0.25 for pop, 1.99 and 2.0 for the
    // default. If the "pop.mp3" entry matched by suffix, pop would still be playing at 0.25.
    for (const Step s : {Step{0.0, true, true, true}, Step{0.2499, true, true, true}, Step{0.25, false, true, true},
                         Step{1.99, false, true, true}, Step{2.0, false, true, false}, Step{3.0, false, false, false}}) {
        now_ = s.t;
        SCOPED_TRACE(s.t);
        EXPECT_EQ(rec_->isEffectPlaying(pop), s.pop);
        EXPECT_EQ(rec_->isEffectPlaying(nice), s.nice);
        EXPECT_EQ(rec_->isEffectPlaying(other), s.other);
    }
}

TEST_F(AudioTest, EffectsVolumeAppliesToPlayingAndLaterEffects) {
    const int quiet = engine_.playEffect("add_water.mp3", true, 1.f, 0.f, 0.5f);
    const int full = engine_.playEffect("particle 1.mp3", true);
    now_ = 4.0;
    engine_.setEffectsVolume(0.4f);
    EXPECT_EQ(engine_.effectsVolume(), 0.4f);
    // Refers into the backend's own records, so it is read before the next engine call adds
    // another one.
    const auto& set = rec_->records().back();
    EXPECT_EQ(set.kind, Call::SetEffectsVolume);
    EXPECT_EQ(set.time, 4.0);
    EXPECT_EQ(set.effectsVolume, 0.4f);

    const auto playing = rec_->playingEffects();
    ASSERT_EQ(playing.size(), 2u);
    EXPECT_EQ(playing[0].id, quiet);
    // The level is the effect's gain times the effects volume, 0.5 * 0.4 = 0.2, so a volume change
    // reaches effects that are already playing and keeps their relative loudness.
    EXPECT_FLOAT_EQ(playing[0].level, 0.5f * 0.4f);
    EXPECT_EQ(playing[1].id, full);
    EXPECT_FLOAT_EQ(playing[1].level, 0.4f);

    engine_.playEffect("bubble pop.mp3");
    EXPECT_EQ(rec_->records().back().effectsVolume, 0.4f);
    EXPECT_FLOAT_EQ(rec_->playingEffects().back().level, 0.4f);
}

TEST_F(AudioTest, VolumesAreClampedAndNaNIsIgnored) {
    struct Case {
        float in, want;
    };
    // Order matters: NaN leaves the current volume alone, so its expected 0.7 is what the case
    // before it has set.
    for (const Case c : {Case{-1.f, 0.f}, Case{2.f, 1.f}, Case{kInf, 1.f}, Case{-kInf, 0.f}, Case{0.7f, 0.7f},
                         Case{kNaN, 0.7f}}) {
        SCOPED_TRACE(c.in);
        engine_.setEffectsVolume(c.in);
        engine_.setBackgroundMusicVolume(c.in);
        EXPECT_EQ(engine_.effectsVolume(), c.want);
        EXPECT_EQ(engine_.backgroundMusicVolume(), c.want);
        EXPECT_EQ(rec_->effectsVolume(), c.want);
        EXPECT_EQ(rec_->musicVolume(), c.want);
    }
    // Setting the volume it already has (or NaN) changes nothing and tells nobody.
    const size_t records = rec_->records().size();
    const size_t events = events_.size();
    engine_.setEffectsVolume(0.7f);
    engine_.setBackgroundMusicVolume(kNaN);
    EXPECT_EQ(rec_->records().size(), records);
    EXPECT_EQ(events_.size(), events);
}

TEST_F(AudioTest, MusicGoesOnThroughStopAllEffects) {
    engine_.setBackgroundMusicVolume(0.2f);
    engine_.playBackgroundMusic("MAIN SCREEN.mp3", true);
    const auto& play = rec_->records().back();
    EXPECT_EQ(play.kind, Call::PlayMusic);
    EXPECT_EQ(play.file, path("MAIN SCREEN.mp3"));
    EXPECT_TRUE(play.loop);
    EXPECT_EQ(play.musicVolume, 0.2f);
    // Looping, so it cannot run out by itself: the stop below must be what silences it.
    const int fx = engine_.playEffect("add_water.mp3", true);

    engine_.stopAllEffects();
    EXPECT_FALSE(rec_->isEffectPlaying(fx));
    now_ = 500.0;
    EXPECT_TRUE(engine_.isBackgroundMusicPlaying());
    EXPECT_EQ(rec_->musicFile(), path("MAIN SCREEN.mp3"));

    engine_.setBackgroundMusicVolume(0.7f);
    EXPECT_EQ(rec_->records().back().kind, Call::SetMusicVolume);
    EXPECT_EQ(rec_->records().back().musicVolume, 0.7f);

    engine_.stopBackgroundMusic();
    EXPECT_FALSE(engine_.isBackgroundMusicPlaying());
    // An empty name is how the backend reports that no tune is set.
    EXPECT_EQ(rec_->musicFile(), "");
}

TEST_F(AudioTest, NonLoopingMusicEndsAndANewTuneReplacesTheOld) {
    // Despite its name, this duration also governs music that does not loop.
    rec_->setEffectDuration("MAIN SCREEN.mp3", 30.0);
    engine_.playBackgroundMusic("MAIN SCREEN.mp3", false);
    now_ = 29.0;
    EXPECT_TRUE(engine_.isBackgroundMusicPlaying());
    now_ = 30.0;
    EXPECT_FALSE(engine_.isBackgroundMusicPlaying());

    engine_.playBackgroundMusic("add_water.mp3", true);
    EXPECT_EQ(rec_->musicFile(), path("add_water.mp3"));
    // A missing tune silences the old one.
    ::testing::internal::CaptureStderr();
    engine_.playBackgroundMusic("missing tune.mp3", true);
    ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(engine_.isBackgroundMusicPlaying());
}

TEST_F(AudioTest, MissingFilesPlayNothingAndAreLoggedOncePerFile) {
    ::testing::internal::CaptureStderr();
    const int a = engine_.playEffect("gone.mp3");
    const int b = engine_.playEffect("gone.mp3", true);
    engine_.playEffect("also gone.mp3");
    engine_.playBackgroundMusic("gone tune.mp3", true);
    engine_.playBackgroundMusic("gone tune.mp3", true);
    // The file exists inside the search folder, but this name points one level above it. It counts
    // as missing and is logged as it was given.
    engine_.playEffect("../bubble pop.mp3");
    const std::string log = ::testing::internal::GetCapturedStderr();

    EXPECT_NE(a, b);
    EXPECT_EQ(count(Call::PlayEffect), 0u);
    EXPECT_EQ(count(Call::PlayMusic), 0u);
    EXPECT_FALSE(rec_->isEffectPlaying(a));
    // Six failed plays give four lines: the second "gone.mp3" and the second "gone tune.mp3" are
    // not logged again, though each effect call still got its own id.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 4) << log;
    // The quotes are part of the search: without them "gone.mp3" would also be found inside "also
    // gone.mp3".
    for (const char* name : {"\"gone.mp3\"", "\"also gone.mp3\"", "\"gone tune.mp3\"", "\"../bubble pop.mp3\""})
        EXPECT_NE(log.find(name), std::string::npos) << name;
}

TEST_F(AudioTest, ObserverSeesEveryChangeInOrder) {
    const int a = engine_.playEffect("bubble pop.mp3");
    const int b = engine_.playEffect("add_water.mp3", true);
    ::testing::internal::CaptureStderr();
    const int c = engine_.playEffect("missing.mp3");
    ::testing::internal::GetCapturedStderr();
    engine_.stopEffect(b);
    engine_.stopEffect(0);
    engine_.playBackgroundMusic("MAIN SCREEN.mp3", true);
    engine_.setBackgroundMusicVolume(0.5f);
    engine_.setEffectsVolume(0.25f);
    engine_.setEffectsVolume(0.25f);
    engine_.stopAllEffects();
    engine_.stopBackgroundMusic();

    // Events carry the name the caller passed, while the backend's records hold the resolved path.
    const auto played = [](const std::string& file, int id, int loop) {
        return "EffectPlayed file=" + file + " id=" + std::to_string(id) + " loop=" + std::to_string(loop);
    };
    // Eleven calls give nine events: stopping id 0 and repeating volume 0.25 report nothing. A
    // missing file is still reported, with a suffix. Each volume event carries both volumes, and
    // stopping all effects is one event, not one for each effect.
    const std::vector<std::string> expected = {
        played("bubble pop.mp3", a, 0),
        played("add_water.mp3", b, 1),
        played("missing.mp3", c, 0) + " missing",
        "EffectStopped id=" + std::to_string(b),
        "MusicPlayed file=MAIN SCREEN.mp3 loop=1",
        "VolumeChanged music=0.5 effects=1",
        "VolumeChanged music=0.5 effects=0.25",
        "AllEffectsStopped",
        "MusicStopped",
    };
    EXPECT_EQ(events_, expected);
}

TEST_F(AudioTest, EndShutsTheBackendDownAndLeavesTheEngineSilent) {
    engine_.playEffect("add_water.mp3", true);
    engine_.playBackgroundMusic("MAIN SCREEN.mp3", true);
    // Shuts the backend down but keeps the object, which is why rec_ can still be read until
    // setBackend replaces it below.
    engine_.end();
    EXPECT_TRUE(rec_->isShutDown());
    EXPECT_TRUE(engine_.isEnded());
    EXPECT_FALSE(engine_.isBackgroundMusicPlaying());
    EXPECT_TRUE(rec_->playingEffects().empty());

    const size_t records = rec_->records().size();
    const size_t events = events_.size();
    // Callers still get a usable id after the end, although no record or event follows.
    EXPECT_NE(engine_.playEffect("bubble pop.mp3"), 0);
    engine_.playBackgroundMusic("MAIN SCREEN.mp3", true);
    engine_.stopAllEffects();
    engine_.setEffectsVolume(0.3f);
    engine_.end();
    EXPECT_EQ(rec_->records().size(), records);
    EXPECT_EQ(count(Call::Shutdown), 1u);
    // Even the volume change above is silent while the engine is ended; only the stored value
    // moves.
    EXPECT_EQ(events_.size(), events);
    EXPECT_EQ(engine_.effectsVolume(), 0.3f);  // kept for the next backend

    // A new backend brings the engine back, with the volume set meanwhile.
    auto next = std::make_unique<RecordingAudioBackend>();
    RecordingAudioBackend* nextRec = next.get();
    engine_.setBackend(std::move(next));
    EXPECT_FALSE(engine_.isEnded());
    engine_.playEffect("bubble pop.mp3");
    // Exactly one record, so the kept volume reached the new backend without a separate volume
    // call being recorded.
    ASSERT_EQ(nextRec->records().size(), 1u);
    EXPECT_EQ(nextRec->records()[0].effectsVolume, 0.3f);
}

// Tells the test when it is shut down and when it is destroyed.
class WatchedBackend : public RecordingAudioBackend {
public:
    // The log is borrowed and written to by the destructor, so it must outlive the backend. The
    // test ensures this by replacing the backend while its local log still exists.
    explicit WatchedBackend(std::vector<std::string>* log) : log_(log) {}
    ~WatchedBackend() override { log_->push_back("destroyed"); }
    void shutdown() override {
        log_->push_back("shutdown");
        RecordingAudioBackend::shutdown();
    }

private:
    std::vector<std::string>* log_;
};

TEST_F(AudioTest, ReplacingTheBackendShutsTheOldOneDown) {
    std::vector<std::string> log;
    engine_.setBackend(std::make_unique<WatchedBackend>(&log));
    const int looping = engine_.playEffect("add_water.mp3", true);
    auto next = std::make_unique<RecordingAudioBackend>();
    RecordingAudioBackend* nextRec = next.get();
    engine_.setBackend(std::move(next));
    // Shutdown must come first and happen once, and the old backend is gone by the time setBackend
    // returns.
    EXPECT_EQ(log, (std::vector<std::string>{"shutdown", "destroyed"}));
    engine_.setBackend(nullptr);  // ignored
    EXPECT_EQ(engine_.backend(), nextRec);
    engine_.stopEffect(looping);  // belonged to the old backend: nothing reaches the new one
    EXPECT_TRUE(nextRec->records().empty());
}

// A long session: the record is a window of the latest calls, while what plays is kept whole.
TEST_F(AudioTest, TheRecordKeepsTheLatestCallsWhilePlayingGoesOn) {
    const int looping = engine_.playEffect("add_water.mp3", true);
    const size_t limit = RecordingAudioBackend::kDefaultRecordLimit;
    int last = 0;
    for (size_t i = 0; i < limit + 10; ++i) {
        // A quarter is exact in binary, so the summed times can be compared with == below.
        now_ += 0.25;
        last = engine_.playEffect(i % 2 ? "bubble pop.mp3" : "particle 1.mp3");
    }
    ASSERT_EQ(rec_->records().size(), limit);
    // The looping effect plus limit + 10 plays make limit + 11 records, so eleven are dropped: the
    // looping one and the first ten plays. The front is then the eleventh play, at 11 * 0.25 =
    // 2.75.
    EXPECT_EQ(rec_->droppedRecords(), 11u);
    EXPECT_EQ(rec_->records().back().id, last);
    EXPECT_EQ(rec_->records().front().id, last - static_cast<int>(limit) + 1);
    EXPECT_EQ(rec_->records().front().time, 11 * 0.25);  // the eleventh play
    // The looping effect's own record is long gone; it still plays and stops.
    const auto playing = rec_->playingEffects();
    EXPECT_TRUE(std::any_of(playing.begin(), playing.end(), [&](const auto& e) { return e.id == looping; }));
    engine_.stopEffect(looping);
    EXPECT_EQ(rec_->records().back().kind, Call::StopEffect);
    EXPECT_EQ(rec_->records().back().id, looping);

    rec_->setRecordLimit(3);  // a smaller window drops the oldest at once
    ASSERT_EQ(rec_->records().size(), 3u);
    // The three records left are the last two plays and the stop, so the front is the play before
    // the last.
    EXPECT_EQ(rec_->records().front().id, last - 1);
    rec_->setRecordLimit(0);  // at least one
    ASSERT_EQ(rec_->records().size(), 1u);
    EXPECT_EQ(rec_->records().back().kind, Call::StopEffect);
}

TEST(AudioEngineGlobal, ProcessEngineStartsWithARecordingBackend) {
    // The engine is shared by the whole process, so this holds only if no earlier test in the same
    // run has given it another kind of backend.
    EXPECT_NE(dynamic_cast<RecordingAudioBackend*>(eng::audio().backend()), nullptr);
    EXPECT_EQ(&eng::audio(), &eng::audio());
}

}  // namespace
