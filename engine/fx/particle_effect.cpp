#include "engine/fx/particle_effect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/det_math.h"
#include "engine/fx/fx_service.h"
#include "engine/scene/engine.h"

namespace eng {

namespace {
constexpr float kGravity = 9.81f;
constexpr float kTwoPi = 6.2831853f;
// A looping effect with a tiny duration must not spin through cycles without end in one frame.
constexpr int kMaxCyclesPerStep = 100;
constexpr float kMinLoopDuration = 0.01f;

float drawRange(Random& r, Vec2 range) {
    return r.range(range.x, range.y);
}
} // namespace

void ParticleEffect::play() {
    std::uint64_t s = seed != 0 ? static_cast<std::uint32_t>(seed)
                                : static_cast<std::uint32_t>(engine().service<FxService>().nextSeed());
    random_.setSeed(s);
    emitting_ = true;
    played_ = true;
    destroyRequested_ = false;
    cycleTime_ = 0;
    rateCarry_ = 0;
    burstFired_.assign(bursts.size(), 0);
}

void ParticleEffect::stop(bool clearParticles) {
    emitting_ = false;
    if (clearParticles) particles_.clear();
}

float ParticleEffect::uniformScale() const {
    Vec3 s = glm::abs(transform().lossyScale());
    return (s.x + s.y + s.z) / 3.0f;
}

float ParticleEffect::sizeFactor(float life) const {
    if (sizeOverLife.empty()) return 1;
    if (life <= sizeOverLife.front().time) return sizeOverLife.front().size;
    for (size_t i = 1; i < sizeOverLife.size(); ++i) {
        const auto& a = sizeOverLife[i - 1];
        const auto& b = sizeOverLife[i];
        if (life <= b.time)
            return b.time > a.time ? lerp(a.size, b.size, (life - a.time) / (b.time - a.time)) : b.size;
    }
    return sizeOverLife.back().size;
}

Color ParticleEffect::colorFactor(float life) const {
    if (colorOverLife.empty()) return Color{};
    if (life <= colorOverLife.front().time) return colorOverLife.front().color;
    for (size_t i = 1; i < colorOverLife.size(); ++i) {
        const auto& a = colorOverLife[i - 1];
        const auto& b = colorOverLife[i];
        if (life <= b.time)
            return b.time > a.time ? eng::lerp(a.color, b.color, (life - a.time) / (b.time - a.time))
                                   : b.color;
    }
    return colorOverLife.back().color;
}

void ParticleEffect::emit(int count, float age, float ageStep, Vec3 gravityAccel, bool unseen) {
    const Transform& t = transform();
    float scale = unseen ? 1.0f : uniformScale();
    float cone = std::clamp(coneAngle, 0.0f, 180.0f) * kDegToRad;
    float minCos = dmath::cos(cone);
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i, age -= ageStep) {
        // Uniform over the spherical cap around +z.
        float cosTheta = random_.range(minCos, 1.0f);
        float sinTheta = std::sqrt(std::max(0.0f, 1 - cosTheta * cosTheta));
        float phi = random_.range(0.0f, kTwoPi);
        Vec3 dir(sinTheta * dmath::cos(phi), sinTheta * dmath::sin(phi), cosTheta);
        Vec3 offset = radius > 0 ? random_.insideUnitSphere() * radius : Vec3(0);
        Particle p;
        float speed = drawRange(random_, startSpeed);
        p.lifetime = std::max(1e-4f, drawRange(random_, startLifetime));
        p.size = drawRange(random_, startSize);
        p.color = startColor;
        if (unseen) {
            // Every number is drawn as when seen, so the lives match; the flight is not worked out.
            const float a = std::max(0.0f, age);
            if (a >= p.lifetime) continue;
            p.age = a;
            particles_.push_back(p);
            continue;
        }
        if (simulationSpace == SimulationSpace::Local) {
            p.position = offset;
            p.velocity = dir * speed;
        } else {
            p.position = t.transformPoint(offset);
            p.velocity = t.transformDirection(dir) * speed * scale;
            p.size *= scale;
        }
        // Born part-way through the frame: it has already flown for the rest of it.
        float a = std::max(0.0f, age);
        if (a >= p.lifetime) continue;
        p.age = a;
        p.position += p.velocity * a + gravityAccel * (0.5f * a * a);
        p.velocity += gravityAccel * a;
        particles_.push_back(p);
    }
}

void ParticleEffect::simulate(float dt, bool unseen) {
    if (dt < 0) dt = 0;
    // Age and move what is there.
    Vec3 g(0, -kGravity * gravity, 0);
    if (!unseen && simulationSpace == SimulationSpace::Local && gravity != 0) {
        float s = uniformScale();
        g = s > 0 ? transform().inverseTransformDirection(g) / s : Vec3(0);
    }
    size_t kept = 0;
    for (size_t i = 0; i < particles_.size(); ++i) {
        Particle p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) continue;
        if (!unseen) {
            p.velocity += g * dt;
            p.position += p.velocity * dt;
        }
        particles_[kept++] = p;
    }
    particles_.resize(kept);

    // Emit for the time that passed, cycle by cycle.
    if (burstFired_.size() != bursts.size()) burstFired_.resize(bursts.size(), 0);
    float remaining = dt;
    int cycles = 0;
    while (emitting_) {
        float length = looping ? std::max(duration, kMinLoopDuration) : std::max(duration, 0.0f);
        float t0 = cycleTime_;
        float t1 = std::min(t0 + remaining, length);
        float passed = dt - remaining; // of this frame, before this part of the cycle
        for (size_t b = 0; b < bursts.size(); ++b) {
            // A burst at the very start goes off even in a frame that takes no time.
            if (!burstFired_[b] && (bursts[b].time < t1 || bursts[b].time <= t0)) {
                burstFired_[b] = 1;
                emit(bursts[b].count, dt - passed - std::max(0.0f, bursts[b].time - t0), 0, g, unseen);
            }
        }
        float rate = std::max(0.0f, rateOverTime);
        if (rate > 0) {
            float carry = rateCarry_;
            rateCarry_ += rate * (t1 - t0);
            int n = static_cast<int>(rateCarry_);
            rateCarry_ -= static_cast<float>(n);
            // The first one is due when the carry reaches 1, then one every 1 / rate.
            emit(n, dt - passed - (1 - carry) / rate, 1 / rate, g, unseen);
        }
        remaining -= t1 - t0;
        cycleTime_ = t1;
        if (cycleTime_ < length) break;
        if (!looping) {
            emitting_ = false;
            break;
        }
        cycleTime_ = 0;
        std::fill(burstFired_.begin(), burstFired_.end(), 0);
        if (++cycles >= kMaxCyclesPerStep || remaining <= 0) break;
    }
    finishIfDone();
}

void ParticleEffect::finishIfDone() {
    if (!played_ || isAlive() || destroyRequested_ || looping || !destroyWhenFinished) return;
    // A composite effect goes when the last of its parts is done.
    for (ParticleEffect* part : object().getComponentsInChildren<ParticleEffect>())
        if (part != this && part->isAlive()) return;
    destroyRequested_ = true;
    scene().destroy(object());
}

void ParticleEffect::appendInstances(std::vector<ParticleInstance>& out) const {
    const Transform& t = transform();
    bool local = simulationSpace == SimulationSpace::Local;
    float scale = local ? uniformScale() : 1.0f;
    for (const Particle& p : particles_) {
        float life = p.age / p.lifetime;
        Color f = colorFactor(life);
        Color c{p.color.r * f.r, p.color.g * f.g, p.color.b * f.b, p.color.a * f.a};
        out.push_back(
            {local ? t.transformPoint(p.position) : p.position, p.size * sizeFactor(life) * scale, c});
    }
}

void ParticleEffect::onEnable() {
    // A disabled effect holds no particles; a copy of a playing one must not bring the
    // original's along either.
    particles_.clear();
    engine().service<FxService>().add(*this);
    if (playOnAwake) play();
}

void ParticleEffect::onDisable() {
    // A hidden effect neither runs nor keeps its particles; showing it again starts afresh.
    stop(true);
    if (auto* fx = engine().findService<FxService>()) fx->remove(*this);
}

} // namespace eng
