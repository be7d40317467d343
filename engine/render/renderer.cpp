/*
 * Each frame a DrawList is sorted into batches, copied into per-instance buffers and drawn with
 * instanced calls. render() runs the passes in a fixed order: shadow map, opaque meshes,
 * see-through meshes, billboards, then layers, each relying on depth and blend state set before
 * it. GPU meshes and textures live in Impl and callers hold numeric handles; a mesh handle that
 * finds nothing is skipped, a texture handle that finds nothing draws white. All of it,
 * construction and destruction included, needs the GL context current on the calling thread.
 */
#include "engine/render/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numeric>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/log.h"
#include "engine/render/font.h"
#include "engine/render/gl.h"
#include "engine/render/shaders.h"

namespace eng {

namespace {

// ---- GL helpers --------------------------------------------------------------------------

GLuint compileShader(GLenum type, const char* source, std::string& error) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    // On failure the shader object is freed and 0 returned, which linkProgram tests. A log longer
    // than the buffer is cut by GL, and n is the length actually written.
    if (!ok) {
        char buf[2048];
        GLsizei n = 0;
        glGetShaderInfoLog(s, sizeof buf, &n, buf);
        error =
            std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + std::string(buf, n);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

GLuint linkProgram(const char* vs, const char* fs, std::string& error) {
    GLuint v = compileShader(GL_VERTEX_SHADER, vs, error);
    if (!v) return 0;
    GLuint f = compileShader(GL_FRAGMENT_SHADER, fs, error);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Attached shaders are only marked for deletion here and vanish with the program, so nobody
    // has to keep their names, whether the link worked or not.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char buf[2048];
        GLsizei n = 0;
        glGetProgramInfoLog(p, sizeof buf, &n, buf);
        error = "shader link: " + std::string(buf, n);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

const void* offsetPtr(std::size_t bytes) {
    return reinterpret_cast<const void*>(bytes);
}

void put(float* dst, Color c) {
    dst[0] = c.r;
    dst[1] = c.g;
    dst[2] = c.b;
    dst[3] = c.a;
}

// ---- per-instance records, laid out exactly as the shaders read them --------------------

struct MeshInstance {
    // A mat4 attribute takes four consecutive locations, so model fills 3 to 6, color is 7 and
    // emissive 8. The fourth emissive float carries flags, packed in buildMeshInstances.
    float model[16];
    float color[4];
    float emissive[4];
};
static_assert(sizeof(MeshInstance) == 96);

// position[3] is the rotation in radians; size[2] and size[3] stay zero. The unused floats keep
// each field a full vec4, so one loop can set all four attributes.
struct BillboardInstance {
    float position[4];
    float size[4];
    float color[4];
    float uv[4];
};

// Packed by drawLayers: shape holds shape, corner radius, fill mode and fill amount; fill holds
// origin, clockwise flag, rotation in radians and font flag; extra[0] is the outline's distance
// threshold. These are seven vec4s at locations 1 to 7, so adding a field means changing the count
// in both init() and drawLayers.
struct UiInstance {
    float rect[4];
    float uv[4];
    float color[4];
    float shape[4];
    float fill[4];
    float outline[4];
    float extra[4];
};

constexpr int kMeshInstanceLoc = 3;

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    bool live = false;
};

struct MeshBatch {
    std::uint32_t mesh;
    int first;
    int count;
    int casters; // the first `casters` instances cast shadows
};

// layer points into the DrawList, so a batch is valid only during the drawLayers call that made
// it.
struct UiBatch {
    const UiLayer* layer;
    GLuint texture;
    int first;
    int count;
};

struct FontTexture {
    GLuint texture = 0;
    std::uint32_t version = 0;
};

} // namespace

// ---- render target -----------------------------------------------------------------------

RenderTarget::RenderTarget(int width, int height, int samples)
    : width_(std::max(width, 1)), height_(std::max(height, 1)), samples_(samples) {
    // A request above what the driver offers is lowered: asking for 8 where the limit is 4 gives
    // 4. A result of 1 or less selects the plain path without multisampling.
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    samples_ = std::min(samples_, static_cast<int>(maxSamples));

    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glGenTextures(1, &colorTex_);
    glBindTexture(GL_TEXTURE_2D, colorTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTex_, 0);
    glGenRenderbuffers(1, &depthRb_);
    glBindRenderbuffer(GL_RENDERBUFFER, depthRb_);
    // With multisampling, msaaFbo_ holds the samples and fbo_ just the texture that resolve()
    // fills. Depth then belongs to msaaFbo_ and must have the same sample count as its colour, or
    // the framebuffer is incomplete.
    if (samples_ > 1) {
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_DEPTH_COMPONENT24, width_, height_);
        valid_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glGenFramebuffers(1, &msaaFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo_);
        glGenRenderbuffers(1, &msaaColorRb_);
        glBindRenderbuffer(GL_RENDERBUFFER, msaaColorRb_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_RGBA8, width_, height_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColorRb_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRb_);
    } else {
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width_, height_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRb_);
        valid_ = true;
    }
    valid_ = valid_ && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (!valid_)
        log::error("offscreen render target " + std::to_string(width_) + "x" + std::to_string(height_) +
                   " is incomplete");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

RenderTarget::~RenderTarget() {
    glDeleteFramebuffers(1, &fbo_);
    glDeleteTextures(1, &colorTex_);
    glDeleteRenderbuffers(1, &depthRb_);
    if (msaaFbo_) glDeleteFramebuffers(1, &msaaFbo_);
    if (msaaColorRb_) glDeleteRenderbuffers(1, &msaaColorRb_);
}

void RenderTarget::resolve() const {
    if (samples_ <= 1) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
    // ES 3.0 demands equal rectangles and formats for a multisample blit, which holds because both
    // colour buffers are RGBA8 of the same size. The read and draw bindings stay changed
    // afterwards.
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

// An unusable target gives a transparent black image of the right size. Multisampled buffers
// cannot be read directly, so the samples are resolved first and the read binding is moved to
// fbo_.
Image RenderTarget::readPixels() const {
    Image img(width_, height_, 4);
    if (!valid_) return img;
    resolve();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, img.pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    img.flipVertically(); // GL rows start at the bottom
    return img;
}

bool saveScreenshot(const RenderTarget& target, const std::string& path, std::string* error) {
    // Without this test the blank image from readPixels would be saved as if it were a picture.
    if (!target.valid()) {
        if (error) *error = "cannot save " + path + ": the render target is not usable";
        return false;
    }
    return writePng(target.readPixels(), path, error);
}

// ---- renderer ----------------------------------------------------------------------------

struct Renderer::Impl {
    GLuint meshProgram = 0, shadowProgram = 0, billboardProgram = 0, uiProgram = 0;
    // Uniform locations are assigned by position in init(), so the order of these members and of
    // the list there must match.
    struct {
        GLint viewProj, lightViewProj, normalOffset, toLight, lightColor, sky, ground, shadowStrength,
            shadowTexel, shadowMap;
    } mu{};
    GLint shadowLightViewProj = -1;
    struct {
        GLint viewProj, right, up, texture;
    } bu{};
    GLint uiTransform = -1, uiTexture = -1;

    // Slots are never removed, since a handle is an index plus one; the first kMeshKindCount
    // belong to the built-in shapes.
    std::vector<GpuMesh> meshes; // handle id - 1
    GLuint meshInstanceVbo = 0;

    GLuint quadVbo = 0, billboardVao = 0, billboardVbo = 0, uiVao = 0, uiVbo = 0;
    GLuint whiteTexture = 0;
    std::unordered_map<std::uint32_t, GLuint> textures;
    // Starts at 1, so an id of 0 finds nothing in `textures` and draws white.
    std::uint32_t nextTexture = 1;
    std::unordered_map<std::uint64_t, FontTexture> fontTextures;

    GLuint shadowFbo = 0, shadowTexture = 0;
    int shadowSize = 0;

    // Scratch kept between frames to avoid allocating per frame.
    std::vector<std::uint32_t> order;
    std::vector<MeshInstance> meshInstances;
    std::vector<MeshBatch> opaqueBatches, transparentBatches;
    // Indexed by the item's place in the draw list, not by sorted position; used by meshes and
    // then by billboards.
    std::vector<float> depths;
    std::vector<BillboardInstance> billboardInstances;
    std::vector<std::pair<int, int>> billboardBatches; // first, count
    std::vector<std::uint32_t> billboardOrder;
    std::vector<UiInstance> uiInstances;
    std::vector<UiBatch> uiBatches;

    // Also runs after a failed init(): names never created are still 0, which the GL delete calls
    // ignore.
    ~Impl() {
        for (GpuMesh& m : meshes)
            release(m);
        for (GLuint p : {meshProgram, shadowProgram, billboardProgram, uiProgram})
            if (p) glDeleteProgram(p);
        GLuint buffers[] = {meshInstanceVbo, quadVbo, billboardVbo, uiVbo};
        glDeleteBuffers(4, buffers);
        GLuint vaos[] = {billboardVao, uiVao};
        glDeleteVertexArrays(2, vaos);
        glDeleteTextures(1, &whiteTexture);
        for (auto& [id, t] : textures)
            glDeleteTextures(1, &t);
        for (auto& [id, t] : fontTextures)
            glDeleteTextures(1, &t.texture);
        if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
        if (shadowTexture) glDeleteTextures(1, &shadowTexture);
    }

    static void release(GpuMesh& m) {
        if (!m.live) return;
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
        m = {};
    }

    bool init(std::string& error) {
        meshProgram = linkProgram(shaders::kMeshVertex, shaders::kMeshFragment, error);
        if (!meshProgram) return false;
        shadowProgram = linkProgram(shaders::kShadowVertex, shaders::kShadowFragment, error);
        if (!shadowProgram) return false;
        billboardProgram = linkProgram(shaders::kBillboardVertex, shaders::kBillboardFragment, error);
        if (!billboardProgram) return false;
        uiProgram = linkProgram(shaders::kUiVertex, shaders::kUiFragment, error);
        if (!uiProgram) return false;

        // A uniform the linker dropped as unused gives -1, which the glUniform calls ignore.
        auto loc = [](GLuint p, const char* n) { return glGetUniformLocation(p, n); };
        mu = {loc(meshProgram, "uViewProj"),     loc(meshProgram, "uLightViewProj"),
              loc(meshProgram, "uNormalOffset"), loc(meshProgram, "uToLight"),
              loc(meshProgram, "uLightColor"),   loc(meshProgram, "uSky"),
              loc(meshProgram, "uGround"),       loc(meshProgram, "uShadowStrength"),
              loc(meshProgram, "uShadowTexel"),  loc(meshProgram, "uShadowMap")};
        shadowLightViewProj = loc(shadowProgram, "uLightViewProj");
        bu = {loc(billboardProgram, "uViewProj"), loc(billboardProgram, "uCameraRight"),
              loc(billboardProgram, "uCameraUp"), loc(billboardProgram, "uTexture")};
        uiTransform = loc(uiProgram, "uTransform");
        uiTexture = loc(uiProgram, "uTexture");

        // Must come before the first upload(), which binds this buffer into each mesh's vertex
        // array. Uploading in enum order gives kind k the handle id k + 1, so Box is 1 and Cone is
        // 6.
        glGenBuffers(1, &meshInstanceVbo);
        for (int k = 0; k < kMeshKindCount; ++k)
            upload(makeMesh(static_cast<MeshKind>(k)));

        // One quad for billboards (corners -0.5..0.5) and the UI (0..1): the shaders differ
        // only in how they read it, so two copies of four corners are simplest.
        const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f,
                                 0.0f,  0.0f,  1.0f, 0.0f,  0.0f,  1.0f, 1.0f, 1.0f};
        glGenBuffers(1, &quadVbo);
        glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
        glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
        glGenBuffers(1, &billboardVbo);
        glGenBuffers(1, &uiVbo);
        // The second set of corners starts after 8 floats, at byte 32; 4 and 7 are the vec4 counts
        // of BillboardInstance and UiInstance.
        billboardVao = makeQuadVao(0, billboardVbo, 4);
        uiVao = makeQuadVao(8 * sizeof(float), uiVbo, 7);

        const std::uint8_t white[4] = {255, 255, 255, 255};
        glGenTextures(1, &whiteTexture);
        glBindTexture(GL_TEXTURE_2D, whiteTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
        // GL's default minifying filter expects mipmaps, and a texture without them counts as
        // incomplete; hence the filter is set even for one pixel.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

        glGenFramebuffers(1, &shadowFbo);
        glGenTextures(1, &shadowTexture);
        // Gives the depth texture storage and its comparison mode even if no frame casts a shadow,
        // since the mesh pass binds it every time. shadowSize also stops being 0, which the
        // division for uShadowTexel needs.
        resizeShadowMap(1);

        // GL keeps an error flag until it is asked for, so one check at the end covers the whole
        // setup.
        if (GLenum e = glGetError(); e != GL_NO_ERROR) {
            error = "GL error " + std::to_string(e) + " while setting up the renderer";
            return false;
        }
        return true;
    }

    GLuint makeQuadVao(std::size_t cornerOffset, GLuint instanceVbo, int instanceVec4s) {
        GLuint vao;
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
        glEnableVertexAttribArray(0);
        // The pointer call records the buffer bound at that moment, so the quad's corners and the
        // instance data can come from different buffers in one vertex array.
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), offsetPtr(cornerOffset));
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        const GLsizei stride = instanceVec4s * 4 * sizeof(float);
        for (int i = 0; i < instanceVec4s; ++i) {
            glEnableVertexAttribArray(1 + i);
            glVertexAttribPointer(1 + i, 4, GL_FLOAT, GL_FALSE, stride, offsetPtr(i * 4 * sizeof(float)));
            glVertexAttribDivisor(1 + i, 1);
        }
        glBindVertexArray(0);
        return vao;
    }

    void resizeShadowMap(int size) {
        if (size == shadowSize) return;
        shadowSize = size;
        glBindTexture(GL_TEXTURE_2D, shadowTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        // ES 3.0 allows linear filtering of a depth texture only with comparison switched on; a
        // lookup can then blend the results of neighbouring comparisons, which softens the
        // shadow's edge.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
        GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    MeshHandle upload(const MeshData& data) {
        GpuMesh m;
        m.live = true;
        m.indexCount = static_cast<GLsizei>(data.indices.size());
        glGenVertexArrays(1, &m.vao);
        glBindVertexArray(m.vao);
        glGenBuffers(1, &m.vbo);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                     data.vertices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              offsetPtr(offsetof(MeshVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              offsetPtr(offsetof(MeshVertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(MeshVertex),
                              offsetPtr(offsetof(MeshVertex, color)));
        glGenBuffers(1, &m.ibo);
        // The element buffer binding is part of the vertex array, so it must not be unbound before
        // the array is.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
                     data.indices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, meshInstanceVbo);
        for (int i = 0; i < 6; ++i) {
            glEnableVertexAttribArray(kMeshInstanceLoc + i);
            glVertexAttribDivisor(kMeshInstanceLoc + i, 1);
        }
        setMeshInstanceOffset(0);
        glBindVertexArray(0);
        // The first free slot past the built-in shapes is used again, and with it its id: a handle
        // kept after destroyMesh may later name a different mesh. During init() this range is
        // empty and the shapes are simply appended.
        for (std::size_t i = kMeshKindCount; i < meshes.size(); ++i) {
            if (!meshes[i].live) {
                meshes[i] = m;
                return {static_cast<std::uint32_t>(i + 1)};
            }
        }
        meshes.push_back(m);
        return {static_cast<std::uint32_t>(meshes.size())};
    }

    // Points the bound VAO's instance attributes at instance `first` of the instance buffer.
    static void setMeshInstanceOffset(int first) {
        // ES 3.0 has no draw call with a base instance, so a batch starts further on by moving the
        // pointers: first = 10 puts attribute 3 at byte 960 and attribute 5 at 992.
        // GL_ARRAY_BUFFER must hold the instance buffer.
        const std::size_t base = static_cast<std::size_t>(first) * sizeof(MeshInstance);
        for (int i = 0; i < 6; ++i)
            glVertexAttribPointer(kMeshInstanceLoc + i, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                                  offsetPtr(base + i * 4 * sizeof(float)));
    }

    const GpuMesh* mesh(MeshHandle h) const {
        if (h.id == 0 || h.id > meshes.size() || !meshes[h.id - 1].live) return nullptr;
        return &meshes[h.id - 1];
    }

    GLuint texture(TextureHandle h) const {
        auto it = textures.find(h.id);
        return it == textures.end() ? whiteTexture : it->second;
    }

    GLuint fontTexture(const Font& font) {
        FontTexture& ft = fontTextures[font.id()];
        if (ft.texture == 0) glGenTextures(1, &ft.texture);
        // The whole atlas is sent again when its version has moved. At one byte per pixel a row
        // need not be a multiple of four bytes, hence the unpack alignment of 1.
        if (ft.version != font.atlasVersion()) {
            const Image& a = font.atlas();
            glBindTexture(GL_TEXTURE_2D, ft.texture);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, a.width, a.height, 0, GL_RED, GL_UNSIGNED_BYTE,
                         a.pixels.data());
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            ft.version = font.atlasVersion();
        }
        return ft.texture;
    }

    void render(const DrawList& list, GLuint fbo, int width, int height, RenderStats& stats);
    Mat4 lightViewProjection(const DrawList& list, float aspect, float& texelWorld) const;
    void buildMeshInstances(const DrawList& list);
    void drawMeshBatches(const std::vector<MeshBatch>& batches, bool castersOnly, RenderStats& stats);
    void drawBillboards(const DrawList& list, const Mat4& viewProj, RenderStats& stats);
    void drawLayers(const DrawList& list, const Mat4& viewProj, int width, int height, RenderStats& stats);
};

Mat4 Renderer::Impl::lightViewProjection(const DrawList& list, float aspect, float& texelWorld) const {
    const CameraView& cam = list.camera;
    const DirectionalLight& light = list.light;
    Vec3 dir = normalizeOrZero(light.direction);
    // A zero direction has no rotation, so the map is then drawn from straight above.
    if (dir == Vec3(0)) dir = kDown;

    // The shadowed slice of the view: near plane to the shadow distance, cut off where the view
    // reaches the floor, since nothing lies below it.
    const float nearD = cam.nearPlane;
    // Keeps at least 0.1 of depth, so the slice does not collapse when the shadow distance is
    // nearer than the near plane.
    const float farD = std::max(nearD + 0.1f, std::min(cam.farPlane, light.shadowDistance));
    Vec3 corners[8];
    for (int i = 0; i < 4; ++i) {
        // Bit 0 of i picks left or right, bit 1 bottom or top; i = 2 is the top-left corner.
        float sx = (i & 1) ? 1.0f : -1.0f, sy = (i & 2) ? 1.0f : -1.0f;
        auto at = [&](float d) {
            // Half the height of the view at distance d: a field of view of 60 degrees at 10 m
            // gives tan(30 degrees) * 10 = 5.77 m. An orthographic view does not grow with
            // distance.
            float h =
                cam.orthographic ? cam.orthographicSize : std::tan(cam.fieldOfView * kDegToRad * 0.5f) * d;
            return cam.position + cam.rotation * Vec3(sx * h * aspect, sy * h, d);
        };
        Vec3 a = at(nearD), b = at(farD);
        // Moves b up the edge to the floor: a at 10 m, b at -30 m and the floor at 0 give 10 / 40,
        // a quarter of the way. The condition keeps the divisor above zero.
        if (a.y > light.shadowFloor && b.y < light.shadowFloor)
            b = a + (b - a) * ((a.y - light.shadowFloor) / (a.y - b.y));
        corners[i] = a;
        corners[4 + i] = b;
    }

    // A square around the slice as the sun sees it. Its size moves in whole metres and its
    // centre in whole texels, so shadow edges hold still while the camera follows the truck.
    Quat lightRot = lookRotation(dir, std::abs(dir.y) > 0.99f ? kForward : kUp);
    // The conjugate of a unit quaternion is its inverse, so this takes world points into the sun's
    // frame. Forward serves as the up hint when the light is nearly vertical, because kUp would
    // then be almost parallel to it.
    Quat toLight = glm::conjugate(lightRot);
    Vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (const Vec3& corner : corners) {
        Vec3 p = toLight * corner;
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    // Extents of 37.2 by 20 m: 18.6 + 0.5 rounds up to 20, a square of 40 m, and at 2048 texels
    // each covers about 0.02 m. The extra half metre leaves room for the centre to shift by part
    // of a texel below.
    const float half = std::ceil(std::max(hi.x - lo.x, hi.y - lo.y) * 0.5f + 0.5f);
    const float size = static_cast<float>(std::max(shadowSize, 1));
    texelWorld = 2 * half / size;
    Vec3 c = (lo + hi) * 0.5f;
    c.x = std::floor(c.x / texelWorld) * texelWorld;
    c.y = std::floor(c.y / texelWorld) * texelWorld;
    const float depth = std::ceil((hi.z - lo.z) * 0.5f + 0.5f);
    Mat4 view = glm::translate(Mat4(1), -c) * glm::mat4_cast(toLight);
    // Casters up to 100 m towards the sun from the slice still throw their shadow into it.
    Mat4 proj = glm::orthoLH_NO(-half, half, -half, half, -depth - 100.0f, depth);
    return proj * view;
}

void Renderer::Impl::buildMeshInstances(const DrawList& list) {
    order.clear();
    meshInstances.clear();
    opaqueBatches.clear();
    transparentBatches.clear();
    const auto& items = list.meshes;
    // Draws whose mesh handle finds nothing drop out here, so drawMeshBatches can index `meshes`
    // without checking.
    for (std::uint32_t i = 0; i < items.size(); ++i)
        if (mesh(items[i].mesh) && !items[i].material.transparent()) order.push_back(i);
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        const MeshDraw &x = items[a], &y = items[b];
        // Equal meshes side by side give few draw calls, and casters first lets the shadow pass
        // draw just the front of a batch. The index breaks ties because std::sort does not keep
        // equal items in order.
        if (x.mesh.id != y.mesh.id) return x.mesh.id < y.mesh.id;
        if (x.castShadows != y.castShadows) return x.castShadows;
        return a < b;
    });
    auto emit = [&](const MeshDraw& d) {
        MeshInstance inst;
        std::copy_n(glm::value_ptr(d.world), 16, inst.model);
        put(inst.color, d.material.baseColor);
        put(inst.emissive, d.material.emissive);
        // Bit 0 means unlit and bit 1 means no shadows received: an unlit surface that refuses
        // shadows sends 3.
        inst.emissive[3] =
            static_cast<float>((d.material.unlit ? 1 : 0) | (d.material.receiveShadows ? 0 : 2));
        meshInstances.push_back(inst);
    };
    for (std::uint32_t i : order) {
        const MeshDraw& d = items[i];
        // meshInstances.size() is the place the coming emit() will fill. Meshes 2, 1, 2 with one
        // caster among the twos become mesh 1 with first 0, count 1, and mesh 2 with first 1,
        // count 2, casters 1.
        if (opaqueBatches.empty() || opaqueBatches.back().mesh != d.mesh.id)
            opaqueBatches.push_back({d.mesh.id, static_cast<int>(meshInstances.size()), 0, 0});
        MeshBatch& b = opaqueBatches.back();
        ++b.count;
        if (d.castShadows) ++b.casters;
        emit(d);
    }

    // See-through surfaces: back to front, one batch per run of the same mesh.
    order.clear();
    depths.assign(items.size(), 0);
    const Vec3 camPos = list.camera.position, camFwd = list.camera.forward();
    for (std::uint32_t i = 0; i < items.size(); ++i) {
        if (mesh(items[i].mesh) && items[i].material.transparent() && items[i].material.baseColor.a > 0) {
            order.push_back(i);
            // Depth is the distance along the view direction to the object's origin, the matrix's
            // fourth column, so one value orders the whole mesh.
            depths[i] = glm::dot(Vec3(items[i].world[3]) - camPos, camFwd);
        }
    }
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return depths[a] != depths[b] ? depths[a] > depths[b] : a < b;
    });
    for (std::uint32_t i : order) {
        const MeshDraw& d = items[i];
        // Merges only neighbours in depth order: A, B, A stays three batches, since joining the
        // two As would draw B out of turn. casters stays 0, as the shadow pass is given just the
        // opaque batches.
        if (transparentBatches.empty() || transparentBatches.back().mesh != d.mesh.id)
            transparentBatches.push_back({d.mesh.id, static_cast<int>(meshInstances.size()), 0, 0});
        ++transparentBatches.back().count;
        emit(d);
    }
}

void Renderer::Impl::drawMeshBatches(const std::vector<MeshBatch>& batches, bool castersOnly,
                                     RenderStats& stats) {
    for (const MeshBatch& b : batches) {
        int count = castersOnly ? b.casters : b.count;
        if (count == 0) continue;
        const GpuMesh& m = meshes[b.mesh - 1];
        glBindVertexArray(m.vao);
        // setMeshInstanceOffset records whichever array buffer is bound, and binding a vertex
        // array does not bring that one back.
        glBindBuffer(GL_ARRAY_BUFFER, meshInstanceVbo);
        setMeshInstanceOffset(b.first);
        glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr, count);
        ++stats.drawCalls;
        stats.instances += count;
        // The shadow pass counts too, so a caster adds to the statistics twice: 3 boxes of 36
        // indices are 36 triangles per pass.
        stats.triangles += count * m.indexCount / 3;
    }
}

void Renderer::Impl::drawBillboards(const DrawList& list, const Mat4& viewProj, RenderStats& stats) {
    if (list.billboards.empty()) return;
    const Vec3 camPos = list.camera.position, camFwd = list.camera.forward();
    billboardOrder.resize(list.billboards.size());
    std::iota(billboardOrder.begin(), billboardOrder.end(), 0u);
    depths.resize(std::max(depths.size(), list.billboards.size()));
    for (std::size_t i = 0; i < list.billboards.size(); ++i)
        depths[i] = glm::dot(list.billboards[i].position - camPos, camFwd);
    std::sort(billboardOrder.begin(), billboardOrder.end(), [&](std::uint32_t a, std::uint32_t b) {
        return depths[a] != depths[b] ? depths[a] > depths[b] : a < b;
    });
    billboardInstances.clear();
    for (std::uint32_t i : billboardOrder) {
        const Billboard& b = list.billboards[i];
        BillboardInstance inst{};
        inst.position[0] = b.position.x;
        inst.position[1] = b.position.y;
        inst.position[2] = b.position.z;
        inst.position[3] = b.rotation * kDegToRad;
        inst.size[0] = b.size.x;
        inst.size[1] = b.size.y;
        put(inst.color, b.color);
        std::copy_n(glm::value_ptr(b.uv), 4, inst.uv);
        billboardInstances.push_back(inst);
    }
    glBindBuffer(GL_ARRAY_BUFFER, billboardVbo);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(billboardInstances.size() * sizeof(BillboardInstance)),
                 billboardInstances.data(), GL_STREAM_DRAW);

    glUseProgram(billboardProgram);
    glUniformMatrix4fv(bu.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    Vec3 right = list.camera.right(), up = list.camera.up();
    glUniform3f(bu.right, right.x, right.y, right.z);
    glUniform3f(bu.up, up.x, up.y, up.z);
    glUniform1i(bu.texture, 1);
    glActiveTexture(GL_TEXTURE1);
    glBindVertexArray(billboardVao);
    glEnable(GL_BLEND);
    // Billboards are still tested against depth but do not write it, so overlapping ones blend
    // rather than cut holes into each other.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    std::size_t i = 0;
    while (i < billboardOrder.size()) {
        const Billboard& first = list.billboards[billboardOrder[i]];
        std::size_t j = i + 1;
        while (j < billboardOrder.size()) {
            const Billboard& b = list.billboards[billboardOrder[j]];
            // A run ends at the first change of texture or blending. Equal billboards further on
            // are not pulled forward, as that would break the back-to-front order.
            if (b.texture != first.texture || b.additive != first.additive) break;
            ++j;
        }
        glBindTexture(GL_TEXTURE_2D, texture(first.texture));
        // Additive adds colour scaled by alpha and leaves the target's alpha alone; the other mode
        // blends colour and accumulates alpha as coverage.
        if (first.additive)
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        else
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        const std::size_t base = i * sizeof(BillboardInstance);
        glBindBuffer(GL_ARRAY_BUFFER, billboardVbo);
        for (int a = 0; a < 4; ++a)
            glVertexAttribPointer(1 + a, 4, GL_FLOAT, GL_FALSE, sizeof(BillboardInstance),
                                  offsetPtr(base + a * 4 * sizeof(float)));
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(j - i));
        ++stats.drawCalls;
        stats.instances += static_cast<int>(j - i);
        stats.triangles += 2 * static_cast<int>(j - i);
        i = j;
    }
    glDepthMask(GL_TRUE);
}

void Renderer::Impl::drawLayers(const DrawList& list, const Mat4& viewProj, int width, int height,
                                RenderStats& stats) {
    uiInstances.clear();
    uiBatches.clear();
    for (const UiLayer& layer : list.layers) {
        for (const UiQuad& q : layer.quads) {
            GLuint tex = q.font ? fontTexture(*q.font) : texture(q.texture);
            // Quads keep the caller's order, which decides what covers what, and a batch grows
            // only while layer and texture stay the same. Text and plain panels that alternate
            // therefore cost a draw call each.
            if (uiBatches.empty() || uiBatches.back().layer != &layer || uiBatches.back().texture != tex)
                uiBatches.push_back({&layer, tex, static_cast<int>(uiInstances.size()), 0});
            ++uiBatches.back().count;
            UiInstance inst{};
            inst.rect[0] = q.rect.x;
            inst.rect[1] = q.rect.y;
            inst.rect[2] = q.rect.width;
            inst.rect[3] = q.rect.height;
            std::copy_n(glm::value_ptr(q.uv), 4, inst.uv);
            put(inst.color, q.color);
            inst.shape[0] = static_cast<float>(q.shape);
            inst.shape[1] = q.cornerRadius;
            inst.shape[2] = static_cast<float>(q.fill);
            inst.shape[3] = q.fillAmount;
            inst.fill[0] = static_cast<float>(q.fillOrigin);
            inst.fill[1] = q.fillClockwise ? 1.0f : 0.0f;
            inst.fill[2] = q.rotation * kDegToRad;
            inst.fill[3] = q.font ? 1.0f : 0.0f;
            put(inst.outline, q.outlineColor);
            inst.extra[0] = 1.0f; // no outline
            if (q.font && q.outlineWidth > 0) {
                // Outline width in layer units to distance units of the atlas.
                float atlasPixels = (q.uv.z - q.uv.x) * static_cast<float>(q.font->atlas().width);
                // A glyph 24 units wide cut from 48 atlas pixels has scale 0.5, so an outline of 2
                // units spans 4 atlas pixels. At a distance scale of 0.05 that lowers the
                // threshold from 0.5 to 0.3; the floor of 0.02 keeps it above zero.
                float scale = atlasPixels > 0 ? q.rect.width / atlasPixels : 1.0f;
                inst.extra[0] = std::max(0.02f, 0.5f - q.outlineWidth / scale * q.font->distanceScale());
            }
            uiInstances.push_back(inst);
        }
    }
    if (uiInstances.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiInstances.size() * sizeof(UiInstance)),
                 uiInstances.data(), GL_STREAM_DRAW);
    glUseProgram(uiProgram);
    glUniform1i(uiTexture, 1);
    glActiveTexture(GL_TEXTURE1);
    glBindVertexArray(uiVao);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    // Bottom and top are swapped so that y runs down: pixel (0, 0) is the top-left corner of the
    // picture.
    const Mat4 screen =
        glm::ortho(0.0f, static_cast<float>(width), static_cast<float>(height), 0.0f, -1.0f, 1.0f);
    const UiLayer* current = nullptr;
    for (const UiBatch& b : uiBatches) {
        // Transform and depth test belong to the layer, so they are set once per layer however
        // many batches it has. The null start makes the first batch set them.
        if (b.layer != current) {
            current = b.layer;
            Mat4 t = current->space == UiSpace::Screen ? screen : viewProj * current->transform;
            glUniformMatrix4fv(uiTransform, 1, GL_FALSE, glm::value_ptr(t));
            if (current->depthTest)
                glEnable(GL_DEPTH_TEST);
            else
                glDisable(GL_DEPTH_TEST);
        }
        glBindTexture(GL_TEXTURE_2D, b.texture);
        const std::size_t base = static_cast<std::size_t>(b.first) * sizeof(UiInstance);
        for (int a = 0; a < 7; ++a)
            glVertexAttribPointer(1 + a, 4, GL_FLOAT, GL_FALSE, sizeof(UiInstance),
                                  offsetPtr(base + a * 4 * sizeof(float)));
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, b.count);
        ++stats.drawCalls;
        stats.instances += b.count;
        stats.triangles += 2 * b.count;
    }
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
}

void Renderer::Impl::render(const DrawList& list, GLuint fbo, int width, int height, RenderStats& stats) {
    stats = {};
    // A size of 0 would make the aspect ratio divide by zero.
    width = std::max(width, 1);
    height = std::max(height, 1);
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    const Mat4 viewProj = list.camera.viewProjection(aspect);

    // Opaque and see-through instances share one buffer, uploaded once and read by the shadow,
    // opaque and see-through passes; batches refer to it by index.
    buildMeshInstances(list);
    glBindBuffer(GL_ARRAY_BUFFER, meshInstanceVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(meshInstances.size() * sizeof(MeshInstance)),
                 meshInstances.data(), GL_STREAM_DRAW);

    // Our frame is left-handed (x right, y up, z forward), so outward faces wind clockwise on screen.
    glFrontFace(GL_CW);
    // glClear obeys the scissor box and the depth mask, so both are set before any clearing,
    // whatever state the caller left.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);

    const DirectionalLight& light = list.light;
    bool anyCaster = false;
    for (const MeshBatch& b : opaqueBatches)
        anyCaster = anyCaster || b.casters > 0;
    // Without a caster the whole shadow pass is skipped; the strength then goes to the shader as
    // 0, and the map bound further down may be left from an earlier frame.
    const bool shadows = light.shadows && light.shadowStrength > 0 && anyCaster;
    Mat4 lightViewProj(1);
    float texelWorld = 0;
    if (shadows) {
        // Has to come first, because lightViewProjection derives its texel size from shadowSize.
        resizeShadowMap(std::clamp(light.shadowMapSize, 256, 4096));
        lightViewProj = lightViewProjection(list, aspect, texelWorld);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glViewport(0, 0, shadowSize, shadowSize);
        glClear(GL_DEPTH_BUFFER_BIT);
        // Only faces towards the sun go into the map (half the work); the offset keeps lit faces
        // from shadowing themselves.
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.5f, 2.0f);
        glUseProgram(shadowProgram);
        glUniformMatrix4fv(shadowLightViewProj, 1, GL_FALSE, glm::value_ptr(lightViewProj));
        drawMeshBatches(opaqueBatches, true, stats);
        glDisable(GL_POLYGON_OFFSET_FILL);
    }

    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, width, height);
    // Without `clear` the colour already in the target stays as the background. Depth is cleared
    // either way, so what was drawn before cannot hide the new scene.
    if (list.clear) {
        glClearColor(list.clearColor.r, list.clearColor.g, list.clearColor.b, list.clearColor.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
        glClear(GL_DEPTH_BUFFER_BIT);
    }

    glUseProgram(meshProgram);
    glUniformMatrix4fv(mu.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniformMatrix4fv(mu.lightViewProj, 1, GL_FALSE, glm::value_ptr(lightViewProj));
    // One and a half shadow texels in world units, so the offset shrinks as the map gets finer and
    // is 0 without shadows.
    glUniform1f(mu.normalOffset, texelWorld * 1.5f);
    Vec3 toLight = -normalizeOrZero(light.direction);
    glUniform3f(mu.toLight, toLight.x, toLight.y, toLight.z);
    glUniform3f(mu.lightColor, light.color.r * light.intensity, light.color.g * light.intensity,
                light.color.b * light.intensity);
    glUniform3f(mu.sky, list.ambient.sky.r, list.ambient.sky.g, list.ambient.sky.b);
    glUniform3f(mu.ground, list.ambient.ground.r, list.ambient.ground.g, list.ambient.ground.b);
    glUniform1f(mu.shadowStrength, shadows ? std::clamp(light.shadowStrength, 0.0f, 1.0f) : 0.0f);
    glUniform2f(mu.shadowTexel, 1.0f / static_cast<float>(shadowSize), 1.0f / static_cast<float>(shadowSize));
    glUniform1i(mu.shadowMap, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, shadowTexture);

    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    drawMeshBatches(opaqueBatches, false, stats);
    if (!transparentBatches.empty()) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Opaque surfaces still hide see-through ones, but these write no depth and so do not
        // block what is drawn after them.
        glDepthMask(GL_FALSE);
        drawMeshBatches(transparentBatches, false, stats);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }

    // Comes after the meshes, since billboards write no depth and an opaque surface drawn later
    // would paint over them.
    drawBillboards(list, viewProj, stats);
    drawLayers(list, viewProj, width, height, stats);

    glBindVertexArray(0);
    glDisable(GL_BLEND);
#ifndef NDEBUG
    if (GLenum e = glGetError(); e != GL_NO_ERROR)
        log::error("GL error " + std::to_string(e) + " while rendering");
#endif
}

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}
// Defined here because unique_ptr can destroy Impl only where that type is complete.
Renderer::~Renderer() = default;

std::unique_ptr<Renderer> Renderer::create(std::string* error) {
    std::unique_ptr<Renderer> r(new Renderer());
    std::string err;
    // On failure r is destroyed on return, which frees the GL objects made so far.
    if (!r->impl_->init(err)) {
        if (error) *error = err;
        log::error("renderer: " + err);
        return nullptr;
    }
    return r;
}

MeshHandle Renderer::createMesh(const MeshData& mesh) {
    // An index past the vertices would make the GPU read outside the buffer, so the whole mesh is
    // refused and an empty handle returned.
    for (std::uint32_t i : mesh.indices) {
        if (i >= mesh.vertices.size()) {
            log::error("mesh with " + std::to_string(mesh.vertices.size()) + " vertices has index " +
                       std::to_string(i) + "; not uploaded");
            return {};
        }
    }
    return impl_->upload(mesh);
}

void Renderer::destroyMesh(MeshHandle mesh) {
    // Built-in shapes hold ids 1 to kMeshKindCount and stay for the renderer's life; 0 and ids
    // beyond the table are ignored too.
    if (mesh.id <= kMeshKindCount || mesh.id > impl_->meshes.size()) return;
    Impl::release(impl_->meshes[mesh.id - 1]);
}

TextureHandle Renderer::createTexture(const Image& image, bool smooth) {
    if (image.empty()) return {};
    GLuint t;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // A single channel goes to red; a shader then reads green and blue as 0 and alpha as 1.
    if (image.channels == 1)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, image.width, image.height, 0, GL_RED, GL_UNSIGNED_BYTE,
                     image.pixels.data());
    else
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     image.pixels.data());
    GLint filter = smooth ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    std::uint32_t id = impl_->nextTexture++;
    impl_->textures[id] = t;
    return {id};
}

void Renderer::destroyTexture(TextureHandle texture) {
    auto it = impl_->textures.find(texture.id);
    // Unknown ids are ignored. Draws that still name a destroyed texture fall back to white.
    if (it == impl_->textures.end()) return;
    glDeleteTextures(1, &it->second);
    impl_->textures.erase(it);
}

void Renderer::render(const DrawList& list, const RenderTarget& target) {
    // Nothing is drawn to an unusable target, and stats_ keeps the figures of the last frame that
    // was.
    if (!target.valid()) return;
    impl_->render(list, target.framebuffer(), target.width(), target.height(), stats_);
}

void Renderer::renderToScreen(const DrawList& list, int width, int height) {
    impl_->render(list, 0, width, height, stats_);
}

} // namespace eng
