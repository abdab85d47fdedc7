/*
 * Runs 2D particle emitters: turns a definition into live particles, moves them frame by frame and
 * draws them as one batch of triangles. The create functions pass through apply(), which sets the
 * whole run state. Each update() then ages and compacts the pool, works out how many births are
 * owed, and calls spawn() for them. Every particle carries its own per-second deltas, so advance()
 * needs only the particle, the mode and the gravity. The getters and draw() place particles
 * through particleToWorld(), so both agree on which transform applies.
 */
#include "engine/particles.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/random.h"

namespace eng {

namespace {

// Uniform in [-1, 1), the spread designers' tools apply to every variance.
float spread() { return random01(particleRandomEngine()) * 2.f - 1.f; }

float radians(float deg) { return deg * std::numbers::pi_v<float> / 180.f; }

float clamp01(float v) { return v < 0.f ? 0.f : (v > 1.f ? 1.f : v); }

// `base` plus `var` times a fresh spread.
float varied(float base, float var) { return base + var * spread(); }

// Added before rounding down, so a debt of 0.99995 counts as one birth now instead of slipping to
// the next frame.
constexpr float kWholeBirthSlack = 1e-4f;

// Clamps first, because the cast to a byte would wrap outside 0..255; 0.5 becomes 127.5 and rounds
// to 128.
uint8_t toByte(float v) { return static_cast<uint8_t>(std::lround(clamp01(v) * 255.f)); }

}  // namespace

// Starts as an unloaded emitter: inactive, with a pool of 0, until a create function applies a
// real definition.
ParticleSystem::ParticleSystem() { apply(ParticleDefinition{}, false, {}); }

// Returns an emitter even when loading fails; apply() then makes it inert, so callers test
// isLoaded() and not the pointer.
ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    ParticleSystem* ps = make<ParticleSystem>();
    ParticleDefinition def;
    const bool ok = loadParticleDefinition(plistFile, def);
    ps->apply(def, ok, plistFile);
    return ps;
}

ParticleSystem* ParticleSystem::createStopped(const std::string& plistFile) {
    ParticleSystem* ps = create(plistFile);
    ps->stopSystem();
    return ps;
}

// Clamps the count on a copy, since apply() casts it to size_t to reserve memory and a negative
// count would become a huge one: -5 becomes 0, 60000 becomes 50000.
ParticleSystem* ParticleSystem::createWithDefinition(const ParticleDefinition& def) {
    ParticleSystem* ps = make<ParticleSystem>();
    ParticleDefinition d = def;
    d.maxParticles = std::clamp(d.maxParticles, 0, ParticleDefinition::kMaxParticlesLimit);
    ps->apply(d, true, {});
    return ps;
}

void ParticleSystem::apply(const ParticleDefinition& def, bool loaded, const std::string& file) {
    def_ = def;
    loaded_ = loaded;
    file_ = file;
    // Must come before the rate and the reserves below, which are derived from maxParticles.
    if (!loaded_) def_.maxParticles = 0;
    emissionRate_ = def_.emissionRate();
    blend_ = blendModeFromGl(def_.blendSource, def_.blendDestination);
    // A null texture means plain squares, while a texture that exists but is not valid makes
    // draw() show nothing.
    texture_ = def_.textureName.empty() ? nullptr : textureCache().get(def_.textureName);
    particles_.clear();
    particles_.reserve(static_cast<size_t>(def_.maxParticles));
    vertices_.clear();
    // Six vertices per particle, two triangles, so draw() can fill the buffer without
    // reallocating.
    vertices_.reserve(static_cast<size_t>(def_.maxParticles) * 6);
    active_ = loaded_;
    elapsed_ = 0.f;
    emitDebt_ = 0.f;
    if (loaded_) setPosition(def_.sourcePosition);
}

// ---- life ---------------------------------------------------------------------------------

void ParticleSystem::resetSystem() {
    particles_.clear();
    active_ = loaded_;
    elapsed_ = 0.f;
    emitDebt_ = 0.f;
}

// Leaves the live particles and elapsed_ alone; update() ages the pool before it looks at active_,
// so the particles still finish.
void ParticleSystem::stopSystem() {
    active_ = false;
    emitDebt_ = 0.f;
}

void ParticleSystem::setDuration(float seconds) {
    if (std::isfinite(seconds)) def_.duration = seconds;
}

void ParticleSystem::setEmissionRate(float perSecond) {
    emissionRate_ = perSecond > 0.f ? perSecond : 0.f;  // NaN gives 0; infinity is unbounded
}

void ParticleSystem::setTexture(const std::string& file) {
    def_.textureName = file;
    texture_ = file.empty() ? nullptr : textureCache().get(file);
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

// ---- simulation ---------------------------------------------------------------------------

void ParticleSystem::spawn(const Affine& birthToWorld) {
    const ParticleDefinition& d = def_;
    // The draws come in a fixed order and number, whatever the mode or the values.
    Particle p;
    const float life = varied(d.lifespan, d.lifespanVar);
    const float offsetX = varied(0.f, d.sourcePositionVar.x);
    const float offsetY = varied(0.f, d.sourcePositionVar.y);

    Color4F start, end;
    start.r = clamp01(varied(d.startColor.r, d.startColorVar.r));
    start.g = clamp01(varied(d.startColor.g, d.startColorVar.g));
    start.b = clamp01(varied(d.startColor.b, d.startColorVar.b));
    start.a = clamp01(varied(d.startColor.a, d.startColorVar.a));
    end.r = clamp01(varied(d.finishColor.r, d.finishColorVar.r));
    end.g = clamp01(varied(d.finishColor.g, d.finishColorVar.g));
    end.b = clamp01(varied(d.finishColor.b, d.finishColorVar.b));
    end.a = clamp01(varied(d.finishColor.a, d.finishColorVar.a));

    const float startSize = std::max(0.f, varied(d.startSize, d.startSizeVar));
    // Drawn even when the next line discards it, to keep the number of draws fixed.
    const float finishDrawn = std::max(0.f, varied(d.finishSize, d.finishSizeVar));
    // Exactly -1 selects the drawn start size, including its variance; finishSizeVar then has no
    // effect.
    const float endSize = d.finishSize == -1.f ? startSize : finishDrawn;

    const float rotStart = varied(d.rotationStart, d.rotationStartVar);
    const float rotEnd = varied(d.rotationEnd, d.rotationEndVar);

    // Four draws for either mode.
    const float m0 = spread(), m1 = spread(), m2 = spread(), m3 = spread();

    // Rejects a life of zero or less (or NaN) before the divisions by it. The return sits after
    // the last draw, so a rejected birth uses as many random numbers as a successful one.
    if (!(life > 0.f)) return;
    p.timeToLive = life;
    p.pos = {offsetX, offsetY};
    p.color = start;
    p.deltaColor = {(end.r - start.r) / life, (end.g - start.g) / life, (end.b - start.b) / life,
                    (end.a - start.a) / life};
    p.size = startSize;
    p.deltaSize = (endSize - startSize) / life;
    p.rotation = rotStart;
    p.deltaRotation = (rotEnd - rotStart) / life;
    p.birthToWorld = birthToWorld;

    if (d.mode == EmitterMode::Gravity) {
        const float speed = d.speed + d.speedVar * m0;
        const float a = radians(d.angle + d.angleVar * m1);
        p.velocity = Vec2{std::cos(a), std::sin(a)} * speed;
        p.radialAccel = d.radialAccel + d.radialAccelVar * m2;
        p.tangentialAccel = d.tangentialAccel + d.tangentialAccelVar * m3;
    } else {
        const float startRadius = d.maxRadius + d.maxRadiusVar * m0;
        const float endRadius = d.minRadius + d.minRadiusVar * m1;
        // The circle's centre keeps the birth offset, because pos is overwritten below with the
        // point on the circle.
        p.centre = p.pos;
        p.radius = startRadius;
        p.deltaRadius = (endRadius - startRadius) / life;
        p.angle = d.angle + d.angleVar * m2;
        p.degreesPerSecond = d.rotatePerSecond + d.rotatePerSecondVar * m3;
        const float a = radians(p.angle);
        p.pos = p.centre + Vec2{-std::cos(a), -std::sin(a)} * p.radius;
    }
    particles_.push_back(p);
}

void ParticleSystem::advance(Particle& p, float dt) const {
    if (def_.mode == EmitterMode::Gravity) {
        Vec2 radial;
        const float len = p.pos.length();
        // At the exact origin there is no outward direction; radial stays zero, which avoids
        // dividing by zero and leaves gravity as the only acceleration.
        if (len > 0.f) radial = p.pos / len;
        // The radial direction turned 90 degrees counter-clockwise: at (3, 4) radial is (0.6, 0.8)
        // and tangential is (-0.8, 0.6).
        const Vec2 tangential{-radial.y, radial.x};
        const Vec2 accel = def_.gravity + radial * p.radialAccel + tangential * p.tangentialAccel;
        p.velocity += accel * dt;
        // Uses the velocity already updated by this step's acceleration, so the order of these two
        // lines affects the path.
        p.pos += p.velocity * dt;
    } else {
        p.angle += p.degreesPerSecond * dt;
        p.radius += p.deltaRadius * dt;
        const float a = radians(p.angle);
        // Recomputed from angle and radius each step rather than added to, so position errors do
        // not pile up.
        p.pos = p.centre + Vec2{-std::cos(a), -std::sin(a)} * p.radius;
    }
    p.color.r += p.deltaColor.r * dt;
    p.color.g += p.deltaColor.g * dt;
    p.color.b += p.deltaColor.b * dt;
    p.color.a += p.deltaColor.a * dt;
    p.size = std::max(0.f, p.size + p.deltaSize * dt);
    p.rotation += p.deltaRotation * dt;
}

void ParticleSystem::update(float dt) {
    // The negated test also catches NaN, which would otherwise spread into every particle.
    if (!(dt > 0.f) || !std::isfinite(dt)) return;

    // Age and move the live particles, keeping their order.
    size_t kept = 0;
    for (size_t i = 0; i < particles_.size(); ++i) {
        Particle& p = particles_[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0.f) continue;
        advance(p, dt);
        // Survivors slide down over the dead ones. With particles 0, 1, 2 and 1 dead, 2 moves to
        // slot 1 and the erase below cuts the tail; oldest-first order is kept.
        if (kept != i) particles_[kept] = p;
        ++kept;
    }
    particles_.erase(particles_.begin() + static_cast<std::ptrdiff_t>(kept), particles_.end());

    if (!active_) return;
    float emitTime = dt;
    // Only the part of the frame inside the duration emits. With duration 1, elapsed 0.9 and dt
    // 0.25, emitTime is 0.1, so a rate of 100 owes 10 births, not 25.
    if (def_.duration >= 0.f) emitTime = std::clamp(def_.duration - elapsed_, 0.f, dt);
    elapsed_ += dt;

    const size_t max = static_cast<size_t>(def_.maxParticles);
    // The min keeps this unsigned subtraction from wrapping below zero.
    const size_t room = max - std::min(particles_.size(), max);
    size_t births = 0;
    if (emitTime > 0.f) {
        // Births owed accumulate as a fraction from frame to frame; what does not fit is dropped,
        // not saved up for a burst. An unbounded rate (lifespan 0) fills the pool at once.
        emitDebt_ += std::isinf(emissionRate_) ? static_cast<float>(room) : emissionRate_ * emitTime;
        // A rate x time that is whole in decimal may come out a hair below it in floating point.
        const float owed = std::floor(emitDebt_ + kWholeBirthSlack);
        // With room for 3 and 5.5 owed, 3 are born and the rest is forgotten. With a full pool
        // room is 0, so this branch also clears the debt.
        if (owed >= static_cast<float>(room)) {
            births = room;
            emitDebt_ = 0.f;
        } else {
            births = static_cast<size_t>(owed);
            // A debt of 2.7 gives 2 births and carries 0.7. The max covers the slack case, where
            // owed can slightly exceed the debt.
            emitDebt_ = std::max(0.f, emitDebt_ - owed);
        }
    }
    if (births > 0) {
        // Computed once for all births of the frame. Grouped particles store identity because
        // particleToWorld() ignores it for them.
        const Affine birthToWorld =
            positionType_ == ParticlePositionType::Free ? nodeToWorldTransform() : Affine::identity();
        for (size_t i = 0; i < births; ++i) spawn(birthToWorld);
    }
    // Checked after the births, so the last partial frame still emits. A duration of 0 stops on
    // the first update without any.
    if (def_.duration >= 0.f && elapsed_ >= def_.duration) stopSystem();
}

// ---- what is shown ------------------------------------------------------------------------

Affine ParticleSystem::particleToWorld(const Particle& p, const Affine& emitterToWorld) const {
    return positionType_ == ParticlePositionType::Grouped ? emitterToWorld : p.birthToWorld;
}

Vec2 ParticleSystem::getParticleWorldPosition(size_t i) const {
    if (i >= particles_.size()) return {};
    // The squeezed transform matters for Grouped particles only; Free ones use the transform saved
    // at birth.
    const Affine emitter = withDrawSqueeze(*this, nodeToWorldTransform());
    return particleToWorld(particles_[i], emitter).apply(particles_[i].pos);
}

float ParticleSystem::getParticleSize(size_t i) const { return i < particles_.size() ? particles_[i].size : 0.f; }

Color4F ParticleSystem::getParticleColor(size_t i) const {
    if (i >= particles_.size()) return {};
    const Color4F& c = particles_[i].color;
    return {clamp01(c.r), clamp01(c.g), clamp01(c.b), clamp01(c.a)};
}

void ParticleSystem::draw(DrawContext& ctx, const Affine& nodeToWorld) {
    if (particles_.empty()) return;
    if (texture_ && !texture_->valid()) return;  // a named picture that could not be loaded
    const Affine& emitter = nodeToWorld;
    const Color3B tint = getColor();
    const float tr = tint.r / 255.f, tg = tint.g / 255.f, tb = tint.b / 255.f;
    const float opacity = getOpacity() / 255.f;

    // Keeps its capacity, so the buffer is reused from frame to frame.
    vertices_.clear();
    for (const Particle& p : particles_) {
        const float h = p.size * 0.5f;
        if (!(h > 0.f)) continue;
        const Affine t = particleToWorld(p, emitter);
        // The particle's own turn is clockwise, like a node's.
        const float r = radians(p.rotation);
        // The half size is folded into the sine and cosine. At 90 degrees cs is 0 and sn is h, so
        // the top direction (0, 1) lands at (h, 0), on the right: a clockwise turn.
        const float cs = std::cos(r) * h, sn = std::sin(r) * h;
        // Corner (x, y) in units of h turned clockwise: (x cs + y sn, -x sn + y cs).
        auto corner = [&](float x, float y) { return t.apply(p.pos + Vec2{x * cs + y * sn, -x * sn + y * cs}); };
        const Color4B c{toByte(p.color.r * tr), toByte(p.color.g * tg), toByte(p.color.b * tb),
                        toByte(p.color.a * opacity)};
        const DrawVertex bl{corner(-1.f, -1.f), c, {0.f, 1.f}};
        const DrawVertex br{corner(1.f, -1.f), c, {1.f, 1.f}};
        const DrawVertex tr2{corner(1.f, 1.f), c, {1.f, 0.f}};
        const DrawVertex tl{corner(-1.f, 1.f), c, {0.f, 0.f}};
        vertices_.push_back(bl);
        vertices_.push_back(br);
        vertices_.push_back(tr2);
        vertices_.push_back(bl);
        vertices_.push_back(tr2);
        vertices_.push_back(tl);
    }
    if (!vertices_.empty()) ctx.drawTriangles(texture_.get(), vertices_.data(), vertices_.size(), blend_);
}

}  // namespace eng
