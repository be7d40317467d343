/*
 * Tests derive from UiTest, build a tree under its canvas, lay it out, then compare boxes or send
 * events and look at the components. The building helpers never run a layout, so a test calls
 * ui.layout() after changing the tree or screen and before reading boxes. The event helpers run
 * the input stage themselves.
 */
#pragma once
// A headless engine with a portrait screen canvas, and helpers to build UI trees and feed
// pointer and key events through the engine's input state.

#include <gtest/gtest.h>

#include <string>

#include "engine/input/input_service.h"
#include "engine/scene/engine.h"
#include "engine/ui/ui_system.h"

namespace uitest {

using namespace eng;

// Both anchors are the same point, so size is the element's full size, whatever the parent's.
inline UiLayout at(Vec2 anchor, Vec2 pivot, Vec2 size, Vec2 offset = {0, 0}) {
    return {anchor, anchor, pivot, size, offset};
}
// With anchors on opposite corners, size is added to the parent's: (-40, -60) in 1000x2000 gives
// 960x1940, inset 20 and 30 on each side.
inline UiLayout stretched(Vec2 grow = {0, 0}) {
    return {{0, 0}, {1, 1}, {0.5f, 0.5f}, grow, {0, 0}};
}

inline void expectBox(const UiBox& b, Vec2 min, Vec2 size, const std::string& what = "") {
    EXPECT_NEAR(b.min.x, min.x, 1e-3f) << what;
    EXPECT_NEAR(b.min.y, min.y, 1e-3f) << what;
    EXPECT_NEAR(b.size.x, size.x, 1e-3f) << what;
    EXPECT_NEAR(b.size.y, size.y, 1e-3f) << what;
}

class UiTest : public ::testing::Test {
protected:
    UiTest() : ui(engine.service<UiSystem>()), input(engine.service<InputService>()) {
        ui.setScreen({1080, 1920});
        canvasObject = &engine.scene().createObject("Canvas");
        canvas = &canvasObject->addComponent<UiCanvas>();
    }

    // Without a parent the element goes directly under the canvas.
    Object& element(const std::string& name, const UiLayout& layout, Object* parent = nullptr) {
        Object& o = engine.scene().createObject(name, &(parent ? parent : canvasObject)->transform());
        o.addComponent<UiRect>().setLayout(layout);
        return o;
    }
    // The object must have a UiRect, as those from element() do.
    UiRect& rect(Object& o) { return *o.getComponent<UiRect>(); }

    // An event from the platform, handled at once by the input stage.
    void pointer(int id, PointerPhase phase, Vec2 p) {
        input.apply(PointerEvent{id, phase, p});
        engine.runStage(Stage::Input);
    }
    // A move or up must carry the id of its down; a second finger needs another id.
    void down(Vec2 p, int id = 1) { pointer(id, PointerPhase::Down, p); }
    void move(Vec2 p, int id = 1) { pointer(id, PointerPhase::Move, p); }
    void up(Vec2 p, int id = 1) { pointer(id, PointerPhase::Up, p); }
    void key(Key k, bool isDown) {
        input.apply(KeyEvent{k, isDown});
        engine.runStage(Stage::Input);
    }

    // Declared before the references below, which are bound from it during construction.
    Engine engine;
    UiSystem& ui;
    InputService& input;
    Object* canvasObject;
    UiCanvas* canvas;
};

} // namespace uitest
