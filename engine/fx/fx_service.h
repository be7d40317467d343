#pragma once
// Runs the particle simulation of every live effect each frame (after routines, before the
// late notifications) and lists them for the renderer.

#include <cstdint>
#include <vector>

#include "engine/core/random.h"
#include "engine/fx/particle_effect.h"
#include "engine/scene/ref_list.h"
#include "engine/scene/service.h"

namespace eng {

class Engine;

class FxService : public Service {
public:
    static constexpr int kOrder = ServiceOrder::kEffects;
    explicit FxService(Engine& engine) : engine_(engine) {}
    void onStage(Stage stage) override;
    void add(ParticleEffect& effect) { effects_.add(effect); }
    void remove(ParticleEffect& effect) { effects_.remove(effect); }
    // Enabled effects on active objects, in the order they were enabled.
    std::vector<ParticleEffect*> effects() const;
    // Effects draw their seeds from here, apart from the game's own random numbers, so
    // adding an effect never changes what the game draws.
    int nextSeed();
    // Where nothing is ever drawn (a headless run with no pictures), effects keep only when
    // each particle is born and dies, which is all the game can tell of them (an effect's
    // object goes when its last particle dies), and skip where the particles fly.
    void setUnseen(bool unseen) { unseen_ = unseen; }
    bool unseen() const { return unseen_; }

private:
    Engine& engine_;
    bool unseen_ = false;
    RefList<ParticleEffect> effects_;
    Random seeds_{0x5eedf00du};
};

} // namespace eng
