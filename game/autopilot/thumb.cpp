#include "game/autopilot/thumb.h"

#include <cmath>

#include "engine/camera/camera_brain.h"
#include "engine/input/input_service.h"
#include "engine/scene/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"

namespace game {

namespace {
constexpr int kStickFinger = 1;
constexpr int kButtonFinger = 2;
// How far from where it landed the thumb pushes for a full deflection, on a 1080-wide screen:
// a little beyond the stick's radius.
constexpr float kFullPush = 140;
} // namespace

float Thumb::scale() const {
    return engine_.service<eng::UiSystem>().screenSize().x / 1080.0f;
}

// Low on the screen, inside the stick's area, where a right thumb rests.
eng::Vec2 Thumb::rest() const {
    const eng::Vec2 screen = engine_.service<eng::UiSystem>().screenSize();
    return {screen.x * 0.5f, screen.y * 0.78f};
}

void Thumb::steer(eng::Vec3 from, eng::Vec3 to, float strength) {
    steerAlong(to - from, strength);
}

void Thumb::steerAlong(eng::Vec3 d, float strength) {
    const eng::Vec3 f = eng::mainCameraForward(engine_);
    const eng::Vec3 r = eng::mainCameraRight(engine_);
    // Solve d = f * v + r * h on the ground plane.
    const float det = r.x * f.z - r.z * f.x;
    if (std::abs(det) < 1e-6f) return release();
    float h = (d.x * f.z - d.z * f.x) / det;
    float v = (r.x * d.z - r.z * d.x) / det;
    const float len = std::sqrt(h * h + v * v);
    if (len < 1e-4f || !std::isfinite(len)) return release();
    h /= len;
    v /= len;
    auto& input = engine_.service<eng::InputService>();
    const eng::Vec2 base = rest();
    if (!down_) {
        input.apply(eng::PointerEvent{kStickFinger, eng::PointerPhase::Down, base});
        down_ = true;
    }
    const float push = kFullPush * scale() * std::clamp(strength, 0.15f, 1.0f);
    input.apply(eng::PointerEvent{kStickFinger, eng::PointerPhase::Move, base + eng::Vec2(h, -v) * push});
}

void Thumb::release() {
    if (!down_) return;
    engine_.service<eng::InputService>().apply(
        eng::PointerEvent{kStickFinger, eng::PointerPhase::Up, rest()});
    down_ = false;
}

bool Thumb::pressButton(const eng::Object& button) {
    const eng::UiRect* rect = button.getComponent<eng::UiRect>();
    if (!rect || !button.activeInHierarchy()) return false;
    release();
    buttonAt_ = rect->screenBox().center();
    engine_.service<eng::InputService>().apply(
        eng::PointerEvent{kButtonFinger, eng::PointerPhase::Down, buttonAt_});
    buttonDown_ = true;
    return true;
}

void Thumb::liftButton() {
    if (!buttonDown_) return;
    engine_.service<eng::InputService>().apply(
        eng::PointerEvent{kButtonFinger, eng::PointerPhase::Up, buttonAt_});
    buttonDown_ = false;
}

} // namespace game
