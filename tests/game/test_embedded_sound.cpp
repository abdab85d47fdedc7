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
#include "tests/game/embedded_fixture.h"

namespace {

class EmbeddedSound : public embeddedtest::EmbeddedGame {
protected:
    EmbeddedSound() : EmbeddedGame("sound") {}
    void TearDown() override {
        embedded::end();
        eng::backends::setSoundMuted(false);
    }
};

TEST_F(EmbeddedSound, TheHostsPauseFromAnotherThreadMutesAtOnceAndResumeUnmutes) {
    std::string error;
    ASSERT_TRUE(embedded::create(setup(), &error)) << error;
    EXPECT_NE(dynamic_cast<eng::backends::OpenAlAudioBackend*>(eng::audio().backend()), nullptr)
        << "the library plays through OpenAL";
    EXPECT_FALSE(eng::backends::soundMuted());

    std::thread([] { embedded::pause(); }).join();
    EXPECT_TRUE(eng::backends::soundMuted()) << "silent before the frame thread steps again";
    EXPECT_EQ(eng::audio().effectsVolume(), 1.f) << "the background hook waits for the next step";
    embedded::step(0);  // the host's first frame: the clock starts, the handed-over work runs
    EXPECT_EQ(eng::audio().effectsVolume(), 0.f);
    EXPECT_EQ(eng::audio().backgroundMusicVolume(), 0.f);

    std::thread([] { embedded::resume(); }).join();
    EXPECT_FALSE(eng::backends::soundMuted());
    embedded::step(16'666'667);
}

}  // namespace

#endif
