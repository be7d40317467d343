#pragma once
// A small truck scene in code: the managers the truck reads, the HUD joystick, the truck
// with its body, bag pile, alert, wheels, magnet, mover and ground probe, a main camera
// and a ground slab, on the shared game fixture. Frames are 0.02 s, so each frame runs exactly
// one physics step.

#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/camera/camera_brain.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/volume.h"
#include "game/core/game_controller.h"
#include "game/core/game_manager.h"
#include "game/truck/truck_controller.h"
#include "game/truck/truck_movement.h"
#include "game/ui/in_game_panel.h"
#include "game/ui/ui_controller.h"
#include "game/ui/ui_types.h"
#include "tests/game/game_fixture.h"

namespace game::test {

inline constexpr int kGroundLayer = 8;

// Counts the physics steps, so distances can be checked against speed × steps.
struct StepCounter : eng::Cloneable<StepCounter, eng::Behaviour> {
    int steps = 0;
    void fixedUpdate() override { ++steps; }
};

struct TruckScene : ::testing::Test, test::GameFixture {
    // Frames of one physics step each (50 a second), so a frame count is a step count.
    TruckScene() : GameFixture(50) {}

    GameManager* manager = nullptr;
    GameController* flow = nullptr;
    Joystick* stick = nullptr;
    eng::Object* camera = nullptr;
    eng::Object* truckObject = nullptr;
    TruckController* truck = nullptr;
    TruckMovement* movement = nullptr;
    eng::CharacterMover* mover = nullptr;
    eng::Object* mesh = nullptr;
    eng::Animator* animator = nullptr;
    eng::Object* bags = nullptr;
    eng::Object* alert = nullptr;
    eng::Object* probe = nullptr;
    eng::Object* ground = nullptr;
    eng::SphereVolume* magnet = nullptr;
    StepCounter* counter = nullptr;

    eng::Object& child(const char* name, eng::Object& parent, eng::Vec3 local = eng::Vec3(0)) {
        eng::Object& o = scene().createObject(name, &parent.transform());
        o.transform().setLocalPosition(local);
        return o;
    }

    void SetUp() override {
        // The managers only hold values here; their own start sequences are not under test.
        eng::Object& managers = scene().createObject("managers");
        manager = &managers.addComponent<GameManager>();
        manager->setEnabled(false);
        manager->truckMoveSpeed = 10;
        manager->truckRotateSpeed = 5;
        manager->magnetRange = 4;
        manager->hapticManager.haptics = {{"Car Stacking", 30}};
        flow = &managers.addComponent<GameController>();
        flow->setEnabled(false);

        eng::Object& hud = scene().createObject("hud");
        stick = &hud.addComponent<Joystick>();
        InGamePanel& panel = hud.addComponent<InGamePanel>();
        panel.joystick = eng::Ref<Joystick>(stick);
        hud.addComponent<UIController>().inGamePanel = eng::Ref<InGamePanel>(&panel);

        camera = &scene().createObject("mainCamera");
        camera->addComponent<eng::CameraBrain>();

        ground = &scene().createObject("ground");
        ground->setLayer(kGroundLayer);
        ground->transform().setPosition(eng::Vec3(0, -1.05f, 0));
        ground->addComponent<eng::BoxVolume>().setSize(eng::Vec3(200, 2, 200));

        truckObject = &scene().createObject("truck");
        mover = &truckObject->addComponent<eng::CharacterMover>();
        truck = &truckObject->addComponent<TruckController>();
        movement = &truckObject->addComponent<TruckMovement>();
        counter = &truckObject->addComponent<StepCounter>();
        truck->truckMovement = eng::Ref<TruckMovement>(movement);
        truck->controllingByPlayer = true;

        mesh = &child("mesh", *truckObject);
        child("cameraTarget", *mesh, eng::Vec3(0, 1, 0));
        animator = &mesh->addComponent<eng::Animator>();
        eng::AnimatorController controller;
        controller.parameters.push_back({"Moving", eng::AnimParamType::Bool});
        animator->setController(controller);
        truck->mesh = eng::Ref<eng::Object>(mesh);

        bags = &child("bags", *truckObject, eng::Vec3(0, 1, -2));
        truck->plasticBagsOnTruck = eng::Ref<eng::Object>(bags);
        truck->bagsSpawnPoint = eng::Ref<eng::Object>(&child("bagsSpawn", *truckObject, eng::Vec3(3, 1, 0)));

        alert = &child("alert", *truckObject);
        alert->setActive(false);
        truck->alertBox = eng::Ref<eng::Object>(alert);

        eng::Object& magnetObject = child("magnet", *truckObject);
        magnet = &magnetObject.addComponent<eng::SphereVolume>();
        magnet->setTrigger(true);
        truck->magnet = eng::Ref<eng::SphereVolume>(magnet);

        for (float side : {-1.0f, 1.0f})
            truck->wheels.emplace_back(
                &child(side < 0 ? "wheelL" : "wheelR", *truckObject, eng::Vec3(side, 0.3f, 1)));

        // Half-extents (0.5, 0.3, 0.5) reaching down into the slab under the truck's nose.
        probe = &child("forwardChecker", *truckObject, eng::Vec3(0, -0.2f, 1.5f));
        probe->transform().setLocalScale(eng::Vec3(0.5f, 0.3f, 0.5f));
        movement->forwardChecker = eng::Ref<eng::Object>(probe);
        movement->groundLayer = eng::LayerMask::of(kGroundLayer);
        movement->characterController = eng::Ref<eng::CharacterMover>(mover);
    }

    void frames(int n) { runner.stepFrames(n); }
    void seconds(double s) { frames(static_cast<int>(s / 0.02 + 0.5)); }
    void setStick(float h, float v) { stick->setKeyAxes(eng::Vec2(h, v)); }
    // Camera looking down by `pitch` degrees, turned by `yaw` about the vertical.
    void aimCamera(float pitch, float yaw) { camera->transform().setEulerAngles(eng::Vec3(pitch, yaw, 0)); }
};

} // namespace game::test
