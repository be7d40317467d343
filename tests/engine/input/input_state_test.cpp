/*
 * Checks how input events become per-frame state, first on a bare InputState and then through the
 * InputService of a running engine. Applying an event changes what is held or down at once, while
 * the event list waits for the next beginFrame, which also replaces the news of the frame before.
 * In the engine test, engine.frame() brings about that turn.
 */
#include <gtest/gtest.h>

#include "engine/input/input_service.h"
#include "engine/input/input_state.h"
#include "engine/scene/engine.h"

namespace eng {
namespace {

TEST(Input, KeyPressHoldRelease) {
    InputState in;
    in.apply(KeyEvent{Key::W, true, false});
    EXPECT_TRUE(in.keyHeld(Key::W));
    in.beginFrame();
    EXPECT_TRUE(in.keyPressed(Key::W));
    in.apply(KeyEvent{Key::W, true, true}); // auto-repeat is not a new press
    in.beginFrame();
    // The first press was news for the previous frame only, and the repeat adds no new one, though
    // the key still counts as held.
    EXPECT_FALSE(in.keyPressed(Key::W));
    EXPECT_TRUE(in.keyHeld(Key::W));
    in.apply(KeyEvent{Key::W, false, false});
    in.beginFrame();
    EXPECT_TRUE(in.keyReleased(Key::W));
    EXPECT_FALSE(in.keyHeld(Key::W));
    in.apply(KeyEvent{Key::Unknown, true, false});
    EXPECT_FALSE(in.keyHeld(Key::Unknown));
}

TEST(Input, PointersFollowDownMoveUp) {
    InputState in;
    in.apply(PointerEvent{1, PointerPhase::Down, {10, 20}});
    in.apply(PointerEvent{2, PointerPhase::Down, {100, 200}});
    in.apply(PointerEvent{1, PointerPhase::Move, {15, 25}});
    in.apply(PointerEvent{7, PointerPhase::Move, {0, 0}});    // never went down: ignored
    in.apply(PointerEvent{2, PointerPhase::Down, {90, 190}}); // its release was lost: starts over
    // Pointer 7 gets no entry, and the second Down of pointer 2 replaces its old entry instead of
    // adding a third.
    ASSERT_EQ(in.pointers().size(), 2u);
    EXPECT_EQ(in.pointer(2)->downPosition, Vec2(90, 190));
    auto p = in.pointer(1);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->position, Vec2(15, 25));
    EXPECT_EQ(p->downPosition, Vec2(10, 20));
    EXPECT_TRUE(in.events().empty()) << "news for the next frame";
    in.beginFrame();
    // Five events went in, but the ignored move of pointer 7 is not passed on: two Downs, a Move
    // and another Down remain.
    EXPECT_EQ(in.events().size(), 4u);
    in.beginFrame();
    EXPECT_TRUE(in.events().empty());
    in.apply(PointerEvent{1, PointerPhase::Up, {15, 25}});
    // The pointer is gone as soon as its Up is applied, without waiting for beginFrame.
    EXPECT_FALSE(in.pointer(1));
    EXPECT_TRUE(in.pointer(2));
}

TEST(Input, ReleaseAllCancelsEverything) {
    InputState in;
    in.apply(KeyEvent{Key::Left, true, false});
    in.apply(PointerEvent{kMousePointer, PointerPhase::Down, {5, 5}});
    // Uses up the press and the Down, so that the next frame holds just what releaseAll adds.
    in.beginFrame();
    in.releaseAll();
    in.beginFrame();
    EXPECT_FALSE(in.keyHeld(Key::Left));
    EXPECT_TRUE(in.keyReleased(Key::Left));
    EXPECT_TRUE(in.pointers().empty());
    // The key's release comes first and the pointer's cancel second, hence index 1 below.
    ASSERT_EQ(in.events().size(), 2u);
    const auto* cancel = std::get_if<PointerEvent>(&in.events()[1]);
    ASSERT_TRUE(cancel);
    EXPECT_EQ(cancel->phase, PointerPhase::Cancel);
}

// A window that is paused runs no frames while it lets go of everything: those events are
// the next frame's news, however many polls went by in between.
TEST(Input, EventsBetweenFramesWaitForTheNextFrame) {
    Engine engine;
    InputService& input = engine.service<InputService>();
    input.apply(KeyEvent{Key::Up, true, false});
    input.apply(PointerEvent{1, PointerPhase::Down, {1, 1}});
    input.apply(WheelEvent{{0, 2}});
    input.state().releaseAll();
    input.apply(WheelEvent{{0, 1}});
    EXPECT_TRUE(input.state().events().empty());
    engine.virtualClock()->advance(0.02);
    engine.frame();
    EXPECT_EQ(input.state().events().size(), 6u); // with the key's release and the pointer's cancel
    // A press and a release between two frames are both reported, so a short tap is not lost even
    // though the key is no longer held.
    EXPECT_TRUE(input.state().keyPressed(Key::Up));
    EXPECT_TRUE(input.state().keyReleased(Key::Up));
    EXPECT_FALSE(input.state().keyHeld(Key::Up));
    // Wheel steps within one frame add up: 2 before the release and 1 after it give 3.
    EXPECT_EQ(input.state().wheel(), Vec2(0, 3));
    engine.virtualClock()->advance(0.02);
    engine.frame();
    EXPECT_TRUE(input.state().events().empty());
    EXPECT_FALSE(input.state().keyPressed(Key::Up));
    EXPECT_EQ(input.state().wheel(), Vec2(0));
}

} // namespace
} // namespace eng
