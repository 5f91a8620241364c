#pragma once
// What a frame draws, worked out without GL: the cameras in their order, and for
// each camera the meshes in view grouped into instanced batches (same mesh, same
// material), transparent ones far to near, blob shadows, particle quads batched by
// material and camera-facing line strips. The GL renderer only uploads and draws it.
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/camera.h"
#include "platform/render/particles.h"
#include "platform/render/renderer.h"
#include "platform/render/scene_lighting.h"

namespace rw {

// A camera's matrices and its rectangle in GL pixels (origin bottom left).
struct CameraView {
    const Camera* camera = nullptr;
    Mat4 view{1}, projection{1}, viewProjection{1};
    Vec3 eye{0};
    Vec3 right{1, 0, 0}, up{0, 1, 0}, forward{0, 0, 1};  // world axes of the camera
    int x = 0, y = 0, width = 1, height = 1;
    int screenWidth = 1, screenHeight = 1;
};
CameraView MakeCameraView(const Camera& camera, int screenWidth, int screenHeight);
// Active cameras in rising depth (creation order among equals).
std::vector<Camera*> CamerasInOrder(const Scene& scene);

struct MeshBatch {
    MeshRef mesh;
    const Material* material;
    std::size_t first;   // into RenderList::instances
    std::size_t count;
    float nearest;       // depth of the nearest instance along the view
    bool large;          // an instance the camera is inside or close to
    float radius;        // of the largest instance's bounding sphere
};

struct ShadowBlob {
    Vec3 centre;  // on the ground
    float radius;
    float alpha;
};

struct QuadBatch {
    const Material* material;
    std::size_t first;  // into RenderList::quads
    std::size_t count;
};

struct LineDraw {
    const Material* material;
    std::size_t first;  // into RenderList::strip (a triangle strip of `count` vertices)
    std::size_t count;
};

class RenderList {
public:
    // Once per frame: poses (interpolated rigid bodies), bounds, shadows, lighting.
    void Gather(Scene& scene, float interpolation);
    // Once per camera: culling, batching and sorting for this view.
    void Build(const CameraView& view);

    // From Gather.
    SceneLighting* lighting = nullptr;
    Light* sun = nullptr;
    // From Build.
    std::vector<Mat4> instances;
    std::vector<MeshBatch> opaque;       // sorted by material, then mesh
    std::vector<MeshBatch> transparent;  // far to near
    std::vector<ShadowBlob> shadows;
    std::vector<ParticleQuad> quads;
    std::vector<QuadBatch> particles;    // per material; alpha ones sorted far to near
    std::vector<StripVertex> strip;
    std::vector<LineDraw> lines;
    int culled = 0;                      // meshes outside this view

    static const Material& DefaultMaterial();
    static const Material& DefaultParticleMaterial();

private:
    struct Item {
        MeshRenderer* renderer;
        const Material* material;
        Mat4 world;
        Vec3 centre;
        float radius;
    };
    struct Emitter {
        ParticleSystem* system;
        Mat4 world;
    };
    struct Line {
        LineRenderer* renderer;
        Mat4 world;
    };
    bool Drawable(const MeshRef& mesh);

    std::vector<Item> items_;
    std::vector<ShadowBlob> allShadows_;
    std::vector<Emitter> emitters_;
    std::vector<Line> lines_;
    std::vector<std::size_t> order_, see_;
    std::vector<StripVertex> scratch_;
    // Checked once per mesh version; a bad mesh is reported once and skipped.
    struct Check {
        std::weak_ptr<Mesh> mesh;  // tells a new mesh at a reused address apart
        std::uint64_t version;
        bool ok;
    };
    std::unordered_map<const Mesh*, Check> checked_;
};

}  // namespace rw
