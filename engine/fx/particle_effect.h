#pragma once
// A particle effect on a scene object. It emits bursts and a steady rate for `duration`
// seconds (again and again when looping) along a cone around the object's forward, and
// simulates its particles with game time. The simulation needs no renderer: a renderer asks
// for the live particles' world positions, sizes and colours and draws them as billboards.
//
// An effect starts when its object becomes active if `playOnAwake` is set. A non-looping
// effect with `destroyWhenFinished` removes its object once it has stopped emitting and its
// last particle (and those of effects on child objects) has died. Scene effects that are
// played again later (rather than cloned each time) must clear `destroyWhenFinished`.
//
// The object's scale scales the effect: spawn radius, speeds and sizes.

#include <cstddef>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/math.h"
#include "engine/core/random.h"
#include "engine/scene/component.h"

namespace eng {

enum class SimulationSpace { Local, World };

struct ParticleBurst {
    float time = 0; // seconds into the cycle
    int count = 10;
};

// Over a particle's life (0 = born, 1 = dies): a size factor, and a colour multiplied with
// the start colour. Linear between keys.
struct ParticleSizeKey {
    float time = 0;
    float size = 1;
};
struct ParticleColorKey {
    float time = 0;
    Color color;
};

struct Particle {
    Vec3 position{0}; // in the simulation space
    Vec3 velocity{0};
    float age = 0;
    float lifetime = 1;
    float size = 1;
    Color color;
};

// What a renderer draws for one particle.
struct ParticleInstance {
    Vec3 position{0}; // world
    float size = 1;   // world units across
    Color color;
};

class ParticleEffect final : public Cloneable<ParticleEffect, Component> {
public:
    float duration = 1;
    bool looping = false;
    bool playOnAwake = true;
    bool destroyWhenFinished = true;
    // Ranges: a value drawn uniformly between x and y.
    Vec2 startLifetime{1, 1};
    Vec2 startSpeed{5, 5};
    Vec2 startSize{1, 1};
    Color startColor;
    float coneAngle = 25; // degrees from the forward; 180 sprays all round
    float radius = 0;     // particles start anywhere inside this sphere
    float rateOverTime = 10;
    std::vector<ParticleBurst> bursts;
    std::vector<ParticleSizeKey> sizeOverLife;
    std::vector<ParticleColorKey> colorOverLife;
    float gravity = 0; // multiples of 9.81 m/s² pulling down the world's y
    SimulationSpace simulationSpace = SimulationSpace::World;
    int maxParticles = 1000;
    // 0: each play draws a fresh seed from the engine's effect sequence (same run, same look).
    int seed = 0;

    // Restarts the effect from the beginning of its cycle; live particles stay.
    void play();
    // Stops emitting; with `clearParticles` the live ones vanish too.
    void stop(bool clearParticles = false);
    void clear() { particles_.clear(); }
    bool isPlaying() const { return emitting_; }
    // Emitting or with live particles.
    bool isAlive() const { return emitting_ || !particles_.empty(); }
    const std::vector<Particle>& particles() const { return particles_; }
    void appendInstances(std::vector<ParticleInstance>& out) const;

    // Advances the effect; the engine calls it each frame, tests may too. `unseen`: nobody
    // will look at the particles, only at how many live and when they die (the same as
    // otherwise, from the same random numbers); their places are left alone.
    void simulate(float deltaTime, bool unseen = false);

    void onEnable() override;
    void onDisable() override;

private:
    // `age`: how long ago in this frame the first was born; each next one `ageStep` later.
    void emit(int count, float age, float ageStep, Vec3 gravityAccel, bool unseen);
    void finishIfDone();
    float uniformScale() const;
    float sizeFactor(float life) const;
    Color colorFactor(float life) const;
    void stopNamed() { stop(false); }
    friend void registerFxTypes();

    std::vector<Particle> particles_;
    std::vector<char> burstFired_;
    Random random_;
    bool emitting_ = false;
    bool played_ = false; // an effect that never played has nothing to finish
    bool destroyRequested_ = false;
    float cycleTime_ = 0;
    float rateCarry_ = 0;
};

} // namespace eng
