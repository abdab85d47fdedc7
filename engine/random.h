// The engine's two seedable random sources.
//
// 1. The C-library-style integer source (crand / csrand): the classic portable linear congruential
//    generator, the same on every platform:
//        next = next * 1103515245 + 12345   (unsigned 32-bit arithmetic)
//        crand() = (next / 65536) % 32768
//    so it returns 0 .. kCRandMax. The state starts at 1 (as if csrand(1) had been called).
//
// 2. The shared random engine: a 32-bit Mersenne twister (std::mt19937, whose raw output the C++
//    standard fixes), default-seeded with 5489. The uniform draws on top of it are our own, so a seed
//    gives the same numbers with every standard library:
//    - randomInt(lo, hi): n = hi - lo + 1 values (both bounds included; lo and hi are swapped if
//      lo > hi). If n is 2^32, one draw x gives lo + x. Otherwise draws x are rejected while
//      x >= 2^32 - (2^32 mod n), and the first accepted x gives lo + x mod n.
//    - random01(): one draw x gives (x >> 8) * 2^-24, in [0, 1), exact in a float.
//    - randomByte(): one draw x gives its top 8 bits, x >> 24.
//    Particles draw from a stream of their own, particleRandomEngine(), so the game's draws never
//    depend on how many particles were born. Its default seed is 5489 ^ kParticleSeedSalt.
#pragma once

#include <cstdint>
#include <random>

namespace eng {

inline constexpr int kCRandMax = 32767;
// The particle stream is seeded with seed ^ kParticleSeedSalt (never equal to the shared seed).
inline constexpr std::uint32_t kParticleSeedSalt = 0x9E3779B9u;

// The engine's random state (one per Engine, engine.h): the C-library generator's next value and
// the two Mersenne twisters.
struct RandomSources {
    std::uint32_t crandNext = 1;
    std::mt19937 shared{std::mt19937::default_seed};
    std::mt19937 particles{std::mt19937::default_seed ^ kParticleSeedSalt};
};

int crand();
void csrand(unsigned seed);

std::mt19937& randomEngine();
std::mt19937& particleRandomEngine();

// The uniform draws described above, from a given engine...
int randomInt(std::mt19937& engine, int lo, int hi);
float random01(std::mt19937& engine);
std::uint8_t randomByte(std::mt19937& engine);
// ... and from the shared random engine.
int randomInt(int lo, int hi);
float random01();
std::uint8_t randomByte();

// Seeds the C-style source and the shared engine with seed, the particle stream with
// seed ^ kParticleSeedSalt.
void seedAllRandom(std::uint32_t seed);

}  // namespace eng
