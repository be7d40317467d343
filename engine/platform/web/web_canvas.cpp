/*
 * Ties one page canvas to the engine: a WebGL2 context to draw with, browser events turned into
 * input state calls, and a drawing size kept in step with the page. create makes the context, then
 * registers the event functions with the object's address, and the destructor takes them off
 * again. Events change the input state and the hidden_, lost_ and restored_ flags as they arrive.
 * syncSize sets size_, cssSize_ and ratio_, on which toDrawable and readSafeArea depend, so it has
 * to run before either.
 */
#include "engine/platform/web/web_canvas.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace eng {

namespace {

// The insets as the browser resolves them: a probe element padded by env(safe-area-inset-*).
// clang-format off
EM_JS(void, scrap_read_safe_area, (double* out), {
    var probe = document.getElementById("scrap-safe-area");
    if (!probe) {
        // Made on the first call and found by its id after that. The computed paddings are text
        // such as "47px", which parseFloat cuts to 47; text without a number counts as 0. They go
        // out as left, top, right, bottom.
        probe = document.createElement("div");
        probe.id = "scrap-safe-area";
        probe.style.cssText = "position:fixed;left:0;top:0;visibility:hidden;pointer-events:none;" +
                              "padding:env(safe-area-inset-top,0px) env(safe-area-inset-right,0px) " +
                              "env(safe-area-inset-bottom,0px) env(safe-area-inset-left,0px)";
        document.body.appendChild(probe);
    }
    var s = getComputedStyle(probe);
    var sides = [s.paddingLeft, s.paddingTop, s.paddingRight, s.paddingBottom];
    for (var i = 0; i < 4; i++) HEAPF64[(out >> 3) + i] = parseFloat(sides[i]) || 0;
});
// clang-format on

// Bit 1: a touch phone held sideways (the page shows its "turn upright" screen, #upright, on
// the same media query; a tablet, or a desktop window wider than tall, plays on). Bit 2: the
// phone turned or the visible area changed since the last call, so the insets may have moved
// although the canvas did not.
// clang-format off
EM_JS(int, scrap_page_changes, (), {
    var p = Module.scrapPage;
    if (!p) {
        // moved has no value until the first event, and the | below takes that as 0. A phone both
        // sideways and just turned gives 1 | 2 = 3; the next call gives 1, since moved is cleared
        // on reading.
        p = Module.scrapPage = {side: matchMedia("(orientation:landscape) and (pointer:coarse) and (max-height:500px)")};
        // Older browsers have no visualViewport: a turn still tells, and the 30-frame read stays.
        (window.visualViewport || {}).onresize = onorientationchange = function() { p.moved = 2; };
    }
    var r = p.side.matches | p.moved;
    p.moved = 0;
    return r;
});
// clang-format on

} // namespace

// The html5 callbacks, with access to the canvas's insides.
struct WebCanvasEvents {
    static EM_BOOL touch(int type, const EmscriptenTouchEvent* e, void* self) {
        auto& c = *static_cast<WebCanvas*>(self);
        for (int i = 0; i < e->numTouches; ++i) {
            const EmscriptenTouchPoint& t = e->touches[i];
            // The list also holds fingers that are down but had no part in this event; passing
            // them on would repeat their last phase or lift them too early.
            if (!t.isChanged) continue;
            int id = c.touchPointer(t.identifier);
            PointerPhase phase = type == EMSCRIPTEN_EVENT_TOUCHSTART  ? PointerPhase::Down
                                 : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? PointerPhase::Move
                                 : type == EMSCRIPTEN_EVENT_TOUCHEND  ? PointerPhase::Up
                                                                      : PointerPhase::Cancel;
            // The pointer number was looked up before the finger is forgotten here, so the Up or
            // Cancel below still carries it, and the number is free for the next touch.
            if (phase == PointerPhase::Up || phase == PointerPhase::Cancel) c.releaseTouch(t.identifier);
            c.input_.apply(PointerEvent{id, phase, c.toDrawable(t.targetX, t.targetY)});
        }
        // No mouse events made up from touches, no scrolling, no zoom, no long-press menu.
        return EM_TRUE;
    }

    static EM_BOOL mouse(int type, const EmscriptenMouseEvent* e, void* self) {
        auto& c = *static_cast<WebCanvas*>(self);
        Vec2 p = c.toDrawable(e->targetX, e->targetY);
        switch (type) {
        case EMSCRIPTEN_EVENT_MOUSEDOWN:
            if (e->button == 0) c.input_.apply(PointerEvent{kMousePointer, PointerPhase::Down, p});
            break;
        case EMSCRIPTEN_EVENT_MOUSEUP:
            if (e->button == 0) c.input_.apply(PointerEvent{kMousePointer, PointerPhase::Up, p});
            break;
        case EMSCRIPTEN_EVENT_MOUSEMOVE:
            c.input_.setMousePosition(p);
            // buttons is a bit mask with the primary button in bit 0: 3 (primary and secondary
            // held) counts as a drag, 2 (secondary alone) does not. Without the button, only the
            // mouse position follows.
            if (e->buttons & 1) c.input_.apply(PointerEvent{kMousePointer, PointerPhase::Move, p});
            break;
        default:
            break;
        }
        return EM_FALSE; // the page's own gesture listeners (sound unlock) still hear the click
    }

    static EM_BOOL key(int type, const EmscriptenKeyboardEvent* e, void* self) {
        auto& c = *static_cast<WebCanvas*>(self);
        Key k = keyFromDomCode(e->code);
        if (k == Key::Unknown) return EM_FALSE; // the browser's own keys keep working
        c.input_.apply(KeyEvent{k, type == EMSCRIPTEN_EVENT_KEYDOWN, e->repeat != 0});
        return EM_TRUE; // arrows and space would scroll the page
    }

    static EM_BOOL blur(int, const EmscriptenFocusEvent*, void* self) {
        auto& c = *static_cast<WebCanvas*>(self);
        // Keys and fingers let go while we were away would otherwise stick.
        c.input_.releaseAll();
        c.fingers_.clear();
        return EM_FALSE;
    }

    static EM_BOOL visibility(int, const EmscriptenVisibilityChangeEvent* e, void* self) {
        auto& c = *static_cast<WebCanvas*>(self);
        const bool hidden = e->hidden != 0;
        // Only a real change goes on, so onVisibility is not called twice for the same state.
        if (hidden == c.hidden_) return EM_FALSE;
        c.hidden_ = hidden;
        if (hidden) {
            c.input_.releaseAll();
            c.fingers_.clear();
        }
        if (c.onVisibility) c.onVisibility(hidden);
        return EM_FALSE;
    }

    static EM_BOOL contextLost(int, const void*, void* self) {
        static_cast<WebCanvas*>(self)->lost_ = true;
        return EM_TRUE; // asks the browser to give the context back
    }

    static EM_BOOL contextRestored(int, const void*, void* self) {
        auto& c = *static_cast<WebCanvas*>(self);
        c.lost_ = false;
        // A restored WebGL context comes back empty, without its textures, buffers and programs.
        // The flag keeps this news until takeRestored collects it.
        c.restored_ = true;
        emscripten_webgl_make_context_current(c.context_);
        return EM_TRUE;
    }
};

std::unique_ptr<WebCanvas> WebCanvas::create(InputState& input, const WebCanvasOptions& options,
                                             std::string* error) {
    std::unique_ptr<WebCanvas> c(new WebCanvas(input, options.selector));
    const char* sel = c->selector_.c_str();
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.alpha = EM_FALSE;
    attrs.depth = EM_TRUE;
    attrs.stencil = EM_FALSE;
    attrs.antialias = options.antialias ? EM_TRUE : EM_FALSE;
    attrs.premultipliedAlpha = EM_TRUE;
    // The browser may clear the buffer once it has shown it, so a frame can't build on the pixels
    // of the last one.
    attrs.preserveDrawingBuffer = EM_FALSE;
    attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_DEFAULT;
    attrs.failIfMajorPerformanceCaveat = EM_FALSE;
    c->context_ = emscripten_webgl_create_context(sel, &attrs);
    // Handles are positive; zero or less means failure. Nothing is registered yet at this point,
    // and the destructor skips destroying a context that was never made.
    if (c->context_ <= 0) {
        if (error) *error = "this browser gives no WebGL2 context";
        return nullptr;
    }
    emscripten_webgl_make_context_current(c->context_);

    // The callbacks keep this raw address. Moving the unique_ptr leaves the object in place, but
    // its end must take the callbacks off first.
    void* self = c.get();
    emscripten_set_touchstart_callback(sel, self, EM_FALSE, &WebCanvasEvents::touch);
    emscripten_set_touchmove_callback(sel, self, EM_FALSE, &WebCanvasEvents::touch);
    emscripten_set_touchend_callback(sel, self, EM_FALSE, &WebCanvasEvents::touch);
    emscripten_set_touchcancel_callback(sel, self, EM_FALSE, &WebCanvasEvents::touch);
    emscripten_set_mousedown_callback(sel, self, EM_FALSE, &WebCanvasEvents::mouse);
    // Up and move on the window: a drag that leaves the canvas still ends.
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_FALSE, &WebCanvasEvents::mouse);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_FALSE,
                                      &WebCanvasEvents::mouse);
    // Keys are heard on the window because a canvas gets key events only while it has the focus.
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_FALSE, &WebCanvasEvents::key);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_FALSE, &WebCanvasEvents::key);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_FALSE, &WebCanvasEvents::blur);
    emscripten_set_visibilitychange_callback(self, EM_FALSE, &WebCanvasEvents::visibility);
    emscripten_set_webglcontextlost_callback(sel, self, EM_FALSE, &WebCanvasEvents::contextLost);
    emscripten_set_webglcontextrestored_callback(sel, self, EM_FALSE, &WebCanvasEvents::contextRestored);

    // A page can load in a background tab: hidden_ starts from the true state, as the visibility
    // callback compares against it.
    EmscriptenVisibilityChangeEvent vis;
    if (emscripten_get_visibility_status(&vis) == EMSCRIPTEN_RESULT_SUCCESS) c->hidden_ = vis.hidden != 0;
    // Fills cssSize_ before the first event makes toDrawable divide by it.
    c->syncSize();
    return c;
}

// A null callback removes the listener. Each target here must match the one used in create, or a
// listener would stay behind and call into a destroyed object.
WebCanvas::~WebCanvas() {
    const char* sel = selector_.c_str();
    emscripten_set_touchstart_callback(sel, nullptr, EM_FALSE, nullptr);
    emscripten_set_touchmove_callback(sel, nullptr, EM_FALSE, nullptr);
    emscripten_set_touchend_callback(sel, nullptr, EM_FALSE, nullptr);
    emscripten_set_touchcancel_callback(sel, nullptr, EM_FALSE, nullptr);
    emscripten_set_mousedown_callback(sel, nullptr, EM_FALSE, nullptr);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, nullptr);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, nullptr);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, nullptr);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, nullptr);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, nullptr);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, nullptr);
    emscripten_set_webglcontextlost_callback(sel, nullptr, EM_FALSE, nullptr);
    emscripten_set_webglcontextrestored_callback(sel, nullptr, EM_FALSE, nullptr);
    if (context_ > 0) emscripten_webgl_destroy_context(context_);
}

bool WebCanvas::syncSize(bool full) {
    double w = 0, h = 0;
    emscripten_get_element_css_size(selector_.c_str(), &w, &h);
    double ratio = emscripten_get_device_pixel_ratio();
    // full uses the device's own ratio, with neither the cap nor the pixel budget.
    if (!full) {
        ratio = std::min(ratio, kMaxRatio);
        // Pixels grow with the square of the ratio, hence the square root below. At ratio 2 and
        // twice the budget, 2 * sqrt(1/2) gives 1.41; at eight times the budget it gives 0.71,
        // which is raised to 1. A ratio already under 1 is left as it is.
        const double pixels = std::max(w, 1.0) * std::max(h, 1.0) * ratio * ratio;
        // Never below one pixel per CSS pixel: a big screen stays sharp, if slower.
        if (pixels > kPixelBudget)
            ratio = std::max(std::min(ratio, 1.0), ratio * std::sqrt(kPixelBudget / pixels));
    }
    ratio_ = ratio;
    // An element without layout measures 0 x 0; the canvas then stays at 1 x 1, and cssSize_ below
    // is held to 1 so that toDrawable never divides by zero.
    glm::ivec2 size{std::max(1, static_cast<int>(std::lround(w * ratio))),
                    std::max(1, static_cast<int>(std::lround(h * ratio)))};
    cssSize_ = {std::max(w, 1.0), std::max(h, 1.0)};
    const bool changed = size != size_;
    if (changed) {
        size_ = size;
        // Setting a canvas's size clears it even when the numbers are the same, so this runs only
        // on a change.
        emscripten_set_canvas_element_size(selector_.c_str(), size.x, size.y);
    }
    // Asked on every sync, outside the condition below, because sideways_ can change while the
    // canvas size does not.
    const int page = scrap_page_changes();
    sideways_ = (page & 1) != 0;
    // The insets change with rotation, at once; asking the page's style costs, so otherwise
    // only now and then.
    if (changed || (page & 2) || ++framesSinceInsets_ >= 30) readSafeArea();
    return changed;
}

void WebCanvas::readSafeArea() {
    // Restarts the count whatever caused the read, so the periodic read comes 30 syncs after the
    // latest one.
    framesSinceInsets_ = 0;
    double css[4] = {};
    scrap_read_safe_area(css);
    // The page answers in CSS pixels: an inset of 47 at ratio 2 becomes 94 drawable pixels. ratio_
    // must already be the current one, which is why syncSize sets it first.
    const auto px = static_cast<float>(ratio_);
    insets_ = {static_cast<float>(css[0]) * px, static_cast<float>(css[1]) * px,
               static_cast<float>(css[2]) * px, static_cast<float>(css[3]) * px};
}

// Reading clears the flag, so one restore is reported once, and several before a call count as
// one.
bool WebCanvas::takeRestored() {
    bool r = restored_;
    restored_ = false;
    return r;
}

// Scales by the real sizes, not by ratio_, since size_ was rounded: the far edge of the element
// lands exactly on size_. With 400 CSS pixels over 800 drawable ones, x = 100 becomes 200.
Vec2 WebCanvas::toDrawable(double cssX, double cssY) const {
    return {static_cast<float>(cssX * size_.x / cssSize_.x), static_cast<float>(cssY * size_.y / cssSize_.y)};
}

int WebCanvas::touchPointer(long identifier) {
    for (const Finger& f : fingers_)
        if (f.identifier == identifier) return f.pointer;
    // Browser identifiers can be any number, so a new finger gets the lowest free one from 1 up.
    // With 1, 2 and 3 down and 2 lifted, the next finger is 2 again.
    int id = 1;
    while (std::any_of(fingers_.begin(), fingers_.end(), [&](const Finger& f) { return f.pointer == id; }))
        ++id;
    fingers_.push_back({identifier, id});
    return id;
}

void WebCanvas::releaseTouch(long identifier) {
    std::erase_if(fingers_, [&](const Finger& f) { return f.identifier == identifier; });
}

// DOM codes name the key's place, not its letter, so the mapping holds on any keyboard layout. The
// arithmetic needs the letters, the digits and F1 to F12 to follow one another without gaps in
// Key.
Key keyFromDomCode(const char* code) {
    const std::size_t n = std::strlen(code);
    if (n == 4 && std::strncmp(code, "Key", 3) == 0 && code[3] >= 'A' && code[3] <= 'Z')
        return static_cast<Key>(static_cast<int>(Key::A) + (code[3] - 'A'));
    if (n == 6 && std::strncmp(code, "Digit", 5) == 0 && code[5] >= '0' && code[5] <= '9')
        return static_cast<Key>(static_cast<int>(Key::Num0) + (code[5] - '0'));
    if ((n == 2 || n == 3) && code[0] == 'F') {
        // atoi gives 0 for text that is no number, so a code such as "Fn" fails the range check,
        // as "F13" does; both then fall through the table to Unknown.
        int f = std::atoi(code + 1);
        if (f >= 1 && f <= 12) return static_cast<Key>(static_cast<int>(Key::F1) + (f - 1));
    }
    static constexpr struct {
        const char* code;
        Key key;
    } kNamed[] = {
        {"Space", Key::Space},          {"Enter", Key::Enter},
        {"NumpadEnter", Key::Enter},    {"Escape", Key::Escape},
        {"Backspace", Key::Backspace},  {"Tab", Key::Tab},
        {"ArrowLeft", Key::Left},       {"ArrowRight", Key::Right},
        {"ArrowUp", Key::Up},           {"ArrowDown", Key::Down},
        {"ShiftLeft", Key::LeftShift},  {"ShiftRight", Key::RightShift},
        {"ControlLeft", Key::LeftCtrl}, {"ControlRight", Key::RightCtrl},
        {"AltLeft", Key::LeftAlt},      {"AltRight", Key::RightAlt},
    };
    for (const auto& k : kNamed)
        if (std::strcmp(code, k.code) == 0) return k.key;
    return Key::Unknown;
}

} // namespace eng
