#pragma once
// The engine's physics service: one physics world for the scene's volumes, movers and
// rigid bodies. Each physics step it takes the objects' poses and the components' fields,
// simulates, writes the bodies' poses back to their objects, and then delivers the trigger
// enters and exits (exits first) to the behaviours.
//
// Queries see the volumes as the last physics step left them (and what `syncTransforms`
// pushed since); objects moved in between are seen at the next step. They count trigger
// volumes unless told not to.

#include <memory>
#include <vector>

#include "engine/core/layer.h"
#include "engine/physics/world.h"
#include "engine/scene/engine.h"

namespace eng {

class Volume;
class RigidBody;

class PhysicsService : public Service {
public:
    static constexpr int kOrder = ServiceOrder::kPhysics;
    explicit PhysicsService(Engine& engine);
    ~PhysicsService() override;

    PhysicsWorld& world() { return world_; }
    const PhysicsWorld& world() const { return world_; }

    void setLayersCollide(int a, int b, bool collide) { world_.setLayersCollide(a, b, collide); }
    bool layersCollide(int a, int b) const { return world_.layersCollide(a, b); }

    bool checkBox(Vec3 center, Vec3 halfExtents, LayerMask mask,
                  QueryTriggers t = QueryTriggers::Include) const;
    bool checkOrientedBox(Vec3 center, Vec3 halfExtents, Quat rotation, LayerMask mask,
                          QueryTriggers t = QueryTriggers::Include) const;
    bool checkSphere(Vec3 center, float radius, LayerMask mask,
                     QueryTriggers t = QueryTriggers::Include) const;
    std::vector<Volume*> overlapBox(Vec3 center, Vec3 halfExtents, LayerMask mask,
                                    QueryTriggers t = QueryTriggers::Include) const;
    std::vector<Volume*> overlapOrientedBox(Vec3 center, Vec3 halfExtents, Quat rotation, LayerMask mask,
                                            QueryTriggers t = QueryTriggers::Include) const;
    std::vector<Volume*> overlapSphere(Vec3 center, float radius, LayerMask mask,
                                       QueryTriggers t = QueryTriggers::Include) const;
    // The same query into the caller's list (cleared first): a query made every frame allocates
    // nothing once the list has grown.
    void overlapSphere(Vec3 center, float radius, LayerMask mask, std::vector<Volume*>& out,
                       QueryTriggers t = QueryTriggers::Include) const;

    // Pushes every object's current pose and every component's fields into the world now.
    void syncTransforms();

    // The component behind a world volume; null when it is gone.
    Volume* volumeOf(VolumeId id) const;

    void onStage(Stage stage) override;

    // For the components.
    void addVolume(Volume& v);
    void enableVolume(Volume& v, bool enabled);
    void removeVolume(Volume& v);
    void addBody(RigidBody& b);
    void removeBody(RigidBody& b);
    void pushBody(RigidBody& b);
    void pushVolume(Volume& v);
    // The next step pushes `v` (not queued yet).
    void queueVolume(Volume& v);
    // Volumes below `object` look again for the body and mover they belong to.
    void ownersChanged(Object& object);

private:
    void pushChanged();
    void writeBack();
    void deliverAll();
    void deliver(const TriggerEvent& e);
    void refreshOwner(Volume& v);
    VolumeDesc describe(const Volume& v) const;
    std::vector<Volume*> resolve(const std::vector<VolumeId>& ids) const;

    Engine& engine_;
    PhysicsWorld world_;
    std::vector<Volume*> volumes_;
    std::vector<RigidBody*> bodies_;
    std::vector<Volume*> queued_; // changed since the last push, each once
    // The receiving components of a trigger delivery, one list per nesting level (a handler that
    // switches a volume off delivers its exits from inside), kept so delivering allocates nothing.
    std::vector<std::unique_ptr<std::vector<Ref<Component>>>> deliverScratch_;
    std::size_t deliverDepth_ = 0;
    mutable std::vector<VolumeId> queryIds_; // filled and read within one query
};

} // namespace eng
