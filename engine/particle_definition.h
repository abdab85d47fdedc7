// Particle definitions: the plist files that 2D particle designers write.
//
// The file is a `<plist><dict>` of `<key>` / value pairs, values being `<real>`, `<integer>`,
// `<string>`, `<true/>` or `<false/>`. The keys read (all others are ignored):
//
//   maxParticles                      whole number 0 .. kMaxParticlesLimit          default 100
//   duration                          seconds, any negative value (-1) = endless     default -1
//   emitterType                       0 gravity, 1 radius                            default 0
//   particleLifespan(+Variance)       seconds, the lifespan not negative             default 1, 0
//   speed(+Variance), angle(+Variance)  units/s, degrees (90 = up)                   default 0, 0, 90, 0
//   gravityx, gravityy                units/s^2                                      default 0
//   radialAcceleration, radialAccelVariance, tangentialAcceleration,
//   tangentialAccelVariance           units/s^2 (the variances may also be spelt
//                                     radialAccelerationVariance / tangentialAccelerationVariance)
//   startParticleSize(+Variance)      units                                          default 16, 0
//   finishParticleSize(+Variance)     units, -1 = the particle's start size          default -1, 0
//   startColorRed/Green/Blue/Alpha    0..1                                           default 1
//   startColorVarianceRed/...         0..1 (also spelt startColorRedVariance/...)    default 0
//   finishColorRed/Green/Blue/Alpha   0..1; a channel not given takes the start value
//   finishColorVarianceRed/...        0..1 (also spelt finishColorRedVariance/...)   default 0
//   sourcePositionx, sourcePositiony  where the designer placed the emitter: the emitter
//                                     node's first position (the game moves it anyway)
//   sourcePositionVariancex / y       the spread of birth points about the emitter   default 0
//   maxRadius(+Variance), minRadius(+Variance)   radius mode: from max at birth to min at death
//   rotatePerSecond(+Variance)        radius mode: degrees per second about the emitter
//   rotationStart(+Variance), rotationEnd(+Variance)   the particle's own turn, degrees, clockwise
//   blendFuncSource, blendFuncDestination   GL blend-factor enums (770 / 771 ...)    default 770, 771
//   textureFileName                   the picture, looked up next to the definition first,
//                                     then through the asset search path; none draws plain squares
//   textureImageData                  the picture carried inside: base64, of gzip data when it
//                                     starts with the gzip magic, of a PNG or TIFF file; used
//                                     when textureFileName is not given or not found
//
// Every number must be finite; counts must be whole and not negative. A value of the wrong kind
// (a string where a number belongs, `<true/>` for a size), a key without a value, text that is not
// XML or a file without `<plist><dict>` makes the whole definition unusable.
#pragma once

#include <string>
#include <string_view>

#include "engine/geometry.h"

namespace eng {

enum class EmitterMode { Gravity = 0, Radius = 1 };

struct ParticleDefinition {
    // More than this many live particles is taken for a broken file.
    static constexpr int kMaxParticlesLimit = 50000;

    int maxParticles = 100;
    float duration = -1.f;
    EmitterMode mode = EmitterMode::Gravity;

    float lifespan = 1.f, lifespanVar = 0.f;
    float speed = 0.f, speedVar = 0.f;
    float angle = 90.f, angleVar = 0.f;
    Vec2 gravity;
    float radialAccel = 0.f, radialAccelVar = 0.f;
    float tangentialAccel = 0.f, tangentialAccelVar = 0.f;

    float startSize = 16.f, startSizeVar = 0.f;
    float finishSize = -1.f, finishSizeVar = 0.f;  // -1: the particle keeps its start size

    Color4F startColor{1.f, 1.f, 1.f, 1.f};
    Color4F startColorVar{0.f, 0.f, 0.f, 0.f};
    Color4F finishColor{1.f, 1.f, 1.f, 1.f};
    Color4F finishColorVar{0.f, 0.f, 0.f, 0.f};

    Vec2 sourcePosition;
    Vec2 sourcePositionVar;

    float maxRadius = 0.f, maxRadiusVar = 0.f;
    float minRadius = 0.f, minRadiusVar = 0.f;
    float rotatePerSecond = 0.f, rotatePerSecondVar = 0.f;

    float rotationStart = 0.f, rotationStartVar = 0.f;
    float rotationEnd = 0.f, rotationEndVar = 0.f;

    unsigned blendSource = 0x0302;       // SRC_ALPHA
    unsigned blendDestination = 0x0303;  // ONE_MINUS_SRC_ALPHA

    std::string textureFileName;   // as written in the file
    std::string textureName;       // what the texture cache is asked for ("" = no picture)
    std::string textureImageData;  // as written in the file (base64), "" when absent

    // Particles per second that keep the pool full: maxParticles / lifespan; a lifespan of 0
    // means no bound (infinity): the pool fills at once.
    float emissionRate() const;
};

// Parses plist text into `out` (which starts from the defaults). On failure returns false and
// puts a one-line reason into `error`; `out` is then left at the defaults with no particles.
// The texture is not resolved here: textureName is textureFileName.
bool parseParticleDefinition(std::string_view text, ParticleDefinition& out, std::string& error);

// Reads an asset file (see engine/files.h) and parses it, resolving the texture: textureFileName
// when that file exists, else the embedded picture, decoded once and cached as
// "<file>#textureImageData" (engine/texture.h). An embedded picture that cannot be decoded is
// said in one line (once per file) and cached empty, so the particles draw nothing. On failure logs
// one line on stderr ("engine: particle definition "<file>": <reason>", once per file and
// reason however often the file is loaded), leaves `out` at the defaults with maxParticles 0,
// and returns false.
bool loadParticleDefinition(const std::string& file, ParticleDefinition& out);

}  // namespace eng
