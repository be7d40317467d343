#pragma once
// Canvases and rectangles. A canvas is the root of a tree of UI objects; every UI object
// below it carries a UiRect that places it in its parent's rectangle. Objects in the tree
// without a UiRect fill their parent. Children are drawn after (on top of) their parents,
// siblings in child order.
//
// The layout keeps each UiRect's transform in step: its local position is the pivot's
// distance from the parent's pivot and its local scale scales it (and its children) about
// the pivot. On a screen canvas, world positions of UI objects are therefore screen pixels
// from the bottom-left corner, y up, and tweens that move or scale UI objects work: a move
// of the transform shifts the rectangle's offset by as much. The rectangle decides where an
// object first stands, so a position given to a UI object in a scene file is not read. Rotations
// of UI objects are not drawn.

#include <cstdint>

#include "engine/scene/component.h"
#include "engine/ui/layout.h"

namespace eng {

enum class UiCanvasMode : std::uint8_t {
    Screen, // covers the screen, drawn over the scene
    World,  // a flat panel in the world, placed by the canvas object's transform, `size` units
            // wide and high around the object's origin (a local scale of 0.01 makes 100 units a
            // metre); drawn with depth against the scene, not clickable
    Pinned, // a screen panel of `size` units centred where the canvas object's position is
            // seen on screen (through the UI system's projector); hidden while it is behind the camera.
            // Its objects' world positions are not places in the world, so move them by offset.
};

class UiCanvas final : public Cloneable<UiCanvas, Component> {
public:
    UiCanvasMode mode = UiCanvasMode::Screen;
    Vec2 referenceResolution{1080, 1920};
    UiScaleMode scaleMode = UiScaleMode::MatchWidth;
    int sortOrder = 0;       // screen and pinned canvases: higher ones are drawn over lower ones
    Vec2 size{100, 100};     // World and Pinned
    bool faceCamera = false; // World: turned to face the camera (see UiSystem::setCameraRotation)

    // From the last layout: screen pixels per canvas unit (1 for World), the canvas's own box in
    // canvas units, and whether it was laid out at all.
    float scale() const { return scale_; }
    const UiBox& rootBox() const { return root_; }
    bool shown() const { return shown_; }
    // Screen pixels (top-left origin, y down) to canvas units and back; Screen and Pinned only.
    Vec2 screenToCanvas(Vec2 screen) const {
        return {screen.x / scale_, (screenHeight_ - screen.y) / scale_};
    }
    Vec2 canvasToScreen(Vec2 canvas) const { return {canvas.x * scale_, screenHeight_ - canvas.y * scale_}; }

    void onEnable() override;
    void onDisable() override;

private:
    friend class UiSystem;
    float scale_ = 1;
    float screenHeight_ = 0;
    UiBox root_;
    bool shown_ = false;
};

class UiRect final : public Cloneable<UiRect, Component> {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 size{100, 100}; // see UiLayout
    Vec2 offset{0, 0};

    UiLayout layout() const { return {anchorMin, anchorMax, pivot, size, offset}; }
    void setLayout(const UiLayout& l);
    // Anchors on the parent's corners, no grow and no offset: the parent's box exactly.
    void stretch() { setLayout({{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}); }

    // From the last layout, in canvas units: the box as laid out, then after the local scales
    // of this object and its ancestors (what is drawn and hit).
    bool laidOut() const { return laidOut_; }
    const UiBox& layoutBox() const { return layoutBox_; }
    const UiBox& box() const { return box_; }
    Vec2 pivotPoint() const { return pivotPoint_; }
    // The drawn box in screen pixels, top-left corner and size, y down (screen and pinned canvases).
    const UiBox& screenBox() const { return screenBox_; }
    UiCanvas* canvas() const { return canvas_.get(); }

    // Sets the offset so that the pivot lands on this canvas point (in the parent's unscaled units).
    void placePivotAt(Vec2 canvasPoint);

private:
    friend class UiSystem;
    UiBox parentBox_;
    UiBox layoutBox_;
    UiBox box_;
    UiBox screenBox_;
    Vec2 anchorPoint_{0, 0};
    Vec2 pivotPoint_{0, 0};
    bool laidOut_ = false;
    Ref<UiCanvas> canvas_;
    // The local position the layout last wrote, to tell a move of the transform from its own.
    Vec2 writtenLocal_{0, 0};
    bool written_ = false;
};

// Marks a UI object whose parent box is cut to the screen's safe area before its own anchors
// apply (screen canvases). HUD panels sit under one; full-screen backgrounds do not.
class UiSafeArea final : public Cloneable<UiSafeArea, Component> {};

} // namespace eng
