// Numbers read from the store, particle files and the asset lists: every build reads them as
// from_chars does, also where the standard library lacks floating-point from_chars (libc++).
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/numbers.h"

namespace {

struct Case {
    const char* text;
    bool read;     // read at all
    double value;  // what it reads as, when read (NaN: a NaN)
};

// What from_chars reads and refuses, written out: the strtod path must agree on each.
constexpr Case kCases[] = {
    {"0", true, 0.0},
    {"-0", true, -0.0},
    {"1.5", true, 1.5},
    {"-2.25", true, -2.25},
    {"1e3", true, 1000.0},
    {"1E-3", true, 0.001},
    {".5", true, 0.5},
    {"5.", true, 5.0},
    {"0.1", true, 0.1},
    {"4.9406564584124654e-324", true, 4.9406564584124654e-324},  // the smallest subnormal double
    {"2.2250738585072014e-308", true, 2.2250738585072014e-308},
    {"1.7976931348623157e308", true, 1.7976931348623157e308},
    {"inf", true, std::numeric_limits<double>::infinity()},
    {"-infinity", true, -std::numeric_limits<double>::infinity()},
    {"nan", true, std::numeric_limits<double>::quiet_NaN()},
    {"1e999", false, 0},   // overflows
    {"1e-999", false, 0},  // underflows to zero
    {"", false, 0},
    {"+1", false, 0},
    {" 1", false, 0},
    {"1 ", false, 0},
    {"0x10", false, 0},
    {"-0x1p3", false, 0},
    {"1,5", false, 0},
    {"1.5f", false, 0},
    {"-", false, 0},
    {"e5", false, 0},
};

bool same(double a, double b) { return std::isnan(a) ? std::isnan(b) : std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

TEST(Numbers, DecimalsReadAsFromCharsReadsThemOnEveryStandardLibrary) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        double viaLibrary = -7, viaStrtod = -7;
        EXPECT_EQ(eng::parseDecimal(c.text, viaLibrary), c.read);
        EXPECT_EQ(eng::parseDecimalWithStrtod(c.text, viaStrtod), c.read);
        if (c.read) {
            EXPECT_TRUE(same(viaLibrary, c.value)) << viaLibrary;
            EXPECT_TRUE(same(viaStrtod, c.value)) << viaStrtod;
        }
    }
}

TEST(Numbers, FloatsKeepTheirSubnormalsAndRefuseWhatOverflowsAFloat) {
    struct FloatCase {
        const char* text;
        bool read;
        float value;
    };
    const FloatCase cases[] = {
        {"0.7", true, 0.7f},
        {"-6.743553e-39", true, -6.743553e-39f},  // subnormal: a stored float must come back
        {"1e-45", true, 1e-45f},
        {"3.4028235e38", true, 3.4028235e38f},
        {"1e39", false, 0.f},  // beyond a float, though a double holds it
        {"1e-50", false, 0.f},
    };
    for (const FloatCase& c : cases) {
        SCOPED_TRACE(c.text);
        float viaLibrary = -7.f, viaStrtod = -7.f;
        EXPECT_EQ(eng::parseDecimal(c.text, viaLibrary), c.read);
        EXPECT_EQ(eng::parseDecimalWithStrtod(c.text, viaStrtod), c.read);
        if (c.read) {
            EXPECT_EQ(std::bit_cast<uint32_t>(viaLibrary), std::bit_cast<uint32_t>(c.value));
            EXPECT_EQ(std::bit_cast<uint32_t>(viaStrtod), std::bit_cast<uint32_t>(c.value));
        }
    }
}

}  // namespace
