/*
 * Builds a whole game scene in code, so a test can choose starting values, load, step frames and
 * inspect the result. The start values are plain fields that build() copies into the components
 * when load() runs, so changing them later does nothing to objects already made. build() also
 * wires the references between components by hand and leaves raw pointers to the main objects in
 * the fixture, where the tests read them. Anything meant to look like an earlier session goes into
 * the store before load(), and at least one frame must be stepped afterwards before the restored
 * state can be checked.
 */
#pragma once
// A small game scene built in code: the managers, a truck with its bodies, anchors and
// tutorial arrow, the camera director with three truck cameras, the HUD, tutorial markers
// for steps 0 to 8 and the analytics manager, on the shared game fixture's memory store and
// recording devices.
//
//   GameScene g;
//   g.store.setInt("Level", 1);        // what an earlier session saved
//   g.load();                          // created and enabled; starts come with the first frame
//   g.runner.stepFrame();

#include <functional>
#include <string>
#include <vector>

#include "engine/camera/virtual_camera.h"
#include "engine/physics/volume.h"
#include "engine/ui/graphics.h"
#include "engine/ui/joystick.h"
#include "game/analytics/tavi_events_manager.h"
#include "game/camera/camera_controller.h"
#include "game/camera/cinemachine_controller.h"
#include "game/core/game_controller.h"
#include "game/core/game_manager.h"
#include "game/truck/truck_controller.h"
#include "game/ui/in_game_panel.h"
#include "game/ui/indicator.h"
#include "game/ui/material_hud_box.h"
#include "game/ui/tutorial_controller.h"
#include "game/ui/tutorial_point.h"
#include "game/ui/ui_controller.h"
#include "tests/game/game_fixture.h"

namespace game::test {

class GameScene : public GameFixture {
public:
    static constexpr int kMarkers = 9; // tutorial markers for steps 0..8

    // Scene values; change them before load().
    bool tutorialOn = true;
    // Values from here to startTutorialStep are what the scene holds when nothing is saved. A
    // stored value wins at start: with playerMoneyAmount saved as 250, the 20 here is replaced and
    // the counter shows 250.
    int startMoney = 20;
    int startCapacity = 10;
    float startSpeed = 8;
    int startDamage = 1;
    int startLevelIndex = 0;
    // Steps 0 to 8 have a marker in this scene. Tests that need a later step save
    // activeTutorialIndex in the store instead, which takes the place of this number.
    int startTutorialStep = 0;
    std::vector<int> busSteps{0, 1, 2, 3, 4, 5, 6, 7, 8};
    bool withAnalytics = true; // the analytics manager is optional
    // Runs inside the scene build, after everything is made and before anything wakes.
    std::function<void(GameScene&)> configure;

    // Registers the scene under index 1 and loads it at once. The registered function keeps this
    // pointer, so the GameScene must stay alive and in place for as long as the engine may load
    // scene 1. configure runs after build(), when the pointers below are already set.
    void load() {
        engine.registerScene(1, "Game", [this](eng::Scene& s) -> std::optional<std::string> {
            build(s);
            if (configure) configure(*this);
            return std::nullopt;
        });
        // A load that fails becomes an exception, so the test stops here and does not go on to
        // dereference pointers that were never set.
        if (auto err = engine.loadSceneNow(1)) throw std::runtime_error(*err);
    }

    // Reads the label's text and not the manager's number, which lets a test check separately that
    // a balance was restored and that the counter was refreshed. Call it only after load(),
    // because panel is null until then.
    std::string moneyText() const { return panel->money_MaterialHudBox->countTxt->text; }
    std::string wreckText() const { return panel->wood_MaterialHudBox->countTxt->text; }

    // The pointers from here on are null until load() and do not own anything: the objects belong
    // to the scene, so none of these may be used once that scene is gone.
    GameManager* gm = nullptr;
    GameController* gc = nullptr;
    TruckController* truck = nullptr;
    CinemachineController* director = nullptr;
    CameraController* follow = nullptr;
    UIController* ui = nullptr;
    InGamePanel* panel = nullptr;
    TutorialController* tutorial = nullptr;
    // Entry i is the marker for step i, so a test can index by step number.
    std::vector<TutorialPoint*> markers;
    // The anchor that truck->carStacker refers to when the scene is built. The truck may switch
    // carStacker to an entry of carStackers at start, so the original is kept here for comparison.
    eng::Object* sceneStacker = nullptr;
    eng::Object* resourceCars = nullptr;
    eng::Object* tutorialMoney = nullptr;
    eng::Object* tutorialCar = nullptr;
    eng::Object* upgradeBuilding = nullptr;
    eng::Object* truckArrow = nullptr; // the tutorial indicator's arrow

private:
    static eng::Ref<eng::Object> ref(eng::Object& o) { return eng::Ref<eng::Object>(&o); }

    // Creates the object in its parent's own scene, under the parent's transform. The active flag
    // is set before the caller adds components, so a component for a hidden child is added to an
    // object that is already inactive.
    eng::Object& child(eng::Object& parent, const std::string& name, bool active = true) {
        eng::Object& o = parent.scene().createObject(name, &parent.transform());
        o.setActive(active);
        return o;
    }

    // Each box gets its own label, since moneyText() and wreckText() follow countTxt without a
    // null check. Only the box takes the active flag; the label stays active, so showing a hidden
    // box needs no second switch.
    MaterialHudBox& hudBox(eng::Object& parent, const std::string& name, bool active) {
        eng::Object& box = child(parent, name, active);
        auto& hud = box.addComponent<MaterialHudBox>();
        hud.countTxt = eng::Ref<eng::UiLabel>(&child(box, "Count").addComponent<eng::UiLabel>());
        return hud;
    }

    void build(eng::Scene& s) {
        // Cameras first, so that the game manager's start comes after the follow camera's.
        eng::Object& cams = s.createObject("Cameras");
        director = &cams.addComponent<CinemachineController>();
        follow = &cams.addComponent<CameraController>();
        director->cameraController = eng::Ref<CameraController>(follow);
        director->playerCam =
            eng::Ref<eng::VirtualCamera>(&child(cams, "PlayerCam").addComponent<eng::VirtualCamera>());
        // The three positions differ on every axis, so the follow camera's offset tells which
        // camera it was taken from: (2, 15, -7) means entry 0 and (4, 18, -10) means entry 1.
        const eng::Vec3 camPositions[] = {{2, 15, -7}, {4, 18, -10}, {6, 21, -13}};
        for (int i = 0; i < 3; ++i) {
            eng::Object& cam = child(cams, "TruckCam" + std::to_string(i));
            cam.transform().setPosition(camPositions[i]);
            director->truckUpgradeCams.emplace_back(&cam.addComponent<eng::VirtualCamera>());
        }
        // Entry 0 is the choice that stands when no capacity level is saved. It must be set after
        // the loop, which fills the list.
        director->truckCam = director->truckUpgradeCams[0];

        eng::Object& uiRoot = s.createObject("UI");
        ui = &uiRoot.addComponent<UIController>();
        eng::Object& panelObj = child(uiRoot, "InGamePanel");
        panel = &panelObj.addComponent<InGamePanel>();
        ui->inGamePanel = eng::Ref<InGamePanel>(panel);
        panel->joystick =
            eng::Ref<eng::UiJoystick>(&child(panelObj, "Joystick").addComponent<eng::UiJoystick>());
        panel->money_MaterialHudBox = eng::Ref<MaterialHudBox>(&hudBox(panelObj, "MoneyBox", true));
        panel->wood_MaterialHudBox = eng::Ref<MaterialHudBox>(&hudBox(panelObj, "WreckBox", false));

        eng::Object& gmObj = s.createObject("GameManager");
        gm = &gmObj.addComponent<GameManager>();
        gm->tutorialOn = tutorialOn;
        gm->playerMoneyAmount = startMoney;
        gm->carMaxCapacity = startCapacity;
        gm->truckMoveSpeed = startSpeed;
        gm->truckDamage = startDamage;
        gm->magnetRange = 3;

        // Only the tutorial money is visible at first, which matches step 0. The cars and the
        // building begin hidden so that a test can see the game reveal them as the step number
        // grows.
        resourceCars = &s.createObject("ResourceCars");
        resourceCars->setActive(false);
        tutorialMoney = &s.createObject("TutorialMoney");
        tutorialCar = &s.createObject("TutorialCar");
        tutorialCar->setActive(false);
        upgradeBuilding = &s.createObject("UpgradeBuilding");
        upgradeBuilding->setActive(false);
        gc = &s.createObject("GameController").addComponent<GameController>();
        gc->levelIndex = startLevelIndex;
        gc->resourceCars = ref(*resourceCars);
        gc->tutorialMoney = ref(*tutorialMoney);
        gc->tutorialCar = ref(*tutorialCar);
        gc->upgradeBuilding = ref(*upgradeBuilding);

        eng::Object& truckObj = s.createObject("Truck");
        truck = &truckObj.addComponent<TruckController>();
        truck->magnet =
            eng::Ref<eng::SphereVolume>(&child(truckObj, "Magnet").addComponent<eng::SphereVolume>());
        sceneStacker = &child(truckObj, "SceneStacker");
        truck->carStacker = ref(*sceneStacker);
        truck->mesh = ref(child(truckObj, "Mesh"));
        // Two anchors are made here but three bodies below, so truck level 2 has a body without an
        // anchor of its own and stays on the scene's anchor.
        for (int i = 0; i < 2; ++i) {
            truck->carStackers.push_back(ref(child(truckObj, "Stacker" + std::to_string(i))));
            truck->baseMesh.push_back(ref(child(truckObj, "BaseMesh" + std::to_string(i))));
        }
        // The bodies begin hidden while the base meshes are visible. A saved truck level has to
        // change both lists: level 1 hides both base meshes and shows Body1 alone.
        for (int i = 0; i < 3; ++i)
            truck->truckUpgrades.push_back(ref(child(truckObj, "Body" + std::to_string(i), false)));
        eng::Object& arrowHost = child(truckObj, "TutorialIndicator");
        auto& indicator = arrowHost.addComponent<Indicator>();
        truckArrow = &child(arrowHost, "Arrow", false);
        indicator.indicatorObj = ref(*truckArrow);
        indicator.distanceToHide = 2;
        truck->tutorialIndicator = eng::Ref<Indicator>(&indicator);

        eng::Object& tutorialObj = s.createObject("Tutorial");
        tutorial = &tutorialObj.addComponent<TutorialController>();
        tutorial->activeTutorialIndex = startTutorialStep;
        tutorial->busTutorialIndexes = busSteps;
        // Without this, a second load would append nine markers behind the nine from the earlier
        // build, and index i would still give an old pointer.
        markers.clear();
        for (int i = 0; i < kMarkers; ++i) {
            eng::Object& m = s.createObject("Marker" + std::to_string(i));
            // Marker 0 stands at x = 10 and marker 8 at x = 90, so no two share a place and none
            // is at the origin.
            m.transform().setPosition(eng::Vec3(10.0f * static_cast<float>(i + 1), 0, 0));
            auto& point = m.addComponent<TutorialPoint>();
            point.tutorialPointIndex = i;
            // The view begins hidden, so a marker shows it only after something activates it.
            point.tutorialView = ref(child(m, "View", false));
            markers.push_back(&point);
        }

        if (withAnalytics) s.createObject("Analytics").addComponent<TaviEventsManager>();
    }
};

} // namespace game::test
