// A sanitizer-built program that loads a module with dynamic thread-local storage (as the GL
// driver and its compiler are) must still end cleanly under the options these tests run with:
// this compiler's leak checker can read such a block as an old glibc's one and scan a range that
// is not there ("Tracer caught signal 11"), depending only on where malloc placed the block.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

struct Ended {
    int exitCode = -1;  // -1: killed by a signal
    std::string output;
};

Ended runBoth(const std::string& command) {
    Ended ended;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return ended;
    char chunk[512];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0)
        ended.output.append(chunk, got);
    const int status = pclose(pipe);
    if (WIFEXITED(status))
        ended.exitCode = WEXITSTATUS(status);
    return ended;
}

TEST(DynamicTlsAtExit, ThreadHoldingABlockAtAPageOffsetOf16EndsCleanlyUnderTheLeakChecker) {
    const Ended ended = runBoth(std::string("'") + VELVETORA_DYNAMIC_TLS_EXIT + "' '" + VELVETORA_DYNAMIC_TLS_MODULE + "'");
    EXPECT_EQ(ended.exitCode, 0) << ended.output;
    EXPECT_NE(ended.output.find("holds a block 16 bytes into a page"), std::string::npos) << ended.output;
    EXPECT_EQ(ended.output.find("LeakSanitizer"), std::string::npos) << ended.output;
}

}  // namespace
