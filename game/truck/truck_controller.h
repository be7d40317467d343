#pragma once
// The player's truck: what it carries (the wreck stack under `carStacker`, the bag pile
// under `plasticBagsOnTruck` on its slot grid), the full alert, the scale pulses of its
// body, the floating texts above it, and the per-frame upkeep of wheels and magnet.

#include <optional>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/math.h"
#include "engine/physics/contact_counter.h"
#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/ref.h"
#include "game/economy/construction_paying.h"
#include "game/ui/indicator.h"

namespace eng {
class ParticleEffect;
class SphereVolume;
class Volume;
class RigidBody;
} // namespace eng

namespace game {

class Construction;
class TruckMovement;
class TruckStopPoint;
class Ramp;

// Three whole numbers, for grid sizes.
struct Vector3Int {
    int x = 0;
    int y = 0;
    int z = 0;
};

class TruckController final : public eng::Cloneable<TruckController, eng::Behaviour> {
public:
    // Which axis a growing bag pile fills second: rows always run along x.
    enum class StackOrder { xyz = 0, xzy = 1 };

    static eng::Ref<TruckController> instance;

    eng::Ref<TruckMovement> truckMovement;
    eng::Ref<eng::Object> particleParent;
    eng::Ref<eng::ParticleEffect> upgradeParticle;
    eng::Ref<eng::Object> playerSpawnPoint;
    // Where the character on foot boards again. It and `playerSpawnPoint` stand on the side of
    // the cab the scene puts them, or on another side when that one has no room (see GetOutFromTruck).
    eng::Ref<eng::Object> boardingArea;
    bool controllingByPlayer = false; // the character is inside and drives
    eng::Ref<TruckStopPoint> activeTruckStopPoint;
    // The visible body: the pulses scale it, its animator has the bool "Moving", and its
    // first child is what the camera follows while driving.
    eng::Ref<eng::Object> mesh;
    eng::Ref<eng::Object> plasticBagsOnTruck;
    std::vector<eng::Ref<eng::Object>> normalTrails;
    std::vector<eng::Ref<eng::Object>> fireTrails; // at least as many as normalTrails
    eng::Ref<eng::Object> gadmosayreli;            // the seat the character is parked under
    std::vector<eng::Ref<eng::Object>> baseMesh;   // the starting body, two entries
    eng::Ref<eng::Object> randTextPopUpPrefab;     // its first child carries a text label
    eng::Ref<eng::Object> randTextPopUpPoint;
    eng::Ref<eng::Object> alertBox;
    bool indicatorsOn = false;
    eng::Ref<Indicator> tutorialIndicator;
    eng::Ref<Indicator> shredderIndicator;
    eng::Ref<Indicator> nextUbaniIndicator;
    StackOrder stackOrder = StackOrder::xyz;
    Vector3Int stackerDimentions{2, 5, 2};
    eng::Vec3 slotDimentions{0.5f, 0.5f, 0.5f};
    eng::Ref<eng::Object> bagsSpawnPoint;
    eng::Ref<eng::Object> carStacker;                 // the wreck stack's anchor; first child at the bottom
    std::vector<eng::Ref<eng::Object>> carStackers;   // anchors for truck levels 0 and 1
    std::vector<eng::Ref<eng::Object>> truckUpgrades; // one body per truck level
    eng::Ref<eng::Object> bagPrefab;
    std::vector<eng::Ref<eng::Object>> wheels; // steered with the joystick
    eng::Ref<eng::SphereVolume> magnet;
    std::vector<eng::Ref<eng::Object>> mosadzrobiParts;
    bool cpiCar = false;
    int health = 0;
    eng::Ref<eng::Object> dangreuliMesh;
    eng::Ref<eng::Object> normalMesh;
    eng::Ref<eng::Object> particleExplosionPlace;
    bool bagsPutted = false; // the last bag put on the truck has settled
    bool control = false;    // the upgrade station has taken the controls
    eng::RoutineHandle payingRoutine;
    int perReceiveBoxCount = 0;

    // The truck in the town's economy (truck_economy.cpp): waiting areas, docks, sites,
    // money items and the upgrade station, called from the trigger dispatch. The truck's
    // mover and trigger both meet each volume, and parking switches the mover off: the
    // economy hears the first enter and the last exit of each volume only.
    eng::ContactCounter economyContacts;
    eng::ContactCounter trafficContacts;
    void economyEnter(eng::Volume& other);
    void economyExit(eng::Volume& other);
    void StartBuildingConstruction(Construction& construction);
    void StopBuildingConstruction();
    // Stops paying into `construction` (null: a site that is gone), and goes on into another
    // site the payer still stands in.
    void LeaveConstruction(const Construction* construction);
    void startPaying(Construction& construction);
    SitesStoodIn sitesStoodIn;
    eng::Routine IncreasePerMoneyCountRoutine();
    eng::Routine StartBuildingConstructionRoutine(eng::Ref<Construction> construction);
    // Glides the truck onto the upgrade station, without control for a second.
    eng::Routine PlaceCarOnUpgrade();

    void awake() override;
    void start() override;
    void update() override;
    // The town's tagged volumes meeting the truck's trigger volume.
    void onTriggerEnter(eng::Volume& other) override;
    void onTriggerExit(eng::Volume& other) override;

    // Local position of bag slot `pickupOrder` (0-based) in the pile.
    eng::Vec3 GetSlotPosition(int pickupOrder) const;
    // Puts every bag of the pile on its slot, in child order.
    void ArrangePickups();
    // Adds one garbage bag to the pile; `active` is not used.
    eng::Routine PutBagsOnTruck(bool active);

    // Squash and swell of the body.
    void TruckScaler();
    void ScalingForBags();
    void ScalingWhenPlayerGetsInOutTruck();

    // Seats the character (hidden and still under `gadmosayreli`) and hands the joystick to
    // the truck; after a leaving, the stop's waiting area shows again once the truck is away.
    void GetInTruck();
    // Puts the character beside the truck at `playerSpawnPoint`, at its seat height but never
    // below the ground the truck stands on, and empties the bag pile; the wrecks stay. The
    // step-out and boarding spots first move to the first side of the truck (the scene's, the
    // other, behind) where the character has room to stand and ground under its feet, so a
    // truck parked against a house or the town's edge can always be boarded again.
    void GetOutFromTruck();
    // Whether the character has room to stand at `at`: ground under it, nothing solid but the
    // truck and the character themselves around it.
    bool RoomOnFoot(eng::Vec3 at) const;
    // The deeper squash of boarding, leaving and upgrading, swelling back through
    // ScalingWhenPlayerGetsInOutTruck.
    void BoardingPulse();

    void SpawnRandTextPopup(const std::string& text);
    // Shows the full alert for one second; calls while it shows change nothing.
    void ShowFullText();
    // Lets a loose car part sink away, then removes it. Touches nothing of the truck, so
    // another behaviour (a car) may host it.
    eng::Routine PartsGoDown(eng::Ref<eng::Object> part);

    // Picks the truck camera for the capacity level and points the follow camera at it.
    void ChangeCameraByIndex();

private:
    std::vector<eng::Volume*> sweepScratch_; // the garbage search's list, kept between frames

    eng::Routine AlertBoxFlashRoutine();
    eng::Routine AppearBustStopRoutine();
    eng::Routine HeightChecker();

    // Knocks the loose parts of one side off a smashed car.
    void KnockOffParts(eng::Volume& side);
    // Launches the truck from a ramp; it flies as a rigid body until it lands.
    eng::Routine RampJump(eng::Ref<Ramp> ramp);
    void Land();
    // The truck flies without a solid volume, so a jump that comes down beside the landing
    // (off the ramp's side, say) would fall through the ground: it lands at the ramp's height.
    // A truck that falls past the ramp's height without meeting a landing is set down where it
    // is, or on the ramp's landing (`landingAt`) when that is off the ground.
    eng::Routine LandingGuard(int landingsBefore, float groundHeight, std::optional<eng::Vec3> landingAt);
    bool groundUnder(eng::Vec3 at);
    int landings = 0;
    void PlaceStepOutSpots();
    // The scene's local positions of the step-out and boarding spots, read at the first step-out.
    bool stepOutReadFromScene_ = false;
    eng::Vec3 sceneSpawnLocal_{0};
    eng::Vec3 sceneBoardingLocal_{0};
    // The truck's own rigid body, added if it has none.
    eng::RigidBody& AddBody();
    void SetDriving(bool driving);
};

} // namespace game
