#include "engine/random.h"
#include "engine/engine.h"

#include <utility>


namespace eng {

namespace {

std::uint32_t& crandState() { return Engine::current().random().crandNext; }

}  // namespace

int crand() {
    std::uint32_t& next = crandState();
    next = next * 1103515245u + 12345u;
    return static_cast<int>((next / 65536u) % 32768u);
}

void csrand(unsigned seed) { crandState() = static_cast<std::uint32_t>(seed); }

std::mt19937& randomEngine() { return Engine::current().random().shared; }

std::mt19937& particleRandomEngine() { return Engine::current().random().particles; }

int randomInt(std::mt19937& engine, int lo, int hi) {
    if (lo > hi) std::swap(lo, hi);
    // Subtracting in 64 bits keeps the widest range from overflowing: INT_MIN to INT_MAX gives
    // exactly 2^32.
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo) + 1;
    std::uint64_t offset = 0;
    if (span == (std::uint64_t{1} << 32)) {
        offset = engine();
    } else {
        // Cutting off the top 2^32 mod span values makes every remainder equally likely. For 1 to
        // 6, span is 6 and limit is 4294967292; a draw of 10 gives offset 4, so the result is 5.
        const std::uint64_t limit = (std::uint64_t{1} << 32) - (std::uint64_t{1} << 32) % span;
        std::uint64_t x = engine();
        while (x >= limit) x = engine();
        offset = x % span;
    }
    return static_cast<int>(static_cast<std::int64_t>(lo) + static_cast<std::int64_t>(offset));
}

float random01(std::mt19937& engine) {
    return static_cast<float>(static_cast<std::uint32_t>(engine()) >> 8) * (1.0f / 16777216.0f);
}

std::uint8_t randomByte(std::mt19937& engine) {
    return static_cast<std::uint8_t>(static_cast<std::uint32_t>(engine()) >> 24);
}

int randomInt(int lo, int hi) { return randomInt(randomEngine(), lo, hi); }
float random01() { return random01(randomEngine()); }
std::uint8_t randomByte() { return randomByte(randomEngine()); }

void seedAllRandom(std::uint32_t seed) {
    csrand(seed);
    randomEngine().seed(seed);
    particleRandomEngine().seed(seed ^ kParticleSeedSalt);
}

}  // namespace eng
