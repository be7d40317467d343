// Frame times of the renderer on whatever GL the surfaceless EGL context gives (Mesa's software
// rasteriser on a machine without a GPU). `--screenshot=PATH` also saves the boxes scene.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/random.h"
#include "engine/platform/egl/headless_gl.h"
#include "engine/render/font.h"
#include "engine/render/gl.h"
#include "engine/render/renderer.h"
#include "engine/render/scene/render_components.h"
#include "engine/render/scene/render_service.h"
#include "engine/scene/engine.h"

namespace {

using namespace eng;

// Builds draw lists in code and times how long the renderer takes to finish each one in an
// offscreen target of 540 by 960. main creates the GL context first, then the renderer and the
// font, and publishes those two through the global pointers below, so a benchmark that draws or
// measures text must not run before that. The drawing benchmarks build their list once, outside
// the timed loop, and pass it to frame(), which renders the same list on every iteration. The
// scene walk and the text measurement never go through frame().
constexpr int kWidth = 540, kHeight = 960;

// Borrowed from the owning locals in main, which live until the benchmarks have run; null until
// main sets it.
Renderer* renderer = nullptr;
Font* font = nullptr;

// The game's view: camera high behind and above, looking down at about 50 degrees.
CameraView followCamera(Vec3 target) {
    CameraView cam;
    // The offset is 23 up and sqrt(9*9 + 18*18), about 20.1, across, which makes the downward
    // angle about 49 degrees.
    cam.position = target + Vec3(9, 23, -18);
    cam.rotation = lookRotation(target - cam.position);
    cam.fieldOfView = 40;
    return cam;
}

DrawList boxesScene(int count, bool shadows, int shadowMapSize = 2048) {
    DrawList list;
    list.camera = followCamera({0, 0, 0});
    list.light.shadows = shadows;
    list.light.shadowMapSize = shadowMapSize;
    list.draw(MeshKind::Plane, trs({0, 0, 0}, kIdentity, Vec3(200, 1, 200)),
              colorMaterial({0.45f, 0.75f, 0.35f, 1}), false);
    // A fixed seed gives the same heights, colours and angles on every call, so runs with
    // different shadow settings draw the same boxes.
    Random rng(7);
    // The smallest square grid that holds count boxes: for 2000 the root is about 44.7, so side is
    // 45 and the last row stays partly empty.
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
    for (int i = 0; i < count; ++i) {
        float x = (static_cast<float>(i % side) - side * 0.5f) * 1.1f;
        float z = (static_cast<float>(i / side) - side * 0.5f) * 1.1f;
        float h = rng.range(0.3f, 2.0f);
        // Braced initialisers are evaluated left to right, so the random numbers are taken in a
        // fixed order.
        Color c{rng.range(0.4f, 1.0f), rng.range(0.4f, 1.0f), rng.range(0.4f, 1.0f), 1};
        list.draw(MeshKind::Box,
                  trs({x, h * 0.5f, z}, angleAxis(rng.range(0.0f, 90.0f), kUp), Vec3(0.8f, h, 0.8f)),
                  colorMaterial(c));
    }
    return list;
}

void frame(benchmark::State& state, DrawList& list, int samples) {
    // Created before the loop, so the cost of making the target is not timed.
    RenderTarget target(kWidth, kHeight, samples);
    for (auto _ : state) {
        renderer->render(list, target);
        glFinish(); // the frame is done only when the rasteriser is
    }
    // Read once after the loop: the counters describe the last frame, not a sum over all
    // iterations.
    state.counters["draw_calls"] = renderer->lastStats().drawCalls;
    state.counters["triangles"] = renderer->lastStats().triangles;
}

void BM_InstancedBoxes(benchmark::State& state) {
    // The second argument does two jobs: above 0 it turns shadows on and gives the map size, and 0
    // turns them off.
    DrawList list =
        boxesScene(static_cast<int>(state.range(0)), state.range(1) > 0, static_cast<int>(state.range(1)));
    frame(state, list, 0);
}
// shadow_map 0: no shadows.
BENCHMARK(BM_InstancedBoxes)
    ->ArgNames({"boxes", "shadow_map"})
    ->Args({2000, 2048})
    ->Args({2000, 1024})
    ->Args({2000, 0})
    ->Args({500, 2048})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_InstancedBoxesMsaa4(benchmark::State& state) {
    DrawList list = boxesScene(2000, true);
    frame(state, list, 4);
}
BENCHMARK(BM_InstancedBoxesMsaa4)->Unit(benchmark::kMillisecond)->UseRealTime();

// A busy HUD: panels, round buttons, fill bars and a few lines of text over the boxes scene.
void BM_HudOverBoxes(benchmark::State& state) {
    DrawList list = boxesScene(2000, true);
    UiLayer& hud = list.screen();
    for (int i = 0; i < 60; ++i) {
        UiQuad q;
        // Six columns 90 apart and ten rows 40 apart: the last quad, i = 59, starts at (450, 460)
        // and ends at x = 530, inside the 540 width.
        q.rect = {float(i % 6) * 90.0f, float(i / 6) * 40.0f + 100, 80, 32};
        q.color = {1, 1, 1, 0.8f};
        q.shape = i % 2 ? ImageShape::Rounded : ImageShape::Ellipse;
        q.cornerRadius = 10;
        q.fill = i % 3 ? FillMethod::Radial : FillMethod::Horizontal;
        q.fillAmount = 0.6f;
        hud.add(q);
    }
    TextStyle style;
    style.size = 36;
    style.outlineWidth = 2;
    for (int i = 0; i < 8; ++i)
        hud.text(*font, "$ 12345  +5  Level 3", {20, 600 + 40.0f * i, 500, 40}, style);
    frame(state, list, 0);
}
BENCHMARK(BM_HudOverBoxes)->Unit(benchmark::kMillisecond)->UseRealTime();

// The scene side of a frame: walking 2,000 mesh renderers into a draw list, no GL.
void BM_SceneToDrawList(benchmark::State& state) {
    Engine engine;
    Random rng(3);
    for (int i = 0; i < 2000; ++i) {
        Object& o = engine.scene().createObject("Box");
        o.transform().setPosition({rng.range(-40.0f, 40.0f), 0, rng.range(-40.0f, 40.0f)});
        o.addComponent<MeshRenderer>().color = {rng.value(), rng.value(), rng.value(), 1};
    }
    engine.scene().createObject("Camera").addComponent<Camera>();
    auto& service = engine.service<RenderService>();
    DrawList list;
    for (auto _ : state) {
        service.buildDrawList(list);
        benchmark::DoNotOptimize(list.meshes.data());
    }
}
BENCHMARK(BM_SceneToDrawList)->Unit(benchmark::kMicrosecond);

void BM_MeasureText(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(font->measure("Upgrade truck capacity: 1500", 32, 300));
}
BENCHMARK(BM_MeasureText);

} // namespace

int main(int argc, char** argv) {
    std::string error;
    // Declared before the renderer and the font, so it is destroyed after them and the context
    // outlives both.
    auto context = HeadlessGlContext::create(&error);
    if (!context) {
        std::fprintf(stderr, "bench_render: no GL context: %s\n", error.c_str());
        return 1;
    }
    auto r = Renderer::create(&error);
    auto f = Font::loadDefault(&error);
    if (!r || !f) {
        std::fprintf(stderr, "bench_render: %s\n", error.c_str());
        return 1;
    }
    renderer = r.get();
    font = &*f;
    std::fprintf(stderr, "bench_render: GL renderer %s\n", context->rendererName().c_str());

    for (int i = 1; i < argc; ++i) {
        // 13 is the length of "--screenshot=", so argv[i] + 13 below is the path.
        if (std::strncmp(argv[i], "--screenshot=", 13) == 0) {
            DrawList list = boxesScene(2000, true);
            RenderTarget target(kWidth, kHeight);
            renderer->render(list, target);
            if (!saveScreenshot(target, argv[i] + 13, &error)) {
                std::fprintf(stderr, "bench_render: %s\n", error.c_str());
                return 1;
            }
            // Removes the option from argv before the benchmark library parses it, by moving each
            // later argument one slot down.
            for (int j = i; j + 1 < argc; ++j)
                argv[j] = argv[j + 1];
            --argc;
            // Cancels the loop's increment, so the argument that just moved into this slot is
            // looked at too.
            --i;
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
