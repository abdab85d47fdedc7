// Runs the real velvetora executable in a temporary folder and reads back what it wrote.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/app/json_reader.h"

namespace apptest {

struct RunResult {
    int exitCode = -1;  // -1: did not exit normally
    std::string out;
    std::string err;
};

// A fresh folder per test; every run gets --data-dir inside it unless the test passes its own.
class AppRunTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    const std::filesystem::path& dir() const { return dir_; }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    std::string dataDir() const { return path("data"); }
    // Writes a file in the folder and returns its path.
    std::string write(const std::string& name, const std::string& text) const;
    std::string read(const std::string& file) const;

    // What a run draws with when its arguments name no renderer: software, unless a test of the
    // executable's own default asks for that default.
    enum class Renderer { Software, ExecutablesDefault };
    void useRendererByDefault(Renderer r) { defaultRenderer_ = r; }

    // velvetora with these arguments (plus --data-dir when none is given, and --renderer software
    // when none is named), run in the folder.
    // env: extra NAME=VALUE entries for the child's environment; exe: another copy of velvetora.
    RunResult run(std::vector<std::string> args, const std::vector<std::string>& env = {},
                  const std::string& exe = VELVETORA_EXE) const;
    // A headless manual-mode run of a script with a trace; extra arguments go before the script.
    RunResult runScript(const std::string& script, std::vector<std::string> extra = {}) const;
    // The trace of the last runScript, one parsed object per line (a line that is not valid JSON
    // fails the test).
    std::vector<testjson::Value> trace() const;

    static std::vector<testjson::Value> events(const std::vector<testjson::Value>& trace, const std::string& ev);
    // The index of the first event after `from` matching, or -1.
    static long find(const std::vector<testjson::Value>& trace, const std::string& ev, const std::string& field,
                     const std::string& value, size_t from = 0);

private:
    std::filesystem::path dir_;
    Renderer defaultRenderer_ = Renderer::Software;
};

}  // namespace apptest
