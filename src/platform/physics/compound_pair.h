#pragma once
// The meeting of two bodies' compound shapes (every body of ours has one), for
// Bullet's dispatcher.
#include <btBulletCollisionCommon.h>

namespace rw::physics_detail {

// Makes Bullet's own compound-against-compound algorithm, except for a pair whose
// compounds hold one shape each (most bodies: one collider, set off from the body's
// centre), which gets one that does the same work, to the bit, without Bullet's
// child-pair table and its copies: in a crowd most pairs of bodies are near each
// other without touching, every step.
struct CompoundPairs : btCollisionAlgorithmCreateFunc {
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                   const btCollisionObjectWrapper* body0,
                                                   const btCollisionObjectWrapper* body1) override;
};

}  // namespace rw::physics_detail
