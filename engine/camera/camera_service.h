#pragma once
// Keeps the engine's virtual cameras and brains, picks the live camera and runs the brains
// that update with the physics step.

#include <cstdint>

#include "engine/camera/camera_brain.h"
#include "engine/camera/virtual_camera.h"
#include "engine/scene/ref_list.h"
#include "engine/scene/service.h"

namespace eng {

class Engine;

class CameraService : public Service {
public:
    static constexpr int kOrder = ServiceOrder::kCamera;
    explicit CameraService(Engine& engine) : engine_(engine) {}
    void onStage(Stage stage) override;

    void add(VirtualCamera& camera) { cameras_.add(camera); }
    void remove(VirtualCamera& camera) { cameras_.remove(camera); }
    void add(CameraBrain& brain) { brains_.add(brain); }
    void remove(CameraBrain& brain) { brains_.remove(brain); }
    std::uint64_t nextStamp() { return ++stamp_; }

    // The highest priority among active, enabled cameras; ties go to the higher stamp.
    VirtualCamera* pickLive() const;
    CameraBrain* mainBrain() const;
    // Moves follow cameras and advances noise, once per update pass however many brains ask.
    void prepare(float deltaTime, bool fixedStep);

private:
    Engine& engine_;
    RefList<VirtualCamera> cameras_;
    RefList<CameraBrain> brains_;
    std::uint64_t stamp_ = 0;
    std::uint64_t fixedSteps_ = 0;
    struct Pass {
        bool fixed = false;
        std::uint64_t id = 0;
        bool operator==(const Pass&) const = default;
    };
    Pass lastPass_{false, ~0ull};
};

} // namespace eng
