#pragma once
// Draws the UI with the GL renderer: the screen canvases over the finished 3D frame,
// and the world-space canvases inside each camera's scene, depth-tested, at their
// objects' poses.
//
// Everything is a quad of one shader: rounded rectangles with anti-aliased edges
// (signed distance), their soft shadows and outlines, pictures, and text from the
// atlas. Quads go out in the UI's drawing order and are cut into a draw call only
// where the texture changes, so a screen is usually a single call.
//
// Widgets: images in their colour with rounded corners, shadow, shade and outline;
// a button tints its own image (Button::Tint) and, while held, draws itself and
// what it holds a little smaller; a non-interactable button fades what it holds; a
// slider without pictures of its own gets a track, a fill and a round handle; text
// is aligned in its box, broken at "\n", shrunk to fit the box when it would not,
// and given a soft shadow when it is light.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <GLES3/gl3.h>

#include "backends/gl_renderer.h"
#include "backends/text_atlas.h"
#include "platform/ui/ui_system.h"

namespace rw {

class Runtime;

struct UiPaintStats {
    int drawCalls = 0;  // screen and world together, over every camera
    int quads = 0;
    int texts = 0;      // text boxes drawn
};

class UiPainter {
public:
    static constexpr int kOverlayOrder = 0;   // screen UI; the developer overlay goes above
    static constexpr int kCameraOrder = 0;

    // Compiles the program and adds the painter's passes to `renderer`, which must
    // outlive it. Fails when the program does not build.
    static Made<UiPainter> Create(GlRenderer& renderer, std::string fontFolder = {});
    ~UiPainter();
    UiPainter(const UiPainter&) = delete;
    UiPainter& operator=(const UiPainter&) = delete;

    // The runtime whose scene the coming render draws; null draws no UI.
    void SetFrame(Runtime* runtime);

    TextAtlas& atlas() { return *atlas_; }
    Fonts& fonts() { return *fonts_; }
    const UiPaintStats& stats() const { return stats_; }

    // Text raster sizes for world-space labels: the smallest of these at or above
    // the size the label shows at, so that a label coming closer re-renders a few
    // times rather than every frame.
    static int WorldTextSize(float pixels);

private:
    explicit UiPainter(GlRenderer& renderer) : renderer_(renderer) {}
    bool Init(std::string& error);

    struct Vertex {
        float position[3];
        float local[2];  // from the shape's centre, in its units, y down
        float uv[2];
        std::uint8_t color[4];
        std::uint8_t color2[4];
        float shape[4];  // half width, half height, corner radius, kind
    };
    struct Batch {
        GLuint atlas = 0, sprite = 0;
        std::size_t firstQuad = 0, quads = 0;
    };
    // Where a canvas's units go: pixels on the screen, or the world.
    struct Space {
        Mat4 toTarget{1};
        float unitScale = 1;     // target units per canvas unit (pixels per unit on screen)
        float pixelsPerUnit = 1; // screen pixels per target unit
        bool world = false;
    };
    struct Look {
        float alpha = 1;     // faded by a disabled button above
        float squash = 1;    // a held button draws smaller about its centre
        Vec2 about{0};
    };

    void DrawScreen(int width, int height);
    void DrawWorld(const CameraView& view);
    void PaintElements(const std::vector<UiElement>& elements, std::size_t first, std::size_t end, const Space& space);
    void PaintImage(const Image& img, const UiElement& e, const Rect& r, float k, const Look& look, const Space& space,
                    const Button* ownButton);
    void PaintText(const Text& t, const UiElement& e, const Rect& r, float k, const Look& look, const Space& space);
    void PaintSlider(const Slider& s, const Rect& r, float k, const Look& look, const Space& space);
    // A quad over `r` (target units) with local coordinates about its centre.
    void Quad(const Space& space, const Rect& r, Vec2 uv0, Vec2 uv1, Color c1, Color c2, float radius, int kind,
              Vec2 shapeHalf, GLuint atlas = 0, GLuint sprite = 0);
    void RoundedRect(const Space& space, const Rect& r, float radius, Color top, Color bottom);
    // Draws the quads built so far; `depth` hides them behind the smaller scene.
    void Flush(const Mat4& viewProjection, const GlRenderer::SceneDepth* depth);
    GLuint SpriteTexture(const TextureRef& t);

    GlRenderer& renderer_;
    Runtime* runtime_ = nullptr;
    std::unique_ptr<Fonts> fonts_;
    std::unique_ptr<TextAtlas> atlas_;
    int overlayPass_ = 0, cameraPass_ = 0;
    struct Program {
        GLuint id = 0;
        GLint viewProj = -1, depthMap = -1;
    };
    static constexpr GLint kSceneDepthUnit = 2;  // after the atlas and the sprite
    bool MakeProgram(Program& p, bool sceneDepth, std::string& error);
    Program program_, depthProgram_;
    GLuint vao_ = 0, vbo_ = 0, ibo_ = 0;
    std::size_t indexQuads_ = 0;  // quads the index buffer covers
    std::vector<Vertex> vertices_;
    std::vector<Batch> batches_;
    std::unordered_map<const GameObject*, Rect> rects_;  // of the elements painted so far
    std::vector<UiElement> worldElements_;
    long long worldFrame_ = -1;
    std::unordered_map<const Texture*, gl::TextureCopy> sprites_;
    std::vector<std::string> unknownSprites_;
    UiPaintStats stats_;
    long long frame_ = 0;
};

}  // namespace rw
