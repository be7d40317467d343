#pragma once
// The GLES 3.0 / WebGL2 renderer. It needs a current GL context for its whole life (create it
// after the window or the headless context, destroy it before them). One frame: the shadow map
// from the sun, opaque meshes instanced per mesh, see-through meshes back to front, billboards,
// then the 2D layers.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/draw_list.h"
#include "engine/render/image.h"
#include "engine/render/mesh.h"

namespace eng {

// An offscreen colour and depth buffer; with samples > 1 it renders multisampled and resolves
// when read.
class RenderTarget {
public:
    RenderTarget(int width, int height, int samples = 0);
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    bool valid() const { return valid_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // RGBA, rows from the top.
    Image readPixels() const;
    // The framebuffer drawn into.
    unsigned framebuffer() const { return samples_ > 1 ? msaaFbo_ : fbo_; }

private:
    void resolve() const;
    int width_, height_, samples_;
    bool valid_ = false;
    unsigned fbo_ = 0, colorTex_ = 0, depthRb_ = 0;
    unsigned msaaFbo_ = 0, msaaColorRb_ = 0;
};

struct RenderStats {
    int drawCalls = 0;
    int instances = 0;
    int triangles = 0;
};

class Renderer {
public:
    // nullptr and a message when the context lacks what the renderer needs or a shader fails.
    static std::unique_ptr<Renderer> create(std::string* error = nullptr);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    MeshHandle createMesh(const MeshData& mesh);
    void destroyMesh(MeshHandle mesh); // built-in meshes stay
    TextureHandle createTexture(const Image& image, bool smooth = true);
    void destroyTexture(TextureHandle texture);

    void render(const DrawList& list, const RenderTarget& target);
    // Into the window's framebuffer (framebuffer 0) of the given size in pixels.
    void renderToScreen(const DrawList& list, int width, int height);

    const RenderStats& lastStats() const { return stats_; }

private:
    Renderer();
    struct Impl;
    std::unique_ptr<Impl> impl_;
    RenderStats stats_;
};

// A frame rendered offscreen and saved as PNG; false with a message when anything fails.
bool saveScreenshot(const RenderTarget& target, const std::string& path, std::string* error = nullptr);

} // namespace eng
