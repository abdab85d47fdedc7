// The shared library's game in a test: a data folder of the test's own, OpenAL Soft's device that
// plays to nowhere, and the game ended after the test. setup() is what a phone's host passes.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "apps/libvelvetora/embedded_game.h"
#include "tests/game/app_fixture.h"

namespace embeddedtest {

// One frame of a host with a 60 Hz display, on the calling thread: exactly one 1/60 s step of a
// running game (a game's first frame, which only starts the host's clock, and the first after a
// resume are followed at once by the next). One clock for every thread and game: it only goes on.
inline int frame() {
    static std::atomic<int64_t> clock{1'000'000'000};
    int ran = embedded::step(clock.fetch_add(16'666'667));
    if (ran == 0 && embedded::onFrameThread()) ran = embedded::step(clock.fetch_add(16'666'667));
    return ran;
}

class EmbeddedGame : public apptest::FreshProcess {
protected:
    explicit EmbeddedGame(const std::string& name) {
        setenv("ALSOFT_DRIVERS", "null", 0);
        dir = std::filesystem::temp_directory_path() / ("velvetora-embedded-" + name + "-" + std::to_string(getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "data");
    }
    ~EmbeddedGame() override {
        embedded::end();
        std::filesystem::remove_all(dir);
    }
    embedded::Setup setup() const {
        embedded::Setup s;
        s.frame = {1080.f, 2340.f};
        s.dataDir = (dir / "data").string();
        s.assetDir = VELVETORA_ASSET_DIR;
        return s;
    }
    std::filesystem::path dir;
};

}  // namespace embeddedtest
