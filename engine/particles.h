// Particle emitters, loaded from particle-definition files (engine/particle_definition.h).
//
// Life of an emitter:
// - create(file) starts emitting at the first update once the node is in the running scene;
//   createStopped(file) shows nothing until resetSystem(). A file that cannot be loaded gives an
//   emitter that shows nothing (the loader logs the reason, once per file).
// - resetSystem() clears the live particles and begins afresh (elapsed time 0).
// - stopSystem() ends emission; the live particles finish their lives.
// - With a duration >= 0 the emitter stops by itself once that much time has passed; it is never
//   removed from its parent by itself.
// - The simulation runs from the node's per-frame update, so only while it is in the running
//   scene. Emission: `getEmissionRate()` particles per second (maxParticles / lifespan unless
//   set; a lifespan of 0 is an unbounded rate that fills the pool at once), never more than
//   maxParticles alive. Births accumulate as a fractional count from frame to frame, so an
//   emitter of rate r running for t seconds gives r x t particles, however short t is. Each
//   frame first ages and moves the live particles, then gives birth to the new ones.
//
// Space. A particle moves in the emitter's own space, from the emitter's origin (plus the
// position variance). Free particles (the default) keep the world transform the emitter had
// at their birth: once born they stay where they are in the world whatever the emitter and its
// parents do afterwards. Grouped particles are drawn through the emitter's current transform and
// so follow it. Either way scale, rotation and skew of the emitter and its parents apply to the
// particles' motion and size. Angles: the emission angle counts counter-clockwise from +x (90 is
// up); the particles' own rotation, like a node's, turns clockwise.
//
// Gravity mode: velocity from speed and angle; each second it gains gravity, the radial
// acceleration along the direction from the emitter's origin to the particle, and the tangential
// acceleration at a right angle to it (counter-clockwise). Radius mode: the particle circles
// the emitter's origin (offset by the position variance) at an angle that turns rotatePerSecond
// degrees a second, its radius going from maxRadius at birth to minRadius at death; it sits at
// (-cos a, -sin a) x radius from the centre.
//
// Randomness: every variance v adds v x u with u uniform in [-1, 1), drawn from
// particleRandomEngine() (engine/random.h), a fixed number of draws per particle, so a seed
// repeats a run exactly and the game's own random stream is never touched.
//
// Drawing: two triangles per live particle, a square of the particle's size turned by its
// rotation, in its colour multiplied by the emitter's colour and opacity, with the definition's
// texture and blend mode. No picture named: plain coloured squares; a named picture that cannot
// be loaded: nothing (as sprites).
#pragma once

#include <string>
#include <vector>

#include "engine/draw.h"
#include "engine/node.h"
#include "engine/particle_definition.h"
#include "engine/texture.h"

namespace eng {

enum class ParticlePositionType { Free, Grouped };

class ParticleSystem : public Node {
public:
    // An emitter from a definition file (asset name); it is placed at the definition's source
    // position and emits from its first update.
    static ParticleSystem* create(const std::string& plistFile);
    // The same, stopped: nothing is shown until resetSystem().
    static ParticleSystem* createStopped(const std::string& plistFile);
    // An emitter from a definition made in code (its textureName is used as given).
    static ParticleSystem* createWithDefinition(const ParticleDefinition& def);

    ParticleSystem();
    NodeKind kind() const override { return NodeKind::Particles; }

    // False when the file could not be loaded: the emitter then never shows anything.
    bool isLoaded() const { return loaded_; }
    const std::string& getFileName() const { return file_; }
    const ParticleDefinition& getDefinition() const { return def_; }

    // ---- life -------------------------------------------------------------------------------
    void resetSystem();
    void stopSystem();
    // True while emitting.
    bool isActive() const { return active_; }
    size_t getParticleCount() const { return particles_.size(); }
    int getTotalParticles() const { return def_.maxParticles; }
    // Seconds since the last restart (counted while active).
    float getElapsed() const { return elapsed_; }

    // ---- settings ---------------------------------------------------------------------------
    // Seconds; negative: endless. Non-finite values are ignored.
    void setDuration(float seconds);
    float getDuration() const { return def_.duration; }
    // Particles per second; infinity fills the pool at once; negative or NaN values count as 0.
    void setEmissionRate(float perSecond);
    float getEmissionRate() const { return emissionRate_; }
    // Colours for particles born from now on; the variances stay.
    void setStartColor(Color4F c) { def_.startColor = c; }
    Color4F getStartColor() const { return def_.startColor; }
    void setEndColor(Color4F c) { def_.finishColor = c; }
    Color4F getEndColor() const { return def_.finishColor; }
    // Set it before the emitter runs: switching moves the live particles to the other space.
    void setPositionType(ParticlePositionType t) { positionType_ = t; }
    ParticlePositionType getPositionType() const { return positionType_; }
    // Another picture for the particles ("" draws plain squares).
    void setTexture(const std::string& file);
    const TexturePtr& getTexture() const { return texture_; }
    BlendMode getBlendMode() const { return blend_; }

    // ---- what is shown ----------------------------------------------------------------------
    // The centre of live particle i (0 .. count - 1, oldest first) in world space, its size in
    // its own space, and its colour before the emitter's colour and opacity apply.
    Vec2 getParticleWorldPosition(size_t i) const;
    float getParticleSize(size_t i) const;
    Color4F getParticleColor(size_t i) const;

    // ---- node -------------------------------------------------------------------------------
    void onEnter() override;
    void update(float dt) override;
    void draw(DrawContext& ctx, const Affine& nodeToWorld) override;

private:
    struct Particle {
        Vec2 pos;     // in the emitter's space, from its origin
        Vec2 centre;  // radius mode: the centre of the circle
        Vec2 velocity;
        float radialAccel = 0.f, tangentialAccel = 0.f;
        float angle = 0.f, degreesPerSecond = 0.f, radius = 0.f, deltaRadius = 0.f;
        Color4F color, deltaColor;
        float size = 0.f, deltaSize = 0.f;
        float rotation = 0.f, deltaRotation = 0.f;
        float timeToLive = 0.f;
        Affine birthToWorld;  // the emitter's world transform at birth (free particles)
    };

    void apply(const ParticleDefinition& def, bool loaded, const std::string& file);
    void spawn(const Affine& birthToWorld);
    void advance(Particle& p, float dt) const;
    Affine particleToWorld(const Particle& p, const Affine& emitterToWorld) const;

    ParticleDefinition def_;
    std::string file_;
    bool loaded_ = false;
    TexturePtr texture_;
    BlendMode blend_ = BlendMode::Alpha;
    ParticlePositionType positionType_ = ParticlePositionType::Free;

    bool active_ = true;
    float elapsed_ = 0.f;
    float emissionRate_ = 0.f;
    float emitDebt_ = 0.f;  // particles owed by the rate, fractional
    std::vector<Particle> particles_;
    std::vector<DrawVertex> vertices_;
};

}  // namespace eng
