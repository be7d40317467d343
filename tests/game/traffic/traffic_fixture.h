#pragma once
// The truck scene with what the traffic needs around it: a camera shaker, the effects the
// cars and the truck ask for (as templates, so spawned ones can be counted), the vibrations,
// the wreck counter, an obstacle volume two levels below the truck, a wreck stack anchor,
// and a maker of cars with their damage stages, overturn box and burnt look.

#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/volume.h" // before rigid_body.h, which needs its declarations
#include "engine/scene/io/scene_list.h"
#include "game/camera/camera_shaker.h"
#include "game/traffic/car.h"
#include "game/traffic/car_wandering.h"
#include "game/traffic/wobblinger.h"
#include "game/ui/material_hud_box.h"
#include "tests/game/truck/truck_fixture.h"

namespace game::test {

inline constexpr int kTruckAttackMs = 40;
inline constexpr int kPartsLayer = 5;

struct CarRig {
    eng::Object* object = nullptr;
    Car* car = nullptr;
    CarWandering* wandering = nullptr;
    eng::RigidBody* body = nullptr;
    eng::BoxVolume* box = nullptr;
    eng::Animator* burn = nullptr;
    Wobblinger* wobble = nullptr;
    std::vector<eng::Object*> stages;
};

struct TrafficScene : TruckScene {
    eng::Object* obstacle = nullptr;
    eng::BoxVolume* obstacleVolume = nullptr;
    eng::Object* stacker = nullptr;
    eng::Object* jumpPlane = nullptr;
    MaterialHudBox* wreckBox = nullptr;
    int carCount = 0;

    static constexpr const char* kEffects[] = {"CarHit",      "CarExplosion", "Knockback",
                                               "CarStacking", "CarSpawn",     "CarFallsOnGround"};

    void SetUp() override {
        TruckScene::SetUp();
        eng::Object& managers = *scene().find("managers");
        manager->truckDamage = 1;
        manager->hapticManager.haptics.push_back({"Truck Attack", kTruckAttackMs});
        manager->distanceEachCars = 0.5f;
        manager->magnetTime = 0.5f;
        manager->stackedCarScaleValue = 0.7f;
        manager->stackCarScalingTime = 0.3f;
        manager->carMaxCapacity = 10;
        for (const char* name : kEffects)
            manager->vfxManager.VFX_Effects.push_back(
                {name, eng::Ref<eng::Object>(&scene().createTemplate(name))});
        flow->cameraShaker = eng::Ref<CameraShaker>(&managers.addComponent<CameraShaker>());
        jumpPlane = &scene().createObject("mainJumpOnPlane");
        jumpPlane->setActive(false);
        flow->mainJumpOnPlane = eng::Ref<eng::Object>(jumpPlane);

        eng::Object& hud = *scene().find("hud");
        eng::Object& boxObject = child("wreckBox", hud);
        wreckBox = &boxObject.addComponent<MaterialHudBox>();
        wreckBox->countTxt = eng::Ref<TextLabel>(&child("count", boxObject).addComponent<TextLabel>());
        hud.getComponent<InGamePanel>()->wood_MaterialHudBox = eng::Ref<MaterialHudBox>(wreckBox);

        eng::Object& frame = child("frame", *truckObject);
        obstacle = &child("obstacle", frame, eng::Vec3(0, 0.5f, 2));
        obstacle->setTag("AiCarObstacle");
        obstacleVolume = &obstacle->addComponent<eng::BoxVolume>();
        obstacleVolume->setTrigger(true);
        stacker = &child("carStacker", *truckObject, eng::Vec3(0, 1, -2));
        truck->carStacker = eng::Ref<eng::Object>(stacker);
        truck->health = 10;

        eng::SceneList list;
        list.settings.layers.set(kPartsLayer, "DestroyedCarParts");
        engine.service<eng::SceneCatalog>().setList(list);
    }

    // A car standing on the slab far from the truck, with `stageCount` hidden damage stages
    // and an overturn box that finds no ground (so a hit car stays smashed).
    CarRig makeCar(int health, int stageCount = 3) {
        CarRig rig;
        const std::string name = "car" + std::to_string(carCount);
        rig.object = &scene().createObject(name);
        rig.object->setTag("Car");
        rig.object->transform().setPosition(eng::Vec3(4.0f * static_cast<float>(carCount), 0.45f, 30));
        ++carCount;
        rig.body = &rig.object->addComponent<eng::RigidBody>();
        rig.box = &rig.object->addComponent<eng::BoxVolume>();
        rig.wandering = &rig.object->addComponent<CarWandering>();
        rig.burn = &rig.object->addComponent<eng::Animator>();
        eng::AnimatorController controller;
        controller.parameters.push_back({"Burnt", eng::AnimParamType::Bool});
        rig.burn->setController(controller);
        rig.wobble = &rig.object->addComponent<Wobblinger>();
        rig.wobble->setEnabled(false);
        rig.car = &rig.object->addComponent<Car>();
        rig.car->health = health;
        rig.car->carWandering = eng::Ref<CarWandering>(rig.wandering);
        rig.car->burnAnimator = eng::Ref<eng::Animator>(rig.burn);
        rig.car->particlePos = eng::Ref<eng::Object>(&child("particlePos", *rig.object));
        for (int i = 0; i < stageCount; ++i) {
            eng::Object& stage = child(("stage" + std::to_string(i)).c_str(), *rig.object);
            stage.setActive(false);
            rig.stages.push_back(&stage);
            rig.car->carDamageStage.emplace_back(&stage);
        }
        eng::Object& checker = child("overturnBox", *rig.object, eng::Vec3(0, -0.5f, 0));
        checker.transform().setLocalScale(eng::Vec3(0.5f, 0.2f, 0.5f));
        rig.car->amotrialebuliChecker = eng::Ref<eng::Object>(&checker);
        return rig;
    }

    void ram(Car& car) { car.onTriggerEnter(*obstacleVolume); }

    int truckAttacks() const {
        int n = 0;
        for (int ms : vibrator.requests())
            n += ms == kTruckAttackMs;
        return n;
    }
    // Spawned effects are clones of the templates, left at the scene root.
    int spawned(const std::string& name) {
        int n = 0;
        for (const eng::Transform* root : engine.scene().roots())
            n += root->object().name() == name && !root->object().destroyed() && !root->object().isTemplate();
        return n;
    }
    std::vector<bool> shownStages(const CarRig& rig) const {
        std::vector<bool> out;
        for (const eng::Object* s : rig.stages)
            out.push_back(s->activeSelf());
        return out;
    }
};

} // namespace game::test
