// The native callbacks: their exported names, the by-name table with its argument conversion,
// the sink and its observer, the text answers, and callbacks that come before anything else.
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <thread>

#include "game/app/config.h"
#include "game/app/globals.h"
#include "game/bridge/AdNetwork.h"
#include "game/bridge/NativeBridge.h"
#include "engine/main_thread.h"
#include "game/bridge/native_callbacks.h"
#include "tests/game/app_fixture.h"

namespace {

using apptest::AppTest;

// Pins the table row by row, order included: a new callback needs its row here at the same
// position. The names are matched letter for letter, so unusual spellings such as
// "bannerAdScaleFaild" are part of what the host must use.
TEST(NativeCallbackNames, TableListsEveryCallbackOnceWithItsArguments) {
    using A = CallbackArg;
    struct Expected {
        const char* name;
        std::vector<A> args;
        bool text;
    };
    const std::vector<Expected> expected = {
        {"soundOn", {}, false},
        {"soundOff", {}, false},
        {"bannerAdScaleGet", {A::Int, A::Float}, false},
        {"bannerAdScaleFaild", {}, false},
        {"admobAdReceive", {A::Float}, false},
        {"adViewWillPresentScreen", {A::Float}, false},
        {"adViewDidDismissScreen", {A::Float}, false},
        {"fulladCloseAnroid", {}, false},
        {"openadCloseAnroid", {}, false},
        {"applovinBannerClick", {}, false},
        {"rewardAdShowDone", {}, false},
        {"rewardAdShowFailed", {}, false},
        {"applovinIdSet", {}, true},
        {"ironSourceIdSet", {}, true},
        {"firebaseid", {}, true},
        {"firebasename", {}, true},
        {"firebasetype", {}, true},
    };
    const auto& table = nativeCallbacks();
    // Fatal on a mismatch, because the loop below indexes both lists with the same i.
    ASSERT_EQ(table.size(), expected.size());
    for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].name, expected[i].name);
        EXPECT_EQ(table[i].args, expected[i].args) << table[i].name;
        EXPECT_EQ(table[i].returnsText, expected[i].text) << table[i].name;
        // Compares addresses, so the lookup must return the table's own entry and not a copy. It
        // also catches a repeated name, since a lookup returns one entry for it and the other row
        // would fail.
        EXPECT_EQ(findNativeCallback(expected[i].name), &table[i]);
    }
    // The lookup is case-sensitive, and a name that is not in the table gives null rather than
    // some default entry.
    EXPECT_EQ(findNativeCallback("soundon"), nullptr);
    EXPECT_EQ(findNativeCallback(""), nullptr);
}

TEST_F(AppTest, TheTableCallsTheCallbackFunctions) {
    bootAndLaunch();
    native::soundOff();
    EXPECT_FLOAT_EQ(eng::audio().effectsVolume(), 0.f);
    // Kind 1 stores the height as it came, which makes the effect of the call readable from
    // AdNetwork.
    native::bannerAdScaleGet(1, 99.f);
    EXPECT_FLOAT_EQ(AdNetwork::getInstance()->bannerHeight(), 99.f);
    EXPECT_EQ(native::ironSourceIdSet(), appConfig().ironSourceAppKey);
    host::Value answer;
    // Reaching the callback by name must give the same text as calling the function directly;
    // invoke() puts it in `answer` as a string.
    ASSERT_TRUE(findNativeCallback("ironSourceIdSet")->invoke({}, &answer));
    EXPECT_EQ(std::get<std::string>(answer), native::ironSourceIdSet());
}

// ---- argument conversion -----------------------------------------------------------------------

struct ConversionCase {
    // What the host passes for the two arguments of bannerAdScaleGet, and what should reach the
    // callback. For refused cases the last two fields are not looked at.
    const char* what;
    host::Value kind;
    host::Value height;
    bool accepted;
    int32_t kindSeen;  // what the callback got, when accepted
    float heightSeen;
    friend void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.what; }
};

class ConversionTest : public AppTest, public ::testing::WithParamInterface<ConversionCase> {};

// bannerAdScaleGet(kind 1, h) keeps h, so what arrived is visible in the banner height.
TEST_P(ConversionTest, NumbersOfEveryKindAreAcceptedAndConverted) {
    const ConversionCase c = GetParam();
    bootAndLaunch();
    // A marker height that none of the cases sends, so a refused callback that ran all the same
    // would be noticed.
    AdNetwork::getInstance()->setBannerHeight(-7.f);
    const NativeCallbackInfo* info = findNativeCallback("bannerAdScaleGet");
    ASSERT_NE(info, nullptr);
    std::vector<host::Value> converted;
    // Conversion alone and the full invoke() must agree on whether the arguments are acceptable.
    ASSERT_EQ(info->convertArgs({c.kind, c.height}, &converted), c.accepted) << c.what;
    ASSERT_EQ(info->invoke({c.kind, c.height}, nullptr), c.accepted) << c.what;
    if (!c.accepted) {
        EXPECT_FLOAT_EQ(AdNetwork::getInstance()->bannerHeight(), -7.f);
        return;
    }
    EXPECT_EQ(std::get<int32_t>(converted[0]), c.kindSeen) << c.what;
    const float seen = std::get<float>(converted[1]);
    // NaN is not equal to itself, so the nan_height case would fail with a plain ==.
    auto same = [](float a, float b) { return std::isnan(b) ? std::isnan(a) : a == b; };
    EXPECT_TRUE(same(seen, c.heightSeen)) << c.what << ": " << seen;
    // Only kind 1 is known to keep the height unchanged. For other kinds, such as the 0 made from
    // NaN, the converted values above are the whole check.
    if (c.kindSeen == 1) {
        EXPECT_TRUE(same(AdNetwork::getInstance()->bannerHeight(), c.heightSeen)) << c.what;
    }
}

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr double kDInf = std::numeric_limits<double>::infinity();

// Fractions are cut towards zero, so 1.9 gives 1 and -1.9 gives -1. Out-of-range kinds must be
// clamped before the cast, which is undefined for a double like 1e20, while 2^40 cut to its low 32
// bits would be 0. Heights go the other way: 1e300 is beyond a float's range of about 3.4e38 and
// becomes infinity. Text, bool and an empty value are refused, even a bool that could pass for 1.
INSTANTIATE_TEST_SUITE_P(
    Callbacks, ConversionTest,
    ::testing::Values(
        ConversionCase{"ints", int32_t{1}, int32_t{137}, true, 1, 137.f},
        ConversionCase{"doubles", 1.0, 137.5, true, 1, 137.5f},
        ConversionCase{"int64_and_float", int64_t{1}, 137.25f, true, 1, 137.25f},
        ConversionCase{"fraction_truncates", 1.9, 0.0, true, 1, 0.f},
        ConversionCase{"negative_fraction", -1.9, -3.0, true, -1, -3.f},
        ConversionCase{"nan_kind_is_zero", std::nan(""), 1.0, true, 0, 1.f},
        ConversionCase{"huge_kind_is_clamped", 1e20, 1.0, true, INT32_MAX, 1.f},
        ConversionCase{"minus_inf_kind", -kDInf, 1.0, true, INT32_MIN, 1.f},
        ConversionCase{"huge_int64_kind", int64_t{1} << 40, 1.0, true, INT32_MAX, 1.f},
        ConversionCase{"nan_height", 1.0, std::nan(""), true, 1, std::nanf("")},
        ConversionCase{"inf_height", 1.0, kDInf, true, 1, kInf},
        ConversionCase{"height_beyond_float", 1.0, 1e300, true, 1, kInf},
        ConversionCase{"height_below_float", 1.0, -1e300, true, 1, -kInf},
        ConversionCase{"text", 1.0, std::string("137"), false, 0, 0.f},
        ConversionCase{"bool", true, 137.0, false, 0, 0.f},
        ConversionCase{"nothing", host::Value{}, 137.0, false, 0, 0.f}),
    apptest::NameOfCase{});

// Too few, too many and unknown names all return false without running anything. The accepted
// soundOff at the end proves that the volume check before it would have noticed a run.
TEST_F(AppTest, WrongNumberOfArgumentsIsRefused) {
    bootAndLaunch();
    NativeCallbackSink sink;
    EXPECT_FALSE(sink.deliver("bannerAdScaleGet", {int32_t{1}}));
    EXPECT_FALSE(sink.deliver("bannerAdScaleGet", {int32_t{1}, 2.f, 3.f}));
    EXPECT_FALSE(sink.deliver("admobAdReceive", {}));
    EXPECT_FALSE(sink.deliver("soundOff", {int32_t{0}}));
    EXPECT_FALSE(sink.deliver("noSuchCallback", {}));
    EXPECT_FLOAT_EQ(eng::audio().effectsVolume(), 1.f);  // soundOff did not run
    EXPECT_TRUE(sink.deliver("soundOff", {}));
    EXPECT_FLOAT_EQ(eng::audio().effectsVolume(), 0.f);
}

// ---- the sink's observer -----------------------------------------------------------------------

TEST_F(AppTest, ObserverSeesVoidCallbacksBeforeTheirEffectsAndTextWithItsAnswer) {
    bootAndLaunch();
    h().advance(6.5);
    std::vector<std::string> order;
    // Empties the record so that the counts in the observer's lines start from 0 and include only
    // calls made by the callbacks below.
    fakeHost.clearCalls();
    // Notes how many host calls had been made at the moment of observing, which turns the order of
    // observer and effect into text that can be compared. The answer is added only when the result
    // holds a string.
    NativeCallbackSink sink([&](const std::string& name, const std::vector<host::Value>& args, const host::Value& result) {
        std::string line = "callback " + name + " args " + std::to_string(args.size()) + " host calls so far " +
                           std::to_string(fakeHost.calls().size());
        if (const auto* text = std::get_if<std::string>(&result)) line += " -> " + *text;
        order.push_back(line);
    });
    // The third delivery makes one host call. Its own line still says 0 and the next callback's
    // line says 1, so the observer ran before the effect.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(sink.deliver("adViewWillPresentScreen", {1.f}));
    host::Value answer;
    // For a text callback the observer has to come after the callback itself, as it is handed the
    // finished answer.
    ASSERT_TRUE(sink.deliver("applovinIdSet", {}, &answer));
    EXPECT_FALSE(sink.deliver("applovinIdSet", {int32_t{1}}));  // refused: not observed
    const std::string key = appConfig().appLovinSdkKey;
    EXPECT_EQ(std::get<std::string>(answer), key);
    EXPECT_EQ(order, (std::vector<std::string>{
                         "callback adViewWillPresentScreen args 1 host calls so far 0",
                         "callback adViewWillPresentScreen args 1 host calls so far 0",
                         // the third tap's hideBannerAd comes after its line
                         "callback adViewWillPresentScreen args 1 host calls so far 0",
                         "callback applovinIdSet args 0 host calls so far 1 -> " + key,
                     }));
}

// ---- text answers ------------------------------------------------------------------------------

TEST_F(AppTest, TextCallbacksAnswerFromTheConfigurationAndTheAnalyticsFields) {
    bootAndLaunch();
    // Copied as a string because the configuration is overwritten below and the launch value is
    // needed again afterwards.
    const std::string kLaunchKey = appConfig().appLovinSdkKey;
    NativeCallbackSink sink;
    // Asks through the sink as a host would. std::get throws if the result is not a string, so a
    // void callback's name cannot pass unnoticed.
    auto ask = [&](const char* name) {
        host::Value v;
        EXPECT_TRUE(sink.deliver(name, {}, &v));
        return std::get<std::string>(v);
    };
    EXPECT_EQ(ask("applovinIdSet"), appConfig().appLovinSdkKey);
    EXPECT_EQ(ask("ironSourceIdSet"), appConfig().ironSourceAppKey);
    EXPECT_EQ(ask("firebaseid"), "");
    EXPECT_EQ(ask("firebasename"), "");
    EXPECT_EQ(ask("firebasetype"), "");

    // Changes the sources after the launch. Answers through the sink read them at the time of the
    // call and so follow at once, unlike the fixed copies checked further down.
    appConfig().appLovinSdkKey = std::string(86, 'k');
    FireBaseNameString = "level_map";
    EXPECT_EQ(ask("applovinIdSet"), std::string(86, 'k'));
    EXPECT_EQ(ask("firebasename"), "level_map");

    // Other threads get the answers as the launch fixed them, until they are fixed again.
    EXPECT_EQ(native::fixedTextAnswer("firebasename"), "");
    EXPECT_EQ(native::fixedTextAnswer("applovinIdSet"), kLaunchKey);
    // Takes new copies of the texts. Without this call a change to the configuration or the
    // analytics fields stays invisible to fixedTextAnswer().
    native::fixTextAnswers();
    EXPECT_EQ(native::fixedTextAnswer("firebasename"), "level_map");
    EXPECT_EQ(native::fixedTextAnswer("applovinIdSet"), std::string(86, 'k'));
    // A callback that returns no text and a name that does not exist both answer with an empty
    // string, so the caller cannot tell them apart from an empty field.
    EXPECT_EQ(native::fixedTextAnswer("soundOn"), "");
    EXPECT_EQ(native::fixedTextAnswer("nothing"), "");
}

TEST(DefaultConfiguration, HasValuesOfTheRightShape) {
    // A fresh object rather than appConfig(), so the values checked are the built-in defaults even
    // if another test has changed the shared configuration.
    const AppConfig c;
    EXPECT_TRUE(isAppLovinSdkKey(c.appLovinSdkKey));
    EXPECT_TRUE(isIronSourceAppKey(c.ironSourceAppKey));
    for (const std::string* link : {&c.storePageLink, &c.developerPageLink, &c.privacyPolicyLink}) {
        EXPECT_TRUE(isHttpsLink(*link)) << *link;
        EXPECT_NE(link->find("example."), std::string::npos) << *link;
    }
    // A set drops duplicates, so a size of 3 means that the three links are all different.
    EXPECT_EQ(std::set<std::string>({c.storePageLink, c.developerPageLink, c.privacyPolicyLink}).size(), 3u);
}

TEST(DefaultConfiguration, ShapeChecksRefuseNearMisses) {
    // The accepted length is exactly 86, hence the tries with 85 and 87. The two mixed keys also
    // have 86 characters (85 + 1, and 43 + 42 + 1), so only their last character decides: "-" is
    // refused, "_" is accepted.
    const std::string key86(86, 'A');
    EXPECT_TRUE(isAppLovinSdkKey(key86));
    EXPECT_FALSE(isAppLovinSdkKey(std::string(85, 'A')));
    EXPECT_FALSE(isAppLovinSdkKey(std::string(87, 'A')));
    EXPECT_FALSE(isAppLovinSdkKey(key86.substr(0, 85) + "-"));
    EXPECT_TRUE(isAppLovinSdkKey(std::string(43, 'z') + std::string(42, '9') + "_"));
    // Nine lowercase hexadecimal digits pass. The lines below break one condition at a time: upper
    // case, a letter beyond f, eight characters, ten characters.
    EXPECT_TRUE(isIronSourceAppKey("0123abcdf"));
    EXPECT_FALSE(isIronSourceAppKey("0123ABCDF"));
    EXPECT_FALSE(isIronSourceAppKey("0123abcdg"));
    EXPECT_FALSE(isIronSourceAppKey("0123abcd"));
    EXPECT_FALSE(isIronSourceAppKey("0123abcdef"));
    EXPECT_TRUE(isHttpsLink("https://a.example.org/x?y=1"));
    EXPECT_FALSE(isHttpsLink("http://a.example.org/"));
    EXPECT_FALSE(isHttpsLink("https://"));
    EXPECT_FALSE(isHttpsLink("https:///path"));
    EXPECT_FALSE(isHttpsLink("https://a.example.org/with space"));
    EXPECT_FALSE(isHttpsLink(std::string("https://a.example.org/\n")));
}

// ---- callbacks before anything else ----------------------------------------------------------

TEST(EarlyCallbacks, SoundCallbacksWorkBeforeAnySceneOrLaunch) {
    // Only the engine harness is set up here, with no boot() and no launch, so the callbacks have
    // to work on the engine and the globals alone.
    harness::Harness h;
    NativeCallbackSink sink;
    ASSERT_TRUE(sink.deliver("soundOff", {}));
    EXPECT_FLOAT_EQ(eng::audio().backgroundMusicVolume(), 0.f);
    EXPECT_FLOAT_EQ(eng::audio().effectsVolume(), 0.f);
    ASSERT_TRUE(sink.deliver("soundOn", {}));
    // SoundOn() raises only the channels that are switched on, so these two checks rely on both
    // switches being on at this point.
    EXPECT_FLOAT_EQ(eng::audio().backgroundMusicVolume(), MusicSound);
    EXPECT_FLOAT_EQ(eng::audio().effectsVolume(), SFXSound);
}

TEST(EarlyCallbacks, EveryCallbackCopesWithNoSceneAndNoHost) {
    harness::Harness h;
    host::setActivity(nullptr);
    // Swallows the log lines the many calls may produce. The sink is global, so it is reset at the
    // end of the test.
    setGameLogSink([](const std::string&) {});
    // The values are all numbers, which the conversion accepts, so a refusal cannot hide a
    // callback that was not run.
    const std::vector<host::Value> odd = {std::nan(""), std::numeric_limits<double>::infinity(), 0.0, -1.0, 1e30, 1.0, 2.0, 3.0};
    for (const NativeCallbackInfo& info : nativeCallbacks()) {
        for (const host::Value& v : odd) {
            // Gives the same value to every parameter the callback takes. Callbacks without
            // parameters get an empty list and simply run eight times.
            std::vector<host::Value> args(info.args.size(), v);
            host::Value result;
            EXPECT_TRUE(info.invoke(args, &result)) << info.name;
            // The result must hold a string exactly when the table says so; for void callbacks it
            // must not.
            EXPECT_EQ(std::holds_alternative<std::string>(result), info.returnsText) << info.name;
        }
    }
    h.advance(1.0);  // whatever the callbacks started runs without a scene
    EXPECT_EQ(eng::Director::instance().getRunningScene(), nullptr);
    setGameLogSink(nullptr);
}

}  // namespace

// ---- from another thread -----------------------------------------------------------------------

// A phone's host calls back on its UI thread while the frame loop runs on its own: the library
// hands such callbacks to the frame thread (as its JNI exports do) and answers text at once.
TEST_F(AppTest, CallbacksFromAnotherThreadRunOnTheFrameThreadWhileFramesRun) {
    bootAndLaunch();
    h().advance(7.0);  // the main screen
    std::atomic<bool> done{false};
    // Written by the host thread only and read after join(), so it needs no lock. `done` is atomic
    // because the frame loop polls it while the other thread is still running.
    std::vector<std::string> wrongAnswers;
    const std::string key = appConfig().appLovinSdkKey;
    // Queues four callbacks a round for 500 rounds, 2000 in all, while the loop below keeps
    // running frames.
    std::thread host([&] {
        for (int i = 0; i < 500; ++i) {
            eng::runOnFrameThread(&native::soundOff);
            // Captures i by value, since the queued work may run after the loop has moved on.
            eng::runOnFrameThread([i] { native::bannerAdScaleGet(1, static_cast<float>(i)); });
            eng::runOnFrameThread([] { native::admobAdReceive(std::numeric_limits<float>::quiet_NaN()); });
            eng::runOnFrameThread(&native::soundOn);
            // Read directly on this thread, without queueing. That is possible because the answer
            // comes from the copy fixed at the launch, which nothing changes during this test.
            if (native::fixedTextAnswer("applovinIdSet") != key) wrongAnswers.push_back("applovinIdSet");
        }
        done = true;
    });
    while (!done) h().frames(1);
    host.join();
    // Work may have been queued after the last frame of the loop and before `done` was seen. One
    // more frame after the join runs it; without that the checks below could fail now and then.
    h().frames(1);
    EXPECT_TRUE(wrongAnswers.empty());
    EXPECT_FLOAT_EQ(AdNetwork::getInstance()->bannerHeight(), 499.f);  // the last one, so in order
    // soundOn is the last sound callback of a round, so full volume at the end shows that it was
    // not overtaken by the soundOff queued before it.
    EXPECT_FLOAT_EQ(eng::audio().effectsVolume(), SFXSound);
    EXPECT_EQ(eng::queuedWork(), 0u);
    EXPECT_NE(h().scene(), nullptr);
}
