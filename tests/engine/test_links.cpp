/*
 * Checks how a link handed to openURL is kept in a list and passed to an optional observer and
 * then to an optional opener. The list and both callbacks are global to the engine, so the fixture
 * clears them before and after each test. A test installs the callbacks it needs, opens links,
 * then compares the list, the call order or the captured log. Recording goes on with no callback
 * set and when the opener returns false.
 */
#include "engine/links.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class LinksTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset() {
        eng::clearOpenedLinks();
        // The lambdas the tests install hold references to locals of the test body; left in place,
        // they would refer to dead variables at the next openURL.
        eng::setLinkOpener(nullptr);
        eng::setLinkObserver(nullptr);
    }
};

TEST_F(LinksTest, RecordsEveryLinkAndOpensNothingByItself) {
    eng::openURL("https://example.com/privacy");
    eng::openURL("market://details?id=x&y=\"z\"");
    eng::openURL("https://example.com/privacy");
    EXPECT_EQ(eng::openedLinks(), (std::vector<std::string>{"https://example.com/privacy",
                                                           "market://details?id=x&y=\"z\"",
                                                           "https://example.com/privacy"}));
    eng::clearOpenedLinks();
    EXPECT_TRUE(eng::openedLinks().empty());
}

TEST_F(LinksTest, ObserverThenOpenerAreCalledInOrder) {
    std::vector<std::string> calls;
    eng::setLinkObserver([&](const std::string& url) { calls.push_back("observed " + url); });
    eng::setLinkOpener([&](const std::string& url) {
        calls.push_back("opened " + url);
        return true;
    });
    eng::openURL("a");
    eng::openURL("b");
    EXPECT_EQ(calls, (std::vector<std::string>{"observed a", "opened a", "observed b", "opened b"}));
    EXPECT_EQ(eng::openedLinks(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(LinksTest, FailingOpenerIsLoggedAndTheLinkStillRecorded) {
    int tries = 0;
    eng::setLinkOpener([&](const std::string&) {
        ++tries;
        return false;
    });
    ::testing::internal::CaptureStderr();
    eng::openURL("https://example.com/dev");
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(tries, 1);
    EXPECT_NE(log.find("https://example.com/dev"), std::string::npos);
    EXPECT_EQ(eng::openedLinks(), std::vector<std::string>{"https://example.com/dev"});

    // Removing the opener stops real opening; recording goes on.
    eng::setLinkOpener(nullptr);
    eng::openURL("x");
    EXPECT_EQ(tries, 1);
    EXPECT_EQ(eng::openedLinks().size(), 2u);
}

TEST_F(LinksTest, CallbacksMayReplaceThemselvesWhileRunning) {
    int first = 0, second = 0;
    eng::setLinkObserver([&](const std::string&) {
        ++first;
        // This replaces the callable that is running at that moment. Link a must reach only the
        // outer lambda and b only the inner one.
        eng::setLinkObserver([&](const std::string&) { ++second; });
    });
    eng::openURL("a");
    eng::openURL("b");
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

}  // namespace
