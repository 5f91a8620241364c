/*
 * Turns a scene into culled, sorted lists ready to draw. Gather reads the scene and keeps meshes,
 * shadow blobs, particle systems and lines with their interpolated matrices; Build then fills the
 * public lists for one camera view and can be repeated for further views. The gathered entries
 * hold plain pointers to components and materials, so these must stay alive until the last Build
 * that uses them. Batches do not own their data but name a range in the shared instance, quad and
 * strip arrays.
 */
#include "platform/render/render_list.h"

#include <algorithm>
#include <cmath>

#include "platform/drawn_work.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/scene.h"

namespace rw {

namespace {

// The columns are the local axes as placed in the world, so their lengths are the scales; the
// largest keeps a bounding sphere big enough under uneven scale.
float MaxAxisScale(const Mat4& m) {
    return std::max({glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))});
}

// Half-sizes along the world axes of a local box with these half-sizes.
Vec3 WorldExtents(const Mat4& m, Vec3 e) {
    // Absolute values add up the worst corner in each direction: a cube with half-sizes of 1,
    // turned 45 degrees about y, reaches 0.707 + 0.707 = 1.414 along x.
    return {std::fabs(m[0].x) * e.x + std::fabs(m[1].x) * e.y + std::fabs(m[2].x) * e.z,
            std::fabs(m[0].y) * e.x + std::fabs(m[1].y) * e.y + std::fabs(m[2].y) * e.z,
            std::fabs(m[0].z) * e.x + std::fabs(m[1].z) * e.y + std::fabs(m[2].z) * e.z};
}

// A visible point has x, y and z between -w and w in clip space, and each of these six limits is a
// plane made of the matrix's last row plus or minus another. Their normals point inwards.
struct Frustum {
    Vec4 planes[6];
    explicit Frustum(const Mat4& vp) {
        Vec4 row[4];
        // glm indexes by column first, so a row has to be collected across the columns.
        for (int i = 0; i < 4; ++i) row[i] = {vp[0][i], vp[1][i], vp[2][i], vp[3][i]};
        planes[0] = row[3] + row[0];
        planes[1] = row[3] - row[0];
        planes[2] = row[3] + row[1];
        planes[3] = row[3] - row[1];
        planes[4] = row[3] + row[2];
        planes[5] = row[3] - row[2];
        for (Vec4& p : planes) {
            // With unit normals the plane equation gives a distance in world units, which Sees can
            // compare with a radius.
            float len = glm::length(Vec3(p));
            if (len > 0) p /= len;
        }
    }
    // Rejects a sphere only when it lies wholly behind one plane. One just outside a corner may
    // pass, which costs a draw but loses nothing visible.
    bool Sees(Vec3 c, float r) const {
        for (const Vec4& p : planes)
            if (glm::dot(Vec3(p), c) + p.w < -r) return false;
        return true;
    }
};

}  // namespace

CameraView MakeCameraView(const Camera& camera, int sw, int sh) {
    CameraView v;
    v.camera = &camera;
    // A window without area would otherwise reach the projection with a size of 0.
    v.screenWidth = std::max(sw, 1);
    v.screenHeight = std::max(sh, 1);
    float x, yTop, w, h;
    camera.PixelRect(v.screenWidth, v.screenHeight, x, yTop, w, h);
    v.x = static_cast<int>(std::lround(x));
    v.width = std::max(1, static_cast<int>(std::lround(w)));
    v.height = std::max(1, static_cast<int>(std::lround(h)));
    // PixelRect measures from the top, the view from the bottom: in a window 600 high, a rectangle
    // at the top with a height of 300 gets y = 300.
    v.y = static_cast<int>(std::lround(v.screenHeight - (yTop + h)));
    v.view = camera.View();
    v.projection = camera.Projection(v.screenWidth, v.screenHeight);
    v.viewProjection = v.projection * v.view;
    const GameObject& o = camera.gameObject();
    v.eye = o.position();
    v.right = o.right();
    v.up = o.up();
    v.forward = o.forward();
    return v;
}

std::vector<Camera*> CamerasInOrder(const Scene& scene) {
    std::vector<Camera*> cams = scene.FindObjectsOfType<Camera>();
    // Lower depths come first; the stable sort leaves cameras of equal depth in the order in which
    // they were found.
    std::stable_sort(cams.begin(), cams.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return cams;
}

// Made on first use and kept at one address, which matters because meshes are batched by material
// pointer.
const Material& RenderList::DefaultMaterial() {
    static const Material m = [] {
        Material d;
        d.name = "Default";
        d.color = {0.85f, 0.85f, 0.85f, 1};
        return d;
    }();
    return m;
}

const Material& RenderList::DefaultParticleMaterial() {
    static const Material m = [] {
        Material d;
        d.name = "Default Particle";
        d.shading = Shading::Additive;
        d.mainTexture = textures::SoftDot(64, 0.1f);
        return d;
    }();
    return m;
}

// Validates a mesh once per version and remembers the answer, so an unchanged mesh costs a lookup
// instead of a full check.
bool RenderList::Drawable(const MeshRef& mesh) {
    if (!mesh) return false;
    Check& c = checked_[mesh.get()];
    // The key is a bare address, which a new mesh can take over from a destroyed one. Comparing
    // owners through the weak pointer tells the two apart.
    bool same = !c.mesh.owner_before(mesh) && !mesh.owner_before(c.mesh) && !c.mesh.expired();
    if (!same || c.version != mesh->version()) {
        std::string problem = mesh->Validate();
        // Reports a mesh when it is new here or was good before; one that changes but stays broken
        // is not reported again.
        if (!problem.empty() && (!same || c.ok)) log::Error(problem + "; it is not drawn");
        c = {mesh, mesh->version(), problem.empty()};
    }
    return c.ok;
}

void RenderList::Gather(Scene& scene, float interpolation) {
    items_.clear();
    allShadows_.clear();
    emitters_.clear();
    lines_.clear();
    lighting = &scene.System<SceneLighting>();
    sun = lighting->Sun();
    // What steps left for drawing, out of sight too: a hidden body holds its last pose.
    for (DrawnWork* w : scene.FindObjectsOfType<DrawnWork>(true)) w->BeforeDraw();

    for (MeshRenderer* r : scene.FindObjectsOfType<MeshRenderer>()) {
        if (!r->visible || !Drawable(r->mesh)) continue;
        const Material* mat = r->sharedMaterial ? r->sharedMaterial.get() : &DefaultMaterial();
        if (mat->shading == Shading::Sky) continue;  // a sky belongs on the scene, not on a mesh
        // The pose is fixed here, so all views built from this gathering show the object in the
        // same place.
        Item it{r, mat, r->gameObject().drawMatrix(interpolation), {}, 0};
        const Bounds& b = r->mesh->bounds();
        it.centre = Vec3(it.world * Vec4(b.Center(), 1));
        // The sphere around the box: half-sizes of (3, 4, 0) at scale 2 give a radius of 10.
        it.radius = glm::length(b.Extents()) * MaxAxisScale(it.world);
        items_.push_back(it);

        if (!r->castsShadow) continue;
        Vec3 ext = WorldExtents(it.world, b.Extents());
        float ground = lighting->GroundHeightBelow(it.centre);
        float height = it.centre.y - ext.y - ground;  // from the ground to the object's bottom
        // This holds exactly when the centre is below the ground; an object sunk by less keeps its
        // shadow.
        if (height < -ext.y) continue;                  // sunk below the ground
        // With a fade height of 4 and the bottom 1 above the ground, fade is 0.75: the blob has
        // 0.75 of its strength and is 1.0875 times as wide. The lower limit on the fade height
        // avoids a division by 0.
        float fade = std::clamp(1 - std::max(height, 0.0f) / std::max(lighting->shadowFadeHeight, 1e-3f), 0.0f, 1.0f);
        if (fade <= 0) continue;
        float radius = std::max(ext.x, ext.z) * (1 + 0.35f * (1 - fade));
        allShadows_.push_back({{it.centre.x, ground, it.centre.z}, radius, lighting->shadowStrength * fade});
    }
    // Entries of destroyed meshes are swept out only once the cache has clearly outgrown what is
    // drawn, so that most calls skip the scan.
    if (checked_.size() > 2 * items_.size() + 64)
        std::erase_if(checked_, [](const auto& kv) { return kv.second.mesh.expired(); });
    for (ParticleSystem* p : scene.FindObjectsOfType<ParticleSystem>())
        if (p->particleCount() > 0) emitters_.push_back({p, p->gameObject().drawMatrix(interpolation)});
    for (LineRenderer* l : scene.FindObjectsOfType<LineRenderer>())
        if (l->visible && l->positionCount() >= 2) lines_.push_back({l, l->gameObject().drawMatrix(interpolation)});
}

void RenderList::Build(const CameraView& view) {
    // Everything from the previous view is dropped, so its lists must be used before the next
    // Build.
    instances.clear();
    opaque.clear();
    transparent.clear();
    shadows.clear();
    quads.clear();
    particles.clear();
    strip.clear();
    lines.clear();
    culled = 0;
    const Frustum frustum(view.viewProjection);

    // Meshes: opaque ones grouped by material then mesh; see-through ones far to near,
    // neighbours with the same mesh and material still sharing one draw.
    order_.clear();
    std::vector<std::size_t>& see = see_;
    see.clear();
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (!frustum.Sees(items_[i].centre, items_[i].radius)) {
            ++culled;
            continue;
        }
        (items_[i].material->transparent() ? see : order_).push_back(i);
    }
    // Distance along the view direction, not the straight line to the eye; negative behind the
    // camera.
    auto depth = [&](std::size_t i) { return glm::dot(items_[i].centre - view.eye, view.forward); };
    // Opaque: grouped by material and mesh, each group near to far, so that the depth
    // test rejects hidden pixels before they are shaded.
    std::sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) {
        const Item &x = items_[a], &y = items_[b];
        // std::less gives unrelated pointers a consistent order, which a plain < does not promise.
        if (x.material != y.material) return std::less<>{}(x.material, y.material);
        if (x.renderer->mesh.get() != y.renderer->mesh.get()) return std::less<>{}(x.renderer->mesh.get(), y.renderer->mesh.get());
        return depth(a) < depth(b);
    });
    // Stable, so that objects at equal depth keep their gathered order and blend alike each time.
    std::stable_sort(see.begin(), see.end(), [&](std::size_t a, std::size_t b) { return depth(a) > depth(b); });
    // Starts a new batch whenever mesh or material changes from one item to the next, so the order
    // of `idx` decides how much is shared: A, A, B, A becomes three batches of 2, 1 and 1.
    auto batch = [&](const std::vector<std::size_t>& idx, std::vector<MeshBatch>& out) {
        for (std::size_t i : idx) {
            const Item& it = items_[i];
            if (out.empty() || out.back().material != it.material || out.back().mesh != it.renderer->mesh)
                out.push_back({it.renderer->mesh, it.material, instances.size(), 0, depth(i), false, 0});
            instances.push_back(it.world);
            ++out.back().count;
            out.back().nearest = std::min(out.back().nearest, depth(i));
            // Something the camera is inside or close to (the ground, the path).
            out.back().large = out.back().large || it.radius > std::fabs(depth(i));
            out.back().radius = std::max(out.back().radius, it.radius);
        }
    };
    batch(order_, opaque);
    // Then the groups themselves near to far, and last the large ones, biggest last:
    // backdrops (the path, then the ground under it) are mostly hidden.
    std::stable_sort(opaque.begin(), opaque.end(), [](const MeshBatch& a, const MeshBatch& b) {
        // Only the batch records move; each still names its own range of instances. A path of
        // radius 5 comes before a ground of radius 50.
        if (a.large != b.large) return b.large;
        return a.large ? a.radius < b.radius : a.nearest < b.nearest;
    });
    batch(see, transparent);

    for (const ShadowBlob& s : allShadows_)
        if (frustum.Sees(s.centre, s.radius)) shadows.push_back(s);

    // Particles, one batch per material; alpha-blended ones far to near. Batches go
    // by material name, then by address only to keep two namesakes apart: an order
    // by address alone would let the heap decide which blended layer lies on top.
    std::stable_sort(emitters_.begin(), emitters_.end(), [](const Emitter& a, const Emitter& b) {
        const Material* ma = a.system->material ? a.system->material.get() : &DefaultParticleMaterial();
        const Material* mb = b.system->material ? b.system->material.get() : &DefaultParticleMaterial();
        if (int c = ma->name.compare(mb->name); c != 0) return c < 0;
        return std::less<>{}(ma, mb);
    });
    for (const Emitter& e : emitters_) {
        const Material* m = e.system->material ? e.system->material.get() : &DefaultParticleMaterial();
        if (particles.empty() || particles.back().material != m) particles.push_back({m, quads.size(), 0});
        // Systems with the same material are neighbours after the sort and extend one batch; the
        // growth of `quads` tells how many each added.
        std::size_t before = quads.size();
        e.system->CollectQuads(e.world, quads);
        particles.back().count += quads.size() - before;
    }
    for (const QuadBatch& b : particles) {
        // Additive light sums to the same result in any order, so only alpha blending needs the
        // sort. It stays inside the batch's range and mixes the particles of all its systems.
        if (b.material->shading != Shading::Alpha) continue;
        auto first = quads.begin() + static_cast<std::ptrdiff_t>(b.first);
        std::sort(first, first + static_cast<std::ptrdiff_t>(b.count), [&](const ParticleQuad& a, const ParticleQuad& c) {
            return glm::dot(a.position - view.eye, view.forward) > glm::dot(c.position - view.eye, view.forward);
        });
    }

    for (const Line& l : lines_) {
        // The strip depends on the eye position, so it is built anew for each view.
        l.renderer->BuildStrip(view.eye, l.world, scratch_);
        if (scratch_.empty()) continue;
        const Material* m = l.renderer->sharedMaterial ? l.renderer->sharedMaterial.get() : &DefaultMaterial();
        // Each line gets its own range even if the material repeats, because a strip run on into
        // the next would join the two.
        lines.push_back({m, strip.size(), scratch_.size()});
        strip.insert(strip.end(), scratch_.begin(), scratch_.end());
    }
}

}  // namespace rw
