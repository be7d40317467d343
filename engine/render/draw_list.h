#pragma once
// What one frame draws, as plain data: the camera, the sun, meshes with their world matrices
// and materials, camera-facing billboards, and layers of 2D quads and text. Anything can fill
// a draw list; only the renderer turns it into GL calls, so building one needs no GL context.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/math.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace eng {

class Font;

struct MeshHandle {
    std::uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const MeshHandle&) const = default;
};

struct TextureHandle {
    std::uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const TextureHandle&) const = default;
};

// The built-in shapes have fixed handles in every renderer.
constexpr MeshHandle meshHandle(MeshKind kind) {
    return {static_cast<std::uint32_t>(kind) + 1};
}

struct MeshDraw {
    MeshHandle mesh;
    Mat4 world{1};
    Material material;
    bool castShadows = true;
};

// A camera-facing quad for particles and sprites. Untextured billboards are plain colour.
struct Billboard {
    Vec3 position{0, 0, 0};
    Vec2 size{1, 1};
    float rotation = 0; // degrees, clockwise as seen
    Color color{1, 1, 1, 1};
    TextureHandle texture;
    Vec4 uv{0, 0, 1, 1}; // u0, v0 (top), u1, v1 (bottom)
    bool additive = false;
};

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    bool contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }
};

enum class ImageShape : std::uint8_t { Rectangle, Rounded, Ellipse };
enum class FillMethod : std::uint8_t { None, Horizontal, Vertical, Radial };
// Where a fill starts: Horizontal uses Left/Right, Vertical Bottom/Top, Radial all four.
enum class FillOrigin : std::uint8_t { Bottom, Right, Top, Left };

// One 2D quad: a coloured or textured rectangle, possibly rounded, an ellipse, partly filled,
// or one glyph of text. Layer units: x right, y down.
struct UiQuad {
    Rect rect;
    Color color{1, 1, 1, 1};
    TextureHandle texture; // none: plain colour
    Vec4 uv{0, 0, 1, 1};
    ImageShape shape = ImageShape::Rectangle;
    float cornerRadius = 0;
    FillMethod fill = FillMethod::None;
    float fillAmount = 1;
    FillOrigin fillOrigin = FillOrigin::Left;
    bool fillClockwise = true;
    float rotation = 0; // degrees about the rect's centre, clockwise on screen
    // Glyphs: drawn from this font's atlas with an optional outline in pixels.
    const Font* font = nullptr;
    Color outlineColor{0, 0, 0, 1};
    float outlineWidth = 0;
};

enum class TextAlign : std::uint8_t { Left, Center, Right };
enum class TextVAlign : std::uint8_t { Top, Middle, Bottom };

struct TextStyle {
    float size = 32; // em height in layer units
    Color color{1, 1, 1, 1};
    TextAlign align = TextAlign::Left;
    TextVAlign vAlign = TextVAlign::Top;
    bool wrap = false; // break lines to fit the box width
    Color outlineColor{0, 0, 0, 1};
    float outlineWidth = 0;
};

enum class UiSpace : std::uint8_t { Screen, World };

// Quads drawn in order, later ones on top. A screen layer is in pixels from the top-left corner;
// a world layer's transform places layer units (x right, y down, z = 0) in the world.
struct UiLayer {
    UiSpace space = UiSpace::Screen;
    Mat4 transform{1};
    bool depthTest = false;
    std::vector<UiQuad> quads;

    void rect(Rect r, Color c);
    void add(const UiQuad& q) { quads.push_back(q); }
    // Lays the text out in the box (aligned, optionally wrapped) as glyph quads; the font must
    // outlive the draw list. Returns the size of the laid-out text.
    Vec2 text(Font& font, std::string_view text, Rect box, const TextStyle& style);
};

struct DrawList {
    CameraView camera;
    DirectionalLight light;
    AmbientLight ambient;
    Color clearColor{0.53f, 0.78f, 0.92f, 1};
    bool clear = true;

    std::vector<MeshDraw> meshes;
    std::vector<Billboard> billboards;
    std::vector<UiLayer> layers; // drawn in order after the 3D scene

    void draw(MeshHandle mesh, const Mat4& world, const Material& material, bool castShadows = true) {
        meshes.push_back({mesh, world, material, castShadows});
    }
    void draw(MeshKind kind, const Mat4& world, const Material& material, bool castShadows = true) {
        draw(meshHandle(kind), world, material, castShadows);
    }
    void billboard(const Billboard& b) { billboards.push_back(b); }
    // The topmost layer if it is a screen layer, otherwise a new screen layer on top.
    UiLayer& screen();
    UiLayer& addLayer(UiSpace space, const Mat4& transform = Mat4(1), bool depthTest = false);
    // Empties every list but keeps the camera, the light and the memory.
    void reset();
};

// A fingerprint of where the player looks: the camera and the screen's UI. Equal for equal
// views; any move of the camera or change of the HUD almost surely changes it. The town's own
// small motions (smoke, traffic, bobbing arrows) do not count, so a parked truck reads as still.
std::uint64_t viewSignature(const DrawList& list);

// World matrix from position, rotation and scale.
Mat4 trs(Vec3 position, Quat rotation = Quat(1, 0, 0, 0), Vec3 scale = Vec3(1));

} // namespace eng
