#pragma once
// A GLES 3 context without any window or display server: EGL on Mesa's surfaceless platform,
// drawn by the software rasteriser. It has no default framebuffer, so draw into a RenderTarget.
// Used for screenshots, render tests and the render benchmark.

#include <memory>
#include <string>

namespace eng {

class HeadlessGlContext {
public:
    // The context is current on return. nullptr with a message when EGL, the surfaceless
    // platform or a GLES 3 context is not available.
    static std::unique_ptr<HeadlessGlContext> create(std::string* error = nullptr);
    ~HeadlessGlContext();
    HeadlessGlContext(const HeadlessGlContext&) = delete;
    HeadlessGlContext& operator=(const HeadlessGlContext&) = delete;

    bool makeCurrent();
    // GL_RENDERER, e.g. "llvmpipe (LLVM 15.0.6, 256 bits)".
    std::string rendererName() const;

private:
    HeadlessGlContext() = default;
    void* display_ = nullptr;
    void* context_ = nullptr;
};

} // namespace eng
