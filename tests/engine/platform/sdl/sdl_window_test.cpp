/*
 * Feeds synthetic SDL events to a hidden window on the offscreen driver and checks what comes out
 * as pointers, keys, pause state and a request to close. The event tests push into SDL's queue and
 * then call pollEvents; new pointers and key presses are read after a beginFrame on the same input
 * state. The last test runs the whole desktop loop instead, with a service that raises its own
 * focus loss. Where no window can be made, the tests skip instead of failing.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "engine/platform/egl/headless_gl.h"
#include "engine/platform/sdl/desktop.h"
#include "engine/platform/sdl/sdl_window.h"
#include "engine/render/gl.h"
#include "engine/render/renderer.h"
#include "engine/scene/engine.h"

namespace eng {
namespace {

// SDL's offscreen driver gives a real GLES context without a display.
class SdlWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Holding a display of our own keeps Mesa's driver loaded when SDL lets go of its one,
        // so the leak checker can still name (and pass over) the driver's own allocations.
        static auto keepDriver = HeadlessGlContext::create();
        // The final 0 keeps a driver already set in the environment, so a run can choose another
        // one.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        WindowOptions o;
        o.hidden = true;
        o.msaaSamples = 0;
        std::string error;
        window_ = SdlWindow::create(o, &error);
        // A skip in SetUp also keeps the test body from running, which is why the bodies use
        // window_ without a null check.
        if (!window_) GTEST_SKIP() << "no SDL window with a GLES 3 context here: " << error;
    }
    // SDL copies the event into its queue, so callers may change the same struct and push it
    // again. A failed ASSERT leaves only this helper, not the test that called it.
    void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    std::unique_ptr<SdlWindow> window_;
    InputState input_;
};

TEST_F(SdlWindowTest, PortraitByDefaultAndDrawable) {
    EXPECT_EQ(window_->windowSize(), glm::ivec2(540, 960));
    EXPECT_EQ(window_->drawableSize(), glm::ivec2(540, 960));
    std::string error;
    auto renderer = Renderer::create(&error);
    ASSERT_TRUE(renderer) << error;
    DrawList list;
    list.clearColor = {0, 0.5f, 1, 1};
    list.draw(MeshKind::Sphere, trs({0, 0, 5}), unlitMaterial({1, 0, 0, 1}));
    renderer->renderToScreen(list, 540, 960);
    std::uint8_t centre[4], corner[4];
    // The pixels are read before swap, since the back buffer's contents are undefined afterwards.
    // The first point is the middle of 540x960, covered by the red sphere; the second shows the
    // clear colour.
    glReadPixels(270, 480, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, centre);
    glReadPixels(2, 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, corner);
    EXPECT_EQ(centre[0], 255);
    EXPECT_EQ(centre[2], 0);
    EXPECT_EQ(corner[0], 0);
    EXPECT_EQ(corner[2], 255);
    window_->swap();
}

TEST_F(SdlWindowTest, MouseTouchAndKeysBecomeInputEvents) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 100;
    e.button.y = 200;
    push(e);
    e.button.which = SDL_TOUCH_MOUSEID; // a mouse click made up from a touch: ignored
    push(e);
    SDL_Event f{};
    f.type = SDL_FINGERDOWN;
    f.tfinger.fingerId = 77;
    f.tfinger.x = 0.5f;
    f.tfinger.y = 0.25f;
    push(f);
    SDL_Event k{};
    k.type = SDL_KEYDOWN;
    k.key.keysym.sym = SDLK_a;
    push(k);
    ASSERT_TRUE(window_->pollEvents(input_));
    input_.beginFrame();

    // Three presses went in, but only the mouse and the finger count as pointers.
    ASSERT_EQ(input_.pointers().size(), 2u);
    auto mouse = input_.pointer(kMousePointer);
    ASSERT_TRUE(mouse);
    EXPECT_EQ(mouse->position, Vec2(100, 200));
    // The finger goes by pointer id 1, not by SDL's id 77. SDL gives touches as fractions of the
    // window: 0.5 * 540 = 270 and 0.25 * 960 = 240.
    auto touch = input_.pointer(1);
    ASSERT_TRUE(touch);
    EXPECT_EQ(touch->position, Vec2(270, 240));
    EXPECT_TRUE(input_.keyPressed(Key::A));

    f.type = SDL_FINGERUP;
    push(f);
    ASSERT_TRUE(window_->pollEvents(input_));
    input_.beginFrame();
    EXPECT_FALSE(input_.pointer(1));
    // No key-up was pushed, so A stays held, but the new frame ends its one-frame press.
    EXPECT_TRUE(input_.keyHeld(Key::A));
    EXPECT_FALSE(input_.keyPressed(Key::A));
}

TEST_F(SdlWindowTest, LosingFocusPausesAndLetsGo) {
    SDL_Event k{};
    k.type = SDL_KEYDOWN;
    k.key.keysym.sym = SDLK_UP;
    push(k);
    ASSERT_TRUE(window_->pollEvents(input_));
    ASSERT_TRUE(input_.keyHeld(Key::Up));
    EXPECT_FALSE(window_->paused());

    SDL_Event w{};
    w.type = SDL_WINDOWEVENT;
    w.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    push(w);
    ASSERT_TRUE(window_->pollEvents(input_));
    EXPECT_TRUE(window_->paused());
    // Held keys are dropped without a key-up event; otherwise Up would stay down if it were
    // released while another window had the focus.
    EXPECT_FALSE(input_.keyHeld(Key::Up));
    // Both events land in one poll. Minimising pauses by itself, so the window ends up paused
    // although it has just regained focus, until it is restored.
    w.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    push(w);
    w.window.event = SDL_WINDOWEVENT_MINIMIZED;
    push(w);
    ASSERT_TRUE(window_->pollEvents(input_));
    EXPECT_TRUE(window_->paused());
    w.window.event = SDL_WINDOWEVENT_RESTORED;
    push(w);
    ASSERT_TRUE(window_->pollEvents(input_));
    EXPECT_FALSE(window_->paused());

    SDL_Event q{};
    q.type = SDL_QUIT;
    push(q);
    EXPECT_FALSE(window_->pollEvents(input_));
}

TEST_F(SdlWindowTest, CtrlQAsksToCloseLikeTheWindowsCloseButton) {
    SDL_Event k{};
    k.type = SDL_KEYDOWN;
    k.key.keysym.sym = SDLK_q;
    push(k);
    EXPECT_TRUE(window_->pollEvents(input_)) << "Q alone is a key like any other";
    k.key.keysym.mod = KMOD_LCTRL;
    push(k);
    EXPECT_FALSE(window_->pollEvents(input_));
    EXPECT_TRUE(window_->closeRequested());
}

TEST(SdlKeys, MapLettersDigitsAndArrows) {
    EXPECT_EQ(keyFromSdl(SDLK_w), Key::W);
    EXPECT_EQ(keyFromSdl(SDLK_z), Key::Z);
    EXPECT_EQ(keyFromSdl(SDLK_7), Key::Num7);
    EXPECT_EQ(keyFromSdl(SDLK_F12), Key::F12);
    EXPECT_EQ(keyFromSdl(SDLK_LEFT), Key::Left);
    EXPECT_EQ(keyFromSdl(SDLK_KP_ENTER), Key::Enter);
    EXPECT_EQ(keyFromSdl(SDLK_CAPSLOCK), Key::Unknown);
}

// Stands in for the game: after two frames the window loses focus; it quits from the paused frame.
struct FocusScript : Service {
    explicit FocusScript(Engine& e) : engine(e) {}
    Engine& engine;
    int running = 0, paused = 0;
    // Counting only the Render stage makes each count stand for one frame.
    void onStage(Stage s) override {
        if (s != Stage::Render) return;
        if (engine.paused()) {
            ++paused;
            engine.requestQuit();
            return;
        }
        if (++running == 2) {
            SDL_Event w{};
            w.type = SDL_WINDOWEVENT;
            w.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
            // This only queues the event. The engine pauses once the loop has polled it, so the
            // frame that pushes it still counts as running.
            SDL_PushEvent(&w);
        }
    }
};

TEST(Desktop, AWindowInTheBackgroundPausesTheGameAfterOnePausedFrame) {
    static auto keepDriver = HeadlessGlContext::create();
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    EngineOptions eo;
    eo.clock = std::make_unique<PausableClock>();
    Engine engine(std::move(eo));
    std::vector<bool> heard;
    engine.addPauseListener([&](bool p) { heard.push_back(p); });
    auto& script = engine.service<FocusScript>();
    DesktopOptions o;
    o.window.hidden = true;
    o.window.msaaSamples = 0;
    std::string error;
    if (runDesktop(engine, o, &error) != 0) GTEST_SKIP() << "no SDL window here: " << error;
    EXPECT_EQ(script.running, 2);
    EXPECT_EQ(script.paused, 1);
    // One call with true and none with false: the script quits while the engine is still paused,
    // so no resume is announced.
    EXPECT_EQ(heard, std::vector<bool>{true});
    EXPECT_TRUE(engine.pausedFor(Engine::PauseReason::Window));
}

} // namespace
} // namespace eng
