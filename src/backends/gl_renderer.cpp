/*
 * Draws a scene through OpenGL, one camera after another, and then the overlay passes over the
 * whole screen. Render gathers the scene into list_ once, and each camera builds its own batches
 * from it, uploads their matrices and draws opaque meshes, sky, shadows, see-through meshes, lines
 * and particles in that order. Present then copies the frame to the window unless it was drawn
 * there. GPU copies of meshes and textures are made on first use and renewed when their source
 * changes. meshInUse_ and boundMaterial_ mirror GL state, so code that switches programs must
 * reset them.
 */
#include "backends/gl_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "backends/shaders.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/scene.h"

namespace rw {

namespace {

// Interleaved mesh vertex of 12 + 12 + 4 + 8 = 36 bytes. The colour is four normalised bytes, a
// quarter of what floats would take.
struct PackedVertex {
    float position[3];
    float normal[3];
    std::uint8_t color[4];
    float uv[2];
};
static_assert(sizeof(PackedVertex) == 36);

// One instance of a shadow or particle. The centre and size are read as a single four-float
// attribute, so size must directly follow centre.
struct QuadInstance {
    float centre[3];
    float size;
    std::uint8_t color[4];
};
static_assert(sizeof(QuadInstance) == 20);

struct LineVertex {
    float position[3];
    float uv[2];
    std::uint8_t color[4];
};
static_assert(sizeof(LineVertex) == 24);

// Clamps and then rounds to nearest: 0.5 gives 127.5 + 0.5 = 128, and values above 1 stay at 255
// instead of wrapping round.
std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }
void Pack(Color c, std::uint8_t out[4]) {
    out[0] = Byte(c.r);
    out[1] = Byte(c.g);
    out[2] = Byte(c.b);
    out[3] = Byte(c.a);
}
// GL takes a byte offset into the bound buffer through a parameter typed as a pointer.
const void* Offset(std::size_t bytes) { return reinterpret_cast<const void*>(bytes); }
Vec3 Rgb(Color c, float scale = 1) { return Vec3(c.r, c.g, c.b) * scale; }

// Raises shadow blobs a little so that they do not lie in the same plane as flat ground, where the
// two would flicker through each other.
constexpr Vec3 kShadowLift{0, 0.02f, 0};

}  // namespace

// On failure the half-made renderer is destroyed on the way out, and its destructor frees what
// Init had made so far.
Made<GlRenderer> GlRenderer::Create(int msaaSamples, float renderScale) {
    std::unique_ptr<GlRenderer> r(new GlRenderer());
    std::string error;
    if (!r->Init(msaaSamples, renderScale, error)) return Made<GlRenderer>::Failed(error);
    return {std::move(r), {}};
}

bool GlRenderer::MakeMeshProgram(MeshProgram& m, bool lit, bool textured, std::string& error) {
    // Marked before compiling, so that a program that fails is not compiled again at every draw.
    m.tried = true;
    const std::string fragment = gl::MeshFragmentSource(lit, textured);
    m.id = gl::BuildProgram(lit ? (textured ? "textured lit mesh" : "lit mesh") : (textured ? "textured mesh" : "mesh"),
                            gl::kMeshVertex, fragment.c_str(), error);
    if (!m.id) return false;
    auto loc = [&](const char* n) { return glGetUniformLocation(m.id, n); };
    // Filled by position: the order of these names must match the order of the fields in
    // MeshUniforms.
    m.u = {loc("uViewProj"),   loc("uUvTransform"), loc("uTexture"),        loc("uColor"),
           loc("uSurface"),    loc("uBlend"),       loc("uEye"),            loc("uLightDir"),
           loc("uLightColor"), loc("uAmbientSky"),  loc("uAmbientEquator"), loc("uAmbientGround"),
           loc("uFogColor"),   loc("uFog")};
    glUseProgram(m.id);
    // Uniform values belong to the program and persist, so the sampler is pointed at texture unit
    // 0 just once.
    glUniform1i(m.u.texture, 0);
    meshInUse_ = &m;
    return true;
}

// Picks one of four variants and makes it on first use: lit adds 2 and textured adds 1, so lit
// without a texture is slot 2, the one Init makes in advance. Returns null if the variant could
// not be built. That is logged the first time, and later calls fail quietly.
GlRenderer::MeshProgram* GlRenderer::UseMeshProgram(bool lit, bool textured) {
    MeshProgram& m = meshPrograms_[(lit ? 2 : 0) + (textured ? 1 : 0)];
    if (!m.tried) {
        std::string error;
        if (!MakeMeshProgram(m, lit, textured, error)) {
            log::Error(error + "; what it draws is left out");
            return nullptr;
        }
    }
    if (!m.id) return nullptr;
    if (meshInUse_ != &m) {
        glUseProgram(m.id);
        meshInUse_ = &m;
        // The material's uniforms were set on the program used before, so BindMaterial must send
        // them again to this one.
        boundMaterial_ = nullptr;
    }
    // Each program keeps its own uniform values. The counter view_ goes up once per camera, and a
    // program whose stamp is behind takes the camera, light and fog values here, so programs that
    // a view does not use cost nothing.
    if (m.view != view_) {
        m.view = view_;
        const ViewUniforms& v = viewUniforms_;
        glUniformMatrix4fv(m.u.viewProj, 1, GL_FALSE, &v.viewProj[0][0]);
        glUniform3fv(m.u.eye, 1, &v.eye[0]);
        glUniform3fv(m.u.lightDir, 1, &v.lightDir[0]);
        glUniform3fv(m.u.lightColor, 1, &v.lightColor[0]);
        glUniform3fv(m.u.ambientSky, 1, &v.sky[0]);
        glUniform3fv(m.u.ambientEquator, 1, &v.equator[0]);
        glUniform3fv(m.u.ambientGround, 1, &v.ground[0]);
        glUniform3fv(m.u.fogColor, 1, &v.fogColor[0]);
        glUniform3fv(m.u.fog, 1, &v.fog[0]);
    }
    return &m;
}

// Makes the quad program on first use, binds it and brings its view uniforms up to date. It binds
// on every call and clears meshInUse_, so the next mesh draw knows that its program must be bound
// again.
bool GlRenderer::UseQuadProgram() {
    if (!quadTried_) {
        quadTried_ = true;
        std::string error;
        quadProgram_ = gl::BuildProgram("quad", gl::kQuadVertex, gl::kQuadFragment, error);
        if (!quadProgram_) {
            log::Error(error + "; shadows and particles are left out");
            return false;
        }
        auto loc = [&](const char* n) { return glGetUniformLocation(quadProgram_, n); };
        qu_ = {loc("uViewProj"), loc("uAxisX"), loc("uAxisY"),    loc("uTexture"), loc("uColor"),
               loc("uBlend"),    loc("uEye"),   loc("uFogColor"), loc("uFog")};
        glUseProgram(quadProgram_);
        glUniform1i(qu_.texture, 0);
    }
    if (!quadProgram_) return false;
    glUseProgram(quadProgram_);
    meshInUse_ = nullptr;
    if (quadView_ != view_) {
        quadView_ = view_;
        const ViewUniforms& v = viewUniforms_;
        glUniformMatrix4fv(qu_.viewProj, 1, GL_FALSE, &v.viewProj[0][0]);
        glUniform3fv(qu_.eye, 1, &v.eye[0]);
        glUniform3fv(qu_.fogColor, 1, &v.fogColor[0]);
        glUniform3fv(qu_.fog, 1, &v.fog[0]);
    }
    return true;
}

bool GlRenderer::Init(int msaaSamples, float renderScale, std::string& error) {
    // The programs are made when first drawn with (a software rasteriser spends most
    // of a start compiling them), but the sky and the common mesh program now, so that
    // a driver that cannot compile them is told at once.
    skyProgram_ = gl::BuildProgram("sky", gl::kSkyVertex, gl::kSkyFragment, error);
    if (!skyProgram_) return false;
    if (!MakeMeshProgram(meshPrograms_[2], true, false, error)) return false;

    auto loc = [](GLuint p, const char* n) { return glGetUniformLocation(p, n); };
    GLuint p = skyProgram_;
    su_ = {loc(p, "uInvViewProj"), loc(p, "uTop"),   loc(p, "uHorizon"),  loc(p, "uBottom"),
           loc(p, "uShape"),       loc(p, "uToSun"), loc(p, "uSunColor"), loc(p, "uHaze"), loc(p, "uSun")};

    // Core and ES 3 contexts differ on drawing without a vertex array object, so the sky, which
    // has no vertex data, is drawn with this empty one bound.
    glGenVertexArrays(1, &emptyVao_);
    glGenBuffers(1, &instanceBuffer_);

    // Quads: four corners shared by every instance, then per-instance centre, size, colour.
    const float corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    glGenVertexArrays(1, &quadVao_);
    glBindVertexArray(quadVao_);
    glGenBuffers(1, &quadCorners_);
    glBindBuffer(GL_ARRAY_BUFFER, quadCorners_);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(gl::kCorner);
    glVertexAttribPointer(gl::kCorner, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    // The buffer is just named here. DrawQuads fills it and sets the attribute pointers, since
    // they move with each range drawn.
    glGenBuffers(1, &quadInstances_);
    glEnableVertexAttribArray(gl::kCentreSize);
    glEnableVertexAttribArray(gl::kQuadColor);
    // A divisor of 1 advances the attribute once per instance, while the corners above advance
    // with each vertex.
    glVertexAttribDivisor(gl::kCentreSize, 1);
    glVertexAttribDivisor(gl::kQuadColor, 1);

    // Lines: position, uv and colour per vertex; normal and matrix stay constant.
    glGenVertexArrays(1, &lineVao_);
    glBindVertexArray(lineVao_);
    glGenBuffers(1, &lineBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, lineBuffer_);
    glEnableVertexAttribArray(gl::kPosition);
    glEnableVertexAttribArray(gl::kUv);
    glEnableVertexAttribArray(gl::kColor);
    glVertexAttribPointer(gl::kPosition, 3, GL_FLOAT, GL_FALSE, sizeof(LineVertex), Offset(offsetof(LineVertex, position)));
    glVertexAttribPointer(gl::kUv, 2, GL_FLOAT, GL_FALSE, sizeof(LineVertex), Offset(offsetof(LineVertex, uv)));
    glVertexAttribPointer(gl::kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(LineVertex), Offset(offsetof(LineVertex, color)));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    const std::uint8_t white[4] = {255, 255, 255, 255};
    // Bound wherever a material has no texture, so that the sampler always has a complete texture
    // to read.
    glGenTextures(1, &whiteTexture_);
    glBindTexture(GL_TEXTURE_2D, whiteTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);

    GLint maxSamples = 1;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // Asking for 8 samples where the driver allows 4 gives 4, and 0 or less gives 1, which means
    // no multisampling.
    samples_ = std::clamp(msaaSamples, 1, std::max(1, static_cast<int>(maxSamples)));
    // NaN is tested apart, because its comparisons are all false and clamp would hand it straight
    // back.
    renderScale_ = std::isnan(renderScale) ? 1.0f : std::clamp(renderScale, kMinRenderScale, kMaxRenderScale);
    if (GLenum e = glGetError(); e != GL_NO_ERROR) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "GL error 0x%04x while setting up the renderer", e);
        error = buf;
        return false;
    }
    return true;
}

// Needs the GL context to be current, as everything here deletes GL objects.
GlRenderer::~GlRenderer() {
    for (GLsync f : inFlight_) glDeleteSync(f);
    FreeTargets();
    for (auto& [_, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    for (auto& [_, t] : textures_) glDeleteTextures(1, &t.id);
    const GLuint buffers[] = {instanceBuffer_, quadCorners_, quadInstances_, lineBuffer_};
    glDeleteBuffers(4, buffers);
    const GLuint vaos[] = {emptyVao_, quadVao_, lineVao_};
    glDeleteVertexArrays(3, vaos);
    glDeleteTextures(1, &whiteTexture_);
    for (MeshProgram& m : meshPrograms_) glDeleteProgram(m.id);
    glDeleteProgram(skyProgram_);
    glDeleteProgram(quadProgram_);
}

// Overlays and camera passes share one list and one id counter, and each entry has just one of the
// two functions filled in. The stable sort keeps passes of equal order in the order they were
// added. The returned id is what RemovePass takes.
int GlRenderer::AddOverlay(OverlayPass pass, int order) {
    passes_.push_back({nextPassId_, order, std::move(pass), {}});
    std::stable_sort(passes_.begin(), passes_.end(), [](const Pass& a, const Pass& b) { return a.order < b.order; });
    return nextPassId_++;
}

int GlRenderer::AddCameraPass(CameraPass pass, int order) {
    passes_.push_back({nextPassId_, order, {}, std::move(pass)});
    std::stable_sort(passes_.begin(), passes_.end(), [](const Pass& a, const Pass& b) { return a.order < b.order; });
    return nextPassId_++;
}

void GlRenderer::RemovePass(int id) {
    std::erase_if(passes_, [id](const Pass& p) { return p.id == id; });
}

// ---- resources ----

GlRenderer::GpuMesh* GlRenderer::MeshFor(const MeshRef& mesh) {
    // The key is a raw address, which a new mesh can be given once the old one is freed. The entry
    // therefore also holds a weak reference: a copy counts as current if that has not expired,
    // shares ownership with the mesh passed in, and the version matches.
    GpuMesh& g = meshes_[mesh.get()];
    bool same = !g.source.expired() && !g.source.owner_before(mesh) && !mesh.owner_before(g.source);
    if (same && g.version == mesh->version()) return &g;

    std::vector<PackedVertex> verts(mesh->vertexCount());
    for (std::size_t i = 0; i < verts.size(); ++i) {
        PackedVertex& v = verts[i];
        std::memcpy(v.position, &mesh->positions[i], sizeof v.position);
        // Normals are read for every vertex, so a mesh must have at least as many of them as
        // positions. Colours and uvs may be shorter or empty, and the rest then take a default.
        std::memcpy(v.normal, &mesh->normals[i], sizeof v.normal);
        Pack(i < mesh->colors.size() ? mesh->colors[i] : Color{}, v.color);
        Vec2 uv = i < mesh->uvs.size() ? mesh->uvs[i] : Vec2(0);
        v.uv[0] = uv.x;
        v.uv[1] = uv.y;
    }
    // A changed mesh refills the buffers it already has instead of making new ones.
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
    }
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(PackedVertex)), verts.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    // Short indices where they fit: half the index traffic.
    if (verts.size() <= 0xFFFF) {
        // With 65,535 vertices the highest index is 65,534, so 0xFFFF is not used as an index;
        // WebGL 2 reserves it for restarting a primitive.
        std::vector<std::uint16_t> shortIdx(mesh->indices.begin(), mesh->indices.end());
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(shortIdx.size() * sizeof(std::uint16_t)),
                     shortIdx.data(), GL_STATIC_DRAW);
        g.indexType = GL_UNSIGNED_SHORT;
    } else {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(std::uint32_t)),
                     mesh->indices.data(), GL_STATIC_DRAW);
        g.indexType = GL_UNSIGNED_INT;
    }
    const GLsizei stride = sizeof(PackedVertex);
    glEnableVertexAttribArray(gl::kPosition);
    glVertexAttribPointer(gl::kPosition, 3, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(PackedVertex, position)));
    glEnableVertexAttribArray(gl::kNormal);
    glVertexAttribPointer(gl::kNormal, 3, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(PackedVertex, normal)));
    glEnableVertexAttribArray(gl::kColor);
    glVertexAttribPointer(gl::kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, Offset(offsetof(PackedVertex, color)));
    glEnableVertexAttribArray(gl::kUv);
    glVertexAttribPointer(gl::kUv, 2, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(PackedVertex, uv)));
    // The model matrix takes four attribute slots, one per column, each advancing once per
    // instance. Their pointers are set in DrawMeshBatches, because they depend on where a batch
    // starts.
    for (GLuint c = 0; c < 4; ++c) {
        glEnableVertexAttribArray(gl::kModel0 + c);
        glVertexAttribDivisor(gl::kModel0 + c, 1);
    }
    // The index buffer binding is part of the vertex array, so the array is unbound before other
    // code can bind a different index buffer into it.
    glBindVertexArray(0);
    g.source = mesh;
    g.version = mesh->version();
    g.indexCount = static_cast<GLsizei>(mesh->indices.size());
    return &g;
}

// Returns the GL name for a texture and uploads it if its copy is out of date. Callers must bind
// the result themselves, since a copy that is current is returned without being bound.
GLuint GlRenderer::TextureFor(const TextureRef& texture) {
    if (!texture) return whiteTexture_;
    gl::TextureCopy& g = textures_[texture.get()];
    if (gl::UpToDate(g, texture)) return g.id;
    // The parameter calls below act on the bound texture and so rely on Upload leaving this one
    // bound. Wrap and filter settings are read here alone, along with an upload.
    gl::Upload(g, texture);
    auto wrap = [](Texture::Wrap w) { return w == Texture::Wrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE; };
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap(texture->wrapU));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap(texture->wrapV));
    if (texture->smooth) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    return g.id;
}

// Frees the GPU copies whose mesh or texture no longer exists. The caches hold weak references, so
// they do not keep a source alive, but its GL objects stay until this runs, which Render does
// every 300 frames.
void GlRenderer::Prune() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.source.expired()) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.source.expired()) {
            glDeleteTextures(1, &it->second.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

// The `textures` flag tells whether a target's names are textures or renderbuffers, which need
// different delete calls. GL ignores the name 0, so targets that were not made pass through.
// Zeroing the size makes EnsureTargets build again, and clearing haveFrame_ stops Present and
// ReadLastFrame from using a target that is gone.
void GlRenderer::FreeTargets() {
    for (Target* t : {&msaa_, &resolved_, &scene_, &sceneResolved_}) {
        glDeleteFramebuffers(1, &t->fbo);
        if (t->textures) {
            glDeleteTextures(1, &t->color);
            glDeleteTextures(1, &t->depth);
        } else {
            glDeleteRenderbuffers(1, &t->color);
            glDeleteRenderbuffers(1, &t->depth);
        }
        *t = {};
    }
    targetWidth_ = targetHeight_ = 0;
    haveFrame_ = false;
}

void GlRenderer::DrawIntoWindow(bool on) {
    inWindow_ = on;
    GLint depth = 0, stencil = 0;
    if (on) {
        // GL_DEPTH and GL_STENCIL name buffers of the window's own framebuffer, so that one must
        // be bound here. Render leaves it bound after a drawn frame.
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depth);
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE, &stencil);
        glGetError();  // a framebuffer without them may report an error rather than 0
    }
    // Asks of the window what the offscreen targets get, 24 bits of depth and 8 of stencil.
    windowDepth_ = depth >= 24 && stencil >= 8;
    // Which targets are needed depends on these flags, so the next frame makes them afresh.
    FreeTargets();
}

void GlRenderer::EnsureTargets(int w, int h) {
    if (w == targetWidth_ && h == targetHeight_) return;  // made, or failed once at this size
    FreeTargets();
    // Textures where the camera passes read the scene's depth (never multisampled).
    auto makeTextures = [&](Target& t, int tw, int th) {
        t.textures = true;
        glGenFramebuffers(1, &t.fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
        // Each comma expression generates a name and then yields it, so the loop below can set up
        // colour and depth alike.
        const GLuint made[2] = {(glGenTextures(1, &t.color), t.color), (glGenTextures(1, &t.depth), t.depth)};
        for (GLuint id : made) {
            glBindTexture(GL_TEXTURE_2D, id);
            glTexStorage2D(GL_TEXTURE_2D, 1, id == t.color ? GL_RGBA8 : GL_DEPTH24_STENCIL8, tw, th);
            // Depth textures filter only to the nearest texel.
            const GLint filter = id == t.color ? GL_LINEAR : GL_NEAREST;
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        }
        glBindTexture(GL_TEXTURE_2D, 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, t.depth, 0);
        return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    };
    auto make = [&](Target& t, int samples, bool withDepth, int tw, int th) {
        glGenFramebuffers(1, &t.fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
        glGenRenderbuffers(1, &t.color);
        glBindRenderbuffer(GL_RENDERBUFFER, t.color);
        // A sample count of 0 asks for ordinary single-sampled storage.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples > 1 ? samples : 0, GL_RGBA8, tw, th);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.color);
        if (withDepth) {
            glGenRenderbuffers(1, &t.depth);
            glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples > 1 ? samples : 0, GL_DEPTH24_STENCIL8, tw, th);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.depth);
        }
        return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    };
    const bool scaled = Scaled();
    // Rounded to nearest and kept to at least one pixel: at scale 0.75 a frame of 540x1170 has a
    // scene of 405x878, from 877.5.
    sceneWidth_ = scaled ? std::max(1, static_cast<int>(std::lround(w * renderScale_))) : w;
    sceneHeight_ = scaled ? std::max(1, static_cast<int>(std::lround(h * renderScale_))) : h;
    // The frame has a depth buffer where the scene is drawn into it.
    bool ok = FrameInWindow() || make(resolved_, 1, samples_ == 1 && !scaled, w, h);
    // Scaled with multisampling needs a target to draw in and a plain one to resolve into. Scaled
    // without it draws straight into textures. At full size, multisampling adds msaa_, and a
    // single sample draws into the frame itself.
    if (ok && scaled && samples_ > 1) {
        ok = make(scene_, samples_, true, sceneWidth_, sceneHeight_) && makeTextures(sceneResolved_, sceneWidth_, sceneHeight_);
    } else if (ok && scaled) {
        ok = makeTextures(scene_, sceneWidth_, sceneHeight_);
    } else if (ok && samples_ > 1) {
        ok = make(msaa_, samples_, true, w, h);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    if (!ok && samples_ > 1) {
        log::Warning("multisampled frame target unavailable; drawing without anti-aliasing");
        // Samples stay at 1 from here on, for later sizes too. That also ends the recursion, as
        // the second attempt cannot come back into this branch, and FreeTargets has cleared the
        // size that would make it return early.
        samples_ = 1;
        FreeTargets();
        EnsureTargets(w, h);
        return;
    }
    targetsOk_ = ok;
    if (!ok) log::Error("the " + std::to_string(w) + "x" + std::to_string(h) + " frame target could not be made; nothing is drawn");
    targetWidth_ = w;
    targetHeight_ = h;
}

// ---- frame ----

void GlRenderer::Render(Scene& scene, int width, int height, float interpolation) {
    const auto start = std::chrono::steady_clock::now();
    stats_ = {};
    if (width <= 0 || height <= 0) return;
    // Stay at most two frames ahead of the driver: a software rasteriser that falls
    // behind would otherwise queue frame after frame, each holding its binned scene.
    while (inFlight_.size() >= kFramesInFlight) {
        // The flush bit makes sure that the fence has been sent to the driver, as waiting on an
        // unsent one might not end. The wait is limited to a second, after which the frame goes
        // ahead anyway.
        glClientWaitSync(inFlight_.front(), GL_SYNC_FLUSH_COMMANDS_BIT, 1'000'000'000);
        glDeleteSync(inFlight_.front());
        inFlight_.pop_front();
    }
    EnsureTargets(width, height);
    if (!targetsOk_) return;
    // The target that overlays draw into. At a reduced scale the scene goes to scene_ first, and
    // this is the full-size frame it is stretched onto.
    const GLuint drawTarget = samples_ > 1 && !Scaled() ? msaa_.fbo : FrameFbo();
    glBindFramebuffer(GL_FRAMEBUFFER, drawTarget);
    // What an overlay pass may have changed and the frame relies on.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBlendEquation(GL_FUNC_ADD);

    // Gathered once for the whole frame; DrawCamera then builds each camera's batches from it.
    list_.Gather(scene, interpolation);
    const SceneLighting& lighting = *list_.lighting;
    const std::vector<Camera*> cameras = CamerasInOrder(scene);
    // Each camera clears its own viewport; the rest of the screen only needs it when
    // no camera covers the whole of it.
    bool covered = false;
    for (const Camera* c : cameras) {
        const ViewportRect& v = c->viewport;
        // Tests each camera alone, so two half-screen cameras that cover the screen between them
        // still cause the full clear, which costs a little but changes nothing they draw.
        covered = covered || (v.x <= 0 && v.y <= 0 && v.x + v.width >= 1 && v.y + v.height >= 1);
    }
    if (!covered) {
        glDisable(GL_SCISSOR_TEST);
        glViewport(0, 0, width, height);
        // glClear leaves depth untouched while depth writes are off.
        glDepthMask(GL_TRUE);
        glClearColor(lighting.fogColor.r, lighting.fogColor.g, lighting.fogColor.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    for (Camera* cam : cameras) {
        const CameraView view = MakeCameraView(*cam, width, height);
        if (Scaled()) {
            // The same projection, drawn into the camera's rectangle of the smaller target.
            CameraView scene = view;
            // Just the rectangle and screen size come from the smaller target. The matrices stay
            // those of the full size, so rounding the small size cannot shift the picture against
            // the camera passes.
            const CameraView small = MakeCameraView(*cam, sceneWidth_, sceneHeight_);
            scene.x = small.x;
            scene.y = small.y;
            scene.width = small.width;
            scene.height = small.height;
            scene.screenWidth = small.screenWidth;
            scene.screenHeight = small.screenHeight;
            glBindFramebuffer(GL_FRAMEBUFFER, scene_.fbo);
            DrawCamera(scene);
            // Leaves the full-size frame bound, which is where the camera passes then draw.
            Upscale(scene, view);
        } else {
            DrawCamera(view);
        }
        RunCameraPasses(view);
        ++stats_.cameras;
    }

    // Overlays over the whole screen, in the documented state.
    glBindFramebuffer(GL_FRAMEBUFFER, drawTarget);
    // Each camera has narrowed the viewport and scissor to its own rectangle, so both are opened
    // to the full screen again.
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    for (std::size_t i = 0; i < passes_.size(); ++i)
        if (passes_[i].overlay) passes_[i].overlay(width, height);

    // Blits obey the scissor and the colour mask: undo what a pass may have left.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Resolved after the overlays, so that their edges are smoothed as well. Source and
    // destination must be the same size for a multisampled blit.
    if (samples_ > 1 && !Scaled()) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, msaa_.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved_.fbo);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
#ifndef __EMSCRIPTEN__
    // (WebGL cannot wait on a fence, and the browser keeps the page's frames in step.)
    inFlight_.push_back(glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0));
#endif
    haveFrame_ = true;
    if (++frames_ % 300 == 0) Prune();
    CheckErrors();
    stats_.cpuMilliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Returns false when there is no frame to show or the window has no area. Can be called again
// without a new Render, as the offscreen frame is kept.
bool GlRenderer::Present(int dw, int dh) {
    if (!haveFrame_ || dw <= 0 || dh <= 0) return false;
    if (FrameInWindow()) return true;  // drawn there already
    glBindFramebuffer(GL_READ_FRAMEBUFFER, resolved_.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const bool same = dw == targetWidth_ && dh == targetHeight_;
    // A copy of equal size needs no filter. If the window's size differs from the frame's, the
    // frame is stretched to fit it.
    glBlitFramebuffer(0, 0, targetWidth_, targetHeight_, 0, 0, dw, dh, GL_COLOR_BUFFER_BIT, same ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return true;
}

// Gives the frame as tightly packed RGB, three bytes a pixel. It reads RGBA, a format that GL ES
// accepts for such a target, and drops the alpha while turning the rows over.
bool GlRenderer::ReadLastFrame(std::vector<std::uint8_t>& rgb, int& w, int& h) {
    if (!haveFrame_) return false;
    w = targetWidth_;
    h = targetHeight_;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, FrameFbo());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    rgb.resize(static_cast<std::size_t>(w) * h * 3);
    // GL rows run bottom up; images top down.
    for (int y = 0; y < h; ++y) {
        // With h = 3, output row 0 comes from GL row 2 and output row 2 from GL row 0.
        const std::uint8_t* src = &rgba[static_cast<std::size_t>(h - 1 - y) * w * 4];
        std::uint8_t* dst = &rgb[static_cast<std::size_t>(y) * w * 3];
        for (int x = 0; x < w; ++x) {
            dst[x * 3 + 0] = src[x * 4 + 0];
            dst[x * 3 + 1] = src[x * 4 + 1];
            dst[x * 3 + 2] = src[x * 4 + 2];
        }
    }
    // Reports an error left pending by earlier GL calls too, since the error flag does not say
    // which call set it.
    return glGetError() == GL_NO_ERROR;
}

// Empties GL's error flags even once reporting has stopped, so that old errors do not turn up in a
// later check. Four errors are logged with their codes, the fifth as a closing notice, and the
// rest are silent.
void GlRenderer::CheckErrors() {
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
        if (errorsReported_ >= 5) continue;
        if (++errorsReported_ == 5) {
            log::Error("GL error during a frame; further GL errors are not reported");
        } else {
            char buf[64];
            std::snprintf(buf, sizeof buf, "GL error 0x%04x during a frame", e);
            log::Error(buf);
        }
    }
}

// Collects what all programs need to know of this view. Nothing is sent to GL here: raising view_
// marks each program's copy as stale.
void GlRenderer::SetFrameUniforms(const CameraView& view) {
    const SceneLighting& l = *list_.lighting;
    const AmbientLight& a = l.ambient();
    const float amb = l.ambientIntensity;
    ViewUniforms& v = viewUniforms_;
    v.viewProj = view.viewProjection;
    v.eye = view.eye;
    // Without a sun the light is black, so the direction is just a valid placeholder vector.
    v.lightDir = list_.sun ? list_.sun->direction() : Vec3(0, -1, 0);
    v.lightColor = list_.sun ? Rgb(list_.sun->color, list_.sun->intensity) : Vec3(0);
    v.sky = Rgb(a.sky, amb);
    v.equator = Rgb(a.equator, amb);
    v.ground = Rgb(a.ground, amb);
    v.fogColor = Rgb(l.fogColor);
    // Holds the start, one over the length, and an on/off flag. Fog from 10 to 60 gives 1 / 50 =
    // 0.02, and equal ends give 1 / 0.001 = 1000 instead of a division by zero.
    v.fog = Vec3(l.fogStart, 1.0f / std::max(l.fogEnd - l.fogStart, 1e-3f), l.fog ? 1.0f : 0.0f);
    ++view_;  // each program takes them when it is next used
}

void GlRenderer::DrawCamera(const CameraView& view) {
    glViewport(view.x, view.y, view.width, view.height);
    // glClear ignores the viewport but obeys the scissor, so without this each camera would wipe
    // what the others have drawn.
    glEnable(GL_SCISSOR_TEST);
    glScissor(view.x, view.y, view.width, view.height);
    const Camera& cam = *view.camera;
    const Color clear = cam.clearsToSky ? list_.lighting->fogColor : cam.clearColor;
    glClearColor(clear.r, clear.g, clear.b, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // Refills the shared list for this camera, so its matrices must be uploaded and drawn before
    // the next camera builds its own.
    list_.Build(view);
    stats_.culled += list_.culled;
    SetFrameUniforms(view);
    // Passes and earlier cameras may have changed the bound program, texture and culling, so
    // nothing remembered about them can be relied on.
    boundMaterial_ = nullptr;
    meshInUse_ = nullptr;

    if (!list_.instances.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
        // Fresh storage each time, so that the driver never waits for the last frame.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list_.instances.size() * sizeof(Mat4)), list_.instances.data(),
                     GL_STREAM_DRAW);
    }

    // Opaque meshes, then the sky behind them.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glFrontFace(GL_CW);  // see the winding rule in mesh.h
    glCullFace(GL_BACK);
    DrawMeshBatches(list_.opaque);
    if (cam.clearsToSky) DrawSky(view);

    // Everything see-through: premultiplied alpha, so that additive (alpha 0) and
    // blended surfaces share one blend function.
    glEnable(GL_BLEND);
    // Colour is source + destination * (1 - alpha): half-transparent red, stored as (0.5, 0, 0)
    // with alpha 0.5, over white gives (1, 0.5, 0.5). With alpha 0 the source is simply added. The
    // last two factors keep the alpha already in the target.
    glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glDepthMask(GL_FALSE);
    DrawQuads(view);  // shadows first, particles after the lines
    glBindVertexArray(0);
}

// Brings one camera's picture from the small scene target to its rectangle of the full-size frame,
// and records in sceneDepth_ how passes can look up the scene's depth.
void GlRenderer::Upscale(const CameraView& from, const CameraView& to) {
    const int x0 = from.x, y0 = from.y, x1 = from.x + from.width, y1 = from.y + from.height;
    glDisable(GL_SCISSOR_TEST);  // blits obey it
    if (samples_ > 1) {  // a multisampled target resolves only at its own size
        glBindFramebuffer(GL_READ_FRAMEBUFFER, scene_.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, sceneResolved_.fbo);
        // Depth is resolved along with the colour because camera passes sample it. A blit that
        // includes depth must use the nearest filter.
        glBlitFramebuffer(x0, y0, x1, y1, x0, y0, x1, y1, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, GL_NEAREST);
        ++stats_.drawCalls;
    }
    const Target& source = samples_ > 1 ? sceneResolved_ : scene_;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, FrameFbo());
    glBlitFramebuffer(x0, y0, x1, y1, to.x, to.y, to.x + to.width, to.y + to.height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, FrameFbo());
    ++stats_.drawCalls;
    // The camera passes test against the scene's own depth: a copy stretched to the
    // full size would cost as much as the colour's.
    const float sx = static_cast<float>(from.width) / static_cast<float>(to.width);
    const float sy = static_cast<float>(from.height) / static_cast<float>(to.height);
    const float w = static_cast<float>(sceneWidth_), h = static_cast<float>(sceneHeight_);
    // Scale and offset turn a pixel of the frame into a texture coordinate of the depth. For a
    // full-screen camera 540 wide on a scene 405 wide, sx is 0.75 and the scale 0.75 / 405 = 1 /
    // 540, so pixel 270 lands at 0.5. The offset accounts for a viewport that does not start at
    // the origin.
    sceneDepth_ = {source.depth, {sx / w, sy / h}, {(x0 - to.x * sx) / w, (y0 - to.y * sy) / h}};
}

// Sets a known state once before the passes of a camera: its rectangle, ordinary alpha blending,
// no depth writes and no program. It is not set again between passes, so a pass that changes it
// affects the next one.
void GlRenderer::RunCameraPasses(const CameraView& view) {
    glViewport(view.x, view.y, view.width, view.height);
    glEnable(GL_SCISSOR_TEST);
    glScissor(view.x, view.y, view.width, view.height);
    // Below scale 1 the scene's depth is in its own target: a window's depth buffer
    // holds nothing of it.
    if (Scaled()) {
        glDisable(GL_DEPTH_TEST);
    } else {
        glEnable(GL_DEPTH_TEST);
    }
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glUseProgram(0);
    for (std::size_t i = 0; i < passes_.size(); ++i)
        if (passes_[i].camera) passes_[i].camera(view);
}

// Makes a material current and returns false if its program could not be built, in which case the
// caller skips the draw. Lines are treated apart: they are unlit, drawn from both sides, and not
// remembered as the bound material.
bool GlRenderer::BindMaterial(const Material& m, bool forLine) {
    const bool lit = !forLine && (m.shading == Shading::Lit || m.shading == Shading::Alpha);
    const MeshProgram* p = UseMeshProgram(lit, m.mainTexture != nullptr);
    if (!p) return false;
    // Has to come after UseMeshProgram, which clears boundMaterial_ when the program changes. A
    // material changed between two draws under one binding is not sent again.
    if (boundMaterial_ == &m && !forLine) return true;
    boundMaterial_ = forLine ? nullptr : &m;
    const MeshUniforms& u = p->u;
    glUniform4f(u.color, m.color.r, m.color.g, m.color.b, m.color.a);
    glUniform4f(u.uvTransform, m.mainTextureScale.x, m.mainTextureScale.y, m.mainTextureOffset.x, m.mainTextureOffset.y);
    glUniform4f(u.surface, m.specular, m.rim, m.emission, 0.0f);
    // 0 is opaque, 1 alpha and 2 additive. DrawQuads passes the same numbers to the quad program.
    glUniform1i(u.blend, m.shading == Shading::Alpha ? 1 : m.shading == Shading::Additive ? 2 : 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, TextureFor(m.mainTexture));
    if (m.doubleSided || forLine)
        glDisable(GL_CULL_FACE);
    else
        glEnable(GL_CULL_FACE);
    return true;
}

void GlRenderer::DrawMeshBatches(const std::vector<MeshBatch>& batches) {
    meshInUse_ = nullptr;  // another program may be in use
    boundMaterial_ = nullptr;
    for (const MeshBatch& b : batches) {
        if (!BindMaterial(*b.material, false)) continue;
        // An upload inside MeshFor changes the bound vertex array and buffer, so both are bound
        // after it.
        GpuMesh* g = MeshFor(b.mesh);
        glBindVertexArray(g->vao);
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
        // Points the matrix columns at the batch's first instance, as ES 3 has no draw call with a
        // base instance. For first = 3, column 2 starts at 3 * 64 + 2 * 16 = 224 bytes.
        for (GLuint c = 0; c < 4; ++c)
            glVertexAttribPointer(gl::kModel0 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Mat4),
                                  Offset(b.first * sizeof(Mat4) + c * sizeof(Vec4)));
        glDrawElementsInstanced(GL_TRIANGLES, g->indexCount, g->indexType, nullptr, static_cast<GLsizei>(b.count));
        ++stats_.drawCalls;
        stats_.triangles += static_cast<long long>(g->indexCount / 3) * static_cast<long long>(b.count);
        stats_.meshes += static_cast<int>(b.count);
    }
}

// Fills what the opaque meshes left free, from three vertices without any vertex data. It binds
// its own program without touching meshInUse_, which works because DrawMeshBatches and
// UseQuadProgram both start by setting the program anew.
void GlRenderer::DrawSky(const CameraView& view) {
    const SceneLighting& l = *list_.lighting;
    static const MaterialRef fallback = SceneLighting::DefaultSky();
    const SkyGradient& g = (l.skybox ? l.skybox : fallback)->sky;
    // The inverse takes a point on the screen back into the world, which gives the view direction
    // for each pixel.
    Mat4 inv = glm::inverse(view.viewProjection);
    // The light's direction is the way it travels, so its negative points at the sun.
    Vec3 toSun = list_.sun ? -list_.sun->direction() : glm::normalize(Vec3(0.3f, 0.8f, 0.5f));
    Vec3 sunColor = list_.sun ? Rgb(list_.sun->color, list_.sun->intensity) : Vec3(0);
    glUseProgram(skyProgram_);
    glUniformMatrix4fv(su_.invViewProj, 1, GL_FALSE, &inv[0][0]);
    glUniform3f(su_.top, g.top.r, g.top.g, g.top.b);
    glUniform3f(su_.horizon, g.horizon.r, g.horizon.g, g.horizon.b);
    glUniform3f(su_.bottom, g.bottom.r, g.bottom.g, g.bottom.b);
    const float sunSize = std::max(g.sunSize, 0.0f);
    // The exponent has a floor of 0.05 and the size one of 0, so bad sky settings cannot reach the
    // shader.
    glUniform2f(su_.shape, std::max(g.exponent, 0.05f), sunSize);
    // Skipped at size 0, where the last two terms would divide by zero. Size 2 doubles both
    // angles, to 0.09 and 0.06, and halves the last two terms, to 6 and 100.
    if (sunSize > 0)
        glUniform4f(su_.sun, std::cos(0.045f * sunSize), std::cos(0.03f * sunSize), 12.0f / sunSize, 200.0f / sunSize);
    glUniform3fv(su_.toSun, 1, &toSun[0]);
    glUniform3fv(su_.sunColor, 1, &sunColor[0]);
    glUniform4f(su_.haze, l.fogColor.r, l.fogColor.g, l.fogColor.b, l.fog ? 0.6f : 0.0f);
    // The sky leaves the depth buffer as the meshes wrote it.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
    ++stats_.triangles;
    glDepthMask(GL_TRUE);
}

void GlRenderer::DrawQuads(const CameraView& view) {
    // One upload for the shadows and every particle of this view.
    const std::size_t nShadows = list_.shadows.size();
    // Shadows fill the first nShadows places and particles follow, so a particle batch that starts
    // at b.first is found at nShadows + b.first.
    const std::size_t total = nShadows + list_.quads.size();
    std::vector<QuadInstance> data(total);
    for (std::size_t i = 0; i < nShadows; ++i) {
        const ShadowBlob& s = list_.shadows[i];
        Vec3 c = s.centre + kShadowLift;
        // The instance holds the full width, hence twice the radius.
        data[i] = {{c.x, c.y, c.z}, s.radius * 2, {}};
        Pack({1, 1, 1, s.alpha}, data[i].color);
    }
    for (std::size_t i = 0; i < list_.quads.size(); ++i) {
        const ParticleQuad& q = list_.quads[i];
        QuadInstance& d = data[nShadows + i];
        d = {{q.position.x, q.position.y, q.position.z}, q.size, {}};
        Pack(q.color, d.color);
    }
    // Aims the instance attributes at one range of the shared buffer. The quad vertex array and
    // quadInstances_ must be bound when it is called, as the pointers are recorded in the one and
    // refer to the other.
    auto bindRange = [&](std::size_t first) {
        glVertexAttribPointer(gl::kCentreSize, 4, GL_FLOAT, GL_FALSE, sizeof(QuadInstance), Offset(first * sizeof(QuadInstance)));
        glVertexAttribPointer(gl::kQuadColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(QuadInstance),
                              Offset(first * sizeof(QuadInstance) + offsetof(QuadInstance, color)));
    };
    if (total > 0) {
        glBindBuffer(GL_ARRAY_BUFFER, quadInstances_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(total * sizeof(QuadInstance)), data.data(), GL_STREAM_DRAW);
    }
    // (The program is made only once there is a quad to draw.)
    const bool quads = total > 0 && UseQuadProgram();
    glDisable(GL_CULL_FACE);
    glActiveTexture(GL_TEXTURE0);

    if (quads && nShadows > 0) {
        static const TextureRef blob = textures::SoftDot(64, 0.3f);
        const Color sc = list_.lighting->shadowColor;
        // Axes along world x and z lay the blob flat, whichever way the camera looks.
        glUniform3f(qu_.axisX, 1, 0, 0);
        glUniform3f(qu_.axisY, 0, 0, 1);
        glUniform4f(qu_.color, sc.r, sc.g, sc.b, 1);
        glUniform1i(qu_.blend, 1);
        glBindTexture(GL_TEXTURE_2D, TextureFor(blob));
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Negative values pull the blob towards the viewer in depth, on top of the lift, so that
        // it still wins over the ground at shallow angles. It is turned off again below so that it
        // does not shift the draws that follow.
        glPolygonOffset(-1, -2);
        glBindVertexArray(quadVao_);
        glBindBuffer(GL_ARRAY_BUFFER, quadInstances_);
        bindRange(0);
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(nShadows));
        glDisable(GL_POLYGON_OFFSET_FILL);
        ++stats_.drawCalls;
        stats_.triangles += 2 * static_cast<long long>(nShadows);
        stats_.shadows += static_cast<int>(nShadows);
    }

    // See-through meshes and lines sit between the shadows and the particles.
    DrawMeshBatches(list_.transparent);
    DrawLines();
    if (!quads || list_.quads.empty()) return;

    // The meshes and lines in between have changed the program, culling and vertex array, so these
    // are set again.
    UseQuadProgram();
    glDisable(GL_CULL_FACE);
    // The camera's own right and up axes turn each particle to face it.
    glUniform3fv(qu_.axisX, 1, &view.right[0]);
    glUniform3fv(qu_.axisY, 1, &view.up[0]);
    glBindVertexArray(quadVao_);
    glBindBuffer(GL_ARRAY_BUFFER, quadInstances_);
    for (const QuadBatch& b : list_.particles) {
        if (b.count == 0) continue;
        const Material& m = *b.material;
        glUniform4f(qu_.color, m.color.r, m.color.g, m.color.b, m.color.a);
        // Here everything that is not additive is blended by alpha, including materials with an
        // opaque shading.
        glUniform1i(qu_.blend, m.shading == Shading::Additive ? 2 : 1);
        glBindTexture(GL_TEXTURE_2D, TextureFor(m.mainTexture));
        bindRange(nShadows + b.first);
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(b.count));
        ++stats_.drawCalls;
        stats_.triangles += 2 * static_cast<long long>(b.count);
        stats_.particles += static_cast<int>(b.count);
    }
}

// Uploads all strips of the view in one buffer and draws each line as its own range, so separate
// lines are not joined to one another.
void GlRenderer::DrawLines() {
    if (list_.lines.empty()) return;
    std::vector<LineVertex> verts(list_.strip.size());
    for (std::size_t i = 0; i < verts.size(); ++i) {
        const StripVertex& s = list_.strip[i];
        verts[i] = {{s.position.x, s.position.y, s.position.z}, {s.uv.x, s.uv.y}, {}};
        Pack(s.color, verts[i].color);
    }
    meshInUse_ = nullptr;
    glBindVertexArray(lineVao_);
    glBindBuffer(GL_ARRAY_BUFFER, lineBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(LineVertex)), verts.data(), GL_STREAM_DRAW);
    // Attributes without arrays in this vertex array: a fixed normal and an identity matrix.
    glVertexAttrib3f(gl::kNormal, 0, 1, 0);
    // Column c has its 1 in row c. These constant values belong to the context and not to the
    // vertex array, so they are set again each time.
    for (GLuint c = 0; c < 4; ++c)
        glVertexAttrib4f(gl::kModel0 + c, c == 0 ? 1.0f : 0.0f, c == 1 ? 1.0f : 0.0f, c == 2 ? 1.0f : 0.0f, c == 3 ? 1.0f : 0.0f);
    for (const LineDraw& l : list_.lines) {
        if (!BindMaterial(*l.material, true)) continue;
        glDrawArrays(GL_TRIANGLE_STRIP, static_cast<GLint>(l.first), static_cast<GLsizei>(l.count));
        ++stats_.drawCalls;
        // A strip of n vertices makes n - 2 triangles: six vertices make four.
        stats_.triangles += static_cast<long long>(l.count) - 2;
    }
    boundMaterial_ = nullptr;
}

}  // namespace rw
