/*
 * Opens an SDL window with a GLES 3.0 context and turns SDL's event queue into the engine's input
 * events. pollEvents() drains the queue, keeps the minimised, focused and close flags up to date,
 * and passes pointer positions on in drawable pixels. Fingers get small pointer ids from
 * touchPointer(), held until releaseTouch() or a loss of focus frees them.
 */
#include "engine/platform/sdl/sdl_window.h"

#include "engine/platform/sdl/window_fit.h"

#include <SDL.h>

#include <algorithm>

namespace eng {

std::unique_ptr<SdlWindow> SdlWindow::create(const WindowOptions& options, std::string* error) {
    auto fail = [&](const std::string& what) -> std::unique_ptr<SdlWindow> {
        if (error) *error = what + ": " + SDL_GetError();
        return nullptr;
    };
    // Touches and the mouse each report once: no mouse events made up from touches.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return fail("cannot start SDL video");
    // Made only after the init has succeeded, because its destructor quits the same subsystems.
    // From here a failing return also cleans up the window.
    std::unique_ptr<SdlWindow> w(new SdlWindow());

    Uint32 flags = SDL_WINDOW_OPENGL | (options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;

    // Fit the display's usable area, so the whole portrait window shows on a short screen (a
    // window that never shows keeps the size asked for).
    WindowPlace place{int(SDL_WINDOWPOS_CENTERED), int(SDL_WINDOWPOS_CENTERED), options.width,
                      options.height};
    // If the bounds of display 0 cannot be read, the window stays centred at the size asked for.
    if (SDL_Rect usable; !options.hidden && SDL_GetDisplayUsableBounds(0, &usable) == 0)
        place = fitWindow(options.width, options.height, {usable.x, usable.y, usable.w, usable.h});
    // SDL chooses the pixel format when it creates the window, so the attributes come first and
    // each try needs a new window. With msaaSamples 4 the tries are 4 samples, then none.
    for (int samples : {options.msaaSamples, 0}) {
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 1 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 1 ? samples : 0);
        w->window_ =
            SDL_CreateWindow(options.title.c_str(), place.x, place.y, place.width, place.height, flags);
        if (!w->window_) continue;
        w->context_ = SDL_GL_CreateContext(w->window_);
        if (w->context_) break;
        SDL_DestroyWindow(w->window_);
        w->window_ = nullptr;
        // This try was already without multisampling, so another would ask for the same thing.
        if (samples <= 1) break;
    }
    if (!w->window_) return fail("cannot open the window");
    if (!w->context_) return fail("cannot create an OpenGL ES 3.0 context");
    SDL_GL_MakeCurrent(w->window_, w->context_);
    // The swap interval applies to the current context, so it is set after SDL_GL_MakeCurrent.
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
    return w;
}

// The context goes before the window it was made for. SDL counts subsystem starts, so this undoes
// just the one from create() and leaves other users of SDL running.
SdlWindow::~SdlWindow() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

glm::ivec2 SdlWindow::drawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return {w, h};
}

glm::ivec2 SdlWindow::windowSize() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {w, h};
}

void SdlWindow::swap() {
    SDL_GL_SwapWindow(window_);
}

// Mouse events come in window points, which are larger than pixels on a high-DPI screen: with a
// window 400 wide and a drawable 800 wide, x = 100 becomes 200. A zero window size falls back to a
// scale of 1 instead of dividing by zero.
Vec2 SdlWindow::toDrawable(float x, float y) const {
    glm::ivec2 win = windowSize(), px = drawableSize();
    float sx = win.x > 0 ? static_cast<float>(px.x) / static_cast<float>(win.x) : 1.0f;
    float sy = win.y > 0 ? static_cast<float>(px.y) / static_cast<float>(win.y) : 1.0f;
    return {x * sx, y * sy};
}

// A finger already known keeps its id; a new one takes the lowest free id from 1 up, so with 1 and
// 3 held the next gets 2. The list is as short as the fingers on the screen, so plain searches do.
int SdlWindow::touchPointer(long long fingerId) {
    for (const Finger& f : fingers_)
        if (f.sdlId == fingerId) return f.pointer;
    int id = 1;
    while (std::any_of(fingers_.begin(), fingers_.end(), [&](const Finger& f) { return f.pointer == id; }))
        ++id;
    fingers_.push_back({fingerId, id});
    return id;
}

void SdlWindow::releaseTouch(long long fingerId) {
    std::erase_if(fingers_, [&](const Finger& f) { return f.sdlId == fingerId; });
}

// With a null event pointer SDL leaves the event in the queue, so the next pollEvents() still sees
// it.
void SdlWindow::waitForEvent(int timeoutMs) {
    SDL_WaitEventTimeout(nullptr, timeoutMs);
}

// Drains the whole queue even after a close request, so no input of that round is lost. Nothing
// here clears closeRequested_, so once it is set each later call returns false too.
bool SdlWindow::pollEvents(InputState& input) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            closeRequested_ = true;
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_HIDDEN:
                minimized_ = true;
                break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
            case SDL_WINDOWEVENT_SHOWN:
                minimized_ = false;
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                focused_ = true;
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                focused_ = false;
                // Keys and fingers let go while we were away would otherwise stick.
                input.releaseAll();
                // The ids go together with the releases above, so the next finger to land starts
                // at 1 again.
                fingers_.clear();
                break;
            case SDL_WINDOWEVENT_CLOSE:
                closeRequested_ = true;
                break;
            default:
                break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Mouse events that SDL derives from touches are dropped here as well as by the hints,
            // or one tap would count twice. Buttons other than the left are ignored.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            input.apply(PointerEvent{
                kMousePointer, e.type == SDL_MOUSEBUTTONDOWN ? PointerPhase::Down : PointerPhase::Up,
                toDrawable(static_cast<float>(e.button.x), static_cast<float>(e.button.y))});
            break;
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            Vec2 p = toDrawable(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            // The position follows the mouse with no button held, but a Move event is sent only
            // during a left-button drag, between its Down and Up.
            input.setMousePosition(p);
            if (e.motion.state & SDL_BUTTON_LMASK)
                input.apply(PointerEvent{kMousePointer, PointerPhase::Move, p});
            break;
        }
        case SDL_MOUSEWHEEL:
            input.apply(WheelEvent{{e.wheel.preciseX, e.wheel.preciseY}});
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // SDL gives finger positions as fractions of the window, so they scale by the drawable
            // size directly and not through toDrawable(): 0.5 on a drawable 1080 wide is 540.
            glm::ivec2 px = drawableSize();
            Vec2 p{e.tfinger.x * static_cast<float>(px.x), e.tfinger.y * static_cast<float>(px.y)};
            auto finger = static_cast<long long>(e.tfinger.fingerId);
            int id = touchPointer(finger);
            PointerPhase phase = e.type == SDL_FINGERDOWN ? PointerPhase::Down
                                 : e.type == SDL_FINGERUP ? PointerPhase::Up
                                                          : PointerPhase::Move;
            // Released only after the id has been looked up, so the Up event carries the id its
            // Down had, while the next finger may take it again.
            if (e.type == SDL_FINGERUP) releaseTouch(finger);
            input.apply(PointerEvent{id, phase, p});
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Ctrl+Q quits like closing the window.
            if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_q && (e.key.keysym.mod & KMOD_CTRL))
                closeRequested_ = true;
            // Ctrl+Q goes on to the input state like other keys. Auto-repeat arrives as further
            // key-down events, told apart by the last field.
            input.apply(KeyEvent{keyFromSdl(e.key.keysym.sym), e.type == SDL_KEYDOWN, e.key.repeat != 0});
            break;
        default:
            break;
        }
    }
    return !closeRequested_;
}

// Letters, digits and F1 to F12 are contiguous in SDL's key codes and are mapped by offset, so Key
// must list them in the same order: SDLK_d is 3 past SDLK_a and becomes Key::A + 3. Keys without a
// mapping become Key::Unknown.
Key keyFromSdl(int k) {
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Num0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<Key>(static_cast<int>(Key::F1) + (k - SDLK_F1));
    switch (k) {
    case SDLK_SPACE:
        return Key::Space;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return Key::Enter;
    case SDLK_ESCAPE:
        return Key::Escape;
    case SDLK_BACKSPACE:
        return Key::Backspace;
    case SDLK_TAB:
        return Key::Tab;
    case SDLK_LEFT:
        return Key::Left;
    case SDLK_RIGHT:
        return Key::Right;
    case SDLK_UP:
        return Key::Up;
    case SDLK_DOWN:
        return Key::Down;
    case SDLK_LSHIFT:
        return Key::LeftShift;
    case SDLK_RSHIFT:
        return Key::RightShift;
    case SDLK_LCTRL:
        return Key::LeftCtrl;
    case SDLK_RCTRL:
        return Key::RightCtrl;
    case SDLK_LALT:
        return Key::LeftAlt;
    case SDLK_RALT:
        return Key::RightAlt;
    default:
        return Key::Unknown;
    }
}

} // namespace eng
