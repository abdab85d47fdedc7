// The whole game as the tour plays it: the tour's scripts (apps/tours/*.script, in the order of
// their names) run by `velvetora --headless --script`. Without their screenshots nothing is drawn;
// with them every stop is drawn and written as a PNG file (into the work folder), on the software
// renderer or the GPU path (--renderer). Each iteration is one run of the executable in a fresh
// data folder with a fixed clock and seed (in memory: see scratchRoot). Reported in multiples of real
// time (x_real_time: game seconds over wall seconds); the launch alone (an empty script) shows what
// of that is start-up and tear-down. Targets: with screenshots 600 x real time, without drawing
// 1,500 x (pinned to two cores).
//
// VELVETORA_BENCH_EXE names another executable to time (an older build, for a before-and-after).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "apps/velvetora/script.h"
#include "bench/scratch_folder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// A folder of our own for the script, the data folder and the run's output; gone at exit. In
// memory where there is /dev/shm: the store's syncs to a busy disk would otherwise swamp the
// figure (they vary by a factor of ten from run to run and are not the game's own work).
fs::path scratchRoot() {
    std::error_code ec;
    return fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
}

const fs::path& workDir() {
    static const benchsupport::ScratchFolder dir(scratchRoot());
    return dir.path;
}

// The tour's scripts joined in name order: without the screenshot lines, or with them writing
// into `shots`.
std::string tour(const fs::path& shots = {}) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(VELVETORA_TOUR_DIR))
        if (e.path().extension() == ".script") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    std::string out;
    for (const fs::path& f : files) {
        std::ifstream in(f);
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line);
            std::string first;
            words >> first;
            std::string file;
            if (first != "screenshot") out += line + "\n";
            else if (!shots.empty() && words >> file) out += "screenshot " + (shots / fs::path(file).filename()).string() + "\n";
        }
    }
    return out;
}

// Frame steps the script runs, as the executable expands its commands.
double gameSeconds(const std::string& text) {
    app::Script script;
    std::string error;
    if (!app::parseScript("tour", text, &script, &error)) return 0.0;
    int64_t frames = 0;
    auto framesFor = [](double s) { return std::max<int64_t>(0, std::llround(s * 60.0)); };
    using K = app::ScriptCommand::Kind;
    for (const app::ScriptCommand& c : script.commands) {
        if (c.kind == K::Wait) frames += framesFor(c.numbers[0]);
        if (c.kind == K::Tap || c.kind == K::TapNode) frames += 1;
        if (c.kind == K::Drag) frames += 1 + framesFor(c.numbers[4]);
    }
    return static_cast<double>(frames) / 60.0;
}

std::string executable() {
    const char* other = std::getenv("VELVETORA_BENCH_EXE");
    return other && *other ? other : VELVETORA_EXE;
}

// One run of the executable; its exit code, or -1 when it could not run.
int runVelvetora(const std::string& script, const fs::path& dataDir, const std::string& renderer) {
    const std::string exe = executable();
    std::error_code ec;
    fs::remove_all(dataDir, ec);
    fs::create_directories(dataDir);
    std::vector<std::string> args{exe, "--headless", "--script", script, "--data-dir",
                                  dataDir.string(), "--clock", "1766400000000", "--seed", "1", "--renderer", renderer};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string log = (workDir() / "run.log").string();
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void playScript(benchmark::State& state, const std::string& text, const std::string& renderer = "auto") {
    const fs::path file = workDir() / "play.script";
    std::ofstream(file) << text;
    const double game = gameSeconds(text);
    double wall = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const int code = runVelvetora(file.string(), workDir() / "data", renderer);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        wall += seconds;
        if (code != 0) {
            state.SkipWithError(("velvetora exited with " + std::to_string(code) + "; see " +
                                 (workDir() / "run.log").string()).c_str());
            return;
        }
    }
    state.counters["game_s"] = game;
    if (game > 0.0) state.counters["x_real_time"] = game * static_cast<double>(state.iterations()) / wall;
}

void BM_TourHeadlessWithoutDrawing(benchmark::State& state) { playScript(state, tour()); }
BENCHMARK(BM_TourHeadlessWithoutDrawing)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Every screenshot of the tour drawn and written; the argument names the renderer.
void BM_TourHeadlessWithScreenshots(benchmark::State& state, const std::string& renderer) {
    const fs::path shots = workDir() / "shots";
    fs::create_directories(shots);
    playScript(state, tour(shots), renderer);
}
BENCHMARK_CAPTURE(BM_TourHeadlessWithScreenshots, software, std::string("software"))
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TourHeadlessWithScreenshots, gles2, std::string("gles2"))
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// Start-up and tear-down: the launch hook, the store, the host, and nothing played.
void BM_LaunchOnly(benchmark::State& state) { playScript(state, "# nothing\n"); }
BENCHMARK(BM_LaunchOnly)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
