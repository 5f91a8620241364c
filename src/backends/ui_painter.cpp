/*
 * Draws the UI by turning its elements into quads that are gathered on the CPU and sent to GL in
 * as few draw calls as their textures allow. SetFrame has to run first in a frame; the renderer
 * then reaches DrawWorld and DrawScreen through the passes added in Create. Both take elements
 * from UiDrawOrder, give them to PaintElements, whose painters queue quads through Quad, and end
 * in Flush. The vertex and batch lists are shared by the two passes, so a pass must flush its own
 * quads before the other starts. Quads are blended in the order they were queued.
 */
#include "backends/ui_painter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <glm/gtc/matrix_transform.hpp>

#include "backends/shaders.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/runtime.h"
#include "platform/ui/sprites.h"

namespace rw {

namespace {

// The fragment shader compares against these numbers as literals, so a change here must be made
// there too. The value travels as a float in shape[3] and is rounded back to an integer.
enum Kind { kFill = 0, kShadow = 1, kText = 2, kSprite = 3 };

// A pressed button shrinks about its own centre: one 200 units wide shows 190 wide, 5 less on each
// side.
constexpr float kPressedScale = 0.95f;

// The attribute locations 0 to 5 must match the pointers set in Init.
const char* const kUiVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aLocal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aColor2;
layout(location = 5) in vec4 aShape;
uniform mat4 uViewProj;
out vec2 vLocal;
out vec2 vUv;
out vec4 vColor;
out vec4 vColor2;
flat out vec4 vShape;
void main() {
    vLocal = aLocal;
    vUv = aUv;
    vColor = aColor;
    vColor2 = aColor2;
    vShape = aShape;
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

// Premultiplied output. Fills and pictures: a rounded box by its signed distance,
// anti-aliased over one screen pixel, coloured from the top colour to the bottom
// one. Shadows: the same box blurred. Text: red is the glyphs, green their shadow.
// With SCENE_DEPTH (labels over a scene drawn smaller): hidden where the scene's
// depth has something in front.
const char* const kUiFragment = R"(#version 300 es
precision highp float;
uniform sampler2D uAtlas;
uniform sampler2D uSprite;
#ifdef SCENE_DEPTH
uniform highp sampler2D uSceneDepth;
uniform vec4 uSceneDepthMap;  // window position to its coordinates: scale, offset
#endif
in vec2 vLocal;
in vec2 vUv;
in vec4 vColor;
in vec4 vColor2;
flat in vec4 vShape;  // half size, corner radius, kind
out vec4 fragColor;

float Box(vec2 p, vec2 h, float r) {
    vec2 q = abs(p) - h + r;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}

void main() {
#ifdef SCENE_DEPTH
    if (gl_FragCoord.z > texture(uSceneDepth, gl_FragCoord.xy * uSceneDepthMap.xy + uSceneDepthMap.zw).r) discard;
#endif
    int kind = int(vShape.w + 0.5);
    if (kind == 2) {
        vec2 t = texture(uAtlas, vUv).rg;
        float fill = t.r * vColor.a;
        float shade = t.g * vColor2.a * (1.0 - fill);
        fragColor = vec4(vColor.rgb * fill + vColor2.rgb * shade, fill + shade);
        return;
    }
    vec2 h = vShape.xy;
    float r = min(vShape.z, min(h.x, h.y));
    float d = Box(vLocal, h, r);
    float cover;
    if (kind == 1) {
        float blur = max(vUv.x, 1e-3);
        cover = 1.0 - smoothstep(-blur, blur, d);
    } else {
        float aa = max(fwidth(d), 1e-4);
        cover = clamp(0.5 - d / aa, 0.0, 1.0);
    }
    float g = clamp(vLocal.y / max(2.0 * h.y, 1e-4) + 0.5, 0.0, 1.0);
    vec4 c = mix(vColor, vColor2, g);
    if (kind == 3) c *= texture(uSprite, vUv);
    float a = c.a * cover;
    fragColor = vec4(c.rgb * a, a);
}
)";

// The clamp comes before the cast because converting an out-of-range float to a byte is undefined.
// Values round to the nearest step: 0.5 becomes 128.
std::uint8_t Byte(float v) {
    if (!(v > 0)) return 0;  // NaN too
    return v >= 1 ? 255 : static_cast<std::uint8_t>(v * 255.0f + 0.5f);
}
void Pack(Color c, std::uint8_t out[4]) {
    out[0] = Byte(c.r);
    out[1] = Byte(c.g);
    out[2] = Byte(c.b);
    out[3] = Byte(c.a);
}
Color Times(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
// Only alpha changes, since colours stay unpremultiplied until the shader multiplies rgb by alpha
// at its end.
Color Faded(Color c, float alpha) { return {c.r, c.g, c.b, c.a * alpha}; }
Color Darker(Color c, float by) { return {c.r * (1 - by), c.g * (1 - by), c.b * (1 - by), c.a}; }
Rect Grown(const Rect& r, float by) { return Rect{r.min - Vec2(by), r.max + Vec2(by)}; }
// Scales both corners about a fixed point: 0 to 100 squashed by 0.95 about 50 gives 2.5 to 97.5.
Rect Squashed(const Rect& r, float s, Vec2 about) { return Rect{about + (r.min - about) * s, about + (r.max - about) * s}; }
// With a buffer bound, GL reads these pointer arguments as byte offsets into it.
const void* Offset(std::size_t bytes) { return reinterpret_cast<const void*>(bytes); }

}  // namespace

// Rounds up to a fixed ladder of sizes, so a label whose distance keeps changing asks for a new
// raster only when it crosses a step: 33 gives 40, and 41 to 48 share 48. Beyond the ladder the
// answer stays 400, which is also TextAtlas::kMaxPixelSize.
int UiPainter::WorldTextSize(float pixels) {
    static constexpr int kSizes[] = {8, 10, 12, 14, 16, 20, 24, 28, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 400};
    for (int s : kSizes)
        if (s >= pixels) return s;
    return kSizes[std::size(kSizes) - 1];
}

// The atlas keeps a reference to the fonts, so they are made first. The passes capture a bare
// pointer to the painter; moving the unique_ptr out leaves the object where it is, and the
// destructor removes the passes before that pointer goes stale.
Made<UiPainter> UiPainter::Create(GlRenderer& renderer, std::string fontFolder) {
    std::unique_ptr<UiPainter> p(new UiPainter(renderer));
    p->fonts_ = std::make_unique<Fonts>(std::move(fontFolder));
    p->atlas_ = std::make_unique<TextAtlas>(*p->fonts_);
    std::string error;
    if (!p->Init(error)) return Made<UiPainter>::Failed(error);
    UiPainter* self = p.get();
    p->overlayPass_ = renderer.AddOverlay([self](int w, int h) { self->DrawScreen(w, h); }, kOverlayOrder);
    p->cameraPass_ = renderer.AddCameraPass([self](const CameraView& v) { self->DrawWorld(v); }, kCameraOrder);
    return {std::move(p), {}};
}

bool UiPainter::MakeProgram(Program& p, bool sceneDepth, std::string& error) {
    std::string fragment = kUiFragment;
    // The #version directive has to stay the first line of the source, so the define goes in just
    // after its line break.
    if (sceneDepth) fragment.insert(fragment.find('\n') + 1, "#define SCENE_DEPTH 1\n");
    p.id = gl::BuildProgram(sceneDepth ? "world ui over a smaller scene" : "ui", kUiVertex, fragment.c_str(), error);
    if (!p.id) return false;
    p.viewProj = glGetUniformLocation(p.id, "uViewProj");
    p.depthMap = glGetUniformLocation(p.id, "uSceneDepthMap");
    glUseProgram(p.id);
    glUniform1i(glGetUniformLocation(p.id, "uAtlas"), 0);
    glUniform1i(glGetUniformLocation(p.id, "uSprite"), 1);
    // The plain program has no uSceneDepth; its location is then -1, which glUniform1i silently
    // ignores.
    glUniform1i(glGetUniformLocation(p.id, "uSceneDepth"), kSceneDepthUnit);
    glUseProgram(0);
    return true;
}

bool UiPainter::Init(std::string& error) {
    if (!MakeProgram(program_, false, error)) return false;
    // Labels over a smaller scene need their own (a branch would cost every UI pixel).
    if (renderer_.renderScale() < 1 && !MakeProgram(depthProgram_, true, error)) return false;

    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // The element buffer binding is recorded in the bound vertex array, which is why Flush need
    // not bind it again to draw.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    const GLsizei stride = sizeof(Vertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(Vertex, local)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(3);
    // Colours are stored as four bytes and normalised by GL, so 255 reaches the shader as 1.0.
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, Offset(offsetof(Vertex, color)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, Offset(offsetof(Vertex, color2)));
    glEnableVertexAttribArray(5);
    glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(Vertex, shape)));
    // The vertex array is released before the element buffer; the other way round would record an
    // empty index binding in it.
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);

    if (GLenum e = glGetError(); e != GL_NO_ERROR) {
        error = "GL error " + std::to_string(e) + " while setting up the UI";
        return false;
    }
    return true;
}

// The passes go first, as their callbacks use this object. The rest needs the GL context to be
// current still. GL ignores a zero name in these delete calls, so a program that was never built
// does no harm.
UiPainter::~UiPainter() {
    renderer_.RemovePass(overlayPass_);
    renderer_.RemovePass(cameraPass_);
    atlas_.reset();  // its pages are GL textures
    for (auto& [_, s] : sprites_) glDeleteTextures(1, &s.id);
    glDeleteBuffers(1, &vbo_);
    glDeleteBuffers(1, &ibo_);
    glDeleteVertexArrays(1, &vao_);
    glDeleteProgram(program_.id);
    glDeleteProgram(depthProgram_.id);
}

// Call once per frame, before the passes run. The new frame number makes DrawWorld gather its
// labels again, and the atlas must begin its frame before PaintText asks for entries. The runtime
// is only borrowed; with null both passes draw nothing.
void UiPainter::SetFrame(Runtime* runtime) {
    runtime_ = runtime;
    stats_ = {};
    ++frame_;
    atlas_->BeginFrame();
}

// ---- building quads ----

void UiPainter::Quad(const Space& space, const Rect& r, Vec2 uv0, Vec2 uv1, Color c1, Color c2, float radius, int kind,
                     Vec2 shapeHalf, GLuint atlas, GLuint sprite) {
    // A texture of 0 means the quad does not need that slot, so it fits any batch. A new batch
    // starts only when a slot is already taken by a different texture: a fill, text from page A, a
    // sprite and more text from A share one draw call, while text from page B opens a second.
    // Earlier batches are not reopened, which keeps the painting order.
    if (batches_.empty() || (atlas && batches_.back().atlas && batches_.back().atlas != atlas) ||
        (sprite && batches_.back().sprite && batches_.back().sprite != sprite))
        batches_.push_back({0, 0, vertices_.size() / 4, 0});
    Batch& b = batches_.back();
    if (atlas) b.atlas = atlas;
    if (sprite) b.sprite = sprite;
    ++b.quads;

    // The local position is measured from the centre of the drawn quad. It serves as the shape's
    // centre too, because callers grow the quad equally on all sides, while shapeHalf keeps the
    // size of the shape itself.
    const Vec2 c = r.center();
    // Top left, top right, bottom left, bottom right: the index pattern in Flush relies on this
    // order.
    const Vec2 corners[4] = {{r.min.x, r.min.y}, {r.max.x, r.min.y}, {r.min.x, r.max.y}, {r.max.x, r.max.y}};
    const Vec2 uvs[4] = {{uv0.x, uv0.y}, {uv1.x, uv0.y}, {uv0.x, uv1.y}, {uv1.x, uv1.y}};
    for (int i = 0; i < 4; ++i) {
        Vertex v{};
        // World corners are transformed here rather than in the shader, so canvases with different
        // matrices can share a batch under one view-projection.
        const Vec3 p = space.world ? Vec3(space.toTarget * Vec4(corners[i], 0, 1)) : Vec3(corners[i], 0);
        v.position[0] = p.x;
        v.position[1] = p.y;
        v.position[2] = p.z;
        v.local[0] = corners[i].x - c.x;
        v.local[1] = corners[i].y - c.y;
        v.uv[0] = uvs[i].x;
        v.uv[1] = uvs[i].y;
        Pack(c1, v.color);
        Pack(c2, v.color2);
        v.shape[0] = shapeHalf.x;
        v.shape[1] = shapeHalf.y;
        v.shape[2] = radius;
        v.shape[3] = static_cast<float>(kind);
        vertices_.push_back(v);
    }
    ++stats_.quads;
}

void UiPainter::RoundedRect(const Space& space, const Rect& r, float radius, Color top, Color bottom) {
    // The box is skipped only if both colours are clear, as a gradient may fade from one to the
    // other.
    if (r.size().x <= 0 || r.size().y <= 0 || (top.a <= 0 && bottom.a <= 0)) return;
    // One screen pixel beyond the edge, for the outer half of the anti-aliasing.
    const float pad = 1.0f / std::max(space.pixelsPerUnit, 1e-4f);
    const Rect q = Grown(r, pad);
    // Half of r, not of the padded quad, so the extra pixel lies outside the shape's edge.
    const Vec2 half = r.size() * 0.5f;
    const Vec2 uvPad = pad / glm::max(r.size(), Vec2(1e-4f));
    Quad(space, q, -uvPad, Vec2(1) + uvPad, top, bottom, radius, kFill, half);
}

// ---- widgets ----

void UiPainter::PaintImage(const Image& img, const UiElement& e, const Rect& r, float k, const Look& look,
                           const Space& space, const Button* ownButton) {
    Color color = img.color;
    if (ownButton) color = Times(color, ownButton->Tint());
    color = Faded(color, look.alpha);
    // About half a step of an 8-bit channel, too faint to show.
    if (color.a <= 0.002f) return;
    const Vec2 half = r.size() * 0.5f;
    // A radius beyond half the shorter side would break the corner shape, so it stops there and
    // gives a pill.
    const float radius = std::clamp(img.cornerRadius * k, 0.0f, std::min(half.x, half.y));

    // Painted in order from back to front: shadow, outline, body. With a shadow of 10, k of 2 and
    // one pixel per unit, the drop is 20 and the blur 23. The quad grows by the blur because the
    // shader fades from that far inside the edge to that far outside. Both uv corners carry the
    // blur, so it reaches every pixel unchanged.
    if (img.shadow > 0) {
        const float drop = img.shadow * k, blur = img.shadow * k * 1.1f + 1.0f / space.pixelsPerUnit;
        const Rect sr{r.min + Vec2(0, drop), r.max + Vec2(0, drop)};
        const Color shade{0.03f, 0.04f, 0.16f, 0.30f * color.a};
        Quad(space, Grown(sr, blur), Vec2(blur, 0), Vec2(blur, 0), shade, shade, radius, kShadow, half);
    }
    // This is a whole larger box under the body, not a ring, so it shows through a translucent
    // body. Adding the width to the radius keeps the border even round the corners. Of the
    // button's tints it takes only the alpha of the disabled one.
    if (img.outlineWidth > 0) {
        const float w = img.outlineWidth * k;
        const Color oc = Faded(img.outlineColor, look.alpha * (ownButton && !ownButton->interactable ? ownButton->disabledTint.a : 1));
        RoundedRect(space, Grown(r, w), radius + w, oc, oc);
    }
    // Positive shade darkens the bottom, negative the top, by at most 30%: 0.5 leaves the bottom
    // at 85%. The bottom colour must be worked out before the top one overwrites color.
    const float shade = std::clamp(img.shade, -1.0f, 1.0f);
    const Color bottom = Darker(color, 0.3f * std::max(shade, 0.0f));
    color = Darker(color, 0.3f * std::max(-shade, 0.0f));
    if (!img.sprite.empty() && runtime_) {
        auto* library = runtime_->HasService<UiSprites>() ? &runtime_->Service<UiSprites>() : nullptr;
        TextureRef tex = library ? library->Find(img.sprite) : nullptr;
        if (tex) {
            const float pad = 1.0f / std::max(space.pixelsPerUnit, 1e-4f);
            // The uv range widens with the quad so that 0 to 1 still covers r exactly: for a width
            // of 100 and a pad of 1 it runs from -0.01 to 1.01.
            const Vec2 uvPad = pad / glm::max(r.size(), Vec2(1e-4f));
            // Texture rows run from v = 0 at the top of the picture.
            Quad(space, Grown(r, pad), -uvPad, Vec2(1) + uvPad, color, bottom, radius, kSprite, half, 0, SpriteTexture(tex));
            return;
        }
        // This runs on each paint, so a name is remembered and logged once. The image then falls
        // through to the plain box below.
        if (std::find(unknownSprites_.begin(), unknownSprites_.end(), img.sprite) == unknownSprites_.end()) {
            unknownSprites_.push_back(img.sprite);
            log::Error("UI: no sprite named \"" + img.sprite + "\" (image \"" + e.object->name() + "\"); drawn in its colour");
        }
    }
    RoundedRect(space, r, radius, color, bottom);
}

void UiPainter::PaintText(const Text& t, const UiElement& e, const Rect& r, float k, const Look& look, const Space& space) {
    // NaN passes the comparison with zero, so it needs the isfinite test.
    if (t.text.empty() || t.fontSize <= 0 || !std::isfinite(t.fontSize)) return;
    const Color color = Faded(t.color, look.alpha);
    if (color.a <= 0.002f) return;
    // Relies on the nine alignments being numbered row by row: 5 gives h = 1 and v = 0, which is
    // right and middle.
    const int align = static_cast<int>(t.alignment);
    const int h = align % 3 - 1, v = align / 3 - 1;  // -1, 0, 1: left/top, centre, right/bottom

    // The size it shows at, in target units, and the raster size in pixels.
    const Vec2 s = e.placement.mapping.scale;
    float em = t.fontSize * k;
    // On the screen the element's scale and the press squash are divided out, and only a scale
    // above 1 is put back. A 40 pixel text shown at 20 by a scale of 0.5 still asks for 40, as
    // does one pressed to 38, so animations reuse one atlas entry. At a scale of 2 it shows at 80
    // and asks for 80.
    auto raster = [&](float emUnits) {
        if (space.world) return WorldTextSize(emUnits * space.pixelsPerUnit);
        // On the screen a shrinking panel keeps its full-size raster; a grown one gets a sharper one.
        const float unscaled = emUnits / std::max(std::min(s.x, s.y) * look.squash, 1e-4f) * std::max(std::min(s.x, s.y), 1.0f);
        return static_cast<int>(std::lround(unscaled));
    };
    // Shrunk to fit its box when it would overflow it.
    const Vec2 box = atlas_->fonts().Measure(t.text, em, t.bold);
    // Zero width means there is nothing to draw, and it would be a divisor in the next line.
    if (box.x <= 0) return;
    // A rect of zero height sets no height limit. A text 200 wide in a rect of 150 gets a fit of
    // 0.75 and is drawn at 0.735 of its size; the extra 2% leaves room because Measure scales from
    // a reference size. The floor of 0.05 keeps the size above zero in a rect without width.
    const float fit = std::min({1.0f, r.size().x / box.x, r.size().y > 0 ? r.size().y / box.y : 1.0f});
    if (fit < 1) em *= std::max(fit * 0.98f, 0.05f);
    const TextEntry* entry = atlas_->Get(t.text, std::max(raster(em), 4), t.bold, h);
    if (!entry) return;
    // Uses the size the entry was really drawn at, which may differ from em: at em 30 a raster of
    // 32 gives 0.9375, so a box of 160 raster pixels covers 150 units.
    const float upp = em / entry->pixelSize;  // target units per raster pixel
    const float bw = entry->boxWidth * upp, bh = entry->boxHeight * upp;
    Vec2 at{h < 0 ? r.min.x : h > 0 ? r.max.x - bw : r.center().x - bw * 0.5f,
            v < 0 ? r.min.y : v > 0 ? r.max.y - bh : r.center().y - bh * 0.5f};
    if (!space.world && std::abs(upp - 1) < 1e-3f) at = glm::round(at);  // whole pixels: crisp glyphs
    // The text box is what gets aligned; the image reaches beyond it by the margin that holds the
    // shadow.
    const Rect img{at - Vec2(entry->margin * upp), at - Vec2(entry->margin * upp) + Vec2(entry->width, entry->height) * upp};
    // The first page is shorter than the others, so v has to be divided by the page's own height.
    const Vec2 page(TextAtlas::kPageSize, atlas_->PageHeight(entry->page));
    const Vec2 uv0 = Vec2(entry->x, entry->y) / page, uv1 = Vec2(entry->x + entry->width, entry->y + entry->height) / page;
    // Light text gets a dark shadow to stand out over a bright scene; dark text on a card needs none.
    const float lum = 0.3f * color.r + 0.59f * color.g + 0.11f * color.b;
    // White text gets the full 0.65 shadow alpha, a luminance of 0.55 half of that, and 0.35 or
    // less none.
    const Color shadow{0.02f, 0.03f, 0.14f, std::clamp((lum - 0.35f) / 0.4f, 0.0f, 1.0f) * 0.65f * color.a};
    Quad(space, img, uv0, uv1, color, shadow, 0, kText, img.size() * 0.5f, atlas_->PageTexture(entry->page));
    ++stats_.texts;
}

void UiPainter::PaintSlider(const Slider& sl, const Rect& r, float k, const Look& look, const Space& space) {
    // The knob's centre travels between points half a knob in from each end, so the knob stays
    // inside the rect. For a rect from 0 to 200, 20 high, a value of 0.25 puts it at 10 + 180 *
    // 0.25 = 55.
    const float t = sl.normalizedValue();
    const float height = r.size().y;
    const float track = height * 0.3f;
    const float knob = height;
    const float left = r.min.x + knob * 0.5f, right = r.max.x - knob * 0.5f;
    const float x = left + (right - left) * t, y = r.center().y;
    const float fade = look.alpha * (sl.interactable ? 1.0f : 0.5f);
    const Rect bar{{r.min.x, y - track * 0.5f}, {r.max.x, y + track * 0.5f}};
    RoundedRect(space, bar, track * 0.5f, Faded({0.82f, 0.80f, 0.78f, 1}, fade), Faded({0.74f, 0.72f, 0.70f, 1}, fade));
    // The filled part ends at the knob's centre, where the handle painted later covers its rounded
    // end.
    RoundedRect(space, Rect{bar.min, {x, bar.max.y}}, track * 0.5f, Faded({0.22f, 0.62f, 0.98f, 1}, fade),
                Faded({0.16f, 0.50f, 0.88f, 1}, fade));
    const Rect handle{{x - knob * 0.5f, y - knob * 0.5f}, {x + knob * 0.5f, y + knob * 0.5f}};
    const float blur = knob * 0.12f;
    const Color shade{0.03f, 0.04f, 0.16f, 0.3f * fade};
    Quad(space, Grown(Rect{handle.min + Vec2(0, blur), handle.max + Vec2(0, blur)}, blur), Vec2(blur, 0), Vec2(blur, 0),
         shade, shade, knob * 0.5f, kShadow, handle.size() * 0.5f);
    RoundedRect(space, handle, knob * 0.5f, Faded({1, 1, 1, 1}, fade), Faded({0.9f, 0.9f, 0.92f, 1}, fade));
    (void)k;
}

// Expects parents before their children in the list, because a button's effect on a child is found
// through the rects already noted for its ancestors.
void UiPainter::PaintElements(const std::vector<UiElement>& elements, std::size_t first, std::size_t end, const Space& space) {
    rects_.clear();
    for (std::size_t i = first; i < end; ++i) {
        const UiElement& e = elements[i];
        const GameObject& o = *e.object;
        Rect r = space.world ? e.placement.canvasRect : e.placement.pixelRect;
        // Noted before any squash, so a pressed button's centre is that of its resting rect.
        rects_[&o] = r;

        // What the buttons above (and on) it do to it.
        Look look;
        // Climbs from the element itself to the first ancestor outside this range. Disabled
        // buttons multiply: two with alpha 0.5 leave 0.25. The button's own object is left out of
        // that, as PaintImage tints its image. Only the nearest pressed button squashes, so nested
        // ones do not shrink a child twice.
        for (const GameObject* a = &o; a; a = a->parent()) {
            auto it = rects_.find(a);
            if (it == rects_.end()) break;
            const Button* b = a->GetComponent<Button>();
            if (!b || !b->isActiveAndEnabled()) continue;
            if (!b->interactable && a != &o) look.alpha *= b->disabledTint.a;
            if (b->pressed() && look.squash == 1) {
                look.squash = kPressedScale;
                look.about = it->second.center();
            }
        }
        if (look.squash != 1) r = Squashed(r, look.squash, look.about);
        const Vec2 s = e.placement.mapping.scale;
        // Converts the element's units to target units. World canvases stay in canvas units, so
        // they take no scale factor. The smaller axis is used so that radii and text stay
        // undistorted: factor 2 with a scale of (1, 0.5) gives 1.
        const float k = (space.world ? 1.0f : e.placement.scaleFactor) * std::min(s.x, s.y) * look.squash;
        // Skipped only when both sides are empty: a rect with width but no height can still hold
        // text.
        if (r.size().x <= 0 && r.size().y <= 0) continue;

        const Button* button = o.GetComponent<Button>();
        if (button && !button->isActiveAndEnabled()) button = nullptr;
        const Image* img = o.GetComponent<Image>();
        if (img && img->isActiveAndEnabled()) PaintImage(*img, e, r, k, look, space, button);
        // The built-in look is for sliders with no active image of their own and no handle that
        // has an Image; those are painted from their own elements instead.
        if (const Slider* sl = o.GetComponent<Slider>(); sl && sl->isActiveAndEnabled() && !(img && img->isActiveAndEnabled())) {
            const GameObject* h = sl->handle.get();
            if (!h || !h->GetComponent<Image>()) PaintSlider(*sl, r, k, look, space);
        }
        if (const Text* t = o.GetComponent<Text>(); t && t->isActiveAndEnabled()) PaintText(*t, e, r, k, look, space);
    }
}

// ---- passes ----

void UiPainter::DrawScreen(int width, int height) {
    if (!runtime_ || !runtime_->hasScene()) return;
    const Screen screen{width, height};
    const std::vector<UiElement> elements = UiDrawOrder(runtime_->scene(), screen, UiSpace::Screen);
    if (elements.empty()) return;
    Space space;
    PaintElements(elements, 0, elements.size(), space);
    // Bottom and top are swapped so that y runs down from the top left pixel, as the rects do.
    Flush(glm::ortho(0.0f, static_cast<float>(width), static_cast<float>(height), 0.0f, -1.0f, 1.0f), nullptr);
}

void UiPainter::DrawWorld(const CameraView& view) {
    if (!runtime_ || !runtime_->hasScene()) return;
    Scene& scene = runtime_->scene();
    if (worldFrame_ != frame_) {  // the same labels for every camera of the frame
        worldFrame_ = frame_;
        worldElements_ = UiDrawOrder(scene, Screen{view.screenWidth, view.screenHeight}, UiSpace::World);
    }
    if (worldElements_.empty()) return;

    // The labels of one canvas are sorted as a block, which leaves the order inside the canvas as
    // UiDrawOrder gave it.
    struct Group {
        std::size_t first, end;
        Space space;
        float depth;
    };
    std::vector<Group> groups;
    const float interpolation = runtime_->time().interpolation;
    const float tanHalf = std::tan(glm::radians(view.camera->fieldOfView) * 0.5f);
    for (std::size_t i = 0; i < worldElements_.size();) {
        // Elements of one canvas must be adjacent in the list. Split groups would be sorted apart,
        // and PaintElements forgets its ancestor rects between groups.
        const Canvas* canvas = worldElements_[i].placement.canvas;
        std::size_t j = i + 1;
        while (j < worldElements_.size() && worldElements_[j].placement.canvas == canvas) ++j;
        const Vec2 half = canvas->referenceResolution * 0.5f;
        const float u = canvas->worldUnitsPerUnit;
        Space sp;
        sp.world = true;
        // Read from right to left: centre the canvas on its object, then scale to world units with
        // y turned upwards. For a 200 x 100 canvas at 0.01 units, the corner (0, 0) becomes (-1,
        // 0.5) before the object's own matrix applies.
        sp.toTarget = canvas->gameObject().drawMatrix(interpolation) *
                      glm::scale(Mat4(1), Vec3(u, -u, 1)) * glm::translate(Mat4(1), Vec3(-half, 0));
        const Vec3 origin = Vec3(sp.toTarget * Vec4(half, 0, 1));
        // Depth along the view direction at the canvas centre; one value serves the whole canvas,
        // even when it is tilted.
        const float depth = glm::dot(origin - view.eye, view.forward);
        const float unit = glm::length(Vec3(sp.toTarget[1]));  // world length of one canvas unit
        // Drops canvases whose centre is behind the camera or not beyond the near plane, and keeps
        // the division below away from zero.
        if (depth > view.camera->nearClip && unit > 0 && tanHalf > 0) {
            // For a view 1000 pixels high with a 90 degree field, at depth 5 a world unit covers
            // 1000 / (2 * 1 * 5) = 100 pixels, so a canvas unit of 0.01 covers one.
            sp.pixelsPerUnit = view.height / (2 * tanHalf * depth) * unit;
            groups.push_back({i, j, sp, depth});
        }
        i = j;
    }
    // Far to near, so that a near label blends over a far one.
    std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) { return a.depth > b.depth; });
    for (const Group& g : groups) PaintElements(worldElements_, g.first, g.end, g.space);
    const GlRenderer::SceneDepth& depth = renderer_.sceneDepth();
    // The depth program is built only if the render scale was below 1 in Init, so a scene depth
    // texture must come only with such a scale.
    Flush(view.viewProjection, depth.texture ? &depth : nullptr);
}

void UiPainter::Flush(const Mat4& viewProjection, const GlRenderer::SceneDepth* depth) {
    if (vertices_.empty()) {
        batches_.clear();
        return;
    }
    const std::size_t quads = vertices_.size() / 4;
    glBindVertexArray(vao_);
    // The index pattern is the same for any content, so the buffer is rebuilt only to grow, and at
    // least doubles: going from 8 quads to 10 makes room for 16. The vertex array must be bound
    // already, so that it records the binding.
    if (quads > indexQuads_) {
        indexQuads_ = std::max(quads, indexQuads_ * 2);
        std::vector<std::uint32_t> idx(indexQuads_ * 6);
        for (std::size_t q = 0; q < indexQuads_; ++q) {
            const auto b = static_cast<std::uint32_t>(q * 4);
            // Two triangles sharing the diagonal; quad 1 gives 4, 5, 6 and 6, 5, 7.
            const std::uint32_t quad[6] = {b, b + 1, b + 2, b + 2, b + 1, b + 3};
            std::copy(quad, quad + 6, &idx[q * 6]);
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(std::uint32_t)), idx.data(), GL_STATIC_DRAW);
    }
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data(), GL_STREAM_DRAW);

    const Program& p = depth ? depthProgram_ : program_;
    glUseProgram(p.id);
    glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, &viewProjection[0][0]);
    if (depth) {
        glUniform4f(p.depthMap, depth->scale[0], depth->scale[1], depth->offset[0], depth->offset[1]);
        glActiveTexture(GL_TEXTURE0 + kSceneDepthUnit);
        glBindTexture(GL_TEXTURE_2D, depth->texture);
    }
    glEnable(GL_BLEND);
    // The shader's output is already multiplied by alpha, so the source factor is one; multiplying
    // again would darken soft edges.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // A label's plane can face either way and the y flip reverses the winding, so culling could
    // drop quads.
    glDisable(GL_CULL_FACE);
    for (const Batch& b : batches_) {
        if (b.quads == 0) continue;
        glActiveTexture(GL_TEXTURE1);
        // A slot the batch does not use gets the white texture, so the samplers do not read what
        // an earlier draw left bound.
        glBindTexture(GL_TEXTURE_2D, b.sprite ? b.sprite : renderer_.whiteTexture());
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, b.atlas ? b.atlas : renderer_.whiteTexture());
        // The offset is in bytes: a batch starting at quad 10 begins at 10 * 6 * 4 = 240.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.quads * 6), GL_UNSIGNED_INT, Offset(b.firstQuad * 6 * sizeof(std::uint32_t)));
        ++stats_.drawCalls;
        renderer_.CountDraws(1, static_cast<long long>(b.quads) * 2);
    }
    // Unbound so that the depth texture is not still on a sampling unit when a scene is next drawn
    // into it.
    if (depth) {
        glActiveTexture(GL_TEXTURE0 + kSceneDepthUnit);
        glBindTexture(GL_TEXTURE_2D, 0);
        glActiveTexture(GL_TEXTURE0);
    }
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glUseProgram(0);
    // Puts back the blend function for unpremultiplied colours; blending stays on and culling off.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    vertices_.clear();
    batches_.clear();
}

// The key is a bare address that keeps nothing alive; UpToDate decides whether the copy still
// serves the texture passed in.
GLuint UiPainter::SpriteTexture(const TextureRef& texture) {
    gl::TextureCopy& g = sprites_[texture.get()];
    if (gl::UpToDate(g, texture)) return g.id;
    gl::Upload(g, texture);
    // These calls act on the bound texture, so they rely on Upload leaving its texture bound, and
    // the smooth filter needs mipmaps to be there.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, texture->smooth ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, texture->smooth ? GL_LINEAR : GL_NEAREST);
    // The padded quad samples slightly outside 0 to 1; clamping repeats the edge there, where
    // wrapping would bleed in the opposite side.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Sprites whose texture is gone are let go now and then.
    const GLuint id = g.id;
    // Reached only after an upload, not on a cache hit. Entries still in use stay, so the map may
    // hold more than 64.
    if (sprites_.size() > 64) {
        for (auto it = sprites_.begin(); it != sprites_.end();) {
            if (it->second.source.expired()) {
                glDeleteTextures(1, &it->second.id);
                it = sprites_.erase(it);
            } else {
                ++it;
            }
        }
    }
    return id;
}

}  // namespace rw
