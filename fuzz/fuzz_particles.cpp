// Particle definitions: any bytes either parse into values the emitter can use or give a reason.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/particle_definition.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    eng::ParticleDefinition def;
    std::string error;
    if (!eng::parseParticleDefinition(text, def, error)) {
        if (error.empty()) std::abort();
        return 0;
    }
    const float rate = def.emissionRate();
    if (std::isnan(rate) || rate < 0.f) std::abort();
    return 0;
}
