/*
 * Drives InputState with hand-made key and pointer events, in the order a frame loop would:
 * beginFrame first, then the events of that frame. Pressed and released flags and the event list
 * last for one frame, while held keys and pointers that are down carry over until they are
 * released.
 */
#include <gtest/gtest.h>

#include "engine/render/input.h"

namespace eng {
namespace {

TEST(Input, KeyPressHoldRelease) {
    InputState in;
    in.beginFrame();
    in.apply(KeyEvent{Key::W, true, false});
    EXPECT_TRUE(in.keyPressed(Key::W));
    EXPECT_TRUE(in.keyHeld(Key::W));
    in.beginFrame();
    in.apply(KeyEvent{Key::W, true, true}); // auto-repeat is not a new press
    EXPECT_FALSE(in.keyPressed(Key::W));
    EXPECT_TRUE(in.keyHeld(Key::W));
    in.beginFrame();
    in.apply(KeyEvent{Key::W, false, false});
    EXPECT_TRUE(in.keyReleased(Key::W));
    EXPECT_FALSE(in.keyHeld(Key::W));
    // An unknown key is never recorded as held, so unmapped keys cannot get stuck down.
    in.apply(KeyEvent{Key::Unknown, true, false});
    EXPECT_FALSE(in.keyHeld(Key::Unknown));
}

TEST(Input, PointersFollowDownMoveUp) {
    InputState in;
    in.beginFrame();
    in.apply(PointerEvent{1, PointerPhase::Down, {10, 20}});
    in.apply(PointerEvent{2, PointerPhase::Down, {100, 200}});
    in.apply(PointerEvent{1, PointerPhase::Move, {15, 25}});
    in.apply(PointerEvent{7, PointerPhase::Move, {0, 0}}); // never went down: ignored
    ASSERT_EQ(in.pointers().size(), 2u);
    auto p = in.pointer(1);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->position, Vec2(15, 25));
    EXPECT_EQ(p->downPosition, Vec2(10, 20));
    // Two downs and one move were kept; the move of pointer 7 left neither a pointer nor an event.
    EXPECT_EQ(in.events().size(), 3u);
    in.beginFrame();
    EXPECT_TRUE(in.events().empty());
    in.apply(PointerEvent{1, PointerPhase::Up, {15, 25}});
    EXPECT_FALSE(in.pointer(1));
    EXPECT_TRUE(in.pointer(2));
}

TEST(Input, ReleaseAllCancelsEverything) {
    InputState in;
    in.beginFrame();
    in.apply(KeyEvent{Key::Left, true, false});
    in.apply(PointerEvent{kMousePointer, PointerPhase::Down, {5, 5}});
    // The new frame drops the two down events, so the list below holds just what releaseAll adds:
    // the key release at index 0, then the pointer's cancel.
    in.beginFrame();
    in.releaseAll();
    EXPECT_FALSE(in.keyHeld(Key::Left));
    EXPECT_TRUE(in.keyReleased(Key::Left));
    EXPECT_TRUE(in.pointers().empty());
    ASSERT_EQ(in.events().size(), 2u);
    const auto* cancel = std::get_if<PointerEvent>(&in.events()[1]);
    ASSERT_TRUE(cancel);
    EXPECT_EQ(cancel->phase, PointerPhase::Cancel);
}

} // namespace
} // namespace eng
