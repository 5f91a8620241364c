#pragma once
// The look of the farm and the shop, built by code once per run: the ten flowers
// (the initial one and the nine kinds), the farm's island with its soil tiles and
// fence, the water beam's effects, and the shop's podium, water packet and stage.
#include <array>
#include <string>

#include "platform/math.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"

namespace rw {
class Runtime;
}

namespace rw::content {

inline constexpr int kFlowerKinds = 9;

struct FlowerLook {
    std::string name;         // as the shop names it
    MeshRef mesh;             // at growth 1, standing on y = 0, drawn with FarmArt::flowers
    MeshRef glowMesh;         // a part drawn with FarmArt::crystal, or none
    Color petals;             // the colour of its blossom burst
    float headHeight = 0.3f;  // where the head is at growth 1
    bool glints = false;      // a few sparkles about the head all the time
};

struct FarmArt {
    FlowerLook initial;
    std::array<FlowerLook, kFlowerKinds> kinds;

    // Surfaces.
    MaterialRef flowers;    // vertex colours, a little shine
    MaterialRef crystal;    // glassy and glowing
    MaterialRef soil;
    MaterialRef grass;
    MaterialRef painted;    // vertex colours, matte (island sides, fence, stones, podium)
    MaterialRef petalBurst; // alpha soft dots
    MaterialRef sparkle;    // additive glints
    MaterialRef beamLine;   // scrolling water ripples
    MaterialRef orbGlass;
    MaterialRef orbCore;
    MaterialRef splash;
    MaterialRef mist;
    MaterialRef highlight;  // the chosen tile's glow
    MaterialRef stageFloor;
    MaterialRef stage;      // vertex colours, lit brightly (the podium)
    MaterialRef waterGlass;

    // Meshes.
    MeshRef soilTiles;      // the 25 tiles merged, tops on y = 0
    MeshRef islandSides;    // dirt below the grass
    MeshRef islandTop;      // the grass disc
    MeshRef fence;          // posts, rails, stones and tufts about the edge
    MeshRef orb;            // the beam's origin, glass shell
    MeshRef orbCoreMesh;
    MeshRef orbRing;
    MeshRef highlightRing;  // lies on a tile
    MeshRef highlightGlow;
    MeshRef podiumBase;
    MeshRef waterPacket;    // a jar of water with a cork, for the podium
    MeshRef waterPacketGlass;
    MeshRef floor;

    // Made once per run (InstallContentServices), so a scene reload only builds objects.
    static std::shared_ptr<FarmArt> Make();
};

}  // namespace rw::content
