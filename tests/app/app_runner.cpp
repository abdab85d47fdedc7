#include "tests/app/app_runner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>

extern char** environ;

namespace apptest {

void AppRunTest::SetUp() {
    static std::atomic<int> counter{0};
    dir_ = std::filesystem::temp_directory_path() /
           ("velvetora-app-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
}

void AppRunTest::TearDown() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

std::string AppRunTest::write(const std::string& name, const std::string& text) const {
    std::ofstream out(dir_ / name, std::ios::binary);
    out << text;
    return path(name);
}

std::string AppRunTest::read(const std::string& file) const {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

RunResult AppRunTest::run(std::vector<std::string> args, const std::vector<std::string>& env,
                          const std::string& exe) const {
    bool hasDataDir = false, hasRenderer = false;
    for (const std::string& a : args) {
        hasDataDir = hasDataDir || a == "--data-dir";
        hasRenderer = hasRenderer || a == "--renderer";
    }
    if (!hasDataDir) {
        args.push_back("--data-dir");
        args.push_back(dataDir());
    }
    // A test that is not about the GPU draws in software: the GL driver's threads and modules stay
    // out of the child, whose exit the leak checker then sees with nothing else running.
    if (!hasRenderer && defaultRenderer_ == Renderer::Software) {
        args.push_back("--renderer");
        args.push_back("software");
    }
    std::vector<std::string> argvStrings{exe};
    argvStrings.insert(argvStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& s : argvStrings) argv.push_back(s.data());
    argv.push_back(nullptr);

    const std::string outPath = path("stdout.txt"), errPath = path("stderr.txt");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, dir_.c_str());
    pid_t pid = 0;
    RunResult r;
    std::vector<std::string> envStrings(env);
    for (char** e = environ; *e; ++e) envStrings.emplace_back(*e);  // earlier entries win
    std::vector<char*> envp;
    for (std::string& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);
    const int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        ADD_FAILURE() << "cannot start " << exe;
        return r;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
    r.out = read(outPath);
    r.err = read(errPath);
    return r;
}

RunResult AppRunTest::runScript(const std::string& script, std::vector<std::string> extra) const {
    const std::string file = write("script.txt", script);
    std::vector<std::string> args{"--headless"};
    args.insert(args.end(), extra.begin(), extra.end());
    args.insert(args.end(), {"--script", file, "--trace", path("trace.jsonl")});
    return run(args);
}

std::vector<testjson::Value> AppRunTest::trace() const {
    std::vector<testjson::Value> out;
    std::istringstream in(read(path("trace.jsonl")));
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        std::string error;
        auto v = testjson::parse(line, &error);
        if (!v) {
            ADD_FAILURE() << "trace line " << n << " is not JSON (" << error << "): " << line;
            continue;
        }
        out.push_back(std::move(*v));
    }
    return out;
}

std::vector<testjson::Value> AppRunTest::events(const std::vector<testjson::Value>& trace, const std::string& ev) {
    std::vector<testjson::Value> out;
    for (const auto& e : trace)
        if (e["ev"].text == ev) out.push_back(e);
    return out;
}

long AppRunTest::find(const std::vector<testjson::Value>& trace, const std::string& ev, const std::string& field,
                      const std::string& value, size_t from) {
    for (size_t i = from; i < trace.size(); ++i)
        if (trace[i]["ev"].text == ev && (field.empty() || trace[i][field].text == value)) return static_cast<long>(i);
    return -1;
}

}  // namespace apptest
