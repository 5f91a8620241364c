#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "platform/log.h"
#include "platform/physics/bullet_glue.h"
#include "platform/physics/collider.h"
#include "platform/physics/compound_pair.h"
#include "platform/physics/rigid_body.h"
#include "platform/runtime.h"

// The step skips work whose result it already knows to the bit. What that rests on,
// for anyone changing this file:
// - a body's gravity or mass changes only through RigidBody's setters and SetGravity,
//   which call GravityChanged (the list of falling bodies is made from them);
// - a body's Bullet transform is written only by SyncPose, Rebuild and Bullet's step, and
//   a step that may turn a body marks it in its user index 2 (nothing else may use it);
// - a body turns kinematic or dynamic only out of the world.
namespace rw {

using namespace physics_detail;

namespace {

// Collision groups decide who may meet whom: every pair has a body in it, and a
// kinematic body meets only dynamic bodies and triggers.
enum Group : int {
    kDynamic = 1 << 0,
    kKinematic = 1 << 1,
    kStatic = 1 << 2,
    kBodyTrigger = 1 << 3,
    kStaticTrigger = 1 << 4,
};
constexpr int kTriggers = kBodyTrigger | kStaticTrigger;
constexpr int kEveryGroup = kDynamic | kKinematic | kStatic | kTriggers;

int MaskOf(int group) {
    switch (group) {
        case kDynamic: return kEveryGroup;
        case kKinematic: return kDynamic | kTriggers;
        case kStatic: return kDynamic | kBodyTrigger;
        case kBodyTrigger: return kEveryGroup;
        case kStaticTrigger: return kDynamic | kKinematic | kBodyTrigger;
        default: return 0;  // a body without solid colliders meets nothing
    }
}

// A contact point this close begins a touch. The pair then lasts while Bullet keeps any
// point for it (up to its breaking distance), so resting contacts do not flicker.
constexpr float kTouchDistance = 0.01f;

std::array<float, 9> BasisOf(const btTransform& t) {
    const btMatrix3x3& m = t.getBasis();
    return {m[0][0], m[0][1], m[0][2], m[1][0], m[1][1], m[1][2], m[2][0], m[2][1], m[2][2]};
}

// The nine floats of the basis are, bit for bit, those of `basis` (the rows' padding aside).
bool SameBits(const btMatrix3x3& m, const std::array<float, 9>& basis) {
    return std::memcmp(&m[0], &basis[0], 3 * sizeof(float)) == 0 && std::memcmp(&m[1], &basis[3], 3 * sizeof(float)) == 0 &&
           std::memcmp(&m[2], &basis[6], 3 * sizeof(float)) == 0;
}

// BasisOf(t) == basis, as floats compare (every step, every moving body), without a copy
// or a branch for each of the nine. `plain` says the basis holds no NaN (Plain): then the
// same bits are equal floats, which is quicker to see.
bool SameBasis(const btTransform& t, const std::array<float, 9>& basis, bool plain) {
    const btMatrix3x3& m = t.getBasis();
    if (plain && SameBits(m, basis)) return true;
    bool same = true;
    for (int i = 0; i < 3; ++i)
        same &= (m[i][0] == basis[3 * i]) & (m[i][1] == basis[3 * i + 1]) & (m[i][2] == basis[3 * i + 2]);
    return same;
}

// No NaN among the nine (a sum of them is NaN when one is, or when infinities of both
// signs meet, which only makes this say no more often).
bool Plain(const std::array<float, 9>& basis) {
    float sum = 0;
    for (float x : basis) sum += x;
    return !std::isnan(sum);
}

bool SameBits(const btVector3& a, const btVector3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
const btVector3 kZero(0, 0, 0);

// As isZero (each a zero of either sign), from the bits of all three at once.
bool IsZero(const btVector3& v) {
    std::uint64_t xy;
    std::uint32_t z;
    std::memcpy(&xy, &v[0], sizeof xy);
    std::memcpy(&z, &v[2], sizeof z);
    return ((static_cast<std::uint32_t>(xy) | static_cast<std::uint32_t>(xy >> 32) | z) << 1) == 0;
}

// Bit for bit, padding and all, the origin first: what a moving body changes.
bool SameBits(const btTransform& a, const btTransform& b) {
    return std::memcmp(&a.getOrigin(), &b.getOrigin(), sizeof(btVector3)) == 0 &&
           std::memcmp(&a.getBasis(), &b.getBasis(), sizeof(btMatrix3x3)) == 0;
}

const PhysicsProxy* ProxyOf(const btCollisionObject* o) {
    return o ? static_cast<const PhysicsProxy*>(o->getUserPointer()) : nullptr;
}

struct PairFilter : btOverlapFilterCallback {
    const std::array<std::uint32_t, GameObject::kLayers>* meets = nullptr;

    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
        if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) ||
            !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
            return false;
        const PhysicsProxy* pa = ProxyOf(static_cast<const btCollisionObject*>(a->m_clientObject));
        const PhysicsProxy* pb = ProxyOf(static_cast<const btCollisionObject*>(b->m_clientObject));
        if (!pa || !pb) return true;
        if (!((*meets)[pa->layer] >> pb->layer & 1u)) return false;
        // A body's own colliders (its triggers among them) never meet each other.
        return !(pa->body && pa->body == pb->body);
    }
};

// The nearest hit, remembering which child of a compound it was.
struct NearestRay : btCollisionWorld::ClosestRayResultCallback {
    bool hitTriggers;
    int child = -1;
    NearestRay(const btVector3& from, const btVector3& to, bool triggers)
        : ClosestRayResultCallback(from, to), hitTriggers(triggers) {
        m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }
    bool needsCollision(btBroadphaseProxy* p) const override {
        const int g = p->m_collisionFilterGroup;
        return g != 0 && (hitTriggers || !(g & kTriggers));
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }
};

// Bullet's world ray test casts against every object whose bounds the ray crosses, to
// its far end: on the farm that is a whole row of flowers behind the one in front.
// This takes the same objects in the order the ray enters their bounds and stops once
// the nearest hit so far lies before the next entry. The bounds are fattened by the
// contact threshold, so no shape is hit before its bounds are entered; each cast is
// Bullet's own, so the nearest hit is the one Bullet's test finds.
class NearestFirst : public btBroadphaseRayCallback {
public:
    NearestFirst(const btVector3& from, const btVector3& to, NearestRay& result) : from_(from), to_(to), result_(result) {
        btVector3 dir = to - from;
        dir.normalize();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < btScalar(0);
        }
        m_lambda_max = dir.dot(to - from);
    }
    bool process(const btBroadphaseProxy* proxy) override {
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!result_.needsCollision(o->getBroadphaseHandle())) return true;
        btScalar entry = 1;
        btVector3 normal;
        if (!btRayAabb(from_, to_, proxy->m_aabbMin, proxy->m_aabbMax, entry, normal)) entry = 0;  // from inside
        candidates_.push_back({entry, o});
        return true;
    }
    void Cast(btBroadphaseInterface& broadphase) {
        broadphase.rayTest(from_, to_, *this);
        std::stable_sort(candidates_.begin(), candidates_.end(),
                         [](const Candidate& a, const Candidate& b) { return a.entry < b.entry; });
        btTransform fromT, toT;
        fromT.setIdentity();
        fromT.setOrigin(from_);
        toT.setIdentity();
        toT.setOrigin(to_);
        for (const Candidate& c : candidates_) {
            if (result_.m_closestHitFraction == btScalar(0) || c.entry > result_.m_closestHitFraction) break;
            btCollisionWorld::rayTestSingle(fromT, toT, c.object, c.object->getCollisionShape(), c.object->getWorldTransform(),
                                            result_);
        }
    }

private:
    struct Candidate {
        btScalar entry;
        btCollisionObject* object;
    };
    btVector3 from_, to_;
    NearestRay& result_;
    std::vector<Candidate> candidates_;
};

// Where the collider's centre is in the world (a root object needs no matrix).
Vec3 WorldCenter(const GameObject& o, Vec3 center) {
    if (o.parent()) return o.TransformPoint(center);
    return o.localPosition() + o.localRotation() * (o.localScale() * center);
}

// The collider's pose in the frame of its body's object (position and rotation, no scale).
void LocalPose(const Collider& c, const GameObject& bodyObject, Vec3& p, Quat& r) {
    const GameObject& o = c.gameObject();
    if (&o == &bodyObject) {
        p = c.center() * o.lossyScale();
        r = kIdentity;
        return;
    }
    const Quat inv = glm::inverse(bodyObject.rotation());
    p = inv * (o.TransformPoint(c.center()) - bodyObject.position());
    r = glm::normalize(inv * o.rotation());
}

void SendTo(GameObject& o, Collider& other, bool trigger) {
    // Index loop: a callback may add components.
    for (std::size_t i = 0; i < o.components().size(); ++i) {
        Component* c = o.components()[i].get();
        if (!c->isActiveAndEnabled()) continue;
        if (trigger)
            c->OnTrigger(other);
        else
            c->OnContact(other);
    }
}

// Bullet's world without costs that our bodies never need: damping (Bullet's is always
// zero, drag is ours and comes after the step); predicting every body's motion to widen
// its bounds to where it will be (contacts come from where bodies are, and the bodies
// fast enough to pass through something sweep their motion on their own); predicting
// it a second time for contacts ahead of time; and re-filing bounds that have not
// moved.
class LeanWorld final : public btDiscreteDynamicsWorld {
public:
    LeanWorld(btDispatcher* dispatcher, btDbvtBroadphase* broadphase, btConstraintSolver* solver,
              btCollisionConfiguration* config)
        : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config), tree_(*broadphase) {}

    // Every way in and out of the world: the lists below follow Bullet's own.
    void addCollisionObject(btCollisionObject* o, int group, int mask) override {
        btDiscreteDynamicsWorld::addCollisionObject(o, group, mask);
        listsStale_ = true;
    }
    void removeCollisionObject(btCollisionObject* o) override {
        btDiscreteDynamicsWorld::removeCollisionObject(o);
        listsStale_ = true;
    }
    void addRigidBody(btRigidBody* body) override {
        btDiscreteDynamicsWorld::addRigidBody(body);
        listsStale_ = true;
    }
    void addRigidBody(btRigidBody* body, int group, int mask) override {
        btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
        listsStale_ = true;
    }
    void removeRigidBody(btRigidBody* body) override {
        btDiscreteDynamicsWorld::removeRigidBody(body);
        listsStale_ = true;
    }

    // Each moving object's bounds where it is, once.
    void updateAabbs() override {
        const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
        if (m_forceUpdateAllAabbs) {
            btVector3 lo, hi;
            for (int i = 0; i < m_collisionObjects.size(); ++i) UpdateBounds(m_collisionObjects[i], threshold, lo, hi);
            for (Moving& m : moving_)
                if (m.bounds == Bounds::Filed) m.bounds = Bounds::Known;
            return;
        }
        // Static colliders sleep for good (nothing here wakes them; they refresh their
        // bounds themselves when they move): only the others can be active.
        if (gContactBreakingThreshold != threshold_) {
            threshold_ = gContactBreakingThreshold;
            listsStale_ = true;
        }
        RefreshLists();
        for (Moving& m : moving_) {
            btCollisionObject* o = m.object;
            if (!o->isActive()) continue;
            // Its shape is as it was (the list is made afresh when one changes), so the
            // same pose bit for bit has the same bounds: whether to file them again is
            // decided as it was then, without working them out.
            const btTransform& pose = o->getWorldTransform();
            const btBroadphaseProxy* proxy = o->getBroadphaseHandle();
            if (m.bounds != Bounds::None && SameBits(pose, m.pose)) {
                // Found filed as they are, they stay so until they are worked out again
                // (only this class files them).
                if (m.bounds == Bounds::Filed) continue;
                if (m.lo == proxy->m_aabbMin && m.hi == proxy->m_aabbMax) {
                    m.bounds = Bounds::Filed;
                    continue;
                }
            }
            if (m.compound) {
                CompoundBounds(m, pose);
            } else {
                o->getCollisionShape()->getAabb(pose, m.lo, m.hi);
                m.pose = pose;
            }
            m.bounds = Bounds::Known;
            m.lo -= threshold;
            m.hi += threshold;
            File(o, m.lo, m.hi);
        }
    }
    // A body's compound shape changed in the world: its bounds must be worked out again.
    void ShapeChanged() { listsStale_ = true; }
    // A body's gravity may have changed (its own, its mass, or the world's).
    void GravityChanged() { gravityStale_ = true; }
    // Whether a step may have changed the body's basis since this was last asked (any
    // body not yet asked may have). Most steps only move bodies along.
    static bool TurnedSinceAsked(btCollisionObject& o) {
        if (o.getUserIndex2() == 0) return false;
        o.setUserIndex2(0);
        return true;
    }

protected:
    // Bullet's pass, over the bodies it acts on. Without gravity (most of ours) a body
    // adds nothing: zero times its factors (each 0 or 1) is +0, and the force it would
    // add to is never -0 (it starts each step at +0, and sums from +0 never become -0).
    // Only bodies that had gravity when it last changed anywhere can have it now.
    void applyGravity() override {
        RefreshLists();
        if (gravityStale_) {
            gravityStale_ = false;
            falling_.clear();
            for (btRigidBody* body : dynamic_) NoteFalling(body);
        }
        for (btRigidBody* body : falling_)
            if (body->isActive() && !SameBits(body->getGravity(), kZero)) body->applyCentralForce(body->getGravity());
    }
    // Islands only group bodies for the solver here (no body of ours ever sleeps, and
    // there are no joints): the solver is given the bodies that touch something solid
    // and those contacts, in one group, and every other body just takes this step's
    // forces into its velocities, as the solver would have done for it, in the pass
    // that integrates them (nothing reads a velocity in between).
    void calculateSimulationIslands() override {
        if (getNumConstraints() > 0) btDiscreteDynamicsWorld::calculateSimulationIslands();
    }
    void solveConstraints(btContactSolverInfo& info) override {
        if (getNumConstraints() > 0) {
            btDiscreteDynamicsWorld::solveConstraints(info);
            for (btRigidBody* body : dynamic_) MayHaveTurned(*body);
            return;
        }
        contacts_.resize(0);
        touching_.resize(0);
        btDispatcher& d = *getDispatcher();
        for (int i = 0, n = d.getNumManifolds(); i < n; ++i) {
            btPersistentManifold* m = d.getManifoldByIndexInternal(i);
            const btCollisionObject* a = m->getBody0();
            const btCollisionObject* b = m->getBody1();
            if (m->getNumContacts() == 0 || !d.needsResponse(a, b)) continue;
            contacts_.push_back(m);
            for (const btCollisionObject* o : {a, b})
                if (!o->isStaticOrKinematicObject() && o->getCompanionId() != kInSolver) {
                    const_cast<btCollisionObject*>(o)->setCompanionId(kInSolver);
                    touching_.push_back(const_cast<btCollisionObject*>(o));
                }
        }
        for (btCollisionObject* o : touching_) o->setCompanionId(-1);  // the solver's own marks
        if (!contacts_.empty()) {
            m_constraintSolver->prepareSolve(touching_.size(), contacts_.size());
            m_constraintSolver->solveGroup(touching_.data(), touching_.size(), contacts_.data(), contacts_.size(),
                                           nullptr, 0, info, m_debugDrawer, m_dispatcher1);
            m_constraintSolver->allSolved(info, m_debugDrawer);
        }
        // Marked again for integrateTransforms, which would otherwise search the list for
        // every body (the solver clears its own marks when it is done). The solver's
        // push out of overlaps may turn them.
        for (btCollisionObject* o : touching_) {
            o->setCompanionId(kInSolver);
            MayHaveTurned(*o);
        }
        freeStep_ = info.m_timeStep;
    }
    // A body that does not turn keeps its basis exactly: Bullet's own step takes every
    // body's rotation through a quaternion and back, and derives its inertia in the
    // world again, for nothing. Turning bodies and those that must sweep their motion
    // take Bullet's own step.
    void integrateTransforms(btScalar dt) override {
        RefreshLists();
        for (Driven& k : kinematic_) k.body->setHitFraction(1);
        const btScalar freeStep = freeStep_;
        for (btRigidBody* body : dynamic_) {
            if (!body->isActive()) {
                body->setHitFraction(1);
                continue;
            }
            if (freeStep != 0 && body->getCompanionId() != kInSolver) {
                // The same expressions as the solver's, so the velocities are the same.
                body->setLinearVelocity(body->getLinearVelocity() + body->getTotalForce() * body->getInvMass() * freeStep);
                body->setAngularVelocity(body->getAngularVelocity() +
                                         body->getTotalTorque() * body->getInvInertiaTensorWorld() * freeStep);
            }
            const btVector3 v = body->getLinearVelocity();
            const btVector3 w = body->getAngularVelocity();
            const btScalar sweep = body->getCcdSquareMotionThreshold();
            if (!IsZero(w) || (sweep != 0 && getDispatchInfo().m_useContinuous && sweep < (v * dt).length2())) {
                Integrate(body, dt);
                MayHaveTurned(*body);
                continue;
            }
            body->setHitFraction(1);
            // Moved in place: only its origin changes.
            btTransform& pose = body->getWorldTransform();
            pose.setOrigin(pose.getOrigin() + v * dt);
            body->setInterpolationWorldTransform(pose);
            body->setInterpolationLinearVelocity(v);
            body->setInterpolationAngularVelocity(w);
        }
        if (freeStep == 0) return;
        freeStep_ = 0;
        for (btCollisionObject* o : touching_) o->setCompanionId(-1);
    }
    void predictUnconstraintMotion(btScalar) override {}
    // Our bodies never sleep: for one that may not deactivate, Bullet's pass changes
    // nothing, and nothing but forcing a state changes that. It runs only when some
    // body may.
    void updateActivationState(btScalar dt) override {
        RefreshLists();
        if (mayDeactivate_) btDiscreteDynamicsWorld::updateActivationState(dt);
    }
    // Our bodies have no motion states (the objects read their poses in WriteBack):
    // Bullet's pass over every body to hand poses to them finds nothing to do.
    void synchronizeMotionStates() override {}
    // Bullet looks for kinematic bodies among every collision object (static colliders
    // and triggers too); ours are never static, so every one is a non-static body.
    void saveKinematicState(btScalar dt) override {
        RefreshLists();
        for (Driven& k : kinematic_) {
            btRigidBody* body = k.body;
            if (body->getActivationState() == ISLAND_SLEEPING) continue;
            // Held still (most are, most steps): the velocities Bullet works out from no
            // move at a pose are the same bits every time, and saving them changes nothing
            // while the body still has them. Bullet's pose would come from a motion state.
            const btTransform& pose = body->getWorldTransform();
            const bool still = SameBits(pose, body->getInterpolationWorldTransform()) && !body->getMotionState();
            if (still && k.known && k.dt == dt && SameBits(pose, k.pose) && SameBits(body->getLinearVelocity(), k.v) &&
                SameBits(body->getAngularVelocity(), k.w) && SameBits(body->getInterpolationLinearVelocity(), k.v) &&
                SameBits(body->getInterpolationAngularVelocity(), k.w))
                continue;
            SaveMove(k, dt);
            k.known = still;
            if (!still) continue;
            k.dt = dt;
            k.pose = pose;
            k.v = body->getLinearVelocity();
            k.w = body->getAngularVelocity();
        }
    }
    // A fast body's own sweep stops it where it first meets something, and the contact
    // comes from there in the next step: predicting contacts ahead of time as well
    // would sweep every fast body twice a step.
    void createPredictiveContacts(btScalar) override {}

private:
    static constexpr int kInSolver = -2;

    static void MayHaveTurned(btCollisionObject& o) { o.setUserIndex2(1); }
    void NoteFalling(btRigidBody* body) {
        if (!SameBits(body->getGravity(), kZero)) falling_.push_back(body);
    }

    void UpdateBounds(btCollisionObject* o, const btVector3& threshold, btVector3& lo, btVector3& hi) {
        o->getCollisionShape()->getAabb(o->getWorldTransform(), lo, hi);
        lo -= threshold;
        hi += threshold;
        File(o, lo, hi);
    }

    // The object's new bounds into the broadphase.
    void File(btCollisionObject* o, const btVector3& lo, const btVector3& hi) {
        // Unmoved since the last step (a body at rest, the defeated): left alone, the
        // broadphase soon files it with the fixed ones, which cost less to pair.
        auto* proxy = static_cast<btDbvtProxy*>(o->getBroadphaseHandle());
        if (lo == proxy->m_aabbMin && hi == proxy->m_aabbMax) return;
        if (!o->isStaticObject() && !((hi - lo).length2() < btScalar(1e12))) {
            updateSingleAabb(o);  // Bullet takes a body of that size out, and says so
            return;
        }
        // Still inside the box its leaf in the tree has (which reaches ahead of a moving
        // body): Bullet's own setAabb would only note the new bounds and the stage they
        // were set in, which is done here, as it does it, without the call. (Bullet
        // asks whether they meet the leaf's box first: bounds inside it meet it.)
        const btDbvtVolume box = btDbvtVolume::FromMM(lo, hi);
        const btDbvtVolume& leaf = proxy->leaf->volume;
        if (proxy->stage == btDbvtBroadphase::STAGECOUNT || !leaf.Contain(box) || !(lo.x() <= hi.x()) ||
            !(lo.y() <= hi.y()) || !(lo.z() <= hi.z())) {
            tree_.setAabb(proxy, lo, hi, m_dispatcher1);
            return;
        }
        ++tree_.m_updates_call;
        Unlink(proxy, tree_.m_stageRoots[proxy->stage]);
        proxy->m_aabbMin = lo;
        proxy->m_aabbMax = hi;
        proxy->stage = tree_.m_stageCurrent;
        Link(proxy, tree_.m_stageRoots[tree_.m_stageCurrent]);
    }
    // The broadphase's stage lists, as it keeps them: a proxy goes in at the front.
    static void Unlink(btDbvtProxy* p, btDbvtProxy*& list) {
        if (p->links[0])
            p->links[0]->links[1] = p->links[1];
        else
            list = p->links[1];
        if (p->links[1]) p->links[1]->links[0] = p->links[0];
    }
    static void Link(btDbvtProxy* p, btDbvtProxy*& list) {
        p->links[0] = nullptr;
        p->links[1] = list;
        if (list) list->links[0] = p;
        list = p;
    }

    // Bullet's lists, filtered in their order. A body turns kinematic or dynamic only
    // out of the world (the physics world takes it out and puts it back to change).
    void RefreshLists() {
        if (!listsStale_) return;
        listsStale_ = false;
        moving_.clear();
        for (int i = 0; i < m_collisionObjects.size(); ++i) {
            btCollisionObject* o = m_collisionObjects[i];
            if (!o->isStaticObject())
                moving_.push_back({o, o->getCollisionShape()->getShapeType() == COMPOUND_SHAPE_PROXYTYPE});
        }
        kinematic_.clear();
        dynamic_.clear();
        falling_.clear();
        gravityStale_ = false;
        mayDeactivate_ = false;
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            mayDeactivate_ |= body->getActivationState() != DISABLE_DEACTIVATION;
            if (body->isKinematicObject())
                kinematic_.push_back({body});
            else if (!body->isStaticObject()) {
                dynamic_.push_back(body);
                NoteFalling(body);
            }
        }
    }

    // Bullet's integrateTransformsInternal for one body: the same calls in the same
    // order, but for the box its sweep reaches out by (see Sweep).
    void Integrate(btRigidBody* body, btScalar dt) {
        body->setHitFraction(1);
        btTransform predicted;
        body->predictIntegratedTransform(dt, predicted);
        const btTransform& pose = body->getWorldTransform();
        const btScalar squareMotion = (predicted.getOrigin() - pose.getOrigin()).length2();
        const btScalar threshold = body->getCcdSquareMotionThreshold();
        const btDispatcherInfo& info = getDispatchInfo();
        if (info.m_useContinuous && threshold != 0 && threshold < squareMotion && body->getCollisionShape()->isConvex()) {
            NotMe result(body, pose.getOrigin(), predicted.getOrigin(), *getBroadphase()->getOverlappingPairCache(),
                         *getDispatcher());
            result.m_allowedPenetration = info.m_allowedCcdPenetration;
            result.m_collisionFilterGroup = body->getBroadphaseProxy()->m_collisionFilterGroup;
            result.m_collisionFilterMask = body->getBroadphaseProxy()->m_collisionFilterMask;
            btTransform to = predicted;
            to.setBasis(pose.getBasis());
            Sweep(body->getCcdSweptSphereRadius(), pose, to, result);
            if (result.hasHit() && result.m_closestHitFraction < 1) {
                body->setHitFraction(result.m_closestHitFraction);
                body->predictIntegratedTransform(dt * body->getHitFraction(), predicted);
                body->setHitFraction(0);
            }
        }
        body->proceedToTransform(predicted);
    }

    // Bullet's convexSweepTest of a sphere without turning. The box the sphere's sweep
    // reaches out by comes from its basis and its radius alone (the angle between the
    // same basis at both ends, the sphere turned by it): kept for the next sweep with
    // the same, which for a missile is nearly every one.
    void Sweep(btScalar radius, const btTransform& from, const btTransform& to,
               btCollisionWorld::ConvexResultCallback& result) {
        const btSphereShape sphere(radius);
        const btMatrix3x3& basis = from.getBasis();
        if (!sweepKey_.Holds(basis, radius)) {
            btVector3 linear, angular;
            btTransformUtil::calculateVelocity(from, to, 1, linear, angular);
            btTransform turn;
            turn.setIdentity();
            turn.setRotation(from.getRotation());
            sphere.calculateTemporalAabb(turn, btVector3(0, 0, 0), angular, 1, sweepLo_, sweepHi_);
        }
        SweepCallback cast(sphere, from, to, result);
        m_broadphasePairCache->rayTest(from.getOrigin(), to.getOrigin(), cast, sweepLo_, sweepHi_);
    }

    struct Driven;
    // Bullet's saveKinematicState: a kinematic body's velocities from its move since the
    // last step. Between two poses of the same basis, the turn is the same bits for that
    // basis and step (game code moves a held missile without turning it): kept.
    void SaveMove(Driven& k, btScalar dt) {
        btRigidBody& body = *k.body;
        const btTransform& from = body.getInterpolationWorldTransform();
        const btTransform& to = body.getWorldTransform();
        if (dt == 0 || body.getMotionState() ||
            std::memcmp(&from.getBasis(), &to.getBasis(), sizeof(btMatrix3x3)) != 0) {
            body.saveKinematicState(dt);
            return;
        }
        if (!k.turnKey.Holds(to.getBasis(), dt)) {
            body.saveKinematicState(dt);
            k.turn = body.getAngularVelocity();
            return;
        }
        const btVector3 v = (to.getOrigin() - from.getOrigin()) / dt;
        body.setLinearVelocity(v);
        body.setAngularVelocity(k.turn);
        body.setInterpolationLinearVelocity(v);
        body.setInterpolationAngularVelocity(k.turn);
        body.setInterpolationWorldTransform(to);
    }

    // Bullet's own callbacks for a body's sweep (they live in its sources only).
    struct SweepCallback : btBroadphaseRayCallback {
        const btConvexShape& shape;
        btTransform from, to;
        btCollisionWorld::ConvexResultCallback& result;
        SweepCallback(const btConvexShape& s, const btTransform& f, const btTransform& t,
                      btCollisionWorld::ConvexResultCallback& r)
            : shape(s), from(f), to(t), result(r) {
            const btVector3 ray = to.getOrigin() - from.getOrigin();
            const btVector3 dir = ray.fuzzyZero() ? btVector3(0, 0, 0) : ray.normalized();
            for (int i = 0; i < 3; ++i) {
                m_rayDirectionInverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
                m_signs[i] = m_rayDirectionInverse[i] < 0;
            }
            m_lambda_max = dir.dot(ray);
        }
        bool process(const btBroadphaseProxy* proxy) override {
            if (result.m_closestHitFraction == btScalar(0)) return false;
            auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
            if (result.needsCollision(o->getBroadphaseHandle()))
                btCollisionWorld::objectQuerySingle(&shape, from, to, o, o->getCollisionShape(), o->getWorldTransform(),
                                                    result, 0);
            return true;
        }
    };
    // The nearest hit of a body's sweep that is not the body itself, would meet it, and
    // is not moving away from it.
    struct NotMe : btCollisionWorld::ClosestConvexResultCallback {
        btCollisionObject* me;
        btScalar m_allowedPenetration = 0;
        btOverlappingPairCache& pairs;
        btDispatcher& dispatcher;
        NotMe(btCollisionObject* body, const btVector3& from, const btVector3& to, btOverlappingPairCache& p,
              btDispatcher& d)
            : ClosestConvexResultCallback(from, to), me(body), pairs(p), dispatcher(d) {}
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
            if (r.m_hitCollisionObject == me || !r.m_hitCollisionObject->hasContactResponse()) return 1;
            if (r.m_hitNormalLocal.dot(m_convexToWorld - m_convexFromWorld) >= -m_allowedPenetration) return 1;
            return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
        }
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            if (proxy->m_clientObject == me || !ConvexResultCallback::needsCollision(proxy)) return false;
            if (pairs.getOverlapFilterCallback() && !pairs.needsBroadphaseCollision(proxy, me->getBroadphaseHandle()))
                return false;
            auto* other = static_cast<btCollisionObject*>(proxy->m_clientObject);
            return dispatcher.needsCollision(me, other) && dispatcher.needsResponse(me, other);
        }
    };

    std::vector<btPersistentManifold*> contacts_;
    std::vector<btCollisionObject*> touching_;  // marked as in the solver until integrated
    btScalar freeStep_ = 0;  // the step the bodies the solver left out take their forces over
    bool listsStale_ = true;
    bool mayDeactivate_ = false;  // some body in the lists may sleep
    btScalar threshold_ = 0;  // the contact threshold the bounds in moving_ were made with
    // The basis and the number a result that follows from them alone was worked out for.
    struct BasisKey {
        bool known = false;
        btMatrix3x3 basis = btMatrix3x3::getIdentity();
        btScalar number = 0;
        // Whether it was these, bit for bit; from now on it is.
        bool Holds(const btMatrix3x3& b, btScalar n) {
            if (known && std::memcmp(&b, &basis, sizeof b) == 0 && std::memcmp(&n, &number, sizeof n) == 0) return true;
            known = true;
            basis = b;
            number = n;
            return false;
        }
    };
    BasisKey sweepKey_;  // a sweep's basis and sphere radius
    btVector3 sweepLo_, sweepHi_;

    // None worked out yet; worked out (lo and hi, at pose); and found to be the ones filed
    // in the broadphase.
    enum class Bounds : std::uint8_t { None, Known, Filed };
    // An object that is not static, and the bounds it had at the pose it had when they
    // were last worked out.
    struct Moving {
        btCollisionObject* object;
        bool compound;  // our bodies' compound: its bounds are worked out here
        Bounds bounds = Bounds::None;
        btTransform pose = btTransform::getIdentity();
        btVector3 lo{0, 0, 0}, hi{0, 0, 0};
        // Of a compound: its own box's centre and half extent (margin added), and those
        // turned by pose's basis.
        btVector3 centre{0, 0, 0}, half{0, 0, 0}, turnedCentre{0, 0, 0}, extent{0, 0, 0};
    };
    std::vector<Moving> moving_;  // in the order of Bullet's objects
    // A compound's bounds as Bullet's getAabb works them out: its own box's centre
    // turned and moved, and its half extent turned onto the world's axes. Most bodies
    // do not turn, and the turned parts of the same basis are the same bits. The pose
    // they were worked out at is noted here too, the basis only when it changes.
    static void CompoundBounds(Moving& m, const btTransform& pose) {
        if (m.bounds == Bounds::None) {
            const auto& shape = static_cast<const btCompoundShape&>(*m.object->getCollisionShape());
            m.half = btScalar(0.5) * (CompoundBox::Max(shape) - CompoundBox::Min(shape));
            m.centre = btScalar(0.5) * (CompoundBox::Max(shape) + CompoundBox::Min(shape));
            if (shape.getNumChildShapes() == 0) {
                m.half.setValue(0, 0, 0);
                m.centre.setValue(0, 0, 0);
            }
            m.half += btVector3(shape.getMargin(), shape.getMargin(), shape.getMargin());
        }
        const btMatrix3x3& basis = pose.getBasis();
        if (m.bounds == Bounds::None || std::memcmp(&basis, &m.pose.getBasis(), sizeof basis) != 0) {
            m.pose.setBasis(basis);
            const btMatrix3x3 a = basis.absolute();
            m.turnedCentre = m.centre.dot3(basis[0], basis[1], basis[2]);
            m.extent = m.half.dot3(a[0], a[1], a[2]);
        }
        m.pose.setOrigin(pose.getOrigin());
        const btVector3 centre = m.turnedCentre + pose.getOrigin();
        m.lo = centre - m.extent;
        m.hi = centre + m.extent;
    }
    // Bullet keeps a compound's own box to itself.
    struct CompoundBox : btCompoundShape {
        static const btVector3& Min(const btCompoundShape& s) { return s.*&CompoundBox::m_localAabbMin; }
        static const btVector3& Max(const btCompoundShape& s) { return s.*&CompoundBox::m_localAabbMax; }
    };
    // A kinematic body, and the velocities Bullet last saved for it at rest at a pose.
    struct Driven {
        btRigidBody* body;
        bool known = false;
        btScalar dt = 0;
        btTransform pose = btTransform::getIdentity();
        btVector3 v{0, 0, 0}, w{0, 0, 0};
        BasisKey turnKey{};  // the basis and step of the turn below, moved without turning
        btVector3 turn{0, 0, 0};
    };
    std::vector<Driven> kinematic_;  // in the order of Bullet's bodies that are not static
    std::vector<btRigidBody*> dynamic_;
    std::vector<btRigidBody*> falling_;  // of them, those with gravity when it last changed
    bool gravityStale_ = true;
    btDbvtBroadphase& tree_;
};

struct PhysicsInstalled {};

}  // namespace

// Bullet's parts, each built from the ones before it.
struct PhysicsWorld::Bullet {
    btDefaultCollisionConfiguration config;
    CompoundPairs compoundPairs;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    LeanWorld world{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter;
};

GameObject& RaycastHit::gameObject() const { return collider->gameObject(); }

PhysicsWorld::PhysicsWorld(Scene& scene) : bt_(std::make_unique<Bullet>()) {
    bt_->dispatcher.registerCollisionCreateFunc(COMPOUND_SHAPE_PROXYTYPE, COMPOUND_SHAPE_PROXYTYPE, &bt_->compoundPairs);
    meets_.fill(~std::uint32_t{0});
    bt_->filter.meets = &meets_;
    bt_->world.setGravity(ToBt(gravity_));
    bt_->world.getPairCache()->setOverlapFilterCallback(&bt_->filter);
    // A moved body's place in the broadphase tree reaches ahead along its motion by its
    // own half size: one moving steadily is re-placed every few steps, not every step.
    bt_->broadphase.setVelocityPrediction(1);
    // Static colliders refresh their bounds themselves when they move.
    bt_->world.setForceUpdateAllAabbs(false);
    // Whatever the scene made before it had a world joins now.
    for (auto* b : scene.FindObjectsOfType<RigidBody>()) AddBody(*b);
    for (auto* c : scene.FindObjectsOfType<Collider>()) AddCollider(*c);
}

PhysicsWorld::~PhysicsWorld() {
    // Normally empty: the scene destroys its objects before its systems.
    for (auto* c : std::vector<Collider*>(colliders_)) RemoveCollider(*c);
    for (auto* b : std::vector<RigidBody*>(bodies_)) RemoveBody(*b);
}

void PhysicsWorld::SetGravity(Vec3 g) {
    if (!Finite(g)) {
        log::Error("PhysicsWorld: gravity is not finite; ignored");
        return;
    }
    gravity_ = g;
    bt_->world.setGravity(ToBt(g));
    GravityChanged();
    for (auto* b : bodies_) b->ApplyGravity();
}

void PhysicsWorld::GravityChanged() { bt_->world.GravityChanged(); }

namespace {
bool IsLayer(int l) { return l >= 0 && l < GameObject::kLayers; }
}  // namespace

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (!IsLayer(a) || !IsLayer(b)) {
        log::Error("IgnoreLayerCollision: layers are 0 to 31; ignored");
        return;
    }
    if (LayersMeet(a, b) == !ignore) return;
    const std::uint32_t bitA = 1u << a, bitB = 1u << b;
    meets_[a] = ignore ? meets_[a] & ~bitB : meets_[a] | bitB;
    meets_[b] = ignore ? meets_[b] & ~bitA : meets_[b] | bitA;
    // Pairs are filtered when their bounds first meet: everything joins the world
    // afresh before the next step, so that pairs made under the old rule go.
    for (auto* body : bodies_) TakeOutOfWorld(*body);
    for (auto* c : colliders_)
        if (c->attached_ && !(c->owner_ && !c->asTrigger_)) Detach(*c);
}

bool PhysicsWorld::LayersMeet(int a, int b) const {
    if (!IsLayer(a) || !IsLayer(b)) return false;
    return (meets_[a] >> b & 1u) != 0;
}

// ---- membership ----

void PhysicsWorld::AddBody(RigidBody& b) {
    if (b.world_) return;
    b.world_ = this;
    b.fresh_ = true;
    b.dirty_ = true;
    bodies_.push_back(&b);
    if (b.HasPending()) NotePending(b);
    b.gameObject().SetPoseSource(&b);
    // Colliders below it that were static or belonged to a body further up are its own now.
    const GameObject& o = b.gameObject();
    for (auto* c : colliders_)
        if (c->attached_ && c->owner_ != &b && (&c->gameObject() == &o || c->gameObject().IsDescendantOf(o)) &&
            FindOwner(*c) == &b)
            Detach(*c);
    pendingAttach_ = true;
}

// Touches only Bullet and the two components' own bookkeeping (it also runs from
// destructors, when the objects may be half gone).
void PhysicsWorld::RemoveBody(RigidBody& b) {
    if (b.world_ != this) return;
    TakeOutOfWorld(b);
    for (auto* c : std::vector<Collider*>(b.triggers_)) Detach(*c);
    for (auto* c : std::vector<Collider*>(b.solids_)) Detach(*c);
    std::erase(bodies_, &b);
    if (b.listed_) std::erase(pending_, &b);
    b.listed_ = false;
    b.world_ = nullptr;
    btRigidBody& body = *b.body_;
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    body.clearForces();
    b.pendingAcceleration_ = b.pendingAngularAcceleration_ = Vec3(0);
    b.fresh_ = true;
}

void PhysicsWorld::NotePending(RigidBody& b) {
    if (b.listed_) return;
    b.listed_ = true;
    pending_.push_back(&b);
}

void PhysicsWorld::AddCollider(Collider& c) {
    if (c.world_) return;
    c.world_ = this;
    if (!c.serial_) c.serial_ = ++nextSerial_;
    c.attached_ = false;
    colliders_.push_back(&c);
    pendingAttach_ = true;
}

void PhysicsWorld::RemoveCollider(Collider& c) {
    if (c.world_ != this) return;
    Detach(c);
    std::erase(colliders_, &c);
    // Its touches end; touching again later is a new touch.
    std::erase_if(touching_, [&](const Touch& t) { return t.a == &c || t.b == &c; });
    c.world_ = nullptr;
}

Collider* PhysicsWorld::Resolve(const PhysicsProxy& p, int child) {
    if (p.collider) return p.collider;
    if (!p.body) return nullptr;
    const auto& solids = p.body->solids_;
    if (child >= 0 && child < static_cast<int>(solids.size())) return solids[child];
    // Points made without a child index (swept contacts) can only name a lone collider.
    return solids.size() == 1 ? solids[0] : nullptr;
}

std::uint64_t PhysicsWorld::PairKey(const Collider& a, const Collider& b) {
    return (static_cast<std::uint64_t>(a.serial_) << 32) | b.serial_;
}

RigidBody* PhysicsWorld::FindOwner(const Collider& c) const {
    for (const GameObject* o = &c.gameObject(); o; o = o->parent())
        if (auto* rb = o->GetComponent<RigidBody>(); rb && rb->world_ == this) return rb;
    return nullptr;
}

void PhysicsWorld::TakeOutOfWorld(RigidBody& b) {
    if (b.inWorld_) bt_->world.removeRigidBody(b.body_.get());
    b.inWorld_ = false;
    // Drop the children now: their shapes belong to colliders that may go away.
    for (int n = b.compound_->getNumChildShapes(); n > 0; --n) b.compound_->removeChildShapeByIndex(n - 1);
    b.dirty_ = true;
}

void PhysicsWorld::Attach(Collider& c) {
    GameObject& o = c.gameObject();
    RigidBody* owner = FindOwner(c);
    const Vec3 scale = o.lossyScale();
    c.owner_ = owner;
    c.seenParent_ = o.parent();
    c.asTrigger_ = c.isTrigger_;
    c.changed_ = false;
    c.key_ = c.Key(scale);
    c.shape_ = c.MakeShape(scale, c.smallest_);
    c.proxy_ = {owner, (owner && !c.asTrigger_) ? nullptr : &c, o.layer()};
    c.attached_ = true;
    c.stamp_ = 0;  // stamps start at one: the next check looks at everything
    if (owner && !c.asTrigger_) {
        // Part of the body's compound, built before the next step.
        TakeOutOfWorld(*owner);
        owner->solids_.push_back(&c);
        return;
    }
    AddOwnObject(c);
}

void PhysicsWorld::AddOwnObject(Collider& c) {
    if (!c.object_) c.object_ = std::make_unique<btCollisionObject>();
    btCollisionObject& obj = *c.object_;
    obj.setCollisionShape(c.shape_.get());
    obj.setUserPointer(&c.proxy_);
    const GameObject& o = c.gameObject();
    c.proxy_.layer = o.layer();
    if (c.owner_) {
        // A trigger riding on its body: placed from the body before every step.
        obj.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        obj.forceActivationState(DISABLE_DEACTIVATION);
        c.group_ = kBodyTrigger;
        LocalPose(c, c.owner_->gameObject(), c.localPosition_, c.localRotation_);
        if (std::find(c.owner_->triggers_.begin(), c.owner_->triggers_.end(), &c) == c.owner_->triggers_.end())
            c.owner_->triggers_.push_back(&c);
    } else {
        obj.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                              (c.asTrigger_ ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
        obj.forceActivationState(ISLAND_SLEEPING);
        c.group_ = c.asTrigger_ ? kStaticTrigger : kStatic;
    }
    c.worldPosition_ = WorldCenter(o, c.center_);
    c.worldRotation_ = o.rotation();
    obj.setWorldTransform(ToBt(c.worldPosition_, c.worldRotation_));
    bt_->world.addCollisionObject(&obj, c.group_, MaskOf(c.group_));
}

void PhysicsWorld::Detach(Collider& c) {
    if (!c.attached_) return;
    if (c.owner_ && !c.asTrigger_) {
        TakeOutOfWorld(*c.owner_);
        std::erase(c.owner_->solids_, &c);
    } else {
        bt_->world.removeCollisionObject(c.object_.get());
        if (c.owner_) std::erase(c.owner_->triggers_, &c);
    }
    c.attached_ = false;
    c.owner_ = nullptr;
    c.proxy_ = {};
    pendingAttach_ = true;
}

// ---- bringing Bullet up to date ----

// Moved in the hierarchy, switched between solid and trigger or, with an object of its
// own in the world, moved to another layer: the collider is attached afresh.
inline bool PhysicsWorld::NeedsAttaching(const Collider& c, const GameObject& o, const RigidBody* owner) {
    const bool onBody = owner && &owner->gameObject() == &o;
    const bool ownObject = !(owner && !c.asTrigger_);
    return (!onBody && o.parent() != c.seenParent_) || c.isTrigger_ != c.asTrigger_ ||
           (ownObject && o.layer() != c.proxy_.layer);
}

// Most colliders neither move in their frame nor change their shape from one step to
// the next (statics never do): those cost a look at flags, or a walk up to their body
// and a comparison, inline, without CheckCollider's side effects. Their own fields
// say when they were set.
//
// What would attach it afresh is asked more strictly than NeedsAttaching does, without
// looking at its body first: any new parent, or any layer unlike its own object's, is
// left to CheckCollider, which tells them apart.
inline bool PhysicsWorld::Unchanged(const Collider& c) {
    const GameObject& o = c.gameObject();
    if (c.changed_ || o.parent() != c.seenParent_ || o.layer() != c.proxy_.layer) return false;
    const RigidBody* owner = c.owner_;
    if (!owner) return o.PoseNoted();
    const GameObject& frame = owner->gameObject();
    return o.ChainStamp(&frame) == c.stamp_ && frame.lossyScale() == c.frameScale_;
}

void PhysicsWorld::Sync() {
    if (pendingAttach_) {
        pendingAttach_ = false;
        for (auto* c : colliders_)
            if (!c->attached_) Attach(*c);
    }
    // Nearly every collider and body is as it was: those are told apart here, inline,
    // and only the others pay for a call.
    for (auto* c : colliders_)
        if (!Unchanged(*c)) CheckCollider(*c);
    // After all of them: two colliders may share an object.
    for (const GameObject* o : noted_) o->NotePose();
    noted_.clear();
    for (auto* b : bodies_) {
        const GameObject& o = b->gameObject();
        if (b->inWorld_ && o.layer() != b->proxy_.layer) TakeOutOfWorld(*b);
        if (b->dirty_) Rebuild(*b);
        if (const std::uint64_t stamp = o.ChainStamp(); stamp != b->stamp_) SyncPose(*b, stamp);
        if (!b->triggers_.empty()) PlaceTriggers(*b);
    }
}


// For a collider that is not Unchanged.
void PhysicsWorld::CheckCollider(Collider& c) {
    c.changed_ = false;  // everything below reads the fields as they are now
    GameObject& o = c.gameObject();
    RigidBody* owner = c.owner_;
    const bool onBody = owner && &owner->gameObject() == &o;
    if (NeedsAttaching(c, o, owner)) {
        if (c.isTrigger_ != c.asTrigger_)
            std::erase_if(touching_, [&](const Touch& t) { return t.a == &c || t.b == &c; });
        Detach(c);
        Attach(c);
        return;
    }
    // A new parent that leaves it where it belongs (on its body's own object), and a
    // layer that only its body's says: nothing to do, and nothing to look at again.
    c.seenParent_ = o.parent();
    if (owner && !c.asTrigger_) c.proxy_.layer = o.layer();
    if (!owner) noted_.push_back(&o);
    const GameObject* frame = owner ? &owner->gameObject() : nullptr;
    const std::uint64_t stamp = o.ChainStamp(frame);
    const Vec3 frameScale = frame ? frame->lossyScale() : Vec3(1);
    if (stamp == c.stamp_ && frameScale == c.frameScale_ && c.SameKeyAtItsScale()) return;
    c.stamp_ = stamp;
    c.frameScale_ = frameScale;
    const Vec3 scale = o.lossyScale();
    const Collider::ShapeKey key = c.Key(scale);
    if (!(key == c.key_)) {
        c.key_ = key;
        if (owner && !c.asTrigger_) {
            TakeOutOfWorld(*owner);  // the compound is rebuilt with the new shape
            c.shape_ = c.MakeShape(scale, c.smallest_);
        } else {
            bt_->world.removeCollisionObject(c.object_.get());
            c.shape_ = c.MakeShape(scale, c.smallest_);
            c.object_->setCollisionShape(c.shape_.get());
            bt_->world.addCollisionObject(c.object_.get(), c.group_, MaskOf(c.group_));
            if (owner) LocalPose(c, owner->gameObject(), c.localPosition_, c.localRotation_);
        }
    }
    if (owner) {
        if (onBody) return;  // its pose in the body follows from center and scale, in the key
        Vec3 p;
        Quat r;
        LocalPose(c, owner->gameObject(), p, r);
        if (p == c.localPosition_ && r == c.localRotation_) return;
        c.localPosition_ = p;
        c.localRotation_ = r;
        if (!c.asTrigger_ && owner->direct_) {
            TakeOutOfWorld(*owner);  // it needs a compound now
        } else if (!c.asTrigger_ && !owner->dirty_) {
            const auto it = std::find(owner->solids_.begin(), owner->solids_.end(), &c);
            owner->compound_->updateChildTransform(static_cast<int>(it - owner->solids_.begin()), ToBt(p, r));
            bt_->world.ShapeChanged();
            aabbStale_ = true;
        }
        return;
    }
    // Static: follow the transform (droplets bob, gates shrink).
    const Vec3 p = WorldCenter(o, c.center_);
    const Quat r = o.rotation();
    if (p == c.worldPosition_ && r == c.worldRotation_) return;
    c.worldPosition_ = p;
    c.worldRotation_ = r;
    c.object_->setWorldTransform(ToBt(p, r));
    bt_->world.updateSingleAabb(c.object_.get());
}

void PhysicsWorld::Rebuild(RigidBody& b) {
    TakeOutOfWorld(b);
    btRigidBody& body = *b.body_;
    const GameObject& o = b.gameObject();
    float smallest = kInfinity;
    for (auto* c : b.solids_) {
        LocalPose(*c, o, c->localPosition_, c->localRotation_);
        b.compound_->addChildShape(ToBt(c->localPosition_, c->localRotation_), c->shape_.get());
        smallest = std::min(smallest, c->smallest_);
    }
    const bool solid = !b.solids_.empty();
    // A lone collider at the body's origin is the body's shape itself: Bullet's compound
    // pairs cost several times what plain shapes do.
    const Collider* lone = b.solids_.size() == 1 ? b.solids_[0] : nullptr;
    b.direct_ = lone && lone->localPosition_ == Vec3(0) && lone->localRotation_ == kIdentity;
    body.setCollisionShape(b.direct_ ? lone->shape_.get()
                           : solid   ? static_cast<btCollisionShape*>(b.compound_.get())
                                     : &NoShape());
    b.dirty_ = false;
    b.ApplyMassProps();
    // Fast and small bodies (missiles) sweep their motion so that they do not tunnel.
    body.setCcdMotionThreshold(solid && !b.kinematic_ ? smallest : 0);
    body.setCcdSweptSphereRadius(solid ? 0.8f * smallest : 0);
    if (b.fresh_) {
        b.fresh_ = false;
        const Vec3 p = o.position();
        const Quat r = o.rotation();
        const btTransform t = ToBt(p, r);
        body.setWorldTransform(t);
        body.setInterpolationWorldTransform(t);
        b.basis_ = BasisOf(t);
        b.basisPlain_ = b.basisSame_ = Plain(b.basis_);
        b.turned_ = r;
        b.agreed_ = false;
        b.lastPosition_ = b.prevPosition_ = b.currPosition_ = p;
        b.lastRotation_ = b.prevRotation_ = b.currRotation_ = r;
        b.settling_ = 2;
        b.stamp_ = 0;
    }
    const int group = !solid ? 0 : b.kinematic_ ? kKinematic : kDynamic;
    b.proxy_.layer = o.layer();
    bt_->world.addRigidBody(&body, group, MaskOf(group));
    b.ApplyGravity();
    b.inWorld_ = true;
    aabbStale_ = true;
}

// `stamp` is its object's ChainStamp() and differs from the one of the pose taken last:
// something on its chain was set since.
inline void PhysicsWorld::SyncPose(RigidBody& b, std::uint64_t stamp) {
    const GameObject& o = b.gameObject();
    b.stamp_ = stamp;
    const Vec3 p = o.position();
    const Quat r = o.rotation();
    if (p == b.lastPosition_ && r == b.lastRotation_) return;
    // Game code moved it: a dynamic body jumps there, a kinematic one is driven there
    // over the step (its velocity comes from the move, so it pushes what is in the way).
    btRigidBody& body = *b.body_;
    const btTransform t = ToBt(p, r);
    body.setWorldTransform(t);
    b.basis_ = BasisOf(t);
    b.basisPlain_ = b.basisSame_ = Plain(b.basis_);
    b.turned_ = r;
    b.agreed_ = false;
    if (!b.kinematic_) {
        body.setInterpolationWorldTransform(t);
        b.prevPosition_ = b.currPosition_ = p;
        b.prevRotation_ = b.currRotation_ = r;
    } else {
        b.settling_ = 2;  // a dynamic body's last two states are the new pose already
    }
    b.lastPosition_ = p;
    b.lastRotation_ = r;
    aabbStale_ = true;
}

void PhysicsWorld::PlaceTriggers(RigidBody& b) {
    const btTransform& bodyPose = b.body_->getWorldTransform();
    for (auto* c : b.triggers_) c->object_->setWorldTransform(bodyPose * ToBt(c->localPosition_, c->localRotation_));
    aabbStale_ = true;
}

// ---- the step ----

void PhysicsWorld::FixedStep(float dt) {
    if (!(dt > 0)) return;
    Sync();
    // Each acts on its own body only, so the order they are applied in does not matter.
    for (auto* b : pending_) {
        b->listed_ = false;
        if (!b->kinematic_ && b->HasPending()) b->ApplyPending(dt);
    }
    pending_.clear();
    bt_->world.stepSimulation(dt, 0, dt);
    WriteBack(dt);
    FindTouches();
    // Callbacks may add, remove, move or disable anything; the list is ours alone.
    for (const Touch& t : began_) {
        const bool trigger = t.a->asTrigger_ || t.b->asTrigger_;
        Notify(*t.a, *t.b, trigger);
        Notify(*t.b, *t.a, trigger);
    }
    began_.clear();
}

void PhysicsWorld::WriteBack(float dt) {
    for (auto* b : bodies_) {
        if (!b->inWorld_) continue;
        btRigidBody& body = *b->body_;
        if (!b->kinematic_) {
            const btTransform& t = body.getWorldTransform();
            GameObject& o = b->gameObject();
            const Vec3 origin = FromBt(t.getOrigin());
            // Most bodies do not turn: their objects keep the rotation they have, which is
            // what Bullet was last given or gave (converting it back and forth would
            // change its last bits, and the game would see a turn that is not there).
            bool set = true;
            // The same bits of both give the same answer as last time.
            bool same = b->basisSame_ && !LeanWorld::TurnedSinceAsked(body);
            if (!same) b->basisSame_ = same = SameBasis(t, b->basis_, b->basisPlain_);
            if (!same) {
                b->basis_ = BasisOf(t);
                b->basisPlain_ = b->basisSame_ = Plain(b->basis_);
                b->turned_ = FromBt(t.getRotation());
                o.SetPositionAndRotation(origin, b->turned_);
                b->lastRotation_ = o.rotation();
            } else if (!b->agreed_ || origin != b->agreedOrigin_) {
                // Setting the position leaves the rotation in the world as it is. It is
                // known (the sync before the step read it when anything up the chain
                // moved), so this is a copy.
                b->lastRotation_ = o.rotation();
                o.SetPosition(origin);
            } else {
                set = false;
            }
            if (set) {
                // Read back: what the object holds is what later changes are compared with.
                // It was just set, so its own stamp is the highest up its chain.
                b->lastPosition_ = o.position();
                b->stamp_ = o.transformStamp();
                b->agreedOrigin_ = origin;
                b->agreed_ = true;
                b->settling_ = 2;
            }
            // A zero velocity stays zero, sign and all: most bodies do not turn.
            if (b->drag > 0 && !IsZero(body.getLinearVelocity()))
                body.setLinearVelocity(body.getLinearVelocity() / (1 + b->drag * dt));
            if (b->angularDrag > 0 && !IsZero(body.getAngularVelocity()))
                body.setAngularVelocity(body.getAngularVelocity() / (1 + b->angularDrag * dt));
        }
        if (b->settling_ != 0) {
            --b->settling_;
            b->prevPosition_ = b->currPosition_;
            b->prevRotation_ = b->currRotation_;
            b->currPosition_ = b->lastPosition_;
            b->currRotation_ = b->lastRotation_;
        }
        if (!b->triggers_.empty()) PlaceTriggers(*b);
    }
    aabbStale_ = true;
}

void PhysicsWorld::FindTouches() {
    scratch_.clear();
    btCollisionDispatcher& d = bt_->dispatcher;
    for (int i = 0, n = d.getNumManifolds(); i < n; ++i) {
        const btPersistentManifold* m = d.getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        if (points == 0) continue;
        const PhysicsProxy* pa = ProxyOf(m->getBody0());
        const PhysicsProxy* pb = ProxyOf(m->getBody1());
        if (!pa || !pb) continue;
        for (int j = 0; j < points; ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            Collider* a = Resolve(*pa, pt.m_index0);
            Collider* b = Resolve(*pb, pt.m_index1);
            if (!a || !b || a == b) continue;
            if (a->serial_ > b->serial_) std::swap(a, b);
            scratch_.push_back({PairKey(*a, *b), a, b, pt.getDistance() <= kTouchDistance});
        }
    }
    std::sort(scratch_.begin(), scratch_.end(), [](const Touch& x, const Touch& y) { return x.key < y.key; });
    next_.clear();
    for (std::size_t i = 0; i < scratch_.size();) {
        Touch t = scratch_[i];
        for (; i < scratch_.size() && scratch_[i].key == t.key; ++i) t.touching |= scratch_[i].touching;
        const bool known = std::binary_search(touching_.begin(), touching_.end(), t,
                                              [](const Touch& x, const Touch& y) { return x.key < y.key; });
        if (t.touching || known) next_.push_back(t);
        if (t.touching && !known) began_.push_back(t);
    }
    touching_.swap(next_);
}

void PhysicsWorld::Notify(Collider& self, Collider& other, bool trigger) {
    // Colliders are never freed during a frame (destruction waits for its end), so
    // reading these flags is safe even after a callback disabled or destroyed things.
    auto takesPart = [&] { return self.world_ == this && !self.gameObject().destroyed(); };
    if (!takesPart()) return;
    GameObject& own = self.gameObject();
    SendTo(own, other, trigger);
    RigidBody* body = self.owner_;
    if (body && &body->gameObject() != &own && takesPart()) SendTo(body->gameObject(), other, trigger);
}

// ---- rays ----

std::optional<RaycastHit> PhysicsWorld::Raycast(const Ray& ray, float maxDistance, bool hitTriggers) {
    return Raycast(ray.origin, ray.direction, maxDistance, hitTriggers);
}

std::optional<RaycastHit> PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance, bool hitTriggers) {
    const float length = glm::length(direction);
    if (!Finite(origin) || !std::isfinite(length) || length < 1e-12f || std::isnan(maxDistance) || maxDistance < 0) {
        log::Error("Raycast: the origin must be finite, the direction finite and not zero, the distance not negative");
        return std::nullopt;
    }
    const Vec3 dir = direction / length;
    Sync();
    if (aabbStale_) {
        bt_->world.updateAabbs();
        aabbStale_ = false;
    }
    float reach = maxDistance;
    if (!std::isfinite(reach)) {
        // No further than the far corner of everything there is, which keeps precision.
        btVector3 lo, hi;
        bt_->broadphase.getBroadphaseAabb(lo, hi);
        const Vec3 l = FromBt(lo), h = FromBt(hi);
        const Vec3 far = glm::max(glm::abs(origin - l), glm::abs(origin - h));
        reach = glm::length(far) + 1;
    }
    if (reach <= 0) return std::nullopt;
    const btVector3 from = ToBt(origin), to = ToBt(origin + dir * reach);
    NearestRay cb(from, to, hitTriggers);
    NearestFirst(from, to, cb).Cast(bt_->broadphase);
    if (!cb.hasHit()) return std::nullopt;
    const PhysicsProxy* p = ProxyOf(cb.m_collisionObject);
    Collider* c = p ? Resolve(*p, cb.child) : nullptr;
    if (!c) return std::nullopt;
    RaycastHit hit;
    hit.collider = c;
    hit.rigidBody = c->owner_;
    hit.point = FromBt(cb.m_hitPointWorld);
    hit.normal = glm::normalize(FromBt(cb.m_hitNormalWorld));
    hit.distance = glm::dot(hit.point - origin, dir);
    return hit;
}

void InstallPhysics(Runtime& runtime) {
    if (runtime.HasService<PhysicsInstalled>()) {
        log::Warning("InstallPhysics: physics is installed already");
        return;
    }
    runtime.AddService(std::make_shared<PhysicsInstalled>());
    runtime.AddSystemFactory([](Scene& s) { return std::make_unique<PhysicsWorld>(s); });
    if (runtime.hasScene() && !runtime.scene().HasSystem<PhysicsWorld>())
        runtime.scene().AddSystem(std::make_unique<PhysicsWorld>(runtime.scene()));
}

}  // namespace rw
