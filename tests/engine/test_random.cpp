/*
 * Compares the engine's random functions, draw by draw, with references written out independently:
 * a small generator for the C-style functions and a std::mt19937 of the same seed for the shared
 * engine. Engine and reference are advanced in step, and a single extra or missing draw on one
 * side throws off the comparisons that follow. The eng:: functions keep their state between calls,
 * which is why every test seeds before it draws.
 */
#include "engine/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <map>
#include <random>
#include <vector>

namespace {

// The textbook portable rand(): kept here on its own so the engine is checked against it.
struct ReferenceLcg {
    unsigned long long next = 1;
    int operator()() {
        // The modulo keeps the state to 32 bits although the type is wider. From seed 1 the state
        // becomes 1103527590, and the first draw is 1103527590 / 65536 = 16838.
        next = (next * 1103515245ull + 12345ull) % 4294967296ull;
        return static_cast<int>((next / 65536ull) % 32768ull);
    }
};

TEST(CRandTest, MatchesTheClassicGeneratorFromAnySeed) {
    for (unsigned seed : {1u, 0u, 42u, 20240601u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(seed);
        eng::csrand(seed);
        ReferenceLcg ref;
        ref.next = seed;
        int lo = INT_MAX, hi = INT_MIN;
        for (int i = 0; i < 5000; ++i) {
            const int v = eng::crand();
            ASSERT_EQ(v, ref()) << "draw " << i;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        EXPECT_GE(lo, 0);
        EXPECT_LE(hi, eng::kCRandMax);
        EXPECT_GT(hi - lo, eng::kCRandMax / 2);  // it really spreads over the range
    }
}

TEST(CRandTest, ReseedingRepeatsTheSequence) {
    eng::csrand(7);
    std::vector<int> a;
    for (int i = 0; i < 20; ++i) a.push_back(eng::crand());
    // The second run is seeded through the other function on purpose: seedAllRandom must leave the
    // C-style generator exactly where csrand does.
    eng::seedAllRandom(7);
    std::vector<int> b;
    for (int i = 0; i < 20; ++i) b.push_back(eng::crand());
    EXPECT_EQ(a, b);
}

// The documented reduction, written out plainly on top of the standard engine.
int referenceInt(std::mt19937& e, int lo, int hi) {
    // Widened before subtracting, because INT_MAX - INT_MIN overflows an int. The range -10..10
    // gives n = 21, the full range 4294967296.
    const std::uint64_t n = static_cast<std::uint64_t>(static_cast<long long>(hi) - lo + 1);
    const std::uint64_t twoTo32 = 4294967296ull;
    // Draws from the incomplete last block are thrown away, since a plain modulo would favour the
    // low results. For n = 21 the remainder of 2^32 is 4, and raw values from 4294967292 up are
    // redrawn.
    std::uint64_t x = e();
    if (n == twoTo32) return static_cast<int>(lo + static_cast<long long>(x));
    while (x >= twoTo32 - twoTo32 % n) x = e();
    return static_cast<int>(lo + static_cast<long long>(x % n));
}

TEST(RandomEngineTest, UniformIntegersFollowTheDocumentedRule) {
    struct Range {
        int lo, hi;
    };
    eng::seedAllRandom(12345);
    std::mt19937 ref(12345);
    // The reference is not reseeded between ranges, so rejected draws must match too. 0..2^30
    // rejects about a quarter of the raw draws, -1..INT_MAX nearly half, and 1..1 still uses one
    // draw.
    for (const Range r : {Range{0, 1}, Range{3, 4}, Range{-10, 10}, Range{0, 2}, Range{1, 1},
                          Range{INT_MIN, INT_MAX}, Range{INT_MIN, 0}, Range{0, 1 << 30}, Range{-1, INT_MAX}}) {
        for (int i = 0; i < 500; ++i) {
            const int v = eng::randomInt(r.lo, r.hi);
            ASSERT_EQ(v, referenceInt(ref, r.lo, r.hi)) << r.lo << ".." << r.hi;
            ASSERT_GE(v, r.lo);
            ASSERT_LE(v, r.hi);
        }
    }
}

TEST(RandomEngineTest, BothBoundsComeUpAndNothingOutside) {
    eng::seedAllRandom(99);
    std::map<int, int> counts;
    for (int i = 0; i < 6000; ++i) counts[eng::randomInt(3, 8)]++;
    // Six distinct values with smallest 3 and largest 8 can only be 3, 4, 5, 6, 7 and 8.
    ASSERT_EQ(counts.size(), 6u);
    EXPECT_EQ(counts.begin()->first, 3);
    EXPECT_EQ(counts.rbegin()->first, 8);
    for (const auto& [v, n] : counts) EXPECT_NEAR(n, 1000, 150) << v;  // roughly even

    // Reversed bounds mean the same range.
    eng::seedAllRandom(5);
    std::vector<int> a;
    for (int i = 0; i < 50; ++i) a.push_back(eng::randomInt(-4, 9));
    eng::seedAllRandom(5);
    std::vector<int> b;
    for (int i = 0; i < 50; ++i) b.push_back(eng::randomInt(9, -4));
    EXPECT_EQ(a, b);
}

TEST(RandomEngineTest, FractionsAndBytesFromTheRawDraws) {
    eng::seedAllRandom(2024);
    std::mt19937 ref(2024);
    float lowest = 1.f, highest = 0.f;
    for (int i = 0; i < 20000; ++i) {
        const float f = eng::random01();
        // A float holds 24 significant bits, so the top 24 bits divide exactly and the largest
        // result is 16777215/16777216. Using all 32 bits could round up to 1.
        ASSERT_EQ(f, static_cast<float>(static_cast<std::uint32_t>(ref()) >> 8) / 16777216.f);
        ASSERT_GE(f, 0.f);
        ASSERT_LT(f, 1.f);
        lowest = std::min(lowest, f);
        highest = std::max(highest, f);
    }
    EXPECT_LT(lowest, 0.001f);
    EXPECT_GT(highest, 0.999f);
    std::vector<bool> seen(256, false);
    for (int i = 0; i < 20000; ++i) {
        const std::uint8_t b = eng::randomByte();
        // The reference carries on from the fractions above, which also shows that each of them
        // used exactly one raw draw.
        ASSERT_EQ(b, static_cast<std::uint8_t>(static_cast<std::uint32_t>(ref()) >> 24));
        seen[b] = true;
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 256);
}

TEST(RandomEngineTest, SeedsReproduceAndDiffer) {
    const auto draw = [](std::uint32_t seed) {
        eng::seedAllRandom(seed);
        std::vector<int> out;
        for (int i = 0; i < 32; ++i) out.push_back(eng::randomInt(0, 1000000));
        return out;
    };
    EXPECT_EQ(draw(1), draw(1));
    EXPECT_NE(draw(1), draw(2));
    // The shared engine after seeding is the standard engine with that seed.
    eng::seedAllRandom(77);
    std::mt19937 ref(77);
    EXPECT_EQ(eng::randomEngine()(), ref());
}

TEST(RandomEngineTest, ParticleDrawsDoNotShiftTheGamesDraws) {
    const auto gameDraws = [](int particleDrawsBetween) {
        eng::seedAllRandom(31337);
        std::vector<int> out;
        for (int i = 0; i < 20; ++i) {
            out.push_back(eng::randomInt(0, 255));
            // If both streams shared one engine, the 17 extra draws would change every game value
            // after the first.
            for (int k = 0; k < particleDrawsBetween; ++k) eng::random01(eng::particleRandomEngine());
        }
        return out;
    };
    EXPECT_EQ(gameDraws(0), gameDraws(17));

    // The particle stream is seeded too, from a seed of its own.
    eng::seedAllRandom(31337);
    std::mt19937 ref(31337u ^ eng::kParticleSeedSalt);
    EXPECT_EQ(eng::particleRandomEngine()(), ref());
    eng::seedAllRandom(31337);
    EXPECT_NE(eng::particleRandomEngine()(), std::mt19937(31337)());
}

}  // namespace
