// The OpenGL back end: draws each frame into its own target (multisampled when it can), which
// screenshots read back and which is then copied to the window. The GLSL is written once for
// OpenGL 3.3 core and OpenGL ES 3.0; only the version line differs.
#include <SDL.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/log.h"
#include "engine/render/batch2d.h"
#include "engine/render/gl_api.h"
#include "engine/render/mesh.h"
#include "engine/render/picture.h"
#include "engine/render/render_backend.h"
#include "engine/render/render_frame.h"

namespace engine {
namespace {

// GLSL wants the version directive before any other code, so the shader bodies below carry none
// and Compile passes this line ahead of them as a separate string.
const char* const kDesktopVersion = "#version 330 core\n";
// ES fragment shaders have no default precision for float, so a body declaring one would not
// compile without these lines. They also raise int from its medium default there.
const char* const kEsVersion = "#version 300 es\nprecision highp float;\nprecision highp int;\n";

// The mesh shaders come in variants by what a draw needs, chosen by defines: TEXTURED samples the
// draw's picture (an untextured draw would only multiply by white), FOG fades with distance, and
// VERTEX_LIGHT lights each vertex instead of each pixel. A software renderer runs the fragment
// shader for every pixel of every draw, so each of these it leaves out is time saved there.
const char* const kMeshLighting = R"(
uniform int uLit;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
// Lambert light over a sky-to-ground ambient: soft and flat, as the look asks.
vec3 Light(vec3 n) {
    float diffuse = max(dot(n, uToLight), 0.0);
    vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
    return ambient + uLightColor * diffuse;
}
)";

const char* const kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
// White unless the mesh has colours of its own (a batch of parts).
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
#ifdef VERTEX_LIGHT
// The vertex's colour, lit.
out vec3 vLight;
#else
out vec3 vNormal;
out vec3 vColor;
#endif
#ifdef TEXTURED
out vec2 vUv;
#endif
#ifdef FOG
out vec3 vWorld;
#endif
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    // A vertex without a normal (an unlit part of a batch) is not lit.
    vec3 n = uNormalMatrix * aNormal;
#ifdef VERTEX_LIGHT
    // Mesh faces are culled from behind, so a vertex's normal is the side seen.
    vLight = aColor.rgb * (uLit != 0 && dot(n, n) > 0.0 ? Light(normalize(n)) : vec3(1.0));
#else
    vNormal = n;
    vColor = aColor.rgb;
#endif
#ifdef TEXTURED
    // Mesh coordinates count v from the bottom of the picture; pictures are stored top row first.
    vUv = vec2(aUv.x, 1.0 - aUv.y);
#endif
#ifdef FOG
    vWorld = world.xyz;
#endif
    gl_Position = uViewProjection * world;
}
)";

// The draw's colour (and picture), lit, then distance fog.
const char* const kMeshFragment = R"(
#ifdef VERTEX_LIGHT
in vec3 vLight;
#else
in vec3 vNormal;
in vec3 vColor;
#endif
#ifdef TEXTURED
in vec2 vUv;
uniform sampler2D uTexture;
#endif
#ifdef FOG
in vec3 vWorld;
uniform vec3 uCameraPosition;
uniform vec2 uFog;
uniform vec3 uFogColor;
#endif
uniform vec4 uColor;
out vec4 outColor;
void main() {
    vec4 base = uColor;
#ifdef TEXTURED
    base *= texture(uTexture, vUv);
#endif
    vec3 rgb = base.rgb;
#ifdef VERTEX_LIGHT
    rgb *= vLight;
#else
    rgb *= vColor;
    if (uLit != 0 && dot(vNormal, vNormal) > 0.0) {
        vec3 n = normalize(vNormal);
        if (!gl_FrontFacing) n = -n;
        rgb *= Light(n);
    }
#endif
#ifdef FOG
    float d = distance(vWorld, uCameraPosition);
    float f = clamp((d - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
    rgb = mix(rgb, uFogColor, f);
#endif
    outColor = vec4(rgb, base.a);
}
)";

// Positions are taken as world space, with no model matrix. With an identity matrix in
// uViewProjection they are clip space instead, which is how backgrounds fill the viewport. Unlike
// the mesh shader it leaves v alone, so callers give coordinates with v = 0 at the picture's top.
const char* const kColorVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// Only a tint: neither light nor fog reaches what is drawn with this program. With the white
// texture bound, the vertex colour comes through unchanged.
const char* const kColorFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 outColor;
void main() {
    outColor = vColor * texture(uTexture, vUv);
}
)";

// Positions are pixels from the top left, turned into clip space with y flipped. On a 540 x 960
// target the point (270, 240) gives x = 270 / 540 * 2 - 1 = 0 and y = 1 - 240 / 960 * 2 = 0.5,
// above the middle. Values that describe a whole shape are passed flat so they are not
// interpolated. The flags arrive as a float, and adding 0.5 before truncating recovers the exact
// integer.
const char* const kOverlayVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in vec2 aHalfSize;
layout(location = 5) in vec4 aRadii;
layout(location = 6) in vec2 aEdge;
layout(location = 7) in vec4 aLineColor;
layout(location = 8) in float aFlags;
uniform vec2 uTargetSize;
out vec2 vUv;
out vec4 vColor;
out vec2 vLocal;
flat out vec2 vHalfSize;
flat out vec4 vRadii;
flat out vec2 vEdge;
flat out vec4 vLineColor;
flat out int vFlags;
void main() {
    vUv = aUv;
    vColor = aColor;
    vLocal = aLocal;
    vHalfSize = aHalfSize;
    vRadii = aRadii;
    vEdge = aEdge;
    vLineColor = aLineColor;
    vFlags = int(aFlags + 0.5);
    gl_Position = vec4(aPosition.x / uTargetSize.x * 2.0 - 1.0, 1.0 - aPosition.y / uTargetSize.y * 2.0, 0.0, 1.0);
}
)";

// Shapes are a signed distance to the edge (a rounded box with its own radius per corner, or an
// ellipse), faded over the edge's softness; an outline takes the band just inside the edge.
const char* const kOverlayFragment = R"(
in vec4 vColor;
in vec2 vLocal;
flat in vec2 vHalfSize;
flat in vec4 vRadii;
flat in vec2 vEdge;
flat in vec4 vLineColor;
flat in int vFlags;
out vec4 outColor;
void main() {
    float d;
    if ((vFlags & 1) != 0) {
        vec2 n = vLocal / max(vHalfSize, vec2(0.001));
        d = (length(n) - 1.0) * min(vHalfSize.x, vHalfSize.y);
    } else {
        // Local y grows downwards: the top corners are at negative y.
        float r = vLocal.x < 0.0 ? (vLocal.y < 0.0 ? vRadii.x : vRadii.w) : (vLocal.y < 0.0 ? vRadii.y : vRadii.z);
        vec2 q = abs(vLocal) - vHalfSize + vec2(r);
        d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
    }
    float coverage = clamp(0.5 - d / vEdge.x, 0.0, 1.0);
    // Shapes carry no picture: their colour alone, without a texture read per pixel.
    vec4 c = vColor;
    if (vEdge.y > 0.0) c = mix(vLineColor, c, clamp(0.5 - (d + vEdge.y), 0.0, 1.0));
    if ((vFlags & 2) != 0) c.rgb = vec3(dot(c.rgb, vec3(0.299, 0.587, 0.114)));
    outColor = vec4(c.rgb, c.a * coverage);
}
)";

// Pictures and text in the overlay are plain rectangles with hard edges: no distance to an edge to
// compute, only the picture tinted (and greyed).
const char* const kOverlayPictureFragment = R"(
in vec2 vUv;
in vec4 vColor;
flat in int vFlags;
uniform sampler2D uTexture;
out vec4 outColor;
void main() {
    vec4 c = vColor * texture(uTexture, vUv);
    if ((vFlags & 2) != 0) c.rgb = vec3(dot(c.rgb, vec3(0.299, 0.587, 0.114)));
    outColor = c;
}
)";

// One variant of the mesh shaders; the back end keeps one for each combination of picture and fog.
// Each program is compiled when a frame first draws with it (failed: tried and refused, not tried
// again).
struct MeshProgram {
    GLuint id = 0;
    bool failed = false;
    GLint model, normalMatrix, viewProjection, color, texture, lit, toLight, lightColor, ambientSky,
        ambientGround, cameraPosition, fog, fogColor;
};
struct ColorProgram {
    GLuint id = 0;
    bool failed = false;
    GLint viewProjection, texture;
};
struct OverlayProgram {
    GLuint id = 0;
    bool failed = false;
    GLint targetSize;
};

struct GpuMesh {
    std::weak_ptr<const Mesh> source;
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLuint colors = 0;  // 0: the mesh has none
    GLsizei count = 0;
};
struct GpuTexture {
    std::weak_ptr<const Picture> source;
    GLuint id = 0;
    // True when every pixel has alpha 255. A background then needs no blending, provided its tint
    // is opaque too.
    bool opaque = false;
    // Goes from false to true when a later use asks for mipmaps, and is not turned back.
    bool mipmapped = false;
};
// An opaque background resampled once to its view's size: each frame then only copies it in, where
// drawing it from the full picture filtered every pixel again (twice the screen's size each way).
struct ScreenBackground {
    std::weak_ptr<const Picture> source;
    uint64_t picture = 0;
    glm::vec4 uvRect{0.f};
    uint32_t color = 0;
    int width = 0, height = 0;
    GLuint texture = 0, fbo = 0;
    long lastFrame = 0;
    // The picture's own upload went once this was made from it: this is the picture's upload
    // now, kept while the picture lives, not only while shown.
    bool standsForUpload = false;
};

bool IsSoftwareRenderer(std::string_view renderer) {
    for (std::string_view software : {"llvmpipe", "softpipe", "swrast", "SwiftShader"})
        if (renderer.find(software) != std::string_view::npos) return true;
    return false;
}

void KeepHeapForSoftwareRenderer() {
#if defined(__GLIBC__)
    // Mesa's software renderer takes some 15 MB in blocks of up to 128 KB while it draws a busy
    // frame and gives them all back at its end. With glibc's defaults the heap's top is handed
    // back to the system each frame and faulted in again page by page in the next: some 2000
    // page faults a frame, more than a millisecond of the main thread. Fixed thresholds keep
    // those pages; the peak is the same, only the dips between frames are gone. Blocks of a
    // megabyte and more (decoded pictures) still get pages of their own, given back when freed.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
}

// Looks at every fourth byte from index 3, the alpha of RGBA pixels, and stops at the first that
// is not 255. An opaque picture is read to its end, so Upload does this once and stores the
// answer.
bool AllOpaque(const Picture& picture) {
    const std::vector<uint8_t>& rgba = picture.Rgba();
    for (size_t i = 3; i < rgba.size(); i += 4)
        if (rgba[i] != 255) return false;
    return true;
}

// Whether any quad of the command shows its picture smaller than the picture's own pixels: only then
// does it need mipmaps (text and most UI pictures are drawn at their size, where mipmaps change nothing).
bool Minifies(const Batch2D& batch, const Batch2D::Command& command, float sx, float sy) {
    const Picture& picture = *command.picture;
    const std::vector<Batch2D::Vertex>& v = batch.Vertices();
    // Quads are six vertices: corners a, b, c, a, c, d with b to the right of a and d below it.
    for (uint32_t i = command.firstVertex; i + 5 < command.firstVertex + command.vertexCount; i += 6) {
        // The third and fourth vertices repeat corners, so a, b and d are enough: a to b is the
        // quad's width and a to d its height. Measuring lengths rather than differences in x and y
        // keeps the test right for rotated quads.
        const Batch2D::Vertex &a = v[i], &b = v[i + 1], &d = v[i + 5];
        const Vec2 across = (b.position - a.position) * Vec2(sx, sy),
                   down = (d.position - a.position) * Vec2(sx, sy);
        // The absolute value covers mirrored quads. A picture 100 pixels wide with u from 0 to 1
        // spans 100 texels: at 50 pixels it is minified, while at 99.95 it still counts as full
        // size, because the limit is 100 * 0.999 = 99.9.
        const float texelsAcross = std::abs(b.uv.x - a.uv.x) * float(picture.Width());
        const float texelsDown = std::abs(d.uv.y - a.uv.y) * float(picture.Height());
        if (glm::length(across) < texelsAcross * 0.999f || glm::length(down) < texelsDown * 0.999f)
            return true;
    }
    return false;
}

class GlBackend final : public RenderBackend {
  public:
    ~GlBackend() override;
    bool Init();

    bool Draws() const override { return true; }
    void BeginFrame() override;
    // The size of the back end's own target, which is 0 until a target has been created.
    int TargetWidth() const override { return width_; }
    int TargetHeight() const override { return height_; }
    void DrawView(const ViewFrame& view) override;
    void DrawOverlay(const Batch2D& batch) override;
    void EndFrame() override;
    void Finish() override { g_.Finish(); }
    bool WarmUp() override;
    std::shared_ptr<Picture> ReadPixels() override;
    std::string Describe() const override { return description_; }

  private:
    // Each stage's prefix goes between the version line and its body.
    GLuint Compile(const char* vertex, const char* fragment, const char* what,
                   const std::string& vertexPrefix = {}, const std::string& fragmentPrefix = {});
    // The programs, each compiled the first time it is asked for; an id of 0 if it cannot be.
    const MeshProgram& MeshFor(bool textured, bool fog);
    const ColorProgram& Color();
    const OverlayProgram& Overlay(bool picture);
    void ApplyViewUniforms(const MeshProgram& m);
    void DrawWarmUpStep(int step);
    bool CreateTarget(int width, int height);
    void DestroyTarget();
    const GpuMesh* Upload(const std::shared_ptr<const Mesh>& mesh);
    // Backgrounds are shown near their own size, so they go up without mipmaps.
    const GpuTexture* Upload(const std::shared_ptr<const Picture>& picture, bool mipmaps);
    GLuint Texture(const std::shared_ptr<const Picture>& picture) {
        const GpuTexture* t = Upload(picture, true);
        return t ? t->id : white_;
    }
    void DeleteMesh(const GpuMesh& m);
    void SweepUploads();
    void DeleteBackground(ScreenBackground& b);
    // The view-sized copy of the background, made when there is none yet.
    const ScreenBackground* ScreenSized(const Background& bg, int width, int height);
    const ScreenBackground* FindScreenSized(const Background& bg, int width, int height);
    void DrawBackgrounds(const ViewFrame& view, bool copied);
    void DrawViewIn(const ViewFrame& view, const std::optional<glm::vec4>& scissor);
    void Resolve();
    void SetViewUniforms(const ViewFrame& view);
    // Fog: whether the view's fog reaches this draw.
    void DrawMesh(const DrawItem& item, bool fog);
    void DrawVertices(const ColorVertex* vertices, size_t count, GLuint texture);

    gl::Api g_;
    bool loaded_ = false;
    std::string description_;
    bool vertexLight_ = false;  // the mesh programs light each vertex rather than each pixel
    MeshProgram mesh_[4];
    ColorProgram color_;
    OverlayProgram overlay_;         // shapes
    OverlayProgram overlayPicture_;  // pictures and text
    GLuint white_ = 0;
    GLuint colorVao_ = 0, colorVbo_ = 0;
    GLuint overlayVao_ = 0, overlayVbo_ = 0;
    std::unordered_map<uint64_t, GpuMesh> meshes_;
    std::unordered_map<uint64_t, GpuTexture> textures_;
    std::vector<ScreenBackground> screenBackgrounds_;
    // Pictures whose upload stays beside their view-sized copies.
    std::unordered_set<uint64_t> keepUploads_;
    int width_ = 0, height_ = 0;
    int samples_ = 1;
    GLuint drawFbo_ = 0, resolveFbo_ = 0;
    GLuint msColor_ = 0, msDepth_ = 0, colorRb_ = 0, depthRb_ = 0;
    bool resolved_ = true;
    long frame_ = 0;
    int warmUpStep_ = 0;
    // Mesh draws, or their triangles, between flushes; 0 for one flush a frame.
    int flushEvery_ = 0, flushTriangles_ = 0;
    int drawsSinceFlush_ = 0, trianglesSinceFlush_ = 0;
    bool whiteIsCurrent_ = false;  // the current value of the mesh colour attribute
    // The current view's uniforms, for a program compiled in the middle of drawing it.
    struct ViewUniforms {
        Mat4 viewProjection{1.f};
        Vec3 toLight{0.f}, lightColor{0.f}, ambientSky{0.f}, ambientGround{0.f}, cameraPosition{0.f};
        Vec2 fog{0.f};
        Vec3 fogColor{0.f};
    } viewUniforms_;
};

GlBackend::~GlBackend() {
    if (!loaded_) return;
    DestroyTarget();
    for (auto& [id, m] : meshes_)
        DeleteMesh(m);
    for (auto& [id, t] : textures_)
        g_.DeleteTextures(1, &t.id);
    for (ScreenBackground& b : screenBackgrounds_)
        DeleteBackground(b);
    g_.DeleteTextures(1, &white_);
    g_.DeleteVertexArrays(1, &colorVao_);
    g_.DeleteBuffers(1, &colorVbo_);
    g_.DeleteVertexArrays(1, &overlayVao_);
    g_.DeleteBuffers(1, &overlayVbo_);
    for (const MeshProgram& m : mesh_)
        if (m.id) g_.DeleteProgram(m.id);
    for (GLuint p : {color_.id, overlay_.id, overlayPicture_.id})
        if (p) g_.DeleteProgram(p);
}

GLuint GlBackend::Compile(const char* vertex, const char* fragment, const char* what,
                          const std::string& vertexPrefix, const std::string& fragmentPrefix) {
    const char* version = g_.es ? kEsVersion : kDesktopVersion;
    GLuint shaders[2] = {g_.CreateShader(GL_VERTEX_SHADER), g_.CreateShader(GL_FRAGMENT_SHADER)};
    const char* bodies[2] = {vertex, fragment};
    const char* prefixes[2] = {vertexPrefix.c_str(), fragmentPrefix.c_str()};
    bool ok = true;
    for (int i = 0; i < 2; ++i) {
        const char* parts[3] = {version, prefixes[i], bodies[i]};
        g_.ShaderSource(shaders[i], 3, parts, nullptr);
        g_.CompileShader(shaders[i]);
        GLint status = 0;
        g_.GetShaderiv(shaders[i], GL_COMPILE_STATUS, &status);
        if (!status) {
            char log[2048] = {};
            g_.GetShaderInfoLog(shaders[i], sizeof log, nullptr, log);
            Log::Error(std::string("the ") + what + (i == 0 ? " vertex" : " fragment") +
                       " shader does not compile: " + log);
            ok = false;
        }
    }
    GLuint program = 0;
    if (ok) {
        program = g_.CreateProgram();
        g_.AttachShader(program, shaders[0]);
        g_.AttachShader(program, shaders[1]);
        g_.LinkProgram(program);
        GLint status = 0;
        g_.GetProgramiv(program, GL_LINK_STATUS, &status);
        if (!status) {
            char log[2048] = {};
            g_.GetProgramInfoLog(program, sizeof log, nullptr, log);
            Log::Error(std::string("the ") + what + " shaders do not link: " + log);
            g_.DeleteProgram(program);
            program = 0;
        }
    }
    g_.DeleteShader(shaders[0]);
    g_.DeleteShader(shaders[1]);
    return program;
}

const MeshProgram& GlBackend::MeshFor(bool textured, bool fog) {
    MeshProgram& m = mesh_[(textured ? 1 : 0) | (fog ? 2 : 0)];
    if (m.id || m.failed) return m;
    const std::string defines = std::string(vertexLight_ ? "#define VERTEX_LIGHT\n" : "") +
                                (textured ? "#define TEXTURED\n" : "") + (fog ? "#define FOG\n" : "");
    m.id = Compile(kMeshVertex, kMeshFragment, "mesh", defines + (vertexLight_ ? kMeshLighting : ""),
                   defines + (vertexLight_ ? "" : kMeshLighting));
    m.failed = m.id == 0;
    if (!m.id) return m;
    auto u = [&](const char* name) { return g_.GetUniformLocation(m.id, name); };
    m.model = u("uModel");
    m.normalMatrix = u("uNormalMatrix");
    m.viewProjection = u("uViewProjection");
    m.color = u("uColor");
    m.texture = u("uTexture");
    m.lit = u("uLit");
    m.toLight = u("uToLight");
    m.lightColor = u("uLightColor");
    m.ambientSky = u("uAmbientSky");
    m.ambientGround = u("uAmbientGround");
    m.cameraPosition = u("uCameraPosition");
    m.fog = u("uFog");
    m.fogColor = u("uFogColor");
    g_.UseProgram(m.id);
    if (m.texture >= 0) g_.Uniform1i(m.texture, 0);
    ApplyViewUniforms(m);
    return m;
}

const ColorProgram& GlBackend::Color() {
    if (color_.id || color_.failed) return color_;
    color_.id = Compile(kColorVertex, kColorFragment, "colour");
    color_.failed = color_.id == 0;
    if (!color_.id) return color_;
    color_.viewProjection = g_.GetUniformLocation(color_.id, "uViewProjection");
    color_.texture = g_.GetUniformLocation(color_.id, "uTexture");
    g_.UseProgram(color_.id);
    g_.Uniform1i(color_.texture, 0);
    g_.UniformMatrix4fv(color_.viewProjection, 1, GL_FALSE, glm::value_ptr(viewUniforms_.viewProjection));
    return color_;
}

const OverlayProgram& GlBackend::Overlay(bool picture) {
    OverlayProgram& p = picture ? overlayPicture_ : overlay_;
    if (p.id || p.failed) return p;
    p.id = picture ? Compile(kOverlayVertex, kOverlayPictureFragment, "overlay picture")
                   : Compile(kOverlayVertex, kOverlayFragment, "overlay");
    p.failed = p.id == 0;
    if (!p.id) return p;
    p.targetSize = g_.GetUniformLocation(p.id, "uTargetSize");
    if (picture) {
        g_.UseProgram(p.id);
        g_.Uniform1i(g_.GetUniformLocation(p.id, "uTexture"), 0);
    }
    return p;
}

bool GlBackend::Init() {
    std::string missing;
    if (!gl::Load(g_, missing)) {
        Log::Error("the OpenGL context lacks " + missing + "; nothing will be drawn");
        return false;
    }
    loaded_ = true;
    auto str = [&](GLenum e) {
        const char* s = reinterpret_cast<const char*>(g_.GetString(e));
        return std::string(s ? s : "?");
    };
    description_ = str(GL_VERSION) + " on " + str(GL_RENDERER);

    const bool software = IsSoftwareRenderer(str(GL_RENDERER));
    if (software) KeepHeapForSoftwareRenderer();
    // A GPU lights every pixel at no cost worth saving; a software renderer pays for every one.
    vertexLight_ = software;
    // No program is compiled here: each is compiled when a frame first draws with it, and the
    // warm-up draws the rest. Compiling them all before the first frame kept the game's start
    // (and the start-up wait, which counts from its first scene) waiting for shaders it had no
    // use for yet.
    // Mesa's software renderer bins a whole frame on this thread and only then rasterizes it on
    // its own threads. Handing it the frame in parts lets them fill the first draws' pixels while
    // this thread bins the rest; a busy frame takes a quarter less. A part ends after so many draws
    // or so many triangles, whichever comes first: a batched model is one draw of thousands.
    if (software) {
        flushEvery_ = 64;
        flushTriangles_ = 8192;
    }
    const uint8_t white[4] = {255, 255, 255, 255};
    g_.GenTextures(1, &white_);
    g_.BindTexture(GL_TEXTURE_2D, white_);
    g_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    g_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    g_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    g_.GenVertexArrays(1, &colorVao_);
    g_.GenBuffers(1, &colorVbo_);
    g_.BindVertexArray(colorVao_);
    g_.BindBuffer(GL_ARRAY_BUFFER, colorVbo_);
    g_.EnableVertexAttribArray(0);
    g_.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ColorVertex),
                           reinterpret_cast<void*>(offsetof(ColorVertex, position)));
    g_.EnableVertexAttribArray(1);
    g_.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ColorVertex),
                           reinterpret_cast<void*>(offsetof(ColorVertex, uv)));
    g_.EnableVertexAttribArray(2);
    g_.VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ColorVertex),
                           reinterpret_cast<void*>(offsetof(ColorVertex, color)));

    using V = Batch2D::Vertex;
    static_assert(offsetof(V, lineWidth) == offsetof(V, softness) + sizeof(float),
                  "edge attribute pairs them");
    g_.GenVertexArrays(1, &overlayVao_);
    g_.GenBuffers(1, &overlayVbo_);
    g_.BindVertexArray(overlayVao_);
    g_.BindBuffer(GL_ARRAY_BUFFER, overlayVbo_);
    const struct {
        GLint size;
        GLenum type;
        GLboolean normalized;
        size_t offset;
    } attributes[] = {{2, GL_FLOAT, GL_FALSE, offsetof(V, position)},
                      {2, GL_FLOAT, GL_FALSE, offsetof(V, uv)},
                      {4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(V, color)},
                      {2, GL_FLOAT, GL_FALSE, offsetof(V, local)},
                      {2, GL_FLOAT, GL_FALSE, offsetof(V, halfSize)},
                      {4, GL_FLOAT, GL_FALSE, offsetof(V, radii)},
                      {2, GL_FLOAT, GL_FALSE, offsetof(V, softness)},
                      {4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(V, lineColor)},
                      {1, GL_FLOAT, GL_FALSE, offsetof(V, flags)}};
    for (GLuint i = 0; i < GLuint(std::size(attributes)); ++i) {
        g_.EnableVertexAttribArray(i);
        g_.VertexAttribPointer(i, attributes[i].size, attributes[i].type, attributes[i].normalized, sizeof(V),
                               reinterpret_cast<void*>(attributes[i].offset));
    }
    g_.BindVertexArray(0);
    samples_ = ChooseSamples(str(GL_RENDERER), SDL_getenv("LEGRACE_MSAA"));
    return true;
}

namespace {

// Small pictures of the kinds frames draw: opaque and translucent, each side of power-of-two
// size or not (the software renderer's shaders depend on both, side by side).
std::shared_ptr<const Picture> WarmUpPicture(int width, int height, float alpha) {
    return std::make_shared<const Picture>(width, height, Color(0.5f, 0.5f, 0.5f, alpha));
}

}  // namespace

// Each step is one frame of what the game draws, drawn into a target of the real one's formats
// and sample count but 8 x 8 pixels: backgrounds, lit and plain meshes, blended meshes and
// triangles, and the UI's shapes and pictures, clipped and not, with pictures and without.
void GlBackend::DrawWarmUpStep(int step) {
    const auto opaque = WarmUpPicture(6, 10, 1), translucent = WarmUpPicture(6, 10, 0.5f),
               square = WarmUpPicture(8, 8, 0.5f), wide = WarmUpPicture(8, 10, 0.5f),
               tall = WarmUpPicture(6, 8, 0.5f);
    // Each shader variant: with a picture or without, in fog or out of it.
    auto item = [](std::shared_ptr<const Picture> texture, bool lit, bool fog = true) {
        DrawItem d;
        d.mesh = Mesh::Quad();
        d.texture = std::move(texture);
        d.lit = lit;
        d.fog = fog;
        return d;
    };
    // A batch's mesh brings its own colours: another layout of vertices to fetch.
    auto colored = [](bool fog) {
        DrawItem d;
        const Mesh& quad = *Mesh::Quad();
        d.mesh = std::make_shared<const Mesh>(quad.Vertices(), quad.Indices(),
                                              std::vector<uint32_t>(quad.Vertices().size(), 0xFF808080u));
        d.fog = fog;
        return d;
    };
    auto triangles = [](std::shared_ptr<const Picture> texture) {
        DrawItem d;
        d.texture = std::move(texture);
        d.vertices = {{{-1, -1, 0}, {0, 0}, 0xFFFFFFFF},
                      {{1, -1, 0}, {1, 0}, 0xFFFFFFFF},
                      {{0, 1, 0}, {0, 1}, 0xFFFFFFFF}};
        return d;
    };
    ViewFrame view;
    view.viewport = {0, 0, float(width_), float(height_)};
    switch (step) {
        case 0:
            view.backgrounds = {{opaque, {1, 1, 1, 1}, {0, 0, 1, 1}},
                                {translucent, {1, 1, 1, 0.5f}, {0, 0, 1, 1}}};
            DrawView(view);
            break;
        case 1:
            view.opaque = {item(nullptr, true),
                           item(opaque, true),
                           item(square, false),
                           item(nullptr, true, false),
                           item(opaque, true, false),
                           item(square, false, false),
                           colored(true),
                           colored(false)};
            DrawView(view);
            break;
        case 2:
            view.clear = ClearFlags::Depth;
            view.blended = {item(translucent, true),    item(nullptr, true), item(translucent, true, false),
                            item(nullptr, true, false), triangles(nullptr),  triangles(translucent),
                            triangles(square)};
            DrawView(view);
            break;
        default: {
            Batch2D batch(width_, height_);
            batch.DrawRoundedRect({1, 1, 4, 4}, 2, {1, 1, 1, 0.5f});
            batch.DrawImage({0, 0, 6, 6}, translucent);
            batch.DrawImage({0, 0, 8, 8}, square);
            batch.DrawImage({0, 0, 8, 8}, wide);
            batch.DrawImage({0, 0, 8, 8}, tall);
            batch.PushClip({1, 1, 5, 5});
            batch.DrawRect({0, 0, 8, 8}, {1, 0, 0, 1});
            batch.DrawImage({0, 0, 6, 6}, opaque);
            batch.PopClip();
            DrawOverlay(batch);
            break;
        }
    }
}

// Does one step per call, so the caller can spread the work over several frames. True means more
// remains: the first three calls return true, the fourth runs the last step and returns false, and
// later calls return false at once.
bool GlBackend::WarmUp() {
    constexpr int kSteps = 4;
    if (warmUpStep_ >= kSteps) return false;
    // The steps draw into a target of their own, so the screen's frame is left as it was.
    const int width = width_, height = height_;
    // Every field that DestroyTarget clears has to be saved here and put back below; a new target
    // field would need the same.
    const GLuint drawFbo = drawFbo_, resolveFbo = resolveFbo_, msColor = msColor_, msDepth = msDepth_,
                 colorRb = colorRb_, depthRb = depthRb_;
    // CreateTarget starts by destroying the current target. Zeroing the names keeps it from
    // deleting the real one, which now lives only in the locals.
    drawFbo_ = resolveFbo_ = msColor_ = msDepth_ = colorRb_ = depthRb_ = 0;
    if (CreateTarget(8, 8)) {
        DrawWarmUpStep(warmUpStep_);
        g_.Disable(GL_SCISSOR_TEST);
        g_.BindFramebuffer(GL_FRAMEBUFFER, 0);
        // Compiled now rather than while the next frame waits for it.
        g_.Finish();
    }
    // Must run before the fields are restored, or it would delete the screen's target instead of
    // the small one.
    DestroyTarget();
    width_ = width;
    height_ = height;
    drawFbo_ = drawFbo;
    resolveFbo_ = resolveFbo;
    msColor_ = msColor;
    msDepth_ = msDepth;
    colorRb_ = colorRb;
    depthRb_ = depthRb;
    // Counts the step even if the small target could not be made, so a failing context does not
    // keep the caller looping.
    return ++warmUpStep_ < kSteps;
}

// Leaves all names and the size at 0, so it may be called twice or with no target. A drawFbo_ of 0
// is what makes the drawing methods return early.
void GlBackend::DestroyTarget() {
    // Without multisampling both fields hold one name, which the next line deletes.
    if (drawFbo_ && drawFbo_ != resolveFbo_) g_.DeleteFramebuffers(1, &drawFbo_);
    if (resolveFbo_) g_.DeleteFramebuffers(1, &resolveFbo_);
    for (GLuint* rb : {&msColor_, &msDepth_, &colorRb_, &depthRb_}) {
        if (*rb) g_.DeleteRenderbuffers(1, rb);
        *rb = 0;
    }
    drawFbo_ = resolveFbo_ = 0;
    width_ = height_ = 0;
}

bool GlBackend::CreateTarget(int width, int height) {
    DestroyTarget();
    auto renderbuffer = [&](GLenum format, int samples) {
        GLuint rb = 0;
        g_.GenRenderbuffers(1, &rb);
        g_.BindRenderbuffer(GL_RENDERBUFFER, rb);
        if (samples > 1)
            g_.RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height);
        else
            g_.RenderbufferStorage(GL_RENDERBUFFER, format, width, height);
        return rb;
    };
    g_.GenFramebuffers(1, &resolveFbo_);
    g_.BindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
    colorRb_ = renderbuffer(GL_RGBA8, 1);
    g_.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRb_);
    drawFbo_ = resolveFbo_;
    if (samples_ > 1) {
        g_.GenFramebuffers(1, &drawFbo_);
        g_.BindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
        msColor_ = renderbuffer(GL_RGBA8, samples_);
        msDepth_ = renderbuffer(GL_DEPTH_COMPONENT24, samples_);
        g_.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor_);
        g_.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msDepth_);
        if (g_.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            Log::Warning("no multisampled target on this context; drawing without antialiasing");
            samples_ = 1;
            return CreateTarget(width, height);
        }
    } else {
        // Depth alone: nothing draws with a stencil, and a software renderer clears a depth
        // buffer that shares its words with a stencil one pixel at a time to keep the stencil.
        depthRb_ = renderbuffer(GL_DEPTH_COMPONENT24, 1);
        g_.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRb_);
    }
    if (g_.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        Log::Error("cannot create the render target");
        DestroyTarget();
        return false;
    }
    width_ = width;
    height_ = height;
    return true;
}

// Must precede a frame's drawing: it follows the window's size and replaces the target when that
// has changed, which discards the old contents.
void GlBackend::BeginFrame() {
    int w = 0, h = 0;
    if (SDL_Window* window = SDL_GL_GetCurrentWindow()) SDL_GL_GetDrawableSize(window, &w, &h);
    // With no window, or one that reports no area, the previous size is kept; if there was none
    // either, the target becomes 1 x 1, as a framebuffer needs a size above 0.
    if (w <= 0 || h <= 0) {
        w = width_ > 0 ? width_ : 1;
        h = height_ > 0 ? height_ : 1;
    }
    // The last condition retries after an earlier failure, when the size alone might not show a
    // change.
    if (w != width_ || h != height_ || !drawFbo_) CreateTarget(w, h);
    if (++frame_ % 60 == 0) SweepUploads();
}

void GlBackend::SweepUploads() {
    // Uploads live as long as the meshes and pictures they came from.
    std::erase_if(meshes_, [&](auto& entry) {
        if (!entry.second.source.expired()) return false;
        DeleteMesh(entry.second);
        return true;
    });
    std::erase_if(textures_, [&](auto& entry) {
        if (!entry.second.source.expired()) return false;
        g_.DeleteTextures(1, &entry.second.id);
        return true;
    });
    // A resampled background goes with its picture, or once no view has shown it for a while.
    std::erase_if(screenBackgrounds_, [&](ScreenBackground& b) {
        if (!b.source.expired() && (b.standsForUpload || frame_ - b.lastFrame < 60)) return false;
        DeleteBackground(b);
        return true;
    });
}

void GlBackend::DeleteMesh(const GpuMesh& m) {
    g_.DeleteVertexArrays(1, &m.vao);
    g_.DeleteBuffers(1, &m.vbo);
    g_.DeleteBuffers(1, &m.ibo);
    if (m.colors) g_.DeleteBuffers(1, &m.colors);
}

void GlBackend::DeleteBackground(ScreenBackground& b) {
    if (b.fbo) g_.DeleteFramebuffers(1, &b.fbo);
    if (b.texture) g_.DeleteTextures(1, &b.texture);
    b.fbo = b.texture = 0;
}

const ScreenBackground* GlBackend::FindScreenSized(const Background& bg, int width, int height) {
    const uint32_t color = bg.color.PackRgba8();
    for (ScreenBackground& b : screenBackgrounds_)
        if (b.picture == bg.picture->Id() && b.uvRect == bg.uvRect && b.color == color && b.width == width &&
            b.height == height && !b.source.expired()) {
            b.lastFrame = frame_;
            return &b;
        }
    return nullptr;
}

const ScreenBackground* GlBackend::ScreenSized(const Background& bg, int width, int height) {
    if (const ScreenBackground* found = FindScreenSized(bg, width, height)) return found;
    const uint32_t color = bg.color.PackRgba8();
    const GpuTexture* source = Upload(bg.picture, false);
    if (!source) return nullptr;
    ScreenBackground b;
    b.source = bg.picture;
    b.picture = bg.picture->Id();
    b.uvRect = bg.uvRect;
    b.color = color;
    b.width = width;
    b.height = height;
    b.lastFrame = frame_;
    g_.GenTextures(1, &b.texture);
    g_.BindTexture(GL_TEXTURE_2D, b.texture);
    g_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // Shown texel for pixel: nothing is filtered twice.
    g_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    g_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    g_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    g_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    g_.GenFramebuffers(1, &b.fbo);
    g_.BindFramebuffer(GL_FRAMEBUFFER, b.fbo);
    g_.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, b.texture, 0);
    if (g_.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        DeleteBackground(b);
        g_.BindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
        return nullptr;
    }
    // The very quad the view would draw, into a target of the view's size: the same pixels.
    g_.Viewport(0, 0, width, height);
    g_.Disable(GL_SCISSOR_TEST);
    g_.Disable(GL_DEPTH_TEST);
    g_.Disable(GL_CULL_FACE);
    g_.Disable(GL_BLEND);
    if (!Color().id) {
        DeleteBackground(b);
        g_.BindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
        return nullptr;
    }
    g_.UseProgram(color_.id);
    const Mat4 identity(1.f);
    g_.UniformMatrix4fv(color_.viewProjection, 1, GL_FALSE, glm::value_ptr(identity));
    const glm::vec4 r = bg.uvRect;
    const ColorVertex a{{-1, -1, 0}, {r.x, r.w}, color}, c{{1, -1, 0}, {r.z, r.w}, color},
        d{{1, 1, 0}, {r.z, r.y}, color}, e{{-1, 1, 0}, {r.x, r.y}, color};
    const ColorVertex quad[] = {a, c, d, a, d, e};
    DrawVertices(quad, std::size(quad), source->id);
    g_.BindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
    // A background is drawn only through its copy: its own upload, as large as the copy, would
    // only be kept for making the copy again. It goes, unless the picture was asked of another
    // tint, part or size before (each would then upload it again, decoding the file each time).
    // Something else that draws it uploads it again.
    const bool another = std::any_of(screenBackgrounds_.begin(), screenBackgrounds_.end(),
                                     [&](const ScreenBackground& o) { return o.picture == b.picture; });
    if (another) {
        keepUploads_.insert(b.picture);
        for (ScreenBackground& o : screenBackgrounds_)
            if (o.picture == b.picture) o.standsForUpload = false;
    }
    if (!keepUploads_.count(b.picture) && bg.picture->CanMakeAgain()) {
        auto it = textures_.find(b.picture);
        g_.DeleteTextures(1, &it->second.id);
        textures_.erase(it);
        b.standsForUpload = true;
    }
    screenBackgrounds_.push_back(b);
    return &screenBackgrounds_.back();
}

const GpuMesh* GlBackend::Upload(const std::shared_ptr<const Mesh>& mesh) {
    if (auto it = meshes_.find(mesh->Id()); it != meshes_.end()) return &it->second;
    GpuMesh m;
    m.source = mesh;
    m.count = GLsizei(mesh->Indices().size());
    g_.GenVertexArrays(1, &m.vao);
    g_.BindVertexArray(m.vao);
    g_.GenBuffers(1, &m.vbo);
    g_.BindBuffer(GL_ARRAY_BUFFER, m.vbo);
    g_.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(mesh->Vertices().size() * sizeof(MeshVertex)),
                  mesh->Vertices().data(), GL_STATIC_DRAW);
    g_.GenBuffers(1, &m.ibo);
    g_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    g_.BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh->Indices().size() * sizeof(uint32_t)),
                  mesh->Indices().data(), GL_STATIC_DRAW);
    g_.EnableVertexAttribArray(0);
    g_.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                           reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    g_.EnableVertexAttribArray(1);
    g_.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                           reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    g_.EnableVertexAttribArray(2);
    g_.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                           reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
    if (!mesh->Colors().empty()) {
        g_.GenBuffers(1, &m.colors);
        g_.BindBuffer(GL_ARRAY_BUFFER, m.colors);
        g_.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(mesh->Colors().size() * sizeof(uint32_t)),
                      mesh->Colors().data(), GL_STATIC_DRAW);
        g_.EnableVertexAttribArray(3);
        g_.VertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(uint32_t), nullptr);
    }
    g_.BindVertexArray(0);
    return &meshes_.emplace(mesh->Id(), m).first->second;
}

const GpuTexture* GlBackend::Upload(const std::shared_ptr<const Picture>& picture, bool mipmaps) {
    if (!picture || picture->Width() <= 0 || picture->Height() <= 0) return nullptr;
    if (auto it = textures_.find(picture->Id()); it != textures_.end()) {
        // First uploaded for a use that needed no mipmaps; this one does.
        if (mipmaps && !it->second.mipmapped) {
            g_.BindTexture(GL_TEXTURE_2D, it->second.id);
            g_.GenerateMipmap(GL_TEXTURE_2D);
            g_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
            it->second.mipmapped = true;
        }
        return &it->second;
    }
    GpuTexture t;
    t.source = picture;
    t.opaque = AllOpaque(*picture);
    t.mipmapped = mipmaps;
    g_.GenTextures(1, &t.id);
    g_.BindTexture(GL_TEXTURE_2D, t.id);
    g_.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Rows go up top first, so texture coordinate v = 0 is the picture's top.
    g_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, picture->Width(), picture->Height(), 0, GL_RGBA,
                  GL_UNSIGNED_BYTE, picture->Rgba().data());
    if (mipmaps) g_.GenerateMipmap(GL_TEXTURE_2D);
    g_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    g_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    g_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    g_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The driver has its own copy now. A picture from a file decodes its pixels again if they
    // are wanted (another upload after the context was lost); one made in code keeps them.
    picture->ReleasePixels();
    return &textures_.emplace(picture->Id(), t).first->second;
}

void GlBackend::SetViewUniforms(const ViewFrame& view) {
    const Lighting& l = view.lighting;
    ViewUniforms& u = viewUniforms_;
    u.viewProjection = view.projection * view.view;
    u.toLight = l.toLight;
    u.lightColor = Vec3(l.lightColor.r, l.lightColor.g, l.lightColor.b) * l.intensity;
    u.ambientSky = Vec3(l.ambientSky.r, l.ambientSky.g, l.ambientSky.b) * l.ambientIntensity;
    u.ambientGround = Vec3(l.ambientGround.r, l.ambientGround.g, l.ambientGround.b) * l.ambientIntensity;
    u.cameraPosition = view.cameraPosition;
    u.fog = Vec2(l.fogStart, l.fogEnd);
    u.fogColor = Vec3(l.fogColor.r, l.fogColor.g, l.fogColor.b);
    for (const MeshProgram& m : mesh_)
        if (m.id) {
            g_.UseProgram(m.id);
            ApplyViewUniforms(m);
        }
    if (color_.id) {
        g_.UseProgram(color_.id);
        g_.UniformMatrix4fv(color_.viewProjection, 1, GL_FALSE, glm::value_ptr(u.viewProjection));
    }
}

// To the program in use.
void GlBackend::ApplyViewUniforms(const MeshProgram& m) {
    const ViewUniforms& u = viewUniforms_;
    g_.UniformMatrix4fv(m.viewProjection, 1, GL_FALSE, glm::value_ptr(u.viewProjection));
    g_.Uniform3f(m.toLight, u.toLight.x, u.toLight.y, u.toLight.z);
    g_.Uniform3f(m.lightColor, u.lightColor.x, u.lightColor.y, u.lightColor.z);
    g_.Uniform3f(m.ambientSky, u.ambientSky.x, u.ambientSky.y, u.ambientSky.z);
    g_.Uniform3f(m.ambientGround, u.ambientGround.x, u.ambientGround.y, u.ambientGround.z);
    if (m.fog < 0) return;
    g_.Uniform3f(m.cameraPosition, u.cameraPosition.x, u.cameraPosition.y, u.cameraPosition.z);
    g_.Uniform2f(m.fog, u.fog.x, u.fog.y);
    g_.Uniform3f(m.fogColor, u.fogColor.x, u.fogColor.y, u.fogColor.z);
}

void GlBackend::DrawMesh(const DrawItem& item, bool fog) {
    const GpuMesh* m = Upload(item.mesh);
    const GpuTexture* t = item.texture ? Upload(item.texture, true) : nullptr;
    const MeshProgram& p = MeshFor(t != nullptr, fog);
    if (!p.id) return;
    g_.UseProgram(p.id);
    g_.UniformMatrix4fv(p.model, 1, GL_FALSE, glm::value_ptr(item.model));
    const glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(item.model));
    g_.UniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
    g_.Uniform4f(p.color, item.color.r, item.color.g, item.color.b, item.color.a);
    g_.Uniform1i(p.lit, item.lit ? 1 : 0);
    if (t) {
        g_.ActiveTexture(GL_TEXTURE0);
        g_.BindTexture(GL_TEXTURE_2D, t->id);
    }
    // A mesh without colours of its own reads the context's current value for every vertex. Drawing
    // from an array in that slot (a batch, the overlay) may leave that value undefined, so it is
    // set again after one.
    if (m->colors) {
        whiteIsCurrent_ = false;
    } else if (!whiteIsCurrent_) {
        g_.VertexAttrib4f(3, 1, 1, 1, 1);
        whiteIsCurrent_ = true;
    }
    g_.BindVertexArray(m->vao);
    g_.DrawElements(GL_TRIANGLES, m->count, GL_UNSIGNED_INT, nullptr);
    trianglesSinceFlush_ += m->count / 3;
    if (flushEvery_ > 0 && (++drawsSinceFlush_ >= flushEvery_ || trianglesSinceFlush_ >= flushTriangles_)) {
        g_.Flush();
        drawsSinceFlush_ = 0;
        trianglesSinceFlush_ = 0;
    }
}

void GlBackend::DrawVertices(const ColorVertex* vertices, size_t count, GLuint texture) {
    if (count == 0 || !Color().id) return;
    g_.UseProgram(color_.id);
    g_.ActiveTexture(GL_TEXTURE0);
    g_.BindTexture(GL_TEXTURE_2D, texture);
    g_.BindVertexArray(colorVao_);
    g_.BindBuffer(GL_ARRAY_BUFFER, colorVbo_);
    g_.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(count * sizeof(ColorVertex)), vertices, GL_STREAM_DRAW);
    g_.DrawArrays(GL_TRIANGLES, 0, GLsizei(count));
}

void GlBackend::DrawBackgrounds(const ViewFrame& view, bool copied) {
    if (view.backgrounds.size() <= (copied ? 1u : 0u)) return;
    g_.Disable(GL_DEPTH_TEST);
    g_.Disable(GL_CULL_FACE);
    if (!Color().id) return;
    g_.UseProgram(color_.id);
    const Mat4 identity(1.f);
    g_.UniformMatrix4fv(color_.viewProjection, 1, GL_FALSE, glm::value_ptr(identity));
    for (size_t i = copied ? 1 : 0; i < view.backgrounds.size(); ++i) {
        const Background& bg = view.backgrounds[i];
        const GpuTexture* t = Upload(bg.picture, false);
        // An opaque picture covers the view: blending it would only read pixels it overwrites.
        if (t && t->opaque && bg.color.a >= 1.f)
            g_.Disable(GL_BLEND);
        else
            g_.Enable(GL_BLEND);
        const uint32_t c = bg.color.PackRgba8();
        const glm::vec4 r = bg.uvRect;
        // Screen bottom is the picture's bottom: v1.
        const ColorVertex a{{-1, -1, 0}, {r.x, r.w}, c}, b{{1, -1, 0}, {r.z, r.w}, c},
            d{{1, 1, 0}, {r.z, r.y}, c}, e{{-1, 1, 0}, {r.x, r.y}, c};
        const ColorVertex quad[] = {a, b, d, a, d, e};
        DrawVertices(quad, std::size(quad), t ? t->id : white_);
    }
    const Mat4 viewProjection = view.projection * view.view;
    g_.UniformMatrix4fv(color_.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
}

void GlBackend::DrawView(const ViewFrame& view) {
    DrawViewIn(view, view.scissor);
}

void GlBackend::DrawViewIn(const ViewFrame& view, const std::optional<glm::vec4>& scissor) {
    if (!drawFbo_) return;
    g_.BindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
    const GLint x = GLint(view.viewport.x), y = GLint(view.viewport.y);
    const GLsizei w = GLsizei(view.viewport.z), h = GLsizei(view.viewport.w);
    g_.Viewport(x, y, w, h);
    g_.Enable(GL_SCISSOR_TEST);
    if (scissor) {
        const glm::vec4 s = *scissor;
        g_.Scissor(GLint(s.x), GLint(s.y), GLsizei(s.z), GLsizei(s.w));
    } else {
        g_.Scissor(x, y, w, h);
    }
    g_.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    g_.DepthMask(GL_TRUE);
    // An opaque first background, already at the view's size, is copied over the view: it covers
    // every pixel the colour clear would, so that clear is left out.
    const ScreenBackground* copy = nullptr;
    if (view.clear == ClearFlags::Color && samples_ == 1 && !view.backgrounds.empty()) {
        const Background& first = view.backgrounds.front();
        copy = FindScreenSized(first, w, h);
        if (!copy) {
            const GpuTexture* t = Upload(first.picture, false);
            if (t && t->opaque && first.color.a >= 1.f) copy = ScreenSized(first, w, h);
        }
        if (copy) {
            g_.BindFramebuffer(GL_READ_FRAMEBUFFER, copy->fbo);
            g_.BindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFbo_);
            g_.Viewport(x, y, w, h);
            g_.Enable(GL_SCISSOR_TEST);
            // The blit honours the scissor, as the clear did.
            g_.BlitFramebuffer(0, 0, w, h, x, y, x + w, y + h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            g_.BindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
        }
    }
    if (view.clear == ClearFlags::Color && !copy) {
        g_.ClearColor(view.clearColor.r, view.clearColor.g, view.clearColor.b, 1);
        g_.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (view.clear != ClearFlags::Nothing) {
        g_.Clear(GL_DEPTH_BUFFER_BIT);
    }
    SetViewUniforms(view);
    // Front faces wind clockwise on screen: the meshes are wound for a left-handed world.
    g_.FrontFace(GL_CW);
    g_.CullFace(GL_BACK);
    g_.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    DrawBackgrounds(view, copy != nullptr);

    g_.Enable(GL_DEPTH_TEST);
    g_.DepthFunc(GL_LEQUAL);
    g_.Disable(GL_BLEND);
    g_.Enable(GL_CULL_FACE);
    const bool fog = view.lighting.fog;
    for (const DrawItem& item : view.opaque)
        DrawMesh(item, fog && item.fog);

    g_.Enable(GL_BLEND);
    g_.DepthMask(GL_FALSE);
    for (const DrawItem& item : view.blended) {
        if (item.mesh) {
            g_.Enable(GL_CULL_FACE);
            DrawMesh(item, fog && item.fog);
        } else {
            g_.Disable(GL_CULL_FACE);
            DrawVertices(item.vertices.data(), item.vertices.size(), Texture(item.texture));
        }
    }
    g_.DepthMask(GL_TRUE);
    g_.BindVertexArray(0);
}

void GlBackend::DrawOverlay(const Batch2D& batch) {
    if (!drawFbo_ || batch.Commands().empty()) return;
    const float sx = float(width_) / float(std::max(1, batch.Width()));
    const float sy = float(height_) / float(std::max(1, batch.Height()));
    GLuint program = 0;
    auto overlayState = [&] {
        g_.BindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
        g_.Viewport(0, 0, width_, height_);
        g_.Disable(GL_DEPTH_TEST);
        g_.Disable(GL_CULL_FACE);
        g_.Enable(GL_BLEND);
        g_.DepthMask(GL_TRUE);
        g_.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // The batch counts pixels of its own size; a target of another size scales it.
        for (bool picture : {true, false})
            if (const OverlayProgram& p = Overlay(picture); p.id) {
                g_.UseProgram(p.id);
                g_.Uniform2f(p.targetSize, float(batch.Width()), float(batch.Height()));
            }
        program = overlay_.id;
        g_.BindVertexArray(overlayVao_);
        g_.BindBuffer(GL_ARRAY_BUFFER, overlayVbo_);
        g_.ActiveTexture(GL_TEXTURE0);
    };
    overlayState();
    g_.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(batch.Vertices().size() * sizeof(Batch2D::Vertex)),
                  batch.Vertices().data(), GL_STREAM_DRAW);

    for (const Batch2D::Command& command : batch.Commands()) {
        if (command.view) {
            // A model inside the UI: its own depth, inside both its clip and the batch's.
            // The scissor alone changes: the view (and its draw lists) is not copied.
            const ViewFrame& view = *command.view;
            std::optional<glm::vec4> scissor = view.scissor;
            if (command.clipped) {
                const Rect2D& c = command.clip;
                const glm::vec4 clip(c.x * sx, float(height_) - c.Bottom() * sy, c.width * sx, c.height * sy);
                glm::vec4 s = view.scissor.value_or(view.viewport);
                const float x0 = std::max(s.x, clip.x), y0 = std::max(s.y, clip.y);
                const float x1 = std::min(s.x + s.z, clip.x + clip.z),
                            y1 = std::min(s.y + s.w, clip.y + clip.w);
                scissor = glm::vec4(x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0));
            }
            DrawViewIn(view, scissor);
            overlayState();
            continue;
        }
        if (command.clipped) {
            const Rect2D& c = command.clip;
            g_.Enable(GL_SCISSOR_TEST);
            g_.Scissor(GLint(c.x * sx), GLint(float(height_) - c.Bottom() * sy), GLsizei(c.width * sx),
                       GLsizei(c.height * sy));
        } else {
            g_.Disable(GL_SCISSOR_TEST);
        }
        const GLuint wanted = command.picture ? overlayPicture_.id : overlay_.id;
        if (!wanted) continue;
        if (wanted != program) g_.UseProgram(program = wanted);
        if (command.picture) {
            const GpuTexture* t = Upload(command.picture, Minifies(batch, command, sx, sy));
            g_.BindTexture(GL_TEXTURE_2D, t ? t->id : white_);
        }
        g_.DrawArrays(GL_TRIANGLES, GLint(command.firstVertex), GLsizei(command.vertexCount));
        whiteIsCurrent_ = false;
    }
    g_.Disable(GL_SCISSOR_TEST);
    g_.BindVertexArray(0);
}

// Finishes the frame and, if there is a window, copies it to the back buffer; it does not swap
// buffers.
void GlBackend::EndFrame() {
    if (!drawFbo_) return;
    // Blits obey the scissor, so one left on would cut the copies here and in a later Resolve.
    g_.Disable(GL_SCISSOR_TEST);
    resolved_ = false;
    if (SDL_GL_GetCurrentWindow()) {
        Resolve();
        g_.BindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo_);
        g_.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        g_.BlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    g_.BindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Averages the samples into the single-sampled framebuffer. Source and destination rectangles are
// the same because a multisampled blit cannot move or scale in OpenGL ES 3.0. With one sample
// there is nothing to do.
void GlBackend::Resolve() {
    if (resolved_ || drawFbo_ == resolveFbo_) return;
    g_.BindFramebuffer(GL_READ_FRAMEBUFFER, drawFbo_);
    g_.BindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
    g_.BlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    resolved_ = true;
}

// Returns the finished frame as a picture, or nullptr without a target. Call it after EndFrame,
// since only that marks a multisampled frame as needing Resolve.
std::shared_ptr<Picture> GlBackend::ReadPixels() {
    if (!resolveFbo_ || width_ <= 0 || height_ <= 0) return nullptr;
    // Without a window nothing needs the resolved frame but a screenshot.
    Resolve();
    std::vector<uint8_t> rows(size_t(width_) * size_t(height_) * 4);
    g_.BindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo_);
    g_.ReadBuffer(GL_COLOR_ATTACHMENT0);
    // Rows are packed without padding, as the buffer's size of width * height * 4 bytes assumes.
    g_.PixelStorei(GL_PACK_ALIGNMENT, 1);
    g_.ReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    g_.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL counts rows from the bottom; pictures from the top. A screen has no transparency.
    std::vector<uint8_t> flipped(rows.size());
    const size_t stride = size_t(width_) * 4;
    // Output row 0 takes the last row read: at a height of 960, row 0 comes from 959 and row 959
    // from 0.
    for (int y = 0; y < height_; ++y)
        std::memcpy(&flipped[size_t(y) * stride], &rows[size_t(height_ - 1 - y) * stride], stride);
    for (size_t i = 3; i < flipped.size(); i += 4)
        flipped[i] = 255;
    return std::make_shared<Picture>(width_, height_, std::move(flipped));
}

}  // namespace

int ChooseSamples(std::string_view renderer, const char* setting) {
    if (setting && *setting) return std::max(1, SDL_atoi(setting));
    // A tiled GPU resolves 4x nearly free; a CPU pays for every sample, 7-10 ms a frame at 540 x 960.
    return IsSoftwareRenderer(renderer) ? 1 : 4;
}

std::unique_ptr<RenderBackend> CreateGlBackend() {
    if (!SDL_GL_GetCurrentContext()) {
        Log::Error("no OpenGL context is current; nothing will be drawn");
        return nullptr;
    }
    auto backend = std::make_unique<GlBackend>();
    if (!backend->Init()) return nullptr;
    Log::Notice("rendering with OpenGL " + backend->Describe());
    return backend;
}

}  // namespace engine
