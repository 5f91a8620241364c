#pragma once
// Forward renderer on OpenGL ES 3.0. Each frame: every active camera in rising depth
// draws, inside its viewport, the opaque meshes (instanced per mesh and material),
// the sky where nothing stands, blob shadows, see-through meshes, lines, particles
// and the camera passes; then the overlay passes draw over the whole screen.
//
// The frame is drawn into an offscreen target (multisampled when asked) that is kept
// after it is shown, so that a screenshot can be read from it at any time.
//
// Below a render scale of 1 each camera's 3D content is drawn into a smaller target
// and stretched (bilinear) over its viewport of the frame; the camera passes (world-
// space labels) and the overlays still draw at full resolution, the labels hidden
// where the smaller target's depth has something in front of them. A software
// rasteriser pays for every shaded pixel: at 0.75 the scene has 0.56 of them.
//
// Needs a current GL ES 3.0 context for its whole life.
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <GLES3/gl3.h>

#include "backends/shaders.h"
#include "platform/made.h"
#include "platform/render/render_list.h"

namespace rw {

struct RenderStats {
    int cameras = 0;
    int drawCalls = 0;
    long long triangles = 0;
    int meshes = 0;     // mesh instances drawn, over all cameras
    int culled = 0;     // mesh instances outside a camera's view
    int particles = 0;
    int shadows = 0;
    double cpuMilliseconds = 0;  // time spent in Render, GL calls included
};

class GlRenderer {
public:
    // Called after the 3D scene with the screen size in pixels. GL state on entry:
    // the frame target bound (do not bind framebuffer 0), viewport the whole screen,
    // scissor, depth test, depth writes and face culling off, blending on with
    // glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA), texture unit 0 active, no
    // program, vertex array or buffers bound. A pass may change any of it; the
    // renderer sets what it needs again.
    using OverlayPass = std::function<void(int width, int height)>;
    // Called for each camera after its 3D content (world-space labels), inside its
    // viewport, with depth testing on (GL_LEQUAL), depth writes off and blending as
    // for overlays. Below a render scale of 1 depth testing is off (the frame holds no
    // depth of the scene): a pass tests against sceneDepth() instead.
    using CameraPass = std::function<void(const CameraView& view)>;
    // The scene's depth below a render scale of 1, while a camera pass runs: a
    // texture (nearest filtering) and how a fragment's window position maps to its
    // coordinates (gl_FragCoord.xy * scale + offset). texture 0 at full scale.
    struct SceneDepth {
        GLuint texture = 0;
        float scale[2] = {1, 1}, offset[2] = {0, 0};
    };

    // The render scales that can be asked for; 1 draws the scene at full resolution.
    static constexpr float kMinRenderScale = 0.25f, kMaxRenderScale = 1.0f;

    // A renderer needs a context current. `renderScale` is clamped to the range above.
    static Made<GlRenderer> Create(int msaaSamples, float renderScale = 1);
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Draws the scene into the frame target of this size.
    void Render(Scene& scene, int width, int height, float interpolation);
    // Copies the frame target to the window's framebuffer (drawable size given);
    // false when there is no frame to copy.
    bool Present(int drawableWidth, int drawableHeight);
    // Draw the frame straight into the window's framebuffer rather than into a target
    // copied there: below a render scale of 1 always (the scene has its own target),
    // at 1 when single-sampled and the window has a depth and stencil buffer. For a
    // window whose frame is swapped only before the next is drawn, so that it can
    // still be read back until then. Needs the window's framebuffer bound.
    void DrawIntoWindow(bool on);
    // The last frame, top row first, RGB. False if nothing has been drawn yet.
    bool ReadLastFrame(std::vector<std::uint8_t>& rgb, int& width, int& height);

    // Overlay passes run in rising order (equal orders in the order added).
    int AddOverlay(OverlayPass pass, int order = 0);
    int AddCameraPass(CameraPass pass, int order = 0);
    void RemovePass(int id);

    const RenderStats& stats() const { return stats_; }
    // Passes report what they drew, so that the frame's figures include it.
    void CountDraws(int drawCalls, long long triangles) {
        stats_.drawCalls += drawCalls;
        stats_.triangles += triangles;
    }
    int msaaSamples() const { return samples_; }
    float renderScale() const { return renderScale_; }
    const SceneDepth& sceneDepth() const { return sceneDepth_; }
    // 1x1 opaque white: what an untextured draw samples, shared with the passes.
    GLuint whiteTexture() const { return whiteTexture_; }

private:
    GlRenderer() = default;
    bool Init(int msaaSamples, float renderScale, std::string& error);

    struct GpuMesh {
        std::weak_ptr<Mesh> source;
        std::uint64_t version = 0;
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei indexCount = 0;
        GLenum indexType = GL_UNSIGNED_INT;
    };
    struct Pass {
        int id, order;
        OverlayPass overlay;
        CameraPass camera;
    };
    struct Target {
        GLuint fbo = 0, color = 0, depth = 0;
        bool textures = false;  // colour and depth are textures, not renderbuffers
    };

    GpuMesh* MeshFor(const MeshRef& mesh);
    GLuint TextureFor(const TextureRef& texture);
    void EnsureTargets(int width, int height);
    void FreeTargets();
    bool Scaled() const { return renderScale_ < 1; }
    // Where the whole frame ends up: the frame target, or the window's framebuffer.
    bool FrameInWindow() const { return inWindow_ && (Scaled() || (windowDepth_ && samples_ == 1)); }
    GLuint FrameFbo() const { return FrameInWindow() ? 0 : resolved_.fbo; }
    // The camera's 3D content into the bound target, inside the view's viewport.
    void DrawCamera(const CameraView& view);
    // Stretches the scene target's `from` rectangle over `to` of the frame and points
    // sceneDepth_ at its depth.
    void Upscale(const CameraView& from, const CameraView& to);
    void RunCameraPasses(const CameraView& view);
    void SetFrameUniforms(const CameraView& view);
    void DrawMeshBatches(const std::vector<MeshBatch>& batches);
    void DrawSky(const CameraView& view);
    void DrawQuads(const CameraView& view);
    void DrawLines();
    // Selects the mesh program the material needs (made on first use) and sets the
    // material's uniforms; false when that program could not be made.
    bool BindMaterial(const Material& m, bool forLine);
    struct MeshProgram;
    bool MakeMeshProgram(MeshProgram& m, bool lit, bool textured, std::string& error);
    MeshProgram* UseMeshProgram(bool lit, bool textured);
    bool UseQuadProgram();
    void Prune();
    void CheckErrors();

    static constexpr std::size_t kFramesInFlight = 2;
    std::deque<GLsync> inFlight_;  // fences of frames the driver may still be drawing
    RenderList list_;
    RenderStats stats_;
    std::vector<Pass> passes_;
    int nextPassId_ = 1;

    GLuint skyProgram_ = 0, quadProgram_ = 0;
    bool quadTried_ = false;
    int quadView_ = -1;
    GLuint emptyVao_ = 0;
    GLuint quadVao_ = 0, quadCorners_ = 0, quadInstances_ = 0;
    GLuint instanceBuffer_ = 0;
    GLuint lineVao_ = 0, lineBuffer_ = 0;
    GLuint whiteTexture_ = 0;
    std::unordered_map<const Mesh*, GpuMesh> meshes_;
    std::unordered_map<const Texture*, gl::TextureCopy> textures_;

    // resolved_ is the frame at full size. Multisampled at scale 1, msaa_ is drawn into
    // and resolved into it; below 1, scene_ holds the 3D content at the scaled size
    // (and sceneResolved_ its resolve, when multisampled).
    Target msaa_, resolved_, scene_, sceneResolved_;
    int samples_ = 1;
    float renderScale_ = 1;
    bool inWindow_ = false;
    bool windowDepth_ = false;  // the window's framebuffer has depth and stencil
    int targetWidth_ = 0, targetHeight_ = 0;
    int sceneWidth_ = 0, sceneHeight_ = 0;
    SceneDepth sceneDepth_;
    bool targetsOk_ = false;
    bool haveFrame_ = false;
    long long frames_ = 0;
    int errorsReported_ = 0;

    // Uniform locations.
    struct MeshUniforms {
        GLint viewProj, uvTransform, texture, color, surface, blend, eye, lightDir, lightColor, ambientSky,
            ambientEquator, ambientGround, fogColor, fog;
    };
    // One mesh program per variant (lit or not, textured or not), each made when a
    // draw first needs it; the camera's uniforms are set on it when it is next used.
    struct MeshProgram {
        GLuint id = 0;
        bool tried = false;
        MeshUniforms u{};
        int view = -1;  // the camera whose uniforms it holds
    };
    MeshProgram meshPrograms_[4];
    MeshProgram* meshInUse_ = nullptr;
    // This camera's values for the mesh programs.
    struct ViewUniforms {
        Mat4 viewProj{1};
        Vec3 eye{0}, lightDir{0}, lightColor{0}, sky{0}, equator{0}, ground{0}, fogColor{0}, fog{0};
    } viewUniforms_;
    int view_ = 0;
    struct SkyUniforms {
        GLint invViewProj, top, horizon, bottom, shape, toSun, sunColor, haze, sun;
    } su_{};
    struct QuadUniforms {
        GLint viewProj, axisX, axisY, texture, color, blend, eye, fogColor, fog;
    } qu_{};
    std::vector<float> quadScratch_;
    std::vector<float> lineScratch_;
    const Material* boundMaterial_ = nullptr;
};

}  // namespace rw
