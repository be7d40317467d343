#pragma once
// Keeps the save's losses to a power cut small: at the end of every frame it lets the save
// system sync the store once its oldest unsynced commit is a few seconds of play old.

#include "engine/scene/engine.h"
#include "engine/scene/service.h"

namespace game {

class SaveSync : public eng::Service {
public:
    static constexpr int kOrder = eng::ServiceOrder::kGame;
    explicit SaveSync(eng::Engine& engine) : engine_(engine) {}
    void onStage(eng::Stage stage) override;

private:
    eng::Engine& engine_;
};

} // namespace game
