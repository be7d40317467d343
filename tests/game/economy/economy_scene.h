/*
 * Lets a test start from a wired town instead of building one: SetUp creates the objects and
 * connects their references before any frame runs. Tests then change the managers' fields, put the
 * tutorial on a step or load wrecks, and advance time with frames or seconds. Derived fixtures add
 * their own buildings on top with make and ref. The members are plain pointers into the scene that
 * the tests share with the components, so a change made through them is seen at once.
 */
#pragma once
// A small town economy built in code: the managers (values only; their own start
// sequences are not under test), the HUD counters, the truck with its wreck stack, bag
// pile, body and mover, the character, the camera director, the tutorial with markers for
// steps 0 to 8, and a money template, on the shared game fixture's store and devices.
// Frames are 0.02 s, so each frame runs exactly one physics step.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/camera/virtual_camera.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/volume.h"
#include "engine/ui/graphics.h"
#include "engine/ui/joystick.h"
#include "game/camera/cinemachine_controller.h"
#include "game/character/player_controller.h"
#include "game/core/game_controller.h"
#include "game/core/game_manager.h"
#include "game/economy/money_item.h"
#include "game/truck/truck_controller.h"
#include "game/ui/in_game_panel.h"
#include "game/ui/indicator.h"
#include "game/ui/material_hud_box.h"
#include "game/ui/tutorial_controller.h"
#include "game/ui/tutorial_point.h"
#include "game/ui/ui_controller.h"
#include "tests/game/game_fixture.h"

namespace game::test {

// Far enough from the truck and the character that no volume there meets theirs.
inline constexpr eng::Vec3 kAway{0, 0, -60};

struct EconomyScene : ::testing::Test, test::GameFixture {
    // Frames of one physics step each (50 a second).
    EconomyScene() : GameFixture(50) {}

    // These are null until SetUp has run and own nothing; the objects belong to the scene.
    GameManager* gm = nullptr;
    GameController* gc = nullptr;
    InGamePanel* panel = nullptr;
    TruckController* truck = nullptr;
    eng::Object* truckObject = nullptr;
    eng::CharacterMover* mover = nullptr;
    eng::Object* stack = nullptr; // the truck's wreck stack
    eng::Object* bags = nullptr;
    PlayerController* player = nullptr;
    eng::Object* moneyReceivePoint = nullptr;
    CinemachineController* director = nullptr;
    TutorialController* tutorial = nullptr;
    eng::Object* moneyTemplate = nullptr;

    // Without a parent the local position is also the world position.
    eng::Object& make(const std::string& name, eng::Object* parent = nullptr,
                      eng::Vec3 local = eng::Vec3(0)) {
        eng::Object& o = scene().createObject(name, parent ? &parent->transform() : nullptr);
        o.transform().setLocalPosition(local);
        return o;
    }
    template <class T> static eng::Ref<T> ref(T& target) { return eng::Ref<T>(&target); }

    // A fixture that overrides this has to call it before its own set-up, as the exchange tests
    // do, because they go on to use gm and moneyTemplate.
    void SetUp() override {
        eng::Object& managers = make("Managers");
        gm = &managers.addComponent<GameManager>();
        // Switched off before the first frame, so the values below stay as set until a test or a
        // component changes them. The fields can be read and written all the same.
        gm->setEnabled(false);
        gm->playerMoneyAmount = 100;
        gm->carMaxCapacity = 10;
        gm->moneyCountPerTransfer = 5;
        gm->duplicationOfMoneyTransferInSeconds = 1;
        gm->sendMoneyEverySeconds = 0.1f;
        gm->materialTransferJumpPower = 2;
        gm->materialTransferJumpCount = 1;
        // The construction tests depend on this number: their completion check comes after 0.6 ×
        // 0.5 = 0.3 s, so changing it shifts the frames they wait for.
        gm->materialBoxTransferTime = 0.5f;
        gm->materialBoxShredderDownTime = 0.3f;
        gm->delayOnTriggerPreparing = 1;
        gm->delayOnPortPreparing = 1;
        // One wreck per batch is just the base value; the exchange tests raise it to 2 or 3 before
        // they start the intake.
        gm->boxCountPerExchange = 1;
        gm->duplicationOfMaterialTransferInSeconds = 1;
        gm->hapticManager.haptics = {
            {"Money Pickup", 11}, {"Build Action", 12}, {"CarThrow", 13}, {"Upgrade Action", 14}};
        gc = &managers.addComponent<GameController>();
        gc->setEnabled(false);

        moneyTemplate = &scene().createTemplate("Money");
        moneyTemplate->setTag("Money");
        moneyTemplate->addComponent<MoneyItem>();
        moneyTemplate->addComponent<eng::RigidBody>();
        eng::BoxVolume& moneyBox = moneyTemplate->addComponent<eng::BoxVolume>();
        moneyBox.setTrigger(true);
        // The trigger starts switched off, so money cannot be touched until something enables its
        // volume.
        moneyBox.setEnabled(false);
        gc->moneyPrefab = ref(*moneyTemplate);

        eng::Object& hud = make("HUD");
        UIController& ui = hud.addComponent<UIController>();
        eng::Object& panelObject = make("InGamePanel", &hud);
        panel = &panelObject.addComponent<InGamePanel>();
        ui.inGamePanel = ref(*panel);
        panel->joystick = ref(make("Joystick", &panelObject).addComponent<eng::UiJoystick>());
        panel->money_MaterialHudBox = ref(hudBox(panelObject, "MoneyBox"));
        panel->wood_MaterialHudBox = ref(hudBox(panelObject, "WreckBox"));

        eng::Object& cams = make("Cameras");
        director = &cams.addComponent<CinemachineController>();
        // Makes a camera transition last long enough for a test to find it still in progress a few
        // frames after it began.
        director->transitionSeconds = 1;
        director->playerCam = ref(make("PlayerCam", &cams).addComponent<eng::VirtualCamera>());
        director->truckCam = ref(make("TruckCam", &cams).addComponent<eng::VirtualCamera>());
        director->unlockerCam = ref(make("UnlockerCam", &cams).addComponent<eng::VirtualCamera>());

        truckObject = &make("Truck");
        mover = &truckObject->addComponent<eng::CharacterMover>();
        truck = &truckObject->addComponent<TruckController>();
        truck->controllingByPlayer = true;
        truck->magnet = ref(make("Magnet", truckObject).addComponent<eng::SphereVolume>());
        truck->magnet->setTrigger(true);
        truck->mesh = ref(make("Mesh", truckObject));
        truck->particleParent = ref(make("ParticleParent", truckObject, eng::Vec3(0, 2, 0)));
        // The wreck stack and the bag pile are separate children of the truck, so their child
        // counts can be checked independently.
        stack = &make("Stack", truckObject, eng::Vec3(0, 1, 0));
        truck->carStacker = ref(*stack);
        bags = &make("Bags", truckObject, eng::Vec3(0, 1, -2));
        truck->plasticBagsOnTruck = ref(*bags);
        eng::Object& popup = scene().createTemplate("Popup");
        scene().createObject("Label", &popup.transform()).addComponent<eng::UiLabel>();
        truck->randTextPopUpPrefab = ref(popup);
        truck->randTextPopUpPoint = ref(make("PopupPoint", truckObject, eng::Vec3(0, 3, 0)));
        eng::Object& truckArrowHost = make("TruckArrow", truckObject);
        Indicator& truckArrow = truckArrowHost.addComponent<Indicator>();
        truckArrow.indicatorObj = ref(make("Arrow", &truckArrowHost));
        truck->tutorialIndicator = ref(truckArrow);

        // Placed away from the truck at the origin, so the two do not start inside each other.
        eng::Object& playerObject = make("Player", nullptr, eng::Vec3(5, 0, 5));
        player = &playerObject.addComponent<PlayerController>();
        moneyReceivePoint = &make("MoneyReceivePoint", &playerObject, eng::Vec3(0, 1, 0));
        player->moneyReceivePoint = ref(*moneyReceivePoint);

        eng::Object& tutorialObject = make("Tutorial");
        tutorial = &tutorialObject.addComponent<TutorialController>();
        // Must list the same steps as the marker loop below; a step added to one needs its
        // counterpart in the other.
        tutorial->busTutorialIndexes = {0, 1, 2, 3, 4, 5, 6, 7, 8};
        for (int i = 0; i < 9; ++i) {
            // The markers stand at x = 100, 110 and so on up to 180, far from the truck and the
            // player, so neither reaches one by accident.
            eng::Object& marker =
                make("Marker" + std::to_string(i), nullptr, eng::Vec3(100.0f + 10.0f * i, 0, 0));
            TutorialPoint& point = marker.addComponent<TutorialPoint>();
            point.tutorialPointIndex = i;
            point.tutorialView = ref(make("View", &marker));
            // Views start hidden, so a visible one shows that its step was selected.
            point.tutorialView->setActive(false);
        }
    }

    // Puts the tutorial on `step`, with its marker shown.
    void tutorialAt(int step) {
        // The index is set before the search so that the search works on the new step.
        tutorial->activeTutorialIndex = step;
        tutorial->FindActiveTutorialPoint();
    }

    // `n` wrecks on the truck's stack, bottom first.
    std::vector<eng::Object*> wrecks(int n) {
        std::vector<eng::Object*> out;
        for (int i = 0; i < n; ++i) {
            // Read again on each pass because the stack has just grown. Names and heights
            // therefore go on from what is already there: with two wrecks loaded, the next is
            // "Wreck2" at height 2.
            const int k = stack->transform().childCount();
            out.push_back(&make("Wreck" + std::to_string(k), stack, eng::Vec3(0, static_cast<float>(k), 0)));
        }
        // The managers keep their own count beside the stack's children. Both have to rise
        // together, since the exchange intake lowers the count as it takes wrecks off, and the
        // tests expect it to reach 0.
        gm->playerCarAmount += n;
        return out;
    }

    std::string moneyText() const { return panel->money_MaterialHudBox->countTxt->text; }

    void frames(int n) { runner.stepFrames(n); }
    // Adding 0.5 rounds to the nearest frame, so a quotient a hair below a whole number does not
    // lose one: 0.26 s gives 13 frames even if the division yields 12.999. Meant for times of zero
    // or more.
    void seconds(double s) { frames(static_cast<int>(s / 0.02 + 0.5)); }

private:
    MaterialHudBox& hudBox(eng::Object& parent, const std::string& name) {
        eng::Object& box = make(name, &parent);
        MaterialHudBox& hud = box.addComponent<MaterialHudBox>();
        // The label has to exist before a count is shown; moneyText reads this same label back.
        hud.countTxt = ref(make("Count", &box).addComponent<eng::UiLabel>());
        return hud;
    }
};

} // namespace game::test
