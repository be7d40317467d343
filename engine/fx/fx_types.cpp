/*
 * Describes the particle effect, the structs it holds and its simulation space to the shared
 * registry under text names. Fields are bound as member pointers to the public settings; run-time
 * state such as live particles and the cycle time isn't registered.
 */
#include "engine/fx/fx_types.h"

#include "engine/fx/particle_effect.h"
#include "engine/scene/registry.h"

namespace eng {

void registerFxTypes() {
    // Later calls return at once, so nothing is registered twice.
    static bool done = false;
    if (done) return;
    done = true;
    auto& r = registry();
    r.addEnum<SimulationSpace>("SimulationSpace",
                               {{"Local", SimulationSpace::Local}, {"World", SimulationSpace::World}});
    r.addStruct<ParticleBurst>("ParticleBurst")
        .field("time", &ParticleBurst::time)
        .field("count", &ParticleBurst::count);
    r.addStruct<ParticleSizeKey>("ParticleSizeKey")
        .field("time", &ParticleSizeKey::time)
        .field("size", &ParticleSizeKey::size);
    r.addStruct<ParticleColorKey>("ParticleColorKey")
        .field("time", &ParticleColorKey::time)
        .field("color", &ParticleColorKey::color);
    // Stop binds to the private stopNamed, which this function may reach as a friend: stop takes a
    // bool, and a default argument isn't part of a member pointer's type. Stop therefore lets live
    // particles die out, while Clear removes them and leaves emission running.
    r.add<ParticleEffect>("ParticleEffect")
        .field("duration", &ParticleEffect::duration)
        .field("looping", &ParticleEffect::looping)
        .field("playOnAwake", &ParticleEffect::playOnAwake)
        .field("destroyWhenFinished", &ParticleEffect::destroyWhenFinished)
        .field("startLifetime", &ParticleEffect::startLifetime)
        .field("startSpeed", &ParticleEffect::startSpeed)
        .field("startSize", &ParticleEffect::startSize)
        .field("startColor", &ParticleEffect::startColor)
        .field("coneAngle", &ParticleEffect::coneAngle)
        .field("radius", &ParticleEffect::radius)
        .field("rateOverTime", &ParticleEffect::rateOverTime)
        .field("bursts", &ParticleEffect::bursts)
        .field("sizeOverLife", &ParticleEffect::sizeOverLife)
        .field("colorOverLife", &ParticleEffect::colorOverLife)
        .field("gravity", &ParticleEffect::gravity)
        .field("simulationSpace", &ParticleEffect::simulationSpace)
        .field("maxParticles", &ParticleEffect::maxParticles)
        .field("seed", &ParticleEffect::seed)
        .op("Play", &ParticleEffect::play)
        .op("Stop", &ParticleEffect::stopNamed)
        .op("Clear", &ParticleEffect::clear);
}

} // namespace eng
