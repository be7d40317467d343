/*
 * Builds a GLES 3 context on an EGL display that needs no window system, and makes it current with
 * no surface at all. create() goes from client extensions to display, context and binding in that
 * order, since each step needs the result of the one before; the first that fails ends it with a
 * message and a null result. The handles are kept as void pointers, so the header needs no EGL
 * types, and the methods cast them back.
 */
#include "engine/platform/egl/headless_gl.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include <cstdio>
#include <cstring>

namespace eng {

#if defined(__SANITIZE_ADDRESS__)
// Mesa's drivers keep a few allocations until the process ends; they are not ours to free.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:swrast_dri.so\nleak:libgallium\nleak:libEGL_mesa.so\nleak:libLLVM\nleak:libglapi.so\n";
}
#endif

namespace {

// eglGetError() also resets the stored error, so this has to run straight after the failing call,
// before another EGL call on the thread. EGL_BAD_ALLOC, for one, comes out as "(EGL error
// 0x3003)".
std::string eglErrorText(const char* what) {
    char buf[64];
    std::snprintf(buf, sizeof buf, " (EGL error 0x%04x)", static_cast<unsigned>(eglGetError()));
    return std::string(what) + buf;
}

} // namespace

std::unique_ptr<HeadlessGlContext> HeadlessGlContext::create(std::string* error) {
    auto fail = [&](std::string message) -> std::unique_ptr<HeadlessGlContext> {
        if (error) *error = std::move(message);
        return nullptr;
    };
    // With EGL_NO_DISPLAY the query returns the client extensions, or null where EGL has none to
    // tell of, hence the null test before strstr.
    const char* clientExt = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!clientExt || !std::strstr(clientExt, "EGL_MESA_platform_surfaceless"))
        return fail("EGL has no surfaceless platform (needs Mesa's EGL, package libegl-mesa0)");
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) return fail("eglGetPlatformDisplayEXT is missing");
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) return fail(eglErrorText("no surfaceless EGL display"));
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) return fail(eglErrorText("eglInitialize failed"));
    // From here on ctx owns what has been made: an early return runs its destructor, which skips
    // the context while context_ is still null.
    std::unique_ptr<HeadlessGlContext> ctx(new HeadlessGlContext());
    ctx->display_ = display;

    // The bound API is per-thread state that eglCreateContext reads, so it has to be set first.
    if (!eglBindAPI(EGL_OPENGL_ES_API)) return fail(eglErrorText("GLES is not available through EGL"));
    const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE,
                                    EGL_OPENGL_ES3_BIT,
                                    EGL_RED_SIZE,
                                    8,
                                    EGL_GREEN_SIZE,
                                    8,
                                    EGL_BLUE_SIZE,
                                    8,
                                    EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // Finding no config is not a failure yet: null becomes EGL_NO_CONFIG_KHR below, and
    // eglCreateContext decides whether that will do.
    if (!eglChooseConfig(display, configAttribs, &config, 1, &count) || count == 0) config = nullptr;
    const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    EGLContext context =
        eglCreateContext(display, config ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, contextAttribs);
    if (context == EGL_NO_CONTEXT) return fail(eglErrorText("cannot create a GLES 3 context"));
    ctx->context_ = context;
    if (!ctx->makeCurrent()) return fail(eglErrorText("cannot make the GLES 3 context current"));
    return ctx;
}

HeadlessGlContext::~HeadlessGlContext() {
    if (!display_) return;
    auto display = static_cast<EGLDisplay>(display_);
    // EGL puts off destroying a context that is still current, so it is unbound first, but only if
    // it is the one current on this thread.
    if (context_) {
        if (eglGetCurrentContext() == static_cast<EGLContext>(context_))
            eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(display, static_cast<EGLContext>(context_));
    }
    // The display stays initialised: EGL shares it across the process, and terminating it
    // would pull it from under any other context still in use.
}

// The binding belongs to the calling thread and replaces whichever GLES context was current there.
bool HeadlessGlContext::makeCurrent() {
    return eglMakeCurrent(static_cast<EGLDisplay>(display_), EGL_NO_SURFACE, EGL_NO_SURFACE,
                          static_cast<EGLContext>(context_)) == EGL_TRUE;
}

// glGetString gives null when no context is current, which comes back as an empty string.
std::string HeadlessGlContext::rendererName() const {
    const auto* s = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return s ? s : "";
}

} // namespace eng
