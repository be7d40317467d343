// Starting tweens in the steady state and advancing them must not touch the heap: the
// game starts one per physics step for every stacked wreck.

#include <gtest/gtest.h>

// The replacement pair below is malloc/free on both sides; GCC 12 cannot see that
// through inlining and warns.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <cstdlib>
#include <new>

#include "engine/tween/tween.h"

namespace {
bool counting = false;
long allocations = 0;
} // namespace

void* operator new(std::size_t size) {
    if (counting) ++allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

using namespace eng;

TEST(TweenAllocation, SteadyStateStartsAndStepsAllocateNothing) {
    Engine engine;
    tween::setDefaultUpdate(engine, UpdateMode::Physics);
    std::vector<Object*> wrecks;
    for (int i = 0; i < 20; ++i)
        wrecks.push_back(&engine.scene().createObject("wreck"));
    auto step = [&] {
        for (Object* w : wrecks)
            tween::move(*w, w->transform().position() + Vec3(0.01f, 0, 0), 0.25f);
        for (Object* w : wrecks)
            tween::punchScale(*w, Vec3(0.1f), 0.35f);
        engine.virtualClock()->advance(0.02);
        engine.frame();
    };
    for (int i = 0; i < 50; ++i)
        step(); // the pool grows to its peak
    counting = true;
    for (int i = 0; i < 50; ++i)
        step();
    counting = false;
    EXPECT_EQ(allocations, 0);
}
