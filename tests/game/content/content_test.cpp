// The game's real scenes, loaded through the scene list with every engine and game type
// registered: they load, the town carries what the game's behaviours rely on, and a game
// left alone stands still without a complaint in the log.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/analytics/analytics.h"
#include "engine/anim/animator.h"
#include "engine/camera/camera_brain.h"
#include "engine/camera/camera_noise.h"
#include "engine/camera/virtual_camera.h"
#include "engine/core/log.h"
#include "engine/fx/particle_effect.h"
#include "engine/input/input_service.h"
#include "engine/nav/nav_components.h"
#include "engine/nav/nav_world.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/physics_service.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/volume.h"
#include "engine/platform/headless/runner.h"
#include "engine/render/scene/render_components.h"
#include "engine/scene/engine.h"
#include "engine/scene/io/scene_file.h"
#include "engine/scene/io/scene_list.h"
#include "engine/ui/graphics.h"
#include "engine/ui/joystick.h"
#include "engine/ui/ui_system.h"
#include "game/analytics/tavi_events_manager.h"
#include "game/camera/camera_controller.h"
#include "game/camera/camera_shaker.h"
#include "game/camera/cinemachine_controller.h"
#include "game/core/game_controller.h"
#include "game/core/game_manager.h"
#include "game/core/splash_screen_controller.h"
#include "game/core/town_finish.h"
#include "game/economy/building_port.h"
#include "game/economy/cash_place.h"
#include "game/economy/construction.h"
#include "game/economy/district_opening.h"
#include "game/economy/exchange_building.h"
#include "game/economy/houses.h"
#include "game/economy/press_animation_controller.h"
#include "game/economy/upgrade_btn.h"
#include "game/economy/upgrade_building.h"
#include "game/economy/upgrade_panel.h"
#include "game/register.h"
#include "game/traffic/car.h"
#include "game/traffic/car_jump.h"
#include "game/traffic/car_spawner.h"
#include "game/traffic/car_wandering.h"
#include "game/traffic/garbage.h"
#include "game/traffic/magnet.h"
#include "game/traffic/ramp.h"
#include "game/traffic/ubani_cleaner.h"
#include "game/traffic/wobblinger.h"
#include "game/truck/truck_controller.h"
#include "game/truck/truck_movement.h"
#include "game/ui/finish_panel.h"
#include "game/ui/guide.h"
#include "game/ui/in_game_panel.h"
#include "game/ui/indicator.h"
#include "game/ui/tutorial_controller.h"
#include "game/ui/tutorial_point.h"
#include "game/ui/ui_controller.h"
#include "tests/engine/store/temp_dir.h"
#include "tests/game/town_fixture.h"

namespace game {
namespace {

// Every haptic and effect the game's code asks for by name.
const std::vector<std::string> kHapticNames = {"Truck Attack", "Car Stacking", "CarThrow",
                                               "Money Pickup", "Build Action", "Upgrade Action"};
const std::vector<std::string> kEffectNames = {"CarHit",
                                               "CarExplosion",
                                               "Knockback",
                                               "CarStacking",
                                               "CarFallsOnGround",
                                               "CarSpawn",
                                               "CarThrowOnCarProcessingBuilding",
                                               "PressPressing",
                                               "MoneyPickup",
                                               "MoneyOnBuilding",
                                               "SpawnBuilding",
                                               "CarUpgrade"};

// Every object of the live scene, inactive ones included, depth first; templates left out.
void collect(eng::Transform& t, std::vector<eng::Object*>& out) {
    if (t.object().isTemplate()) return;
    out.push_back(&t.object());
    for (int i = 0; i < t.childCount(); ++i)
        collect(t.child(i), out);
}

std::vector<eng::Object*> allObjects(eng::Scene& scene) {
    std::vector<eng::Object*> out;
    for (eng::Transform* root : scene.roots())
        collect(*root, out);
    return out;
}

bool inside(const eng::Object& o, const eng::Object& root) {
    for (const eng::Transform* t = &o.transform(); t; t = t->parent())
        if (&t->object() == &root) return true;
    return false;
}

using GameContent = test::TownFixture;

TEST_F(GameContent, TheStartUpScreenHandsOverToTheTown) {
    auto error = engine.loadSceneNow(0);
    ASSERT_FALSE(error) << *error;
    EXPECT_EQ(engine.time().targetFrameRate, 60);
    ASSERT_TRUE(engine.scene().findAll<SplashScreenController>().size() == 1);
    ASSERT_TRUE(TaviEventsManager::instance);
    const TaviEventsManager* carried = TaviEventsManager::instance.get();

    ASSERT_TRUE(runner.stepUntil([&] { return engine.activeSceneIndex() == 1; }, 3.0));
    runner.stepFrame();
    EXPECT_TRUE(engine.fatalError().empty()) << engine.fatalError();
    EXPECT_EQ(sink.names(eng::AnalyticsSource::Game).front(), "GameplayStarted");
    // The town's own analytics manager gave way to the one from the start-up screen.
    EXPECT_EQ(TaviEventsManager::instance.get(), carried);
    EXPECT_EQ(engine.scene().findAll<TaviEventsManager>().size(), 1u);
    EXPECT_TRUE(GameManager::instance);
    EXPECT_TRUE(problems().empty()) << problems().front();
}

// A reference of the town that the game follows without looking first, and whether it is set.
struct Held {
    std::string what;
    bool set;
};
template <class R> Held held(std::string what, const R& ref) {
    return {std::move(what), static_cast<bool>(ref)};
}

// A list the game indexes: its length, the length it must have (any, when empty), and whether
// every entry is set.
struct HeldList {
    std::string what;
    std::size_t size;
    std::optional<std::size_t> wanted;
    bool allSet;
};
template <class L>
HeldList heldList(std::string what, const L& list, std::optional<std::size_t> wanted = {}) {
    const bool allSet =
        std::all_of(list.begin(), list.end(), [](const auto& r) { return static_cast<bool>(r); });
    return {std::move(what), list.size(), wanted, allSet};
}

TEST_F(GameContent, TheTownCarriesWhatTheGameReliesOn) {
    loadTown();
    for (const Held& h :
         {held("GameManager", GameManager::instance), held("GameController", GameController::instance),
          held("TruckController", TruckController::instance), held("UIController", UIController::instance),
          held("CinemachineController", CinemachineController::instance),
          held("TutorialController", TutorialController::instance),
          held("TaviEventsManager", TaviEventsManager::instance)})
        ASSERT_TRUE(h.set) << "no " << h.what << " in the town";
    const GameManager& gm = *GameManager::instance;
    const GameController& gc = *GameController::instance;
    const TruckController& truck = *TruckController::instance;
    const CinemachineController& director = *CinemachineController::instance;
    const InGamePanel* panel = UIController::instance->inGamePanel.get();
    ASSERT_NE(panel, nullptr);
    const CameraShaker* shaker = gc.cameraShaker.get();
    const TruckMovement* movement = truck.truckMovement.get();

    // Every reference below is followed without a look first: each must be set.
    const std::vector<Held> references = {
        held("TruckController.truckMovement", truck.truckMovement),
        held("TruckController.mesh", truck.mesh),
        held("TruckController.magnet", truck.magnet),
        held("TruckController.particleParent", truck.particleParent),
        held("TruckController.playerSpawnPoint", truck.playerSpawnPoint),
        held("TruckController.plasticBagsOnTruck", truck.plasticBagsOnTruck),
        held("TruckController.gadmosayreli", truck.gadmosayreli),
        held("TruckController.randTextPopUpPoint", truck.randTextPopUpPoint),
        held("TruckController.randTextPopUpPrefab", truck.randTextPopUpPrefab),
        held("TruckController.alertBox", truck.alertBox),
        held("TruckController.bagsSpawnPoint", truck.bagsSpawnPoint),
        held("TruckController.carStacker", truck.carStacker),
        held("TruckController.particleExplosionPlace", truck.particleExplosionPlace),
        held("TruckController.tutorialIndicator", truck.tutorialIndicator),
        held("TruckController.shredderIndicator", truck.shredderIndicator),
        held("TruckController.nextUbaniIndicator", truck.nextUbaniIndicator),
        held("TruckMovement.characterController", movement && movement->characterController),
        held("TruckMovement.forwardChecker", movement && movement->forwardChecker),
        held("CinemachineController.truckCam", director.truckCam),
        held("CinemachineController.playerCam", director.playerCam),
        held("CinemachineController.truckUpgrade_CM", director.truckUpgrade_CM),
        held("CinemachineController.unlockerCam", director.unlockerCam),
        held("CinemachineController.cameraController", director.cameraController),
        held("GameController.cameraShaker", gc.cameraShaker),
        held("CameraShaker.virtualCameraNoise_1", shaker && shaker->virtualCameraNoise_1),
        held("CameraShaker.virtualCameraNoise_2", shaker && shaker->virtualCameraNoise_2),
        held("CameraShaker.virtualCameraNoise_3", shaker && shaker->virtualCameraNoise_3),
        held("GameController.resourceCars", gc.resourceCars),
        held("GameController.tutorialMoney", gc.tutorialMoney),
        held("GameController.tutorialCar", gc.tutorialCar),
        held("GameController.upgradeBuilding", gc.upgradeBuilding),
        held("GameController.moneyPrefab", gc.moneyPrefab),
        held("GameController.garbagePrtefab", gc.garbagePrtefab),
        held("InGamePanel.joystick", panel->joystick),
        held("InGamePanel.money_MaterialHudBox", panel->money_MaterialHudBox),
        held("InGamePanel.wood_MaterialHudBox", panel->wood_MaterialHudBox),
    };
    // The lists, with the length the game counts on where it counts on one.
    const std::vector<HeldList> lists = {
        heldList("TruckController.baseMesh", truck.baseMesh, 2),
        heldList("TruckController.carStackers", truck.carStackers, 2),
        heldList("TruckController.truckUpgrades (one body per truck level)", truck.truckUpgrades,
                 gm.levelUpgradePrices.size()),
        heldList("TruckController.wheels", truck.wheels, 4),
        heldList("TruckController.normalTrails", truck.normalTrails),
        heldList("TruckController.fireTrails", truck.fireTrails),
        heldList("CinemachineController.truckUpgradeCams (one per capacity level)", director.truckUpgradeCams,
                 gm.capacityUpgradePrices.size()),
    };
    bool whole = true;
    for (const Held& h : references) {
        EXPECT_TRUE(h.set) << h.what << " is not set";
        whole = whole && h.set;
    }
    for (const HeldList& l : lists) {
        if (l.wanted) {
            EXPECT_EQ(l.size, *l.wanted) << l.what;
        }
        EXPECT_TRUE(l.allSet) << l.what << " has an empty entry";
        whole = whole && l.allSet && (!l.wanted || l.size == *l.wanted);
    }
    ASSERT_TRUE(whole) << "the checks below follow these references";

    // Feedback: every name the game asks for has an entry, every effect a burst to clone.
    for (const std::string& name : kHapticNames) {
        auto it = std::find_if(gm.hapticManager.haptics.begin(), gm.hapticManager.haptics.end(),
                               [&](const Haptic& h) { return h.name == name; });
        ASSERT_NE(it, gm.hapticManager.haptics.end()) << "no haptic " << name;
        EXPECT_GT(it->power, 0) << name;
        EXPECT_LE(it->power, 100) << name << ": a tap, not a buzz";
    }
    for (const std::string& name : kEffectNames) {
        auto it = std::find_if(gm.vfxManager.VFX_Effects.begin(), gm.vfxManager.VFX_Effects.end(),
                               [&](const VFX& v) { return v.name == name; });
        ASSERT_NE(it, gm.vfxManager.VFX_Effects.end()) << "no effect " << name;
        ASSERT_TRUE(it->vfx) << name;
        EXPECT_TRUE(it->vfx->isTemplate()) << name;
        auto effects = it->vfx->getComponentsInChildren<eng::ParticleEffect>(true);
        EXPECT_GE(effects.size(), 2u) << name << ": a burst and the part that clears it away";
    }

    // What the truck's references must be.
    const eng::Animator* animator = truck.mesh->getComponent<eng::Animator>();
    ASSERT_NE(animator, nullptr);
    EXPECT_TRUE(animator->hasParameter("Moving"));
    EXPECT_GT(truck.mesh->transform().childCount(), 0) << "the camera follows the body's first child";
    for (const auto& body : truck.truckUpgrades)
        EXPECT_FALSE(body->activeSelf());
    EXPECT_TRUE(truck.magnet->isTrigger());
    EXPECT_FLOAT_EQ(truck.magnet->radius(), gm.magnetRange);
    EXPECT_GE(truck.fireTrails.size(), truck.normalTrails.size());
    EXPECT_FALSE(truck.alertBox->activeSelf());
    EXPECT_TRUE(truck.randTextPopUpPrefab->isTemplate());
    ASSERT_GT(truck.randTextPopUpPrefab->transform().childCount(), 0);
    EXPECT_NE(truck.randTextPopUpPrefab->transform().child(0).object().getComponent<eng::UiLabel>(), nullptr);

    // The obstacle the cars feel sits two levels below the truck.
    std::vector<eng::Object*> obstacles;
    for (eng::Object* o : allObjects(engine.scene()))
        if (o->compareTag("AiCarObstacle")) obstacles.push_back(o);
    ASSERT_EQ(obstacles.size(), 1u);
    ASSERT_TRUE(obstacles[0]->transform().parent() && obstacles[0]->transform().parent()->parent());
    EXPECT_EQ(&obstacles[0]->transform().parent()->parent()->object(), &truck.object());
    EXPECT_NE(obstacles[0]->getComponent<eng::Volume>(), nullptr);

    // Driving: ground under the probe on the probe's layers.
    const eng::Transform& probe = movement->forwardChecker->transform();
    EXPECT_TRUE(engine.service<eng::PhysicsService>().checkBox(probe.position(), probe.localScale(),
                                                               movement->groundLayer));
    EXPECT_GT(gm.truckMoveSpeed, 0);
    EXPECT_GT(gm.truckRotateSpeed, 0);

    // Cameras: the code follows the truck, and the truck's camera is live from the start.
    EXPECT_TRUE(director.cameraController->followWithcode);
    ASSERT_NE(eng::mainCamera(engine), nullptr);
    EXPECT_EQ(eng::mainCamera(engine)->liveCamera().get(), director.truckCam.get());

    // What the tutorial reveals, and what it starts with.
    EXPECT_FALSE(gc.tutorialCar->activeSelf());
    EXPECT_FALSE(gc.upgradeBuilding->activeSelf());
    EXPECT_FALSE(gc.resourceCars->activeSelf());
    EXPECT_EQ(gc.tutorialMoney->transform().childCount(), 12) << "the pile is worth 60";
    EXPECT_TRUE(gc.moneyPrefab->isTemplate());
    EXPECT_TRUE(gc.garbagePrtefab->isTemplate());

    // One marker per tutorial step 0..7, each with a view that shows only while its step is on.
    std::vector<int> steps;
    for (eng::Object* o : allObjects(engine.scene()))
        if (const TutorialPoint* p = o->getComponent<TutorialPoint>()) {
            steps.push_back(p->tutorialPointIndex);
            ASSERT_TRUE(p->tutorialView) << o->name();
            EXPECT_EQ(p->tutorialView->activeSelf(), p->tutorialPointIndex == 0) << o->name();
        }
    std::sort(steps.begin(), steps.end());
    EXPECT_EQ(steps, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    // A marker inside the hidden station is not found, so the step before the station opens
    // must stand outside it.
    for (eng::Object* o : allObjects(engine.scene())) {
        const TutorialPoint* p = o->getComponent<TutorialPoint>();
        if (p && p->tutorialPointIndex == 5) {
            EXPECT_TRUE(o->activeInHierarchy());
        }
    }

    // The HUD: the money counter shows the balance, the wreck counter waits for a wreck.
    EXPECT_EQ(panel->money_MaterialHudBox->countTxt->text, std::to_string(gm.playerMoneyAmount));
    EXPECT_FALSE(panel->wood_MaterialHudBox->object().activeSelf());

    // Cars get one road network: from the loop round the base they reach every other loop.
    auto loops = engine.scene().findAll<eng::NavRoadLoop>();
    ASSERT_GE(loops.size(), 4u);
    eng::NavWorld& nav = engine.service<eng::NavWorld>();
    const eng::Vec3 base = truck.transform().position();
    const auto from = nav.samplePosition(base, 20);
    ASSERT_TRUE(from) << "a road near the base";
    for (const eng::NavRoadLoop* loop : loops) {
        const eng::Vec3 c = loop->transform().position();
        const eng::Vec3 corner = c + eng::Vec3(loop->blockSize.x / 2 + loop->width / 2, 0,
                                               loop->blockSize.y / 2 + loop->width / 2);
        eng::NavPath path;
        EXPECT_EQ(nav.findPath(from->position, corner, path), eng::NavPathStatus::Complete)
            << "to the loop at " << c.x << ", " << c.z;
    }
    EXPECT_TRUE(problems().empty()) << problems().front();
}

// The object whose rigid body carries a volume on `o`: the nearest one up the tree with a body.
const eng::Object* bodyCarrier(const eng::Object& o) {
    for (const eng::Transform* t = &o.transform(); t; t = t->parent())
        if (t->object().getComponent<eng::RigidBody>()) return &t->object();
    return nullptr;
}

// What a car needs from its scene: three looks that grow worse, a burnt look, the overturn box,
// and side volumes the truck can brush without the brush counting as one more hit.
void expectWreckableCar(const Car& car, const std::string& where) {
    SCOPED_TRACE(where);
    const eng::Object& self = car.object();
    EXPECT_TRUE(self.compareTag("Car")) << "the magnet looks for the tag";
    EXPECT_GE(car.health, 1);
    EXPECT_GT(car.carValue, 0);
    EXPECT_EQ(car.materialType, GameController::MaterialTypes::Car);
    ASSERT_GE(car.carDamageStage.size(), 3u);
    for (const auto& stage : car.carDamageStage) {
        ASSERT_TRUE(stage);
        EXPECT_FALSE(stage->activeSelf()) << stage->name() << " shows before the first hit";
    }
    EXPECT_EQ(self.getComponents<eng::BoxVolume>().size(), 1u) << "one box: the one the obstacle enters";
    const eng::RigidBody* body = self.getComponent<eng::RigidBody>();
    ASSERT_NE(body, nullptr);
    EXPECT_FALSE(body->isKinematic) << "a hit shoves it";
    ASSERT_TRUE(car.carWandering);
    EXPECT_EQ(&car.carWandering->object(), &self);
    ASSERT_TRUE(car.burnAnimator);
    EXPECT_TRUE(car.burnAnimator->hasParameter("Burnt"));
    EXPECT_TRUE(car.amotrialebuliChecker && car.particlePos);
    EXPECT_NE(car.groundChecker.bits, 0u);
    const Wobblinger* wobble = self.getComponent<Wobblinger>();
    ASSERT_NE(wobble, nullptr);
    EXPECT_FALSE(wobble->enabled()) << "it wobbles only on the truck";
    for (const auto* list : {&car.leftParts, &car.rightParts, &car.frontParts, &car.backParts})
        EXPECT_FALSE(list->empty());

    // Side volumes: three levels below the car, pointing back at it, carried by another body
    // than the car's, and thrown off with the explosion so that no wreck on the truck keeps one.
    const auto sides = self.getComponentsInChildren<CarPart>(true);
    std::vector<std::string> tags;
    for (const CarPart* part : sides) {
        const eng::Object& v = part->object();
        SCOPED_TRACE(v.name());
        const eng::Transform* up = v.transform().parent();
        for (int i = 0; i < 2 && up; ++i)
            up = up->parent();
        ASSERT_NE(up, nullptr);
        EXPECT_EQ(&up->object(), &self) << "three levels below the car";
        EXPECT_EQ(part->car.get(), &car);
        const eng::Volume* volume = v.getComponent<eng::Volume>();
        ASSERT_NE(volume, nullptr);
        EXPECT_TRUE(volume->isTrigger());
        EXPECT_NE(bodyCarrier(v), &self) << "the car itself would hear the obstacle in it";
        tags.push_back(v.tag());
        EXPECT_NE(std::find_if(car.partsAfterDestroyed.begin(), car.partsAfterDestroyed.end(),
                               [&](const eng::Ref<eng::Object>& p) { return p.get() == &v; }),
                  car.partsAfterDestroyed.end());
    }
    for (const char* tag : {"CarLeft", "CarRight", "CarFront", "CarBack"})
        EXPECT_NE(std::find(tags.begin(), tags.end(), tag), tags.end()) << "no " << tag << " volume";
}

TEST_F(GameContent, TheTownsTrafficHasWhatACarNeedsAndRoadsToDriveOn) {
    store.setInt(TutorialController::kStepKey, 8); // free play: the traffic is out
    loadTown();
    const GameController& gc = *GameController::instance;
    eng::NavWorld& nav = engine.service<eng::NavWorld>();
    ASSERT_TRUE(engine.service<eng::SceneCatalog>().layer("DestroyedCarParts"));

    // Every car of the scene, the tutorial car among them, and every template a spawner clones.
    int cars = 0;
    for (eng::Object* o : allObjects(engine.scene()))
        if (const Car* car = o->getComponent<Car>()) {
            expectWreckableCar(*car, o->name());
            ++cars;
        }
    auto spawners = engine.scene().findAll<CarSpawner>();
    ASSERT_GE(spawners.size(), 4u) << "spawners round the blocks";
    for (const CarSpawner* spawner : spawners) {
        SCOPED_TRACE(spawner->object().name());
        ASSERT_TRUE(spawner->carPrefab);
        EXPECT_TRUE(spawner->carPrefab->isTemplate());
        const Car* prefab = spawner->carPrefab->getComponent<Car>();
        ASSERT_NE(prefab, nullptr);
        expectWreckableCar(*prefab, spawner->carPrefab->name());
        EXPECT_NE(spawner->carPrefab->getComponent<eng::NavAgent>(), nullptr) << "a spawned car drives";
        EXPECT_GE(spawner->carSpawnAmount, 1);
        EXPECT_LE(static_cast<int>(spawner->spawnPoint.size()), 4) << "room in the spawner's allowance of 4";
        ASSERT_FALSE(spawner->spawnPoint.empty());
        // Spawn places and the cars placed under the spawner stand on the roads, where the
        // cars' destinations are sampled (the first area).
        for (const auto& place : spawner->spawnPoint) {
            ASSERT_TRUE(place);
            EXPECT_TRUE(nav.samplePosition(place->transform().position(), 0.5f, 1))
                << place->name() << " off the road";
        }
        for (int i = 0; i < spawner->transform().childCount(); ++i) {
            const eng::Object& child = spawner->transform().child(i).object();
            if (child.getComponent<Car>()) {
                EXPECT_TRUE(nav.samplePosition(child.transform().position(), 0.5f, 1))
                    << "a car off the road";
            }
        }
    }

    // The base's spawner: three places, no cars of its own, so the truck driving into the base
    // brings the first batch; it stands inside the base volume.
    ASSERT_TRUE(gc.firstEverCarSpawner);
    const CarSpawner& first = *gc.firstEverCarSpawner;
    EXPECT_EQ(first.spawnPoint.size(), 3u);
    EXPECT_LE(first.transform().childCount(), 4) << "with more children it never delivers its batch";
    EXPECT_GT(first.transform().childCount(), first.minCarAmountToStartSpawning + 4)
        << "nor does it fill the base on its own";
    std::vector<eng::Object*> bases;
    for (eng::Object* o : allObjects(engine.scene()))
        if (o->compareTag("Base")) bases.push_back(o);
    ASSERT_EQ(bases.size(), 1u);
    const eng::Volume* baseVolume = bases[0]->getComponent<eng::Volume>();
    ASSERT_NE(baseVolume, nullptr);
    EXPECT_TRUE(baseVolume->isTrigger());
    const eng::Aabb base = baseVolume->bounds();
    for (const auto& place : first.spawnPoint) {
        const eng::Vec3 p = place->transform().position();
        EXPECT_TRUE(p.x > base.min.x && p.x < base.max.x && p.z > base.min.z && p.z < base.max.z)
            << place->name();
    }
    EXPECT_TRUE(base.overlaps(TruckController::instance->object().getComponent<eng::BoxVolume>()->bounds()))
        << "the truck starts in the base";

    // About 30 cars once the base's batch is in.
    const int batch = first.carSpawnAmount * static_cast<int>(first.spawnPoint.size());
    EXPECT_GE(cars + batch, 22);
    EXPECT_LE(cars + batch, 34);

    // Traffic on every road: each side of every block's loop has a car or a spawn place on it.
    std::vector<eng::Vec3> starts;
    for (const CarSpawner* spawner : spawners) {
        for (const auto& place : spawner->spawnPoint)
            starts.push_back(place->transform().position());
        for (int i = 0; i < spawner->transform().childCount(); ++i)
            if (spawner->transform().child(i).object().getComponent<Car>())
                starts.push_back(spawner->transform().child(i).position());
    }
    for (const eng::NavRoadLoop* loop : engine.scene().findAll<eng::NavRoadLoop>()) {
        const eng::Vec3 c = loop->transform().position();
        const float hx = loop->blockSize.x / 2 + loop->width / 2,
                    hz = loop->blockSize.y / 2 + loop->width / 2;
        struct Side {
            const char* name;
            bool alongX;
            float at;
        } sides[] = {{"south", true, c.z - hz},
                     {"north", true, c.z + hz},
                     {"west", false, c.x - hx},
                     {"east", false, c.x + hx}};
        for (const Side& side : sides) {
            const bool served = std::any_of(starts.begin(), starts.end(), [&](eng::Vec3 p) {
                return side.alongX ? std::abs(p.z - side.at) < loop->width / 2 && std::abs(p.x - c.x) <= hx
                                   : std::abs(p.x - side.at) < loop->width / 2 && std::abs(p.z - c.z) <= hz;
            });
            EXPECT_TRUE(served) << "no traffic on the " << side.name << " road of the block at " << c.x
                                << ", " << c.z;
        }
    }

    // The magnet sits on the truck's sphere.
    ASSERT_TRUE(TruckController::instance->magnet);
    EXPECT_NE(TruckController::instance->magnet->object().getComponent<Magnet>(), nullptr);

    // The ramp faces +z, as the jump pushes along the world's z axis; its landings are tagged
    // volumes, the far one ahead by about a jump's length (a truck launched at 9 up and 14 ahead
    // comes down some 26 m on).
    auto ramps = engine.scene().findAll<Ramp>();
    ASSERT_FALSE(ramps.empty());
    for (const Ramp* ramp : ramps) {
        SCOPED_TRACE(ramp->object().name());
        EXPECT_TRUE(ramp->object().compareTag("Ramp"));
        EXPECT_FALSE(ramp->jumpBack);
        EXPECT_GT(glm::dot(ramp->transform().forward(), eng::Vec3(0, 0, 1)), 0.999f);
        ASSERT_NE(ramp->object().getComponent<eng::Volume>(), nullptr);
        EXPECT_TRUE(ramp->object().getComponent<eng::Volume>()->isTrigger());
        ASSERT_TRUE(ramp->onJump && ramp->NextOnJump);
        for (const eng::Object* landing : {ramp->onJump.get(), ramp->NextOnJump.get()}) {
            EXPECT_TRUE(landing->compareTag("OnJump")) << landing->name();
            ASSERT_NE(landing->getComponent<eng::Volume>(), nullptr) << landing->name();
            EXPECT_TRUE(landing->getComponent<eng::Volume>()->isTrigger()) << landing->name();
        }
        const float ahead = ramp->NextOnJump->transform().position().z - ramp->transform().position().z;
        EXPECT_GT(ahead, 15);
        EXPECT_LT(ahead, 40);
        EXPECT_NEAR(ramp->NextOnJump->transform().position().x, ramp->transform().position().x, 1);
    }
    EXPECT_TRUE(problems().empty()) << problems().front();
}

TEST_F(GameContent, TheTownsBuildingsAreWiredToTheEconomy) {
    loadTown();
    const GameController& gc = *GameController::instance;
    std::vector<const Construction*> sites;
    for (const Construction* c : engine.scene().findAll<Construction>())
        sites.push_back(c);
    auto exchangeSite = std::find_if(sites.begin(), sites.end(),
                                     [](const Construction* c) { return !c->isExpandConstruction; });
    ASSERT_NE(exchangeSite, sites.end());
    EXPECT_EQ((*exchangeSite)->constructionPrice, 50);
    ASSERT_TRUE((*exchangeSite)->builtObject);
    const eng::Object& exchange = *(*exchangeSite)->builtObject;
    const ExchangeBuilding* building = exchange.getComponent<ExchangeBuilding>();
    ASSERT_NE(building, nullptr);
    ASSERT_NE(exchange.getComponent<PressAnimationController>(), nullptr)
        << "the press's events reach its dressing";
    EXPECT_TRUE(building->cashPlace && building->moneyPrefab && building->moneySpawnPoint &&
                building->materialReceivePoint);

    // The press clip's events fire the dressing's three calls, in that order, within the clip.
    ASSERT_TRUE(building->anim);
    std::vector<std::string> events;
    for (const eng::AnimClip& clip : building->anim->controller().clips)
        for (const eng::AnimEvent& e : clip.events) {
            EXPECT_LE(e.time, clip.length) << e.operation;
            events.push_back(e.operation);
        }
    EXPECT_EQ(events, (std::vector<std::string>{"SpawnDachechyiliCar", "SpawnPressParticle",
                                                "ChangeDachechyilCarParent"}));

    // The intake starts the exchange when the truck has waited in it and stops it when it leaves.
    const BuildingPort* port = exchange.getComponentInChildren<BuildingPort>(true);
    ASSERT_NE(port, nullptr);
    EXPECT_TRUE(port->object().compareTag("BuildingPort"));
    ASSERT_EQ(port->actionAfterStopOnPort.calls.size(), 1u);
    EXPECT_EQ(port->actionAfterStopOnPort.calls[0].operation, "StartExchanging");
    EXPECT_EQ(port->actionAfterStopOnPort.calls[0].target.get(), building);
    ASSERT_EQ(port->actionAfterLeavePort.calls.size(), 1u);
    EXPECT_EQ(port->actionAfterLeavePort.calls[0].operation, "StopExchanging");

    // The station west of the base, its view, and a panel with one button per upgrade line.
    const UpgradeBuilding* station = gc.upgradeBuilding->getComponentInChildren<UpgradeBuilding>(true);
    ASSERT_NE(station, nullptr);
    EXPECT_TRUE(station->object().compareTag("UpgradeBuilding"));
    EXPECT_LT(gc.upgradeBuilding->transform().position().x, 0);
    EXPECT_GT(exchange.transform().position().x, 0);
    EXPECT_TRUE(CinemachineController::instance->truckUpgrade_CM);
    EXPECT_TRUE(UIController::instance->inGamePanel->upgradePanel);
    std::vector<GameController::UpgradeTypes> lines;
    for (const eng::Ref<UpgradeBtn>& b : gc.upgradeBtns) {
        ASSERT_TRUE(b);
        lines.push_back(b->upgradeType);
    }
    using UT = GameController::UpgradeTypes;
    EXPECT_EQ(lines, (std::vector<UT>{UT::Speed, UT::Capacity, UT::Level}));

    // The first expansion north of the base, and the tutorial's money pile.
    auto expansion = std::find_if(sites.begin(), sites.end(),
                                  [](const Construction* c) { return c->isExpandConstruction; });
    ASSERT_NE(expansion, sites.end());
    EXPECT_EQ((*expansion)->constructionPrice, 850);
    EXPECT_TRUE((*expansion)->builtObject && (*expansion)->unlockerCM);
    EXPECT_EQ(gc.tutorialMoney->transform().childCount(), 12);
    EXPECT_TRUE(problems().empty()) << problems().front();
}

TEST_F(GameContent, FloatingTextsAndEffectsClearThemselvesAway) {
    loadTown();
    runner.stepSeconds(5); // the garbage places have laid out their piles
    const std::size_t before = engine.scene().objectCount();
    TruckController& truck = *TruckController::instance;
    truck.SpawnRandTextPopup("+5");
    for (const std::string& name : kEffectNames)
        EXPECT_TRUE(GameManager::instance->vfxManager.SpawnVfx(name, truck.transform().position())) << name;
    runner.stepFrame();
    EXPECT_GT(engine.scene().objectCount(), before);
    runner.stepSeconds(4);
    EXPECT_EQ(engine.scene().objectCount(), before) << "every clone removed itself";
    EXPECT_TRUE(problems().empty()) << problems().front();
}

TEST_F(GameContent, EveryTutorialStepFindsItsMarkerWhenItComes) {
    // Enough to pay the buy step, whose arrow is otherwise the guide's (for cars to ram).
    store.setInt("playerMoneyAmount", 1000);
    loadTown();
    TutorialController& tutorial = *TutorialController::instance;
    const GameController& gc = *GameController::instance;
    const Indicator& arrow = *TruckController::instance->tutorialIndicator;
    for (int step = 0; step <= 7; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        if (step == 5) {
            // The station completes step 5 itself the moment it appears.
            EXPECT_TRUE(gc.upgradeBuilding->activeSelf());
            EXPECT_EQ(tutorial.activeTutorialIndex, 6);
            continue;
        }
        ASSERT_TRUE(tutorial.activeTutorialPoint);
        EXPECT_EQ(tutorial.activeTutorialPoint->tutorialPointIndex, step);
        EXPECT_TRUE(tutorial.activeTutorialPoint->tutorialView->activeInHierarchy());
        EXPECT_EQ(arrow.target.get(), &tutorial.activeTutorialPoint->object());
        EXPECT_EQ(gc.tutorialCar->activeSelf(), step >= 2);
        EXPECT_EQ(gc.tutorialMoney->activeSelf(), step < 2);
        EXPECT_EQ(gc.upgradeBuilding->activeSelf(), step >= 5);
        tutorial.OnCompleteTutorialStep(step, true, true);
        runner.stepFrames(2);
    }
    // Free play: no marker, nothing left shown; the arrow is the guide's now.
    EXPECT_EQ(tutorial.activeTutorialIndex, 8);
    EXPECT_FALSE(tutorial.activeTutorialPoint);
    runner.stepSeconds(0.5);
    const Guide* guide = engine.scene().findAll<Guide>().front();
    EXPECT_EQ(arrow.target, guide->target());
    for (TutorialPoint* p : engine.scene().findAll<TutorialPoint>())
        EXPECT_FALSE(p->tutorialView->activeSelf());
    EXPECT_TRUE(problems().empty()) << problems().front();
}

TEST_F(GameContent, ASavedTruckOfAnyLevelAndSizeLoadsCleanly) {
    struct Case {
        int level, capacity;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {2, 3}, {-1, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + ", capacity " + std::to_string(c.capacity));
        store.setInt("Level", c.level);
        store.setInt("Capacity", c.capacity);
        log.clear();
        loadTown();
        runner.stepSeconds(1);
        const TruckController& truck = *TruckController::instance;
        for (int i = 0; i < static_cast<int>(truck.truckUpgrades.size()); ++i)
            EXPECT_EQ(truck.truckUpgrades[i]->activeSelf(), i == c.level) << "body " << i;
        EXPECT_EQ(truck.baseMesh[0]->activeSelf(), c.level < 0);
        const CinemachineController& director = *CinemachineController::instance;
        EXPECT_EQ(eng::mainCamera(engine)->liveCamera().get(), director.truckUpgradeCams[c.capacity].get());
        // The view settles behind the truck, whichever camera it is.
        const eng::Vec3 offset = director.truckCam->transform().position() - truck.transform().position();
        EXPECT_GT(offset.y, 20.0f);
        EXPECT_LT(offset.z, -15.0f);
        EXPECT_LT(glm::length(offset), 45.0f);
        EXPECT_TRUE(problems().empty()) << problems().front();
    }
}

TEST_F(GameContent, LeftAloneTheGameStandsStillQuietly) {
    loadTown();
    const eng::Vec3 start = TruckController::instance->transform().position();
    const eng::Quat heading = TruckController::instance->transform().rotation();
    runner.stepSeconds(5);

    const TruckController& truck = *TruckController::instance;
    EXPECT_EQ(truck.transform().position(), start);
    EXPECT_EQ(truck.transform().rotation(), heading);
    EXPECT_FALSE(truck.truckMovement->moving);
    EXPECT_FALSE(truck.mesh->getComponent<eng::Animator>()->getBool("Moving"));
    EXPECT_EQ(GameManager::instance->playerMoneyAmount, 0);
    EXPECT_EQ(TutorialController::instance->activeTutorialIndex, 0);
    // The first step's marker is up and the truck's arrow points at it.
    EXPECT_TRUE(TutorialController::instance->activeTutorialPoint);
    EXPECT_TRUE(truck.tutorialIndicator->indicatorObj->activeSelf());
    EXPECT_TRUE(engine.fatalError().empty()) << engine.fatalError();
    EXPECT_TRUE(problems().empty()) << problems().front();
}

TEST_F(GameContent, TheTruckDrivesAndStopsAtTheTownsEdge) {
    engine.service<eng::UiSystem>().setScreen({1080, 1920});
    eng::InputService& input = engine.service<eng::InputService>();
    loadTown();
    // later: the truck boards the character at its start; until then the test puts the player in.
    TruckController::instance->controllingByPlayer = true;
    eng::Transform& truck = TruckController::instance->transform();
    const eng::Vec3 start = truck.position();

    // A thumb lands low on the screen and pushes up for a second: away from the camera at a good clip.
    input.apply(eng::PointerEvent{1, eng::PointerPhase::Down, {540, 1500}});
    input.apply(eng::PointerEvent{1, eng::PointerPhase::Move, {540, 1250}});
    runner.stepSeconds(1);
    EXPECT_NEAR(UIController::instance->inGamePanel->joystick->vertical(), 1, 1e-4f);
    const float driven = glm::length(truck.position() - start);
    EXPECT_GT(driven, 6.0f);
    EXPECT_LT(driven, 16.0f);
    EXPECT_TRUE(TruckController::instance->truckMovement->moving);
    EXPECT_TRUE(TruckController::instance->mesh->getComponent<eng::Animator>()->getBool("Moving"));

    // Then down, long enough to cross the town: the truck ends up parked on the ground.
    input.apply(eng::PointerEvent{1, eng::PointerPhase::Move, {540, 1750}});
    runner.stepSeconds(20);
    const eng::Vec3 parked = truck.position();
    runner.stepSeconds(1);
    EXPECT_LT(glm::length(truck.position() - parked), 0.05f) << "stopped at the edge";
    const eng::Transform& probe = TruckController::instance->truckMovement->forwardChecker->transform();
    EXPECT_FALSE(engine.service<eng::PhysicsService>().checkBox(
        probe.position(), probe.localScale(), TruckController::instance->truckMovement->groundLayer))
        << "what stops it is the end of the ground, at " << parked.x << ", " << parked.z;
    EXPECT_NEAR(truck.position().y, start.y, 1e-3f);

    input.apply(eng::PointerEvent{1, eng::PointerPhase::Up, {540, 1750}});
    runner.stepSeconds(0.5);
    EXPECT_EQ(UIController::instance->inGamePanel->joystick->vertical(), 0);
    EXPECT_TRUE(problems().empty()) << problems().front();
}

// District B opening: its houses rise and a parked car drops in, each kicking the noise of the
// tour's camera as it lands; the car is held until then.
TEST_F(GameContent, WhatDropsIntoANewDistrictKicksTheToursCameraAsItLands) {
    loadTown();
    std::vector<eng::Object*> objects = allObjects(engine.scene());
    auto named = [&](std::string_view name) {
        auto it =
            std::find_if(objects.begin(), objects.end(), [&](eng::Object* o) { return o->name() == name; });
        return it == objects.end() ? nullptr : *it;
    };
    eng::Object* built = named("Expansion1Built");
    eng::Object* district = named("Expansion1District");
    eng::Object* car = named("DroppedCar");
    ASSERT_TRUE(built && district && car);
    const eng::CameraNoise* noise = nullptr;
    for (eng::Object* o : objects) {
        if (const HouseRandomizer* house = o->getComponent<HouseRandomizer>(); house && inside(*o, *built)) {
            ASSERT_TRUE(house->VirtualCamera) << o->name() << " has no camera to kick";
            noise = house->VirtualCamera->noise();
        }
    }
    ASSERT_NE(noise, nullptr);
    const CarJump* jump =
        car->transform().child(car->transform().childCount() - 1).object().getComponent<CarJump>();
    ASSERT_NE(jump, nullptr);
    EXPECT_EQ(jump->VirtualCamera->noise(), noise);

    // What the finished site switches on.
    built->setActive(true);
    district->setActive(true);
    std::vector<float> carHeightAtKick;
    bool kicked = false;
    runner.stepUntil(
        [&] {
            const bool now = noise->amplitudeGain > 0;
            if (now && !kicked) carHeightAtKick.push_back(car->transform().position().y);
            kicked = now;
            return false;
        },
        4.0);
    // The car's kick, then the first house's (the houses' kicks overlap one another).
    ASSERT_GE(carHeightAtKick.size(), 2u);
    EXPECT_LT(carHeightAtKick.front(), 0.3f) << "the car kicks as it lands, not in the air";
    EXPECT_EQ(noise->amplitudeGain, 0) << "the kicks end";
    EXPECT_LT(car->transform().position().y, 0.05f);
    EXPECT_TRUE(car->getComponent<CarWandering>()->enabled()) << "let go after the landing";
    EXPECT_TRUE(problems().empty()) << problems().front();
}

// Every component of a kind in the live scene, inactive objects included.
template <class T> std::vector<T*> everyOne(eng::Scene& scene) {
    std::vector<T*> out;
    for (eng::Object* o : allObjects(scene))
        if (T* c = o->getComponent<T>()) out.push_back(c);
    return out;
}

// Where the truck can drive from where it stands: a 1 m grid over the town, a cell open when the
// ground probe finds ground under it and no solid volume but the truck's own stands in a
// truck-sized box on it, flooded from the truck's cell.
class DriveMap {
public:
    explicit DriveMap(eng::Engine& engine) {
        const eng::PhysicsService& physics = engine.service<eng::PhysicsService>();
        const TruckController& truck = *TruckController::instance;
        const eng::LayerMask ground = truck.truckMovement->groundLayer;
        std::vector<char> open(kCells * kCells, 0);
        for (int k = 0; k < kCells; ++k)
            for (int i = 0; i < kCells; ++i) {
                const eng::Vec3 p = centre(i, k);
                if (!physics.checkBox(p + eng::Vec3(0, -0.2f, 0), eng::Vec3(0.3f), ground)) continue;
                const auto hits = physics.overlapBox(p + eng::Vec3(0, 1.5f, 0), eng::Vec3(1.2f, 1.0f, 1.2f),
                                                     eng::LayerMask::all(), eng::QueryTriggers::Ignore);
                open[k * kCells + i] = std::none_of(hits.begin(), hits.end(), [&](const eng::Volume* v) {
                    return !inside(v->object(), truck.object());
                });
            }
        reached_.assign(open.size(), 0);
        std::deque<int> todo{cell(truck.transform().position())};
        reached_[todo.front()] = 1;
        while (!todo.empty()) {
            const int c = todo.front();
            todo.pop_front();
            const int i = c % kCells, k = c / kCells;
            for (auto [di, dk] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                const int ni = i + di, nk = k + dk;
                if (ni < 0 || nk < 0 || ni >= kCells || nk >= kCells) continue;
                const int n = nk * kCells + ni;
                if (open[n] && !reached_[n]) {
                    reached_[n] = 1;
                    todo.push_back(n);
                }
            }
        }
    }
    bool reaches(eng::Vec3 p) const { return reached_[cell(p)] != 0; }

private:
    static constexpr int kCells = 180; // 1 m cells from (-90, -40)
    static eng::Vec3 centre(int i, int k) { return eng::Vec3(-89.5f + i, 0, -39.5f + k); }
    static int cell(eng::Vec3 p) {
        const int i = std::clamp(static_cast<int>(std::floor(p.x + 90)), 0, kCells - 1);
        const int k = std::clamp(static_cast<int>(std::floor(p.z + 40)), 0, kCells - 1);
        return k * kCells + i;
    }
    std::vector<char> reached_;
};

// The town's sites, their prices and the saved progress that says each is paid.
struct Site {
    std::string name, paidKey;
    int price;
    bool expansion;
};

std::vector<Site> townSites(eng::Scene& scene) {
    std::vector<Site> out;
    for (eng::Object* o : allObjects(scene))
        if (const Construction* c = o->getComponent<Construction>())
            out.push_back({o->name(), o->transform().parent()->object().name() + "constructionHaveItems",
                           c->constructionPrice, c->isExpandConstruction});
    return out;
}

TEST_F(GameContent, TheTownsSitesStandOnGroundTheTruckReachesAndKeepTheirOwnSaves) {
    loadTown();
    const std::vector<Site> sites = townSites(engine.scene());
    std::map<std::string, int> prices;
    for (const Site& s : sites)
        prices[s.name] = s.price;
    EXPECT_EQ(prices, (std::map<std::string, int>{{"ExchangeSite", 50},
                                                  {"Expansion1Site", 850},
                                                  {"Expansion2Site", 330},
                                                  {"Expansion3Site", 350},
                                                  {"HouseSiteB1", 150},
                                                  {"HouseSiteB2", 250},
                                                  {"HouseSiteC1", 300},
                                                  {"HouseSiteC2", 350}}));
    // Progress is saved under names: the site's parent's (paid amount), the site's own (camera
    // shown) and each shown object's (unlocked). Two sites sharing one would share progress.
    std::vector<std::string> paid, own, shownNames;
    for (const Construction* c : everyOne<Construction>(engine.scene())) {
        paid.push_back(c->transform().parent()->object().name());
        own.push_back(c->object().name());
        for (const auto& shown : c->unhideObjectsListAfterBuilt)
            shownNames.push_back(shown->name());
    }
    for (std::vector<std::string>* names : {&paid, &own, &shownNames}) {
        std::sort(names->begin(), names->end());
        const auto twice = std::adjacent_find(names->begin(), names->end());
        EXPECT_EQ(twice, names->end()) << "two sites save under " << *twice;
    }
    int expansions = 0;
    for (const Site& s : sites)
        expansions += s.expansion;
    EXPECT_EQ(expansions, 3);

    // Fresh, then with the first two expansions paid, the sites shown are the ones to pay next,
    // each where the truck can drive to; the third expansion's district stays closed till it is paid.
    auto shownSitesReached = [&] {
        const DriveMap map(engine);
        std::vector<std::string> shown;
        for (const Construction* c : engine.scene().findAll<Construction>()) {
            shown.push_back(c->object().name());
            EXPECT_TRUE(map.reaches(c->transform().position()))
                << c->object().name() << " is out of the truck's reach";
        }
        std::sort(shown.begin(), shown.end());
        return shown;
    };
    // The second expansion shows once the first is built, so the districts open in their order.
    EXPECT_EQ(shownSitesReached(), (std::vector<std::string>{"ExchangeSite", "Expansion1Site"}));
    for (const Site& s : sites)
        if (s.name == "Expansion1Site" || s.name == "Expansion2Site") store.setInt(s.paidKey, s.price);
    log.clear();
    loadTown();
    runner.stepSeconds(1);
    EXPECT_EQ(shownSitesReached(), (std::vector<std::string>{"ExchangeSite", "Expansion3Site", "HouseSiteB1",
                                                             "HouseSiteB2", "HouseSiteC1", "HouseSiteC2"}));
    EXPECT_EQ(GameController::instance->levelIndex, 2);
    for (const UbaniCleaner* c : engine.scene().findAll<UbaniCleaner>())
        EXPECT_EQ(c->ubanOpened, c->object().name() == "DistrictC") << c->object().name();
    EXPECT_TRUE(problems().empty()) << problems().front();
}

TEST_F(GameContent, EachLitteredDistrictOpensBehindItsFencesAndPointsOnToTheNext) {
    auto pilesOf = [](const UbaniCleaner& cleaner) {
        std::vector<eng::Vec3> out;
        for (const auto& place : {cleaner.garbagePlace, cleaner.garbagePlace1, cleaner.garbagePlace2})
            if (place)
                for (const eng::Transform* pile : place->transform().children())
                    for (const eng::Transform* look : pile->children())
                        if (look->object().activeSelf()) out.push_back(look->position());
        return out;
    };
    loadTown();
    runner.stepSeconds(5); // the places lay out their piles
    std::vector<UbaniCleaner*> cleaners;
    for (eng::Object* o : allObjects(engine.scene()))
        if (UbaniCleaner* c = o->getComponent<UbaniCleaner>()) cleaners.push_back(c);
    ASSERT_EQ(cleaners.size(), 2u);
    const std::vector<Site> sites = townSites(engine.scene());
    {
        const DriveMap fresh(engine);
        for (const UbaniCleaner* cleaner : cleaners) {
            SCOPED_TRACE(cleaner->object().name());
            // The count flag names the places that are set, and the district's marker, two levels
            // down, is what one site shows once paid.
            const int count = cleaner->oneGarbagePlace ? 1 : cleaner->twoGarbagePlace ? 2 : 3;
            const eng::Ref<eng::Object> places[] = {cleaner->garbagePlace, cleaner->garbagePlace1,
                                                    cleaner->garbagePlace2};
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(static_cast<bool>(places[i]), i < count) << "place " << i;
            EXPECT_TRUE(cleaner->cleanParticle && cleaner->cleanerCM && cleaner->nextUbani);
            const auto markers = cleaner->object().getComponentsInChildren<BuiltUban>(true);
            ASSERT_EQ(markers.size(), 1u);
            const eng::Object& marker = markers[0]->object();
            EXPECT_TRUE(markers[0]->uban);
            EXPECT_EQ(&marker.transform().parent()->parent()->object(), &cleaner->object());
            int openers = 0;
            for (const Construction* c : everyOne<Construction>(engine.scene()))
                for (const auto& shown : c->unhideObjectsListAfterBuilt)
                    openers += shown.get() == &marker;
            EXPECT_EQ(openers, 1);
            const std::vector<eng::Vec3> piles = pilesOf(*cleaner);
            EXPECT_GE(static_cast<int>(piles.size()), GarbagePlace::kMinPiles * count);
            for (eng::Vec3 p : piles)
                EXPECT_FALSE(fresh.reaches(p)) << "a pile outside the fences at " << p.x << ", " << p.z;
        }
    }
    // The first district's arrow leads to the site that opens the second.
    const UbaniCleaner& first = *cleaners[0];
    ASSERT_TRUE(first.nextUbani);
    const Construction* next = first.nextUbani->getComponent<Construction>();
    ASSERT_NE(next, nullptr) << first.nextUbani->name();
    EXPECT_NE(std::find_if(next->unhideObjectsListAfterBuilt.begin(), next->unhideObjectsListAfterBuilt.end(),
                           [&](const eng::Ref<eng::Object>& o) { return o && o->getComponent<BuiltUban>(); }),
              next->unhideObjectsListAfterBuilt.end());

    // Everything paid: both districts open, every pile within the truck's reach, every house
    // group up, and the truck after each site put down where it can drive away.
    for (const Site& s : sites)
        store.setInt(s.paidKey, s.price);
    log.clear();
    loadTown();
    runner.stepSeconds(5);
    const DriveMap late(engine);
    for (UbaniCleaner* cleaner : engine.scene().findAll<UbaniCleaner>()) {
        SCOPED_TRACE(cleaner->object().name());
        EXPECT_TRUE(cleaner->ubanOpened);
        for (eng::Vec3 p : pilesOf(*cleaner))
            EXPECT_TRUE(late.reaches(p)) << "a pile out of reach at " << p.x << ", " << p.z;
    }
    EXPECT_TRUE(engine.scene().findAll<Construction>().empty()) << "every site built";
    for (const Construction* c : everyOne<Construction>(engine.scene())) {
        SCOPED_TRACE(c->object().name());
        ASSERT_TRUE(c->builtObject && c->playerPosAfterBuilding);
        EXPECT_TRUE(c->builtObject->activeInHierarchy());
        EXPECT_TRUE(late.reaches(c->playerPosAfterBuilding->transform().position()));
        for (const HousesController* group : c->builtObject->getComponentsInChildren<HousesController>(true))
            for (const eng::Transform* house : group->transform().children())
                EXPECT_TRUE(house->object().activeSelf()) << house->object().name() << " never rose";
    }
    EXPECT_TRUE(problems().empty()) << problems().front();
}

// The town's finish waits for every littered district and every expansion, tours views that
// are cameras, and has its card, its effect, its sound and its vibration.
TEST_F(GameContent, TheTownsFinishWaitsForEveryDistrictAndExpansion) {
    loadTown();
    runner.stepFrames(2);
    const std::vector<TownFinish*> finishes = everyOne<TownFinish>(engine.scene());
    ASSERT_EQ(finishes.size(), 1u);
    const TownFinish& finish = *finishes[0];
    std::set<const void*> listed, wanted;
    for (const auto& d : finish.districts)
        listed.insert(d.get());
    for (const UbaniCleaner* c : everyOne<UbaniCleaner>(engine.scene()))
        wanted.insert(c);
    EXPECT_EQ(listed, wanted) << "every littered district, once";
    listed.clear();
    wanted.clear();
    for (const auto& site : finish.expansions)
        listed.insert(site.get());
    for (const Construction* c : everyOne<Construction>(engine.scene()))
        if (c->isExpandConstruction) wanted.insert(c);
    EXPECT_EQ(listed, wanted) << "every expansion site, once";
    ASSERT_FALSE(finish.tourViews.empty());
    for (const auto& view : finish.tourViews)
        EXPECT_TRUE(view && view->getComponent<eng::VirtualCamera>());
    EXPECT_FALSE(finish.fireworkPoints.empty());
    ASSERT_TRUE(finish.panel);
    EXPECT_TRUE(finish.panel->panel && finish.panel->timeTxt && finish.panel->wrecksTxt &&
                finish.panel->moneyTxt && finish.panel->closeButton);
    EXPECT_FALSE(finish.panel->isOpen());
    const GameManager& gm = *GameManager::instance;
    auto named = [](const auto& list, const std::string& name) {
        return std::any_of(list.begin(), list.end(), [&](const auto& e) { return e.name == name; });
    };
    EXPECT_TRUE(named(gm.vfxManager.VFX_Effects, finish.effectName));
    EXPECT_TRUE(named(gm.hapticManager.haptics, finish.hapticName));
    EXPECT_TRUE(named(gm.audioManager.sounds, finish.hapticName)) << "the fanfare plays with the vibration";
    EXPECT_FALSE(named(gm.audioManager.sounds, finish.effectName)) << "not once for every firework";
    EXPECT_TRUE(problems().empty()) << problems().front();
}

} // namespace
} // namespace game

namespace game {
namespace {

// The real town with one fault put in, for each kind of fault a scene file of the game can
// have in its own components: a wrong value kind, a number too big, an unknown field or
// enum name, a reference that names nothing or the wrong kind of thing, a scene event
// calling an operation its target doesn't have. Each gives one error naming the file, the
// object and the field, and nothing of the town is built.
TEST(GameContentFaults, EachFaultInTheTownNamesItsObjectAndFieldAndLoadsNothing) {
    test::GameFixture g;
    eng::SceneListResult list = eng::loadSceneList(test::contentDir() / "scenes.json");
    ASSERT_TRUE(list.list) << list.error;
    const std::string town = eng::test::readFile(test::contentDir() / "scenes/town.json");
    struct Case {
        std::string from, to, error;
    } cases[] = {
        {R"("truckMoveSpeed": 14)", R"("truckMoveSpeed": "fast")",
         R"(town.json: GameManager: GameManager.truckMoveSpeed: expected float, got "fast")"},
        {R"("truckMoveSpeed": 14)", R"("truckMoveSpeed": 1e400)",
         "town.json: GameManager: GameManager.truckMoveSpeed: expected float, got 1e400 (too big for any "
         "number)"},
        {R"("speedUpgradePrices": [50, 150)", R"("speedUpgradePrices": [50, 1.5)",
         "town.json: GameManager: GameManager.speedUpgradePrices[1]: expected int, got 1.5"},
        {R"("truckMoveSpeed": 14)", R"("truckMoveSped": 14)",
         "town.json: GameManager: GameManager.truckMoveSped: unknown field"},
        {R"("upgradeType": "Speed")", R"("upgradeType": "Turbo")",
         "town.json: HUD/InGamePanel/UpgradePanel/Buttons/SpeedButton: UpgradeBtn.upgradeType: expected "
         "UpgradeTypes "
         R"((one of Speed, Level, Capacity), got "Turbo")"},
        {R"("builtObject": "#expansion1Built")", R"("builtObject": "#expansion9Built")",
         "town.json: Lots/ExpansionLot1/Expansion1Site: Construction.builtObject: reference "
         "'#expansion9Built' names nothing"},
        {R"("upgradeBtns": ["#speedBtn")", R"("upgradeBtns": ["#expansion1Built")",
         "town.json: GameController: GameController.upgradeBtns[0]: reference '#expansion1Built': "
         "Lots/ExpansionLot1/Expansion1Built has no UpgradeBtn"},
        {R"("itemsNeedsTxt": {"ref": "expansion1Site/PriceBoard", "component": "UiLabel"})",
         R"("itemsNeedsTxt": {"ref": "expansion1Site/PriceBoard", "component": "UpgradeBtn"})",
         "town.json: Lots/ExpansionLot1/Expansion1Site: Construction.itemsNeedsTxt: reference "
         "'#expansion1Site/PriceBoard': "
         "a UpgradeBtn does not fit a reference to UiLabel"},
        {R"("operation": "StartExchanging")", R"("operation": "StartExchangin")",
         "town.json: Exchange/ExchangeBuilding/Intake: BuildingPort.actionAfterStopOnPort[0]: "
         "'#exchangeBuilding' "
         "(Exchange/ExchangeBuilding) has no component with the operation 'StartExchangin'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        const std::size_t at = town.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.from;
        std::string broken = town;
        broken.replace(at, c.from.size(), c.to);
        eng::Engine fresh;
        const auto error = eng::loadScene(fresh.scene(), broken, list.list->settings, "town.json");
        ASSERT_TRUE(error);
        EXPECT_EQ(*error, c.error);
        EXPECT_EQ(fresh.scene().objectCount(), 0u);
    }
}

} // namespace
} // namespace game
