/*
 * Turns a level's data into a template that builds the whole level under one root object. The
 * spline comes first, because the meshes, colliders, rig, gates, droplets, finish and enemies are
 * all built from it. Places given as a fraction of the path become a distance and then a frame on
 * the spline. Materials are made once per theme and copied into each level's tuning, the one
 * record the build step reads.
 */
#include "content/level_template.h"

#include <algorithm>

#include "content/enemy_templates.h"
#include "content/run_templates.h"

#include "game/level_settings.h"
#include "platform/path/path_follower.h"
#include "platform/path/spline.h"
#include "platform/render/procedural_mesh.h"
#include "platform/render/renderer.h"
#include "player/follower_for_player.h"

namespace rw::content {

namespace {

// Samples run from the start to the exact end, in the spline's local space, so the last gap may be
// shorter. Length 2.5 with spacing 1 gives 0, 1, 2 and 2.5; length 2 gives 0, 1 and 2, with no
// double at the end. Spacing must be above zero, or the loop would not advance.
std::vector<Vec3> LocalSamples(const Spline& spline, float spacing) {
    std::vector<Vec3> pts;
    for (float d = 0;; d += spacing) {
        if (d >= spline.Length()) {
            pts.push_back(spline.EvaluateLocal(spline.Length()).position);
            break;
        }
        pts.push_back(spline.EvaluateLocal(d).position);
    }
    return pts;
}

GameObject& Child(Scene& s, GameObject& parent, const char* name, Vec3 local) {
    GameObject& o = s.CreateObject(name, &parent);
    o.SetLocalPosition(local);
    return o;
}

void BuildRig(Scene& s, GameObject& root, Spline& spline, const RigData& rig) {
    GameObject& o = s.CreateObject("FollowerForPlayer", &root);
    o.SetTag(FollowerForPlayer::FOLLOWER_FOR_PLAYER_TAG);
    PathFollower& follower = o.AddComponent<PathFollower>();
    follower.spline = &spline;
    follower.speed = rig.speed;
    follower.follow = false;
    // The rig keeps the path's heading when it runs back after a loss, so the
    // camera's backward points stay behind the character.
    follower.facing = PathFollower::Facing::Path;
    follower.endBehaviour = PathFollower::EndBehaviour::Stop;

    FollowerForPlayer& f = o.AddComponent<FollowerForPlayer>();
    f.follower = &follower;
    // These points are children of the rig, so they travel with it and need only fixed local
    // offsets. With laneHalfWidth 2, Left is at x -2 and Right at x 2; the camera pairs spread the
    // same way around their own offsets.
    f.target = &Child(s, o, "Target", {0, 0, 0});
    f.left = &Child(s, o, "Left", {-rig.laneHalfWidth, 0, 0});
    f.right = &Child(s, o, "Right", {rig.laneHalfWidth, 0, 0});
    f.cameraTarget = &Child(s, o, "CameraTarget", rig.cameraOffset);
    Vec3 spread{rig.cameraSpread, 0, 0};
    f.cameraLeft = &Child(s, o, "CameraLeft", rig.cameraOffset - spread);
    f.cameraRight = &Child(s, o, "CameraRight", rig.cameraOffset + spread);
    f.cameraLeftBackwards = &Child(s, o, "CameraLeftBackwards", rig.cameraBackOffset - spread);
    f.cameraRightBackwards = &Child(s, o, "CameraRightBackwards", rig.cameraBackOffset + spread);
}

GameObject& BuildLevel(Scene& s, GameObject* parent, const LevelTuning& t) {
    GameObject& root = s.CreateObject("Level", parent);
    LevelSettings& theme = root.AddComponent<LevelSettings>();
    theme.splineMaterial = t.materials.path;
    theme.directionalLightColor = t.theme.light;
    theme.fogColor = t.theme.fog;
    theme.skybox = t.materials.sky;
    theme.ground = t.materials.ground;
    theme.index = t.data.theme;

    GameObject& pathObject = s.CreateObject("Spline", &root);
    pathObject.SetTag("Spline");
    Spline& spline = pathObject.AddComponent<Spline>();
    spline.SetPoints(t.data.path);
    // The path and the wider ground under it follow the same samples.
    std::vector<MeshRef> ribbons =
        meshes::Ribbons(LocalSamples(spline, 1.0f), {{t.data.pathWidth, 0.25f}, {t.data.pathWidth + 2.5f, 1.6f}});
    // The ribbons keep the order of the widths asked for: path first, then foundation.
    pathObject.AddComponent<MeshRenderer>(std::move(ribbons[0]), t.materials.path);

    GameObject& foundation = s.CreateObject("Foundation", &root);
    foundation.SetTag("Foundation");
    foundation.SetLocalPosition({0, -0.3f, 0});
    foundation.AddComponent<MeshRenderer>(std::move(ribbons[1]), t.materials.foundation);

    BuildPathColliders(s, root, spline, t.data.pathWidth);

    BuildRig(s, root, spline, t.data.rig);

    const float length = spline.Length();
    // Fractions outside 0 to 1 land on the path's ends: on a path 80 long, 0.25 gives 20 and 1.2
    // gives 80.
    auto at = [&](float fraction) { return FrameAt(spline, std::clamp(fraction, 0.0f, 1.0f) * length); };
    for (const GatePairData& pair : t.data.gates) BuildGatePair(s, root, at(pair.at), pair, t.data.rig.laneHalfWidth);
    for (const DropletRowData& row : t.data.droplets) BuildDropletRow(s, root, at(row.at), row, t.data.rig.laneHalfWidth);
    // The end point stands just short of the path's end, where the rig comes to rest,
    // so the character always reaches it.
    BuildFinish(s, root, FrameAt(spline, std::max(0.0f, length - 1.5f)), t.data.pathWidth);
    BuildEnemies(s, root, spline, t.data);
    return root;
}

}  // namespace

TemplateRef MakeLevelTemplate(LevelTuning tuning) {
    // Copied before the call, which moves tuning away; the order in which arguments are evaluated
    // is not fixed.
    std::string name = tuning.data.name;
    return MakeTemplate<LevelTuning>(std::move(name), std::move(tuning),
                                     [](Scene& s, GameObject* parent, const LevelTuning& t) -> GameObject& {
                                         return BuildLevel(s, parent, t);
                                     });
}

std::vector<TemplateRef> MakeLevelTemplates(const std::vector<LevelData>& levels, const std::vector<Theme>& themes) {
    std::vector<ThemeMaterials> materials;
    for (const Theme& th : themes) materials.push_back(MakeThemeMaterials(th));
    std::vector<TemplateRef> out;
    for (const LevelData& l : levels) {
        // Theme numbers past the end wrap round: 5 with three themes gives 2. The same index picks
        // the theme and its materials, so both lists must stay in step.
        std::size_t k = static_cast<std::size_t>(l.theme) % themes.size();
        out.push_back(MakeLevelTemplate({l, themes[k], materials[k]}));
    }
    return out;
}

}  // namespace rw::content
