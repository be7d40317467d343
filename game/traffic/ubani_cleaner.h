#pragma once
// A littered district's clean-up: once the district is open and its garbage places are
// empty, the camera looks at it, the emptied places sink into the ground under a particle
// effect, and the truck's district arrow moves on to the next district.
//
// The litter comes back at every start, so a district can be swept again and again: the
// quickest sweep (game seconds from the district open in this session to clean) is kept in
// the town's save, and a sweep that beats it says so over the truck ("Best time! 0:42").

#include <vector>

#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/ref.h"

namespace eng {
class ParticleEffect;
} // namespace eng

namespace game {

class UbaniCleaner final : public eng::Cloneable<UbaniCleaner, eng::Behaviour> {
public:
    static constexpr float kSunkHeight = -3;

    eng::Ref<eng::Object> garbagePlace;
    eng::Ref<eng::Object> garbagePlace1;
    eng::Ref<eng::Object> garbagePlace2;
    float garbagePlaceGoDownTime = 0;
    eng::Ref<eng::ParticleEffect> cleanParticle;
    eng::Ref<eng::Object> cleanerCM;
    eng::Ref<eng::Object> nextUbani;
    bool cleaned = false;
    bool ubanOpened = false; // set by the district's BuiltUban once it is built
    // How many of the garbage places the district has; the first that is set wins.
    bool oneGarbagePlace = false;
    bool twoGarbagePlace = false;
    bool threeGarbagePlace = false;

    static constexpr const char* kBestSuffix = "bestSweepSeconds";

    void start() override;
    eng::Routine CleanRoutine();
    // The quickest sweep saved for this district (0: none yet).
    float bestSweepSeconds() const;

private:
    eng::Routine CleanUp(std::vector<eng::Ref<eng::Object>> places);
    // The places a count names; a named place that is not set is reported once and left out.
    std::vector<eng::Ref<eng::Object>> placesFor(int count);
    bool missingLogged_ = false;
    double openedAt_ = -1; // game time the district was first seen open this session
    void noteSweep();
};

} // namespace game
