#pragma once
// A headless engine drawn into an offscreen GL view, for tests that look at pictures. Where no
// GL context can be made (no EGL device at all), the test is skipped rather than failed.
// With SCRAP_SCREENSHOT_DIR set, every capture is also written there, named after the test.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/platform/egl/offscreen_view.h"
#include "engine/render/image.h"
#include "engine/scene/engine.h"
#include "tests/engine/engine_fixture.h"

namespace eng::test {

struct OffscreenTest : ::test::EngineTest {
    std::unique_ptr<OffscreenView> view;

    void open(int w, int h) {
        std::string error;
        view = OffscreenView::create(engine, w, h, &error, 0);
        if (!view) GTEST_SKIP() << "no GL context can be created here: " << error;
    }
    Image capture() {
        Image img = view->capture();
        if (const char* dir = std::getenv("SCRAP_SCREENSHOT_DIR"))
            writePng(img, std::string(dir) + "/" +
                              ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png");
        return img;
    }
};

} // namespace eng::test
