#include "platform/physics/compound_pair.h"

#include <new>

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <LinearMath/btAabbUtil2.h>

namespace rw::physics_detail {

namespace {

const btCompoundShape& CompoundOf(const btCollisionObjectWrapper* w) {
    return *static_cast<const btCompoundShape*>(w->getCollisionShape());
}

// One shape, in the compound's box tree (whose root is then that shape's leaf).
bool OneShape(const btCompoundShape& s) { return s.getNumChildShapes() == 1 && s.getDynamicAabbTree(); }

// Bullet's algorithm for two compounds, step by step as it goes for one shape in
// each: it keeps the shapes' own algorithm while their boxes (widened by the result's
// threshold) overlap, and drops it, with its contacts, once they part or either
// compound changes. The one pair's algorithm is kept here in place of Bullet's table
// of child pairs, and the boxes Bullet works out twice in a step are worked out once.
// A compound that comes to hold more or fewer shapes hands the pair to Bullet's own
// algorithm from then on, which starts as this one stands after such a change: with
// no shapes' algorithm.
class OneShapePair final : public btActivatingCollisionAlgorithm {
public:
    OneShapePair(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
                 const btCollisionObjectWrapper* body1)
        : btActivatingCollisionAlgorithm(ci, body0, body1), sharedManifold_(ci.m_manifold) {
        Note(CompoundOf(body0), CompoundOf(body1));
    }

    ~OneShapePair() override {
        DropShapes();
        if (general_) Free(general_);
    }

    void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                          const btDispatcherInfo& info, btManifoldResult* out) override {
        if (general_) return general_->processCollision(body0, body1, info, out);
        const btCompoundShape& compound0 = CompoundOf(body0);
        const btCompoundShape& compound1 = CompoundOf(body1);
        // Every change of a compound's shapes or their places moves its revision; its
        // shapes, its tree and the tree's boxes stay as they are noted until then.
        if (compound0.getUpdateRevision() != revision0_ || compound1.getUpdateRevision() != revision1_) {
            DropShapes();
            Note(compound0, compound1);
        }
        if (!oneShapeEach_) {
            btCollisionAlgorithmConstructionInfo ci;
            ci.m_dispatcher1 = m_dispatcher;
            ci.m_manifold = sharedManifold_;
            void* at = m_dispatcher->allocateCollisionAlgorithm(sizeof(btCompoundCompoundCollisionAlgorithm));
            general_ = new (at) btCompoundCompoundCollisionAlgorithm(ci, body0, body1, false);
            return general_->processCollision(body0, body1, info, out);
        }

        // The contacts kept from the last step, brought up to the bodies' poses.
        if (shapes_) {
            btPersistentManifold* room[4];
            btManifoldArray manifolds;
            manifolds.initializeFromBuffer(room, 0, 4);
            shapes_->getAllContactManifolds(manifolds);
            for (int m = 0; m < manifolds.size(); ++m)
                if (manifolds[m]->getNumContacts()) {
                    out->setPersistentManifold(manifolds[m]);
                    out->refreshContactPoints();
                    out->setPersistentManifold(nullptr);
                }
        }

        const btScalar threshold = out->m_closestPointDistanceThreshold;
        const btVector3 widen(threshold, threshold, threshold);
        btVector3 lo0, hi0, lo1, hi1;  // the shapes' boxes, once worked out this step
        // The shapes' boxes in the tree, the second's brought into the first's frame.
        const btTransform between = body0->getWorldTransform().inverse() * body1->getWorldTransform();
        const bool near = Near(volume0_, volume1_, between, threshold);
        if (!near && !shapes_) return;  // nothing kept to check
        const btCollisionShape* shape0 = compound0.getChildShape(0);
        const btCollisionShape* shape1 = compound1.getChildShape(0);
        if (near) {
            const btTransform world0 = body0->getWorldTransform() * compound0.getChildTransform(0);
            const btTransform world1 = body1->getWorldTransform() * compound1.getChildTransform(0);
            shape0->getAabb(world0, lo0, hi0);
            shape1->getAabb(world1, lo1, hi1);
            lo0 -= widen;
            hi0 += widen;
            const bool wanted =
                !gCompoundCompoundChildShapePairCallback || gCompoundCompoundChildShapePairCallback(shape0, shape1);
            if (wanted && TestAabbAgainstAabb2(lo0, hi0, lo1, hi1)) Meet(body0, body1, world0, world1, info, out);
        }

        // Bullet's check of the kept algorithm, with both boxes widened.
        if (!shapes_) return;
        if (!near || threshold != 0) {
            shape0->getAabb(body0->getWorldTransform() * compound0.getChildTransform(0), lo0, hi0);
            lo0 -= widen;
            hi0 += widen;
            shape1->getAabb(body1->getWorldTransform() * compound1.getChildTransform(0), lo1, hi1);
        }
        // A widening by +0 changes no comparison: the boxes of the meeting serve.
        if (threshold != 0) {
            lo1 -= widen;
            hi1 += widen;
        }
        if (!TestAabbAgainstAabb2(lo0, hi0, lo1, hi1)) DropShapes();
    }

    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
        return 0;  // as Bullet's: compounds are never swept against each other
    }

    void getAllContactManifolds(btManifoldArray& manifolds) override {
        if (general_) return general_->getAllContactManifolds(manifolds);
        if (shapes_) shapes_->getAllContactManifolds(manifolds);
    }

private:
    // Bullet's test of two tree nodes, the second's box moved by `between`.
    static bool Near(const btDbvtAabbMm& a, const btDbvtAabbMm& b, const btTransform& between, btScalar threshold) {
        btVector3 lo, hi;
        btTransformAabb(b.Mins(), b.Maxs(), 0.f, between, lo, hi);
        lo -= btVector3(threshold, threshold, threshold);
        hi += btVector3(threshold, threshold, threshold);
        return Intersect(a, btDbvtAabbMm::FromMM(lo, hi));
    }

    // The two shapes meet with their own algorithm, the one kept or a new one (a
    // query with a threshold uses one for this call only, as Bullet's does).
    void Meet(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1, const btTransform& world0,
              const btTransform& world1, const btDispatcherInfo& info, btManifoldResult* out) {
        const btCompoundShape& compound0 = CompoundOf(body0);
        const btCompoundShape& compound1 = CompoundOf(body1);
        btCollisionObjectWrapper wrap0(body0, compound0.getChildShape(0), body0->getCollisionObject(), world0, -1, 0);
        btCollisionObjectWrapper wrap1(body1, compound1.getChildShape(0), body1->getCollisionObject(), world1, -1, 0);
        btCollisionAlgorithm* algorithm = nullptr;
        const bool once = out->m_closestPointDistanceThreshold > 0;
        if (once)
            algorithm = m_dispatcher->findAlgorithm(&wrap0, &wrap1, nullptr, BT_CLOSEST_POINT_ALGORITHMS);
        else {
            if (!shapes_) shapes_ = m_dispatcher->findAlgorithm(&wrap0, &wrap1, sharedManifold_, BT_CONTACT_POINT_ALGORITHMS);
            algorithm = shapes_;
        }
        const btCollisionObjectWrapper* was0 = out->getBody0Wrap();
        const btCollisionObjectWrapper* was1 = out->getBody1Wrap();
        out->setBody0Wrap(&wrap0);
        out->setBody1Wrap(&wrap1);
        out->setShapeIdentifiersA(-1, 0);
        out->setShapeIdentifiersB(-1, 0);
        algorithm->processCollision(&wrap0, &wrap1, info, out);
        out->setBody0Wrap(was0);
        out->setBody1Wrap(was1);
        if (once) Free(algorithm);
    }

    // The compounds' revisions, whether each holds one shape, and then the boxes of
    // their trees' one leaf (the roots).
    void Note(const btCompoundShape& compound0, const btCompoundShape& compound1) {
        revision0_ = compound0.getUpdateRevision();
        revision1_ = compound1.getUpdateRevision();
        oneShapeEach_ = OneShape(compound0) && OneShape(compound1);
        if (!oneShapeEach_) return;
        volume0_ = compound0.getDynamicAabbTree()->m_root->volume;
        volume1_ = compound1.getDynamicAabbTree()->m_root->volume;
    }
    void Free(btCollisionAlgorithm* algorithm) {
        algorithm->~btCollisionAlgorithm();
        m_dispatcher->freeCollisionAlgorithm(algorithm);
    }
    void DropShapes() {
        if (shapes_) Free(shapes_);
        shapes_ = nullptr;
    }

    btPersistentManifold* sharedManifold_;
    btCollisionAlgorithm* shapes_ = nullptr;   // the two shapes' own, while their boxes overlap
    btCollisionAlgorithm* general_ = nullptr;  // Bullet's, once either holds other than one shape
    int revision0_ = 0, revision1_ = 0;
    bool oneShapeEach_ = false;
    btDbvtAabbMm volume0_, volume1_;
};

// It takes an element of the dispatcher's pool, which is sized for Bullet's own.
static_assert(sizeof(OneShapePair) <= sizeof(btCompoundCompoundCollisionAlgorithm));

}  // namespace

btCollisionAlgorithm* CompoundPairs::CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                              const btCollisionObjectWrapper* body0,
                                                              const btCollisionObjectWrapper* body1) {
    if (OneShape(CompoundOf(body0)) && OneShape(CompoundOf(body1))) {
        void* at = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(OneShapePair));
        return new (at) OneShapePair(ci, body0, body1);
    }
    void* at = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(btCompoundCompoundCollisionAlgorithm));
    return new (at) btCompoundCompoundCollisionAlgorithm(ci, body0, body1, false);
}

}  // namespace rw::physics_detail
