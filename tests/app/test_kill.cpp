// Killed at any moment while it changes settings, the game leaves a store that is one of the
// states the run passed through: never a torn file, never a mix. The game runs a script of
// settings changes and is sent SIGKILL after a random delay, a hundred times (VELVETORA_KILLS
// sets another count) on one data folder, each run starting from what the last one left. Killed
// while it writes the dress-up photo, it leaves no temporary file behind for longer than until its
// next launch, and the photo is a whole picture or none.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "apps/velvetora/trace.h"
#include "engine/files.h"
#include "engine/image_decoder.h"
#include "engine/store.h"
#include "tests/app/app_runner.h"

extern char** environ;

using apptest::AppRunTest;

namespace {

namespace fs = std::filesystem;

// A store's contents, each entry as the trace writes it ("key":..,"type":..,"value":..).
using StoreState = std::map<std::string, std::string>;

// What the file holds, read from a copy (reading a corrupt store moves it aside, and the original
// must stay as the kill left it for the message).
std::optional<StoreState> fileState(const std::string& file, const std::string& scratch, std::string* log) {
    if (!fs::exists(file)) return StoreState{};
    fs::copy_file(file, scratch, fs::copy_options::overwrite_existing);
    ::testing::internal::CaptureStderr();
    const eng::KeyValueStore store(scratch);
    *log = ::testing::internal::GetCapturedStderr();
    if (!log->empty()) return std::nullopt;  // corrupt: it said so and moved it aside
    StoreState s;
    for (const auto& e : store.entries()) s[e.key] = app::trace_fields::store(e.key, e.value);
    return s;
}

// Every state the run passed through: the one it started from, then one after each store write in
// the trace (a last line cut short by the kill is left out).
std::vector<StoreState> statesPassed(const StoreState& start, const std::string& trace) {
    std::vector<StoreState> states{start};
    std::istringstream in(trace);
    std::string line;
    constexpr std::string_view marker = "\"ev\":\"store\",";
    while (std::getline(in, line)) {
        const size_t at = line.find(marker);
        if (at == std::string::npos || line.back() != '}') continue;
        const auto parsed = testjson::parse(line);
        if (!parsed) continue;
        StoreState next = states.back();
        next[(*parsed)["key"].text] = line.substr(at + marker.size(), line.size() - 1 - at - marker.size());
        states.push_back(std::move(next));
    }
    return states;
}

// Settings change many times a second: every write is flushed at once.
std::string settingsScript() {
    std::string s = "wait 0.05\n";
    for (int i = 0; i < 400; ++i) {
        s += "host fulladCloseAnroid\nclock +1\nhost openadCloseAnroid\nhost adViewWillPresentScreen 1\n";
        s += "host bannerAdScaleGet 2 " + std::to_string(40 + i % 90) + "\nhost rewardAdShowDone\nwait 0.0166\n";
    }
    // Then it idles, so that however fast the machine, the kill finds the game still running.
    return s + "wait 600\n";
}

pid_t start(const std::vector<std::string>& args, const std::string& errFile) {
    std::vector<std::string> argvStrings{VELVETORA_EXE};
    argvStrings.insert(argvStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argvStrings) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, VELVETORA_EXE, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

TEST_F(AppRunTest, KilledAtAnyMomentTheStoreIsAStateTheRunPassedThrough) {
    const char* env = std::getenv("VELVETORA_KILLS");
    const int kills = env ? std::max(1, std::atoi(env)) : 100;
    const std::string script = write("settings.txt", settingsScript());
    const std::string store = dataDir() + "/" + eng::kStoreFileName;
    std::mt19937 rng(20261223);
    std::uniform_int_distribution<int> delayMs(0, 120);
    int killedMidRun = 0;
    int leftBetween = 0;  // neither the state the run started from nor its last
    for (int k = 0; k < kills; ++k) {
        SCOPED_TRACE("kill " + std::to_string(k + 1));
        std::string log;
        const std::optional<StoreState> before = fileState(store, path("before.xml"), &log);
        ASSERT_TRUE(before) << log;
        const std::string trace = path("trace.jsonl");
        const pid_t pid = start({"--headless", "--renderer", "software", "--data-dir", dataDir(), "--script", script,
                                 "--trace", trace,
                                 "--clock", std::to_string(1766400000000 + int64_t{k} * 3600000)},
                                path("stderr.txt"));
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (WIFSIGNALED(status)) ++killedMidRun;

        const std::optional<StoreState> after = fileState(store, path("after.xml"), &log);
        ASSERT_TRUE(after) << "the store is corrupt after the kill: " << log;
        const std::vector<StoreState> states = statesPassed(*before, read(trace));
        bool known = false;
        for (const StoreState& s : states) known = known || s == *after;
        if (*after != *before && *after != states.back()) ++leftBetween;
        ASSERT_TRUE(known) << "the store after the kill is none of the " << states.size() << " states passed through:\n"
                           << read(store);
    }
    // The game idles after its settings, so every kill lands while it runs.
    EXPECT_EQ(killedMidRun, kills);
    std::printf("%d kills: %d while the game ran, %d left a state between the first and the last\n", kills,
                killedMidRun, leftBetween);
}

// From the launch to the dress-up, then photo after photo (each a PNG written beside the photo
// file, synced and renamed over it).
std::string photosScript() {
    std::string s = "wait 9.5\ntapnode HS_Play-Button.png\nwait 6.2\ntapif RatePopupBtn1.png\nwait 1.5\n"
                    "tapnode levelselect_7.png\nwait 5.8\n";
    for (int i = 0; i < 300; ++i) s += "tapnode btn_camera.png\nwait 0.9\ntapnode ClosePopupButton.png\nwait 0.5\n";
    return s;
}

std::vector<std::string> leftovers(const std::string& folder) {
    std::vector<std::string> out;
    if (!fs::exists(folder)) return out;  // killed before it made its folder
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().find(".tmp") != std::string::npos) out.push_back(e.path().filename().string());
    return out;
}

// A kill while the photo was written left ".Dressup_VLMRA.png.tmp-<pid>" for ever: 15 files in
// one run. Twelve kills here (VELVETORA_PHOTO_KILLS sets another count; 300 for the long run).
TEST_F(AppRunTest, KilledWhileThePhotoIsWrittenNoTemporaryFileOutlivesTheNextLaunch) {
    const char* env = std::getenv("VELVETORA_PHOTO_KILLS");
    const int kills = env ? std::max(1, std::atoi(env)) : 12;
    const std::string script = write("photos.txt", photosScript());
    const std::string photo = dataDir() + "/Dressup_VLMRA.png";
    std::mt19937 rng(20270104);
    std::uniform_int_distribution<int> delayUs(0, 400);  // a write lasts about 0.7 ms
    std::uniform_int_distribution<int> photosFirst(0, 5);
    int leftByKill = 0;
    int midWrite = 0;
    int launches = 0;
    // Launched until `kills` kills have cut a photo write short: on a busy machine a kill can come
    // just after the write it aimed at, and is tried again (at most four tries a kill).
    for (int k = 0; midWrite < kills && k < 4 * kills; ++k) {
        SCOPED_TRACE("kill " + std::to_string(k + 1));
        ++launches;
        const pid_t pid = start({"--headless", "--renderer", "software", "--data-dir", dataDir(), "--script", script, "--clock",
                                 std::to_string(1766400000000 + int64_t{k} * 3600000)},
                                path("stderr.txt"));
        ASSERT_GT(pid, 0);
        // The kill lands while a photo is being written: once its temporary file is there (after
        // a few whole photos), at once or a fraction of a millisecond later.
        const fs::path writing = fs::path(dataDir()) / (".Dressup_VLMRA.png.tmp-" + std::to_string(pid));
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        const int letThrough = photosFirst(rng);
        int writesSeen = 0;
        bool wasThere = false;
        int exited = 0;
        while (std::chrono::steady_clock::now() < giveUp && ::waitpid(pid, &exited, WNOHANG) == 0) {
            const bool there = fs::exists(writing);
            if (there && !wasThere && writesSeen++ == letThrough) break;
            wasThere = there;  // looked at without pause: a write is over within a millisecond
        }
        // Spun, not slept: on a busy machine a sleep's wake-up comes late, after the write.
        const auto killAt = std::chrono::steady_clock::now() + std::chrono::microseconds(delayUs(rng));
        while (std::chrono::steady_clock::now() < killAt) {
        }
        midWrite += fs::exists(writing);
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        // At most what this kill cut short: the launch removed what the kills before it left.
        const std::vector<std::string> left = leftovers(dataDir());
        ASSERT_LE(left.size(), 1u) << left.front() << " and " << left.back();
        leftByKill += static_cast<int>(left.size());
        // The photo is a whole picture, or not there yet.
        std::string bytes;
        if (eng::readRegularFile(photo, std::uint64_t{64} << 20, bytes).result == eng::ReadResult::Ok) {
            eng::DecodedImage image;
            std::string why;
            ASSERT_TRUE(eng::decodeImage({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, image, why))
                << why;
        }
    }
    // The next launch, left to finish, leaves nothing behind.
    const auto r = run({"--headless", "--data-dir", dataDir(), "--script", write("quick.txt", "wait 0.1\n")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(leftovers(dataDir()).empty()) << leftovers(dataDir()).front();
    // Every one of the kills asked for cut a photo write short.
    EXPECT_EQ(midWrite, kills);
    std::printf("%d launches killed: %d during a photo write, %d left a temporary file, each gone by the next launch\n",
                launches, midWrite, leftByKill);
}

}  // namespace
