#pragma once
// The UI service: lays out every canvas, routes pointer and key events to buttons and the
// joystick, and lists what to draw. The platform tells it the screen's size and safe area;
// the renderer gives it a text measurer and a projector and reads the draw list each frame.
//
// Events come from the engine's one input state (engine/input): the UI handles the frame's
// events at the start of the frame (the input stage), after a fresh layout, so button
// notifications run inside the frame like every other notification, and it reads the keys
// held there for the joystick's key axes.
// A pointer that goes down is held by what it landed on until it goes up: the topmost button
// or pointer-blocking image under it (later in the hierarchy and higher canvases on top), or,
// when there is none, the topmost joystick zone under it.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/input/input_state.h"
#include "engine/scene/ref_list.h"
#include "engine/scene/service.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphics.h"
#include "engine/ui/joystick.h"
#include "engine/ui/text_measurer.h"
#include "engine/ui/ui_draw_list.h"

namespace eng {

class Engine;

class UiSystem : public Service {
public:
    static constexpr int kOrder = ServiceOrder::kUi;
    // A world point to screen pixels (top-left origin, y down) and the depth along the
    // camera's view; nullopt for a point behind the camera.
    using Projector = std::function<std::optional<Vec3>(Vec3 world)>;

    // The most of the screen's height a world canvas is drawn over, however near the camera.
    static constexpr float kWorldSignShare = 0.15f;

    explicit UiSystem(Engine& engine);
    void onStage(Stage stage) override;

    void setScreen(Vec2 sizePixels, UiInsets safeArea = {});
    Vec2 screenSize() const { return screen_; }
    const UiInsets& safeArea() const { return insets_; }
    // Not owned; null restores the fixed-advance stand-in.
    void setTextMeasurer(const TextMeasurer* measurer) { measurer_ = measurer; }
    const TextMeasurer& textMeasurer() const { return measurer_ ? *measurer_ : fallback_; }
    void setProjector(Projector projector) { projector_ = std::move(projector); }
    // The camera's world rotation, for world canvases and sprites that face the camera; until
    // it is set they keep their objects' own rotation.
    void setCameraRotation(Quat rotation) { cameraRotation_ = rotation; }

    // Every text on a screen canvas is drawn this many times its size (a player's larger
    // text); a text its box cannot hold at that size shrinks to fit as any other does.
    void setTextScale(float scale) { textScale_ = scale > 0 ? scale : 1.0f; }
    float textScale() const { return textScale_; }

    // Recomputes every rectangle; hit tests and the draw list use the latest one.
    void layout();
    // Lays out and fills `out` (emptied first).
    void buildDrawList(UiDrawList& out);
    // What a pointer going down at this screen point would go to; empty over nothing.
    Component* hitTest(Vec2 screenPoint) const;

    // Canvases and sprites announce themselves while enabled.
    void addCanvas(UiCanvas& canvas);
    void removeCanvas(UiCanvas& canvas);
    void addSprite(UiSprite& sprite);
    void removeSprite(UiSprite& sprite);

private:
    enum class HitKind { Button, Blocker, Joystick };
    struct Hit {
        Ref<Component> target;
        HitKind kind;
        UiBox screenBox; // top-left corner and size, y down
        Ref<UiCanvas> canvas;
    };
    struct Capture {
        int pointer;
        Ref<Component> target;
        HitKind kind;
        Ref<UiCanvas> canvas;
    };
    struct Affine {
        Vec2 scale{1, 1};
        Vec2 offset{0, 0};
        Vec2 apply(Vec2 p) const { return offset + scale * p; }
        UiBox apply(const UiBox& b) const;
    };
    struct Walk;

    void run(UiDrawList* out);
    void layoutCanvas(UiCanvas& canvas, UiDrawList* out);
    void layoutChildren(Object& parent, const UiBox& box, Vec2 pivotPoint, const Affine& affine, Walk& walk);
    void emit(Object& object, const UiBox& drawn, const Affine& affine, Walk& walk);
    void emitWorldSprite(UiSprite& sprite, UiDrawList& out);
    // `heightUnits`: a world canvas's height, which is kept within kWorldSignShare of the screen.
    Mat4 worldLayerTransform(const Transform& t, bool faceCamera, float heightUnits = 0) const;
    // Lays out and handles the frame's events from the input state.
    void processInput();
    void handle(const PointerEvent& event);
    void pressShortcut(Key key);
    const Hit* hitAt(Vec2 screenPoint) const;
    void endCapture(std::size_t index, const PointerEvent& event);

    Engine& engine_;
    Vec2 screen_{1080, 1920};
    float textScale_ = 1.0f;
    UiInsets insets_;
    const TextMeasurer* measurer_ = nullptr;
    FixedAdvanceMeasurer fallback_;
    Projector projector_;
    std::optional<Quat> cameraRotation_;
    RefList<UiCanvas> canvases_;
    RefList<UiSprite> sprites_;
    const InputState& input_;
    std::vector<Capture> captures_;

    // Scratch of each layout pass, kept so a pass allocates nothing once warm.
    std::vector<UiCanvas*> worldCanvases_, screenCanvases_;

    // From the latest layout.
    std::vector<Hit> hits_;
    std::vector<Ref<UiJoystick>> joysticks_;
    bool stale_ = true;
    std::optional<int> drawnFrame_; // the frame whose draw list was laid out last
};

} // namespace eng
