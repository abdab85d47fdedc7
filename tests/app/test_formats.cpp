// The pieces behind the executable's text formats: JSON numbers and text, trace fields, the
// script reader and the configuration reader.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "game/app/app_config_file.h"
#include "apps/velvetora/json.h"
#include "apps/velvetora/script.h"
#include "apps/velvetora/trace.h"
#include "engine/numbers.h"
#include "tests/app/json_reader.h"

namespace {

float floatFrom(const std::string& text) {
    float v = 0;
    EXPECT_TRUE(eng::parseDecimal(text, v)) << text;
    return v;
}

}  // namespace

// ---- JSON ------------------------------------------------------------------------------------------

TEST(JsonNumbers, FloatsAreTheShortestTextOfTheSameFloat) {
    struct Case {
        float value;
        const char* text;
    };
    // Whole values carry no decimal point, and no digits appear beyond those needed to tell the
    // float from its neighbours: 0.7f is "0.7", not the longer decimal expansion of its stored
    // value.
    const Case cases[] = {{0.7f, "0.7"}, {0.1f, "0.1"}, {1.f, "1"}, {137.f, "137"}, {-0.5f, "-0.5"}, {0.941406f, "0.941406"}};
    for (const Case& c : cases) EXPECT_EQ(app::jsonFloat(c.value), c.text);
    // JSON has no number for these, so they are written as quoted strings, which keeps the line
    // valid.
    EXPECT_EQ(app::jsonFloat(std::numeric_limits<float>::quiet_NaN()), "\"nan\"");
    EXPECT_EQ(app::jsonFloat(std::numeric_limits<float>::infinity()), "\"inf\"");
    EXPECT_EQ(app::jsonFloat(-std::numeric_limits<float>::infinity()), "\"-inf\"");
    EXPECT_EQ(app::jsonDouble(-std::numeric_limits<double>::infinity()), "\"-inf\"");

    // Any float reads back bit for bit, and is valid JSON.
    std::mt19937 rng(7);
    // The fixed seed gives the same floats in every run. Random bit patterns reach all exponents
    // and both signs, where random values in a range would bunch together.
    for (int i = 0; i < 2000; ++i) {
        const float f = std::bit_cast<float>(static_cast<uint32_t>(rng()));
        if (!std::isfinite(f)) continue;
        const std::string text = app::jsonFloat(f);
        // Compared as bits because == would accept 0 for -0.
        ASSERT_EQ(std::bit_cast<uint32_t>(floatFrom(text)), std::bit_cast<uint32_t>(f)) << text;
        ASSERT_TRUE(testjson::parse(text)) << text;
    }
    // The ends of the range, which the random patterns may miss: the largest float, the smallest
    // subnormal and negative zero.
    for (float f : {std::numeric_limits<float>::max(), std::numeric_limits<float>::denorm_min(), -0.f})
        EXPECT_EQ(std::bit_cast<uint32_t>(floatFrom(app::jsonFloat(f))), std::bit_cast<uint32_t>(f));
}

TEST(JsonText, EveryStringComesOutValidAndReadsBack) {
    struct Case {
        std::string in;
        // Differs from the input only where that is not valid UTF-8, since JSON text cannot carry
        // such bytes as they are.
        std::string back;  // what a JSON reader gets
    };
    // In the "cut" case, E2 9C is a three-byte character without its last byte. Each of the two
    // bytes is then converted by itself: E2 to U+00E2, written C3 A2, and 9C to U+009C, written C2
    // 9C. The last case passes its length of 6, as a plain literal would end at the NUL.
    const Case cases[] = {
        {"plain", "plain"},
        {"quote \" and \\ backslash", "quote \" and \\ backslash"},
        {"line\nbreak\ttab\x01", "line\nbreak\ttab\x01"},
        {"caf\xc3\xa9 \xe2\x9c\x93", "caf\xc3\xa9 \xe2\x9c\x93"},  // valid UTF-8 passes through
        {"bad \xff byte", "bad \xc3\xbf byte"},                    // a stray byte becomes U+00FF
        {"cut \xe2\x9c", "cut \xc3\xa2\xc2\x9c"},
        {std::string("nul\0in", 6), std::string("nul\0in", 6)},
    };
    for (const Case& c : cases) {
        const std::string json = app::jsonQuote(c.in);
        std::string error;
        const auto v = testjson::parse(json, &error);
        ASSERT_TRUE(v) << json << ": " << error;
        EXPECT_EQ(v->text, c.back) << json;
    }
}

TEST(TraceFields, HostCallsCarryTheirValuesAsTyped) {
    // One of each type a host value is tested with, in an order the checks below rely on by index.
    const std::vector<host::Value> args = {int32_t{0}, int64_t{1766400000123}, 0.7f, 2.5, std::string("a\"b"), true};
    host::CallResult found{true, true};
    // hostCall returns the members without braces, so the test adds them to get a whole object.
    const auto line = testjson::parse("{" + app::trace_fields::hostCall("M", "()Z", args, found) + "}");
    ASSERT_TRUE(line);
    EXPECT_EQ((*line)["method"].text, "M");
    EXPECT_EQ((*line)["sig"].text, "()Z");
    const auto& a = (*line)["args"];
    ASSERT_EQ(a.size(), 6u);
    // The reader keeps a number's text as written, so these checks see the formatting and not just
    // the value. The float must come out as 0.7, not as the digits it has once widened to double.
    EXPECT_EQ(a[0].text, "0");
    EXPECT_EQ(a[1].text, "1766400000123");  // 64-bit, as an integer
    EXPECT_EQ(a[2].text, "0.7");
    EXPECT_EQ(a[3].text, "2.5");
    EXPECT_EQ(a[4].text, "a\"b");
    EXPECT_TRUE(a[5].boolean);
    EXPECT_TRUE((*line)["found"].boolean);
    EXPECT_TRUE((*line)["result"].boolean);

    // Not found: no result, whatever the signature.
    const auto missing = testjson::parse("{" + app::trace_fields::hostCall("M", "()Z", {}, host::CallResult{}) + "}");
    ASSERT_TRUE(missing);
    EXPECT_FALSE((*missing)["found"].boolean);
    // Asked with has(), because operator[] gives a null value for a missing member, which would
    // look like a false result.
    EXPECT_FALSE(missing->has("result"));
}

TEST(TraceFields, AudioAndStoreEvents) {
    struct Case {
        eng::AudioEvent event;
        const char* ev;
        const char* fields;
    };
    // The function returns the fields and puts the event's name in ev. Stopping all effects has a
    // name but no fields, while stopping the music has neither, so only an empty name tells that
    // there is no event to write.
    const Case cases[] = {
        {eng::EffectPlayed{"bubble pop.mp3", 3, false, true}, "sound", R"("file":"bubble pop.mp3","id":3,"loop":false)"},
        {eng::EffectStopped{3}, "sound_stop", R"("id":3)"},
        {eng::AllEffectsStopped{}, "sound_stop_all", ""},
        {eng::MusicPlayed{"MAIN SCREEN.mp3", true, true}, "music", R"("file":"MAIN SCREEN.mp3","loop":true)"},
        {eng::VolumeChanged{0.7f, 1.f}, "volume", R"("music":0.7,"effects":1)"},
        {eng::MusicStopped{}, "", ""},
    };
    for (const Case& c : cases) {
        std::string ev;
        EXPECT_EQ(app::trace_fields::audio(c.event, &ev), c.fields);
        EXPECT_EQ(ev, c.ev);
    }
    // The type is written beside the value because the value alone can be ambiguous: a whole float
    // looks like an int, and a NaN float is written as a string.
    EXPECT_EQ(app::trace_fields::store("AdCounter", int32_t{1766400000}),
              R"("key":"AdCounter","type":"int","value":1766400000)");
    EXPECT_EQ(app::trace_fields::store("SFXSound", 0.7f), R"("key":"SFXSound","type":"float","value":0.7)");
    EXPECT_EQ(app::trace_fields::store("nextAdmobTime", std::string("0")), R"("key":"nextAdmobTime","type":"string","value":"0")");
    EXPECT_EQ(app::trace_fields::store("AdScale", std::numeric_limits<float>::quiet_NaN()),
              R"("key":"AdScale","type":"float","value":"nan")");
}

TEST(TraceTime, ThreeDecimalsWhateverTheValue) {
    EXPECT_EQ(app::formatTraceTime(0.0), "0.000");
    // Frame 359 at 60 a second is 5.98333 s, cut to three decimals; the other two show that zeros
    // are filled in.
    EXPECT_EQ(app::formatTraceTime(359.0 / 60.0), "5.983");
    EXPECT_EQ(app::formatTraceTime(1234.5), "1234.500");
}

// ---- scripts -------------------------------------------------------------------------------------

TEST(ScriptNumbers, ReadAsStrtodInTheCLocale) {
    struct Case {
        const char* word;
        bool ok;
        double value;
    };
    // The whole word must be the number: a space on either side, a decimal comma or a second point
    // refuses it. Hexadecimal is taken, so 0x10 is 16.
    const Case cases[] = {
        {"1.5", true, 1.5},   {"+5", true, 5},       {"-0.25", true, -0.25}, {"1e3", true, 1000},
        {"0x10", true, 16},   {".5", true, 0.5},     {"1,5", false, 0},      {" 5", false, 0},
        {"5 ", false, 0},     {"", false, 0},        {"five", false, 0},     {"1.5.2", false, 0},
    };
    for (const Case& c : cases) {
        const auto v = app::parseNumber(c.word);
        EXPECT_EQ(v.has_value(), c.ok) << c.word;
        // A wrong has_value() is already reported above; this keeps an empty optional from being
        // read.
        if (v && c.ok) {
            EXPECT_EQ(*v, c.value) << c.word;
        }
    }
    // NaN is unequal to itself, so it needs isnan. Overflow is no error at this level: 1e999 gives
    // infinity, and limits are left to the callers.
    EXPECT_TRUE(std::isnan(*app::parseNumber("nan")));
    EXPECT_EQ(*app::parseNumber("-inf"), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(*app::parseNumber("1e999"), std::numeric_limits<double>::infinity());

    // Integers are stricter than numbers: one leading plus sign is allowed, but no point, exponent
    // or hexadecimal, and the value must lie within the given bounds, so 0 and 101 fail for 1 to
    // 100.
    EXPECT_EQ(app::parseInteger("42", 1, 100), 42);
    EXPECT_EQ(app::parseInteger("+42", 1, 100), 42);
    for (const char* bad : {"1.0", "1e2", "0x10", "", "-", "++1", "101", "0"})
        EXPECT_FALSE(app::parseInteger(bad, 1, 100).has_value()) << bad;

    // What the recorder writes reads back exactly.
    for (double v : {0.1, 1.0 / 3.0, 383.99998474121094, 1e-7, 12345.678}) EXPECT_EQ(*app::parseNumber(app::scriptNumber(v)), v);
}

TEST(ScriptParser, ReadsEveryCommandWithItsArguments) {
    // Besides the commands, this mixes in what the reader must put up with: a comment line, a
    // comment after a command, leading tabs and spaces, quoted words and a carriage return at the
    // end.
    const std::string text =
        "# a session\n"
        "wait 1.5   # comment after a command\n"
        "tap 100 200\n"
        "down 1 2\nmove 3 4\nup 5 6\n"
        "drag 10 20 30 40 0.5\n"
        "tapnode \"Main Screen/play button.png\" 2\n"
        "tapnode HS_share.png\n"
        "tapif RatePopupBtn1.png\n"
        "key back\n"
        "background\n\t foreground\n"
        "host bannerAdScaleGet 2 137\n"
        "host admobAdReceive nan\n"
        "host fulladCloseAnroid\n"
        "clock +30\n"
        "screenshot \"my shots/a.png\"\n"
        "dump d.json\n"
        "quit\r\n";
    app::Script s;
    std::string error;
    ASSERT_TRUE(app::parseScript("s.txt", text, &s, &error)) << error;
    using K = app::ScriptCommand::Kind;
    // One kind for each command in the text, in order; the indexes used further down are positions
    // in this list.
    const std::vector<K> kinds = {K::Wait, K::Tap, K::Down, K::Move, K::Up, K::Drag, K::TapNode, K::TapNode, K::TapIf, K::KeyBack,
                                  K::Background, K::Foreground, K::Host, K::Host, K::Host, K::Clock, K::Screenshot,
                                  K::Dump, K::Quit};
    // Stops here on a mismatch, as the loop and the checks after it index into the commands.
    ASSERT_EQ(s.commands.size(), kinds.size());
    for (size_t i = 0; i < kinds.size(); ++i) EXPECT_EQ(s.commands[i].kind, kinds[i]) << i;
    EXPECT_EQ(s.commands[0].line, 2);
    EXPECT_EQ(s.commands[0].numbers, std::vector<double>{1.5});
    EXPECT_EQ(s.commands[5].numbers, (std::vector<double>{10, 20, 30, 40, 0.5}));
    EXPECT_EQ(s.commands[6].text, "Main Screen/play button.png");
    EXPECT_EQ(s.commands[6].index, 2);
    // Without a number after the name, the index is 1.
    EXPECT_EQ(s.commands[7].index, 1);
    EXPECT_EQ(s.commands[8].text, "RatePopupBtn1.png");
    // Arguments as the callback takes them: an int kind and a float height.
    ASSERT_EQ(s.commands[12].args.size(), 2u);
    // std::get wants the exact type, so 2 stored as a float, or 137 as an int, would throw here.
    EXPECT_EQ(std::get<int32_t>(s.commands[12].args[0]), 2);
    EXPECT_EQ(std::get<float>(s.commands[12].args[1]), 137.f);
    EXPECT_TRUE(std::isnan(std::get<float>(s.commands[13].args[0])));
    EXPECT_TRUE(s.commands[14].args.empty());
    EXPECT_EQ(s.commands[15].numbers, std::vector<double>{30});
    EXPECT_EQ(s.commands[16].text, "my shots/a.png");
    EXPECT_EQ(s.commands[18].line, 20);

    // Words that need quotes get them, and read back.
    for (const std::string w : {"plain.png", "with space.png", "quote\"d", "hash#tag", "back\\slash"}) {
        // A round trip: scriptWord quotes the word as needed and the parser must give back the
        // same characters, including a quote or a backslash inside it.
        app::Script one;
        ASSERT_TRUE(app::parseScript("w", "dump " + app::scriptWord(w) + "\n", &one, &error)) << error;
        EXPECT_EQ(one.commands.at(0).text, w);
    }
}

TEST(ScriptParser, AnEmptyScriptIsFine) {
    app::Script s;
    std::string error;
    ASSERT_TRUE(app::parseScript("e", "", &s, &error));
    ASSERT_TRUE(app::parseScript("e", "# nothing\n\n   \n", &s, &error));
    EXPECT_TRUE(s.commands.empty());
    // The length is given because the literal would otherwise end at its NUL. The 15 characters
    // keep the NUL on the second line, and the parser must refuse it there.
    const std::string withNul("wait 1\nwait\0 1\n", 15);
    EXPECT_FALSE(app::parseScript("e", withNul, &s, &error));
    // rfind with position 0 tests how the message starts: the script's name, then the line at
    // fault.
    EXPECT_EQ(error.rfind("e:2: ", 0), 0u) << error;
}

TEST(ScriptParser, HugeNumbersAreRefused) {
    app::Script s;
    std::string error;
    // A readable number, but too large for a wait. The limit holds for negative values and
    // coordinates as well.
    EXPECT_FALSE(app::parseScript("h", "wait 1e12\n", &s, &error));
    EXPECT_EQ(error.rfind("h:1: ", 0), 0u) << error;
    EXPECT_FALSE(app::parseScript("h", "wait 1\nclock -1e300\n", &s, &error));
    EXPECT_EQ(error.rfind("h:2: ", 0), 0u) << error;
    EXPECT_FALSE(app::parseScript("h", "tap 1e10 0\n", &s, &error));
    // Host nonsense is what host is for.
    EXPECT_TRUE(app::parseScript("h", "host bannerAdScaleGet 2 1e300\n", &s, &error)) << error;
    // 1e300 fits a double but not a float, so the argument becomes infinity. Finding it in the
    // first command also shows that the refused scripts left nothing ahead of it.
    EXPECT_TRUE(std::isinf(std::get<float>(s.commands[0].args[1])));
}

// ---- configuration ---------------------------------------------------------------------------------

TEST(ConfigFile, ValuesOfTheRightShapeAreTaken) {
    // 86 characters is a length the key check accepts; the word "short" in the next test is
    // refused.
    const std::string key86(86, 'a');
    AppConfig c;
    const auto messages = app::parseConfig("c.conf",
                                           "applovin_sdk_key = " + key86 +
                                               "\n"
                                               "  ironsource_app_key=abcdef012  \n"
                                               "store_page = http://shop.example.net/velvetora\n"
                                               "developer_page = https://dev.example.net/more#games\n"
                                               "privacy_policy = https://example.net/p?x=1 # the policy\n",
                                           &c);
    // The message is only evaluated when the check fails, and then the list has a first element,
    // so front() is never called on an empty one.
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_EQ(c.appLovinSdkKey, key86);
    EXPECT_EQ(c.ironSourceAppKey, "abcdef012");
    EXPECT_EQ(c.storePageLink, "http://shop.example.net/velvetora");
    EXPECT_EQ(c.developerPageLink, "https://dev.example.net/more#games");  // '#' inside a link is kept
    // The value runs past its own '=' signs, since only the first one on the line separates key
    // from value. Here '#' follows a space and so starts a comment.
    EXPECT_EQ(c.privacyPolicyLink, "https://example.net/p?x=1");
}

TEST(ConfigFile, BadValuesKeepTheirDefaultsAndAreReported) {
    struct Case {
        const char* line;
        // A pointer to member, so that each row names the setting its line would have changed.
        std::string AppConfig::*field;
    };
    // Each row breaks one rule: the key's length, nine lower-case hexadecimal digits, an http or
    // https scheme, something after the scheme, or no space inside the link.
    const Case cases[] = {
        {"applovin_sdk_key = short", &AppConfig::appLovinSdkKey},
        {"applovin_sdk_key = ", &AppConfig::appLovinSdkKey},
        {"ironsource_app_key = ABCDEF012", &AppConfig::ironSourceAppKey},  // upper case
        {"ironsource_app_key = abcdef0123", &AppConfig::ironSourceAppKey}, // 10 digits
        {"ironsource_app_key = abcdefg12", &AppConfig::ironSourceAppKey},
        {"store_page = ftp://example.com/x", &AppConfig::storePageLink},
        {"store_page = https://", &AppConfig::storePageLink},
        {"developer_page = example.com/dev", &AppConfig::developerPageLink},
        {"privacy_policy = https://exa mple.com/", &AppConfig::privacyPolicyLink},
    };
    const AppConfig defaults;
    for (const Case& c : cases) {
        AppConfig config;
        const auto messages = app::parseConfig("c.conf", std::string("# header\n") + c.line + "\n", &config);
        ASSERT_EQ(messages.size(), 1u) << c.line;
        EXPECT_EQ(messages[0].rfind("c.conf:2: ", 0), 0u) << messages[0];
        EXPECT_EQ(config.*(c.field), defaults.*(c.field)) << c.line;
    }
    AppConfig config;
    // An unknown key and a key of control characters are each reported, one message per line, and
    // change nothing.
    EXPECT_EQ(app::parseConfig("c.conf", "colour = pink\n\x01\x02=\n", &config).size(), 2u);
    EXPECT_EQ(config.storePageLink, defaults.storePageLink);
}

TEST(ConfigFile, TheParentalGateIsOffUnlessSetToHoldOrSum) {
    EXPECT_EQ(AppConfig().parentalGate, ParentalGateMode::Off);
    struct Case {
        const char* lines;
        ParentalGateMode mode;
        size_t messages;
    };
    const Case cases[] = {
        {"parental_gate = hold\n", ParentalGateMode::Hold, 0},
        {"parental_gate=sum # for the kids category\n", ParentalGateMode::Sum, 0},
        {"parental_gate = sum\nparental_gate = off\n", ParentalGateMode::Off, 0},
        {"parental_gate = Hold\n", ParentalGateMode::Off, 1},
        {"parental_gate = on\n", ParentalGateMode::Off, 1},
        {"parental_gate =\n", ParentalGateMode::Off, 1},
        {"parental_gate = hold\nparental_gate = 3\n", ParentalGateMode::Hold, 1},  // the bad line changes nothing
    };
    for (const Case& c : cases) {
        AppConfig config;
        const auto messages = app::parseConfig("c.conf", c.lines, &config);
        EXPECT_EQ(config.parentalGate, c.mode) << c.lines;
        ASSERT_EQ(messages.size(), c.messages) << c.lines;
        if (c.messages) {
            EXPECT_NE(messages[0].find("off, hold or sum"), std::string::npos) << messages[0];
        }
    }
    // The shipped file keeps it off.
    AppConfig shipped;
    EXPECT_TRUE(app::readConfigFile(VELVETORA_SOURCE_DIR "/config/velvetora.conf", &shipped).empty());
    EXPECT_EQ(shipped.parentalGate, ParentalGateMode::Off);
}

// A line with no '=' is worse than a bad value: it discards the whole file, so even the two good
// settings before it are not applied.
TEST(ConfigFile, AMalformedFileLeavesEveryDefault) {
    const AppConfig defaults;
    AppConfig config;
    const auto messages = app::parseConfig("c.conf",
                                           "ironsource_app_key = abcdef012\n"
                                           "store_page = https://shop.example.net/velvetora\n"
                                           "just words\n",
                                           &config);
    // One message for the line at fault, then one for the file as a whole, which has no line
    // number.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].rfind("c.conf:3: ", 0), 0u) << messages[0];
    EXPECT_EQ(messages[1].rfind("c.conf: ", 0), 0u) << messages[1];
    EXPECT_EQ(config.ironSourceAppKey, defaults.ironSourceAppKey);
    EXPECT_EQ(config.storePageLink, defaults.storePageLink);
}
