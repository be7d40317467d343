/*
 * Fills a place with piles one at a time, gives a pile its look when it is enabled, and takes it
 * away when swept. `sweepGarbageAround` maps the volumes it finds to piles and calls `SweepTo`,
 * which starts the flight; `update` hides the pile as it shrinks. `pickedUp` links these steps:
 * set by the taking, cleared at the hiding.
 */
#include "game/traffic/garbage.h"

#include "engine/core/log.h"
#include "engine/physics/physics_service.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/volume.h"
#include "engine/scene/engine.h"
#include "engine/scene/scene.h"
#include "engine/tween/tween.h"
#include "game/character/player_controller.h"
#include "game/truck/truck_controller.h"

namespace game {

namespace {
void removeBodies(eng::Object& pile) {
    for (eng::RigidBody* body : pile.getComponents<eng::RigidBody>())
        pile.scene().destroy(*body);
}

Garbage* pileOf(eng::Volume& volume) {
    eng::Object& o = volume.object();
    if (Garbage* g = o.getComponent<Garbage>()) return g;
    // A look's own volume stands for its pile.
    if (eng::Transform* parent = o.transform().parent()) return parent->object().getComponent<Garbage>();
    return nullptr;
}
} // namespace

GarbageItem* Garbage::worn(int i) const {
    if (i < 0 || i >= static_cast<int>(garbageItems.size()) || !garbageItems[i]) return nullptr;
    if (!garbageItems[i]->object().isTemplate()) return garbageItems[i].get();
    // `clones_` stays empty until a template look is first worn, hence its own bounds test.
    return i < static_cast<int>(clones_.size()) ? clones_[i].get() : nullptr;
}

void Garbage::onEnable() {
    if (garbageItems.empty()) return;
    // The upper bound is exclusive: three looks give index 0, 1 or 2.
    const int index = engine().random().range(0, static_cast<int>(garbageItems.size()));
    const eng::Ref<GarbageItem>& look = garbageItems[index];
    if (!look) return;
    if (!look->object().isTemplate()) {
        look->object().setActive(true);
        return;
    }
    // A template look is worn as a clone at the template's own place under the pile.
    if (GarbageItem* clone = worn(index)) {
        clone->object().setActive(true);
        return;
    }
    eng::Object& o = scene().instantiate(look->object(), &transform());
    o.setActive(true);
    GarbageItem* item = o.getComponent<GarbageItem>();
    if (!item) return;
    item->garbageScript = eng::Ref<Garbage>(this);
    // Sized to match `garbageItems` so one index serves both lists: with 5 entries and pick 3,
    // only slot 3 is filled.
    if (clones_.size() < garbageItems.size()) clones_.resize(garbageItems.size());
    clones_[index] = eng::Ref<GarbageItem>(item);
}

// Relies on `onEnable` having picked a look; with none active, `garbageAmount` keeps its value.
void Garbage::start() {
    for (int i = 0; i < static_cast<int>(garbageItems.size()); ++i)
        if (const GarbageItem* look = worn(i); look && look->object().activeInHierarchy())
            garbageAmount = look->garbageAmount;
}

void Garbage::update() {
    // A pile swept at scale 1 passes 0.55 on its way to 0.2, so it hides before the tween ends.
    if (pickedUp && transform().localScale().x < kHideScale) {
        pickedUp = false;
        object().setActive(false);
    }
}

void Garbage::GoToPlayer() {
    pickedUp = true;
    removeBodies(object());
    transform().setParent(&TruckController::instance->carStacker->transform(), true);
}

bool Garbage::SweepTo(eng::Object& sweeper) {
    if (pickedUp) return false;
    pickedUp = true;
    removeBodies(object());
    // No second sweep and no more pushing while it flies.
    for (eng::Volume* volume : object().getComponents<eng::Volume>())
        volume->setEnabled(false);
    // The target is the sweeper's position at this moment; the flight does not follow it
    // afterwards.
    eng::tween::move(object(), sweeper.transform().position(), kSweepSeconds);
    eng::tween::scale(object(), 0.2f, kSweepSeconds);
    // Removed by time, not by the tween: the pile hides itself on the way and a hidden
    // object's tweens are no promise.
    scene().destroy(object(), kSweepSeconds + 0.1f);
    return true;
}

int sweepGarbageAround(eng::Object& sweeper, float radius, std::vector<eng::Volume*>& found) {
    eng::PhysicsService& physics = sweeper.engine().service<eng::PhysicsService>();
    int swept = 0;
    physics.overlapSphere(sweeper.transform().position(), radius, eng::LayerMask::all(), found);
    for (eng::Volume* volume : found) {
        Garbage* pile = pileOf(*volume);
        // A pile can turn up twice, through its own volume and its look's; `SweepTo` refuses the
        // second time, so it counts once.
        if (!pile || !pile->SweepTo(sweeper)) continue;
        ++swept;
        PlayerController* player = PlayerController::instance.get();
        if (player && player->randTextGarbagePopUpPrefab && player->randTextGarbagePopUpPoint)
            player->SpawnRandGarbageTextPopup("+1");
    }
    return swept;
}

void GarbagePlace::start() {
    // The + 1 lets 79 be drawn, as the bound itself is excluded.
    randomNumber = engine().random().range(kMinPiles, kMaxPiles + 1);
    eng::startRoutine(*this, GarbageSpawner());
}

eng::Routine GarbagePlace::GarbageSpawner() {
    if (!garbagePrefab) {
        eng::log::error("GarbagePlace " + object().name() + " has no garbagePrefab");
        co_return;
    }
    for (int i = 0; i < randomNumber; ++i) {
        if (!garbagePrefab) co_return;
        scene().instantiate(*garbagePrefab, &transform());
        // Spreads the work over time: 60 piles take about 3 seconds, during which the prefab may
        // vanish, hence the test on each pass.
        co_await eng::WaitRealSeconds{0.05f};
    }
}

} // namespace game
