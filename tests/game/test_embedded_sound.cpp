// The shared library's sound: the OpenAL backend, muted at once by the host's pause on the host's
// own thread, before the frame thread runs the background hook.
#include <gtest/gtest.h>

#if VELVETORA_HAVE_EMBEDDED

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

#include "apps/libvelvetora/embedded_game.h"
#include "engine/audio.h"
#include "engine/backends/openal_audio.h"
#include "tests/game/app_fixture.h"

namespace {

class EmbeddedSound : public apptest::FreshProcess {
protected:
    void SetUp() override {
        setenv("ALSOFT_DRIVERS", "null", 0);  // OpenAL Soft's device that plays to nowhere
        dir = std::filesystem::temp_directory_path() / ("velvetora-embedded-sound-" + std::to_string(getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        embedded::end();
        eng::backends::setSoundMuted(false);
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
};

TEST_F(EmbeddedSound, TheHostsPauseFromAnotherThreadMutesAtOnceAndResumeUnmutes) {
    embedded::Setup s;
    s.frame = {1080.f, 2340.f};
    s.dataDir = dir.string();
    s.assetDir = VELVETORA_ASSET_DIR;
    std::string error;
    ASSERT_TRUE(embedded::create(s, &error)) << error;
    EXPECT_NE(dynamic_cast<eng::backends::OpenAlAudioBackend*>(eng::audio().backend()), nullptr)
        << "the library plays through OpenAL";
    EXPECT_FALSE(eng::backends::soundMuted());

    std::thread([] { embedded::pause(); }).join();
    EXPECT_TRUE(eng::backends::soundMuted()) << "silent before the frame thread steps again";
    EXPECT_EQ(eng::audio().effectsVolume(), 1.f) << "the background hook waits for the next step";
    embedded::step();
    EXPECT_EQ(eng::audio().effectsVolume(), 0.f);
    EXPECT_EQ(eng::audio().backgroundMusicVolume(), 0.f);

    std::thread([] { embedded::resume(); }).join();
    EXPECT_FALSE(eng::backends::soundMuted());
    embedded::step();
}

}  // namespace

#endif
