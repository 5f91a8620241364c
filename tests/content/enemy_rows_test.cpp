// The enemy rows hold together (a part's parent, a mirrored mesh and a pose's bone
// each name a part the row has), and the builder makes from a row what it says.
#include "content/enemy_rows.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>

#include "enemies/enemy_world.h"
#include "platform/render/renderer.h"

namespace rw::test {
namespace {

using content::EnemyRow;
using content::EnemyRows;
using content::PartRow;

// The order counts: the test below compares this list with the rows index by index.
constexpr EnemyKind kKinds[] = {EnemyKind::Skeleton, EnemyKind::Orc, EnemyKind::Bat, EnemyKind::Dragon};

TEST(EnemyRows, EachKindHasOneRowInTheOrderOfTheKinds) {
    ASSERT_EQ(EnemyRows().size(), std::size(kKinds));
    for (std::size_t i = 0; i < std::size(kKinds); ++i) {
        EXPECT_EQ(EnemyRows()[i].kind, kKinds[i]) << i;
        // Addresses are compared, so the lookup has to hand out the table's own row and not an
        // equal one elsewhere.
        EXPECT_EQ(&content::EnemyRowOf(kKinds[i]), &EnemyRows()[i]) << EnemyKindName(kKinds[i]);
    }
}

// A parent or a mirrored mesh named wrong would stop the build; a pose's bone named
// wrong would leave that part still without a word.
TEST(EnemyRows, EveryNameInARowIsAPartMadeBeforeIt) {
    for (const EnemyRow& row : EnemyRows()) {
        SCOPED_TRACE(row.name);
        // "Model" is there from the start because no row lists it: it is the object the parts hang
        // from. A part's own name goes in only after its parent and mirror are checked, so a part
        // can name neither itself nor a later one.
        std::set<std::string> made{"Model"};
        int shadows = 0;
        for (const PartRow& part : row.parts) {
            EXPECT_TRUE(made.contains(part.parent)) << part.name << " under " << part.parent;
            EXPECT_TRUE(part.mesh.mirrorOf.empty() || made.contains(part.mesh.mirrorOf)) << part.name;
            // A mesh comes either from its own pieces or by mirroring another part's; with neither
            // there would be nothing to draw.
            EXPECT_FALSE(part.mesh.pieces.empty() && part.mesh.mirrorOf.empty()) << part.name << " has no mesh";
            EXPECT_TRUE(made.insert(part.name).second) << part.name << " twice";
            shadows += part.castsShadow ? 1 : 0;
        }
        EXPECT_EQ(shadows, 1) << "one part casts the blob below the body";
        EXPECT_GT(row.hit.radius, 0);
        EXPECT_FALSE(row.baseState.empty());
        // Poses are checked once all the parts are in the set, so a move may name any part of the
        // row, whatever its place, or "Model" itself.
        for (const content::PoseRow* pose : {&row.idle, &row.attack, &row.dead}) {
            EXPECT_FALSE(pose->empty());
            for (const content::Move& m : *pose) EXPECT_TRUE(made.contains(m.bone)) << m.bone;
        }
    }
}

TEST(EnemyRows, TheBuilderMakesEachKindFromItsRow) {
    EnemyWorld w;
    std::vector<EnemyData> records;
    // The size is read before the push, so the second argument runs 0.2, 0.35, 0.5, 0.65 and no
    // two records share it.
    for (EnemyKind kind : kKinds) records.push_back(Record(kind, 0.2f + 0.15f * static_cast<float>(records.size()), 5, 0.5f));
    w.Build(records);
    for (const EnemyRow& row : EnemyRows()) {
        SCOPED_TRACE(row.name);
        // The lookups follow the built tree: the level holds an object named after the row, that
        // holds the body, and the body holds both "Model" and "Hitbox".
        GameObject* root = w.level->FindChild(row.name);
        ASSERT_NE(root, nullptr);
        GameObject* body = root->FindChild(row.name + "Body");
        ASSERT_NE(body, nullptr);
        EXPECT_FLOAT_EQ(body->GetComponent<RigidBody>()->mass(), row.mass);
        GameObject* model = body->FindChild("Model");
        ASSERT_NE(model, nullptr);
        for (const PartRow& part : row.parts) {
            // Parts nest inside one another, so the search goes to any depth; the parent's name is
            // then compared to prove the part hangs where its row says. The position is local,
            // measured from that parent.
            GameObject* o = model->FindDescendant(part.name);
            ASSERT_NE(o, nullptr) << part.name;
            EXPECT_EQ(o->parent()->name(), part.parent) << part.name;
            ExpectNear(o->localPosition(), part.at);
            const MeshRenderer* r = o->GetComponent<MeshRenderer>();
            ASSERT_NE(r, nullptr) << part.name;
            EXPECT_EQ(r->mesh->name, part.mesh.name);
            EXPECT_EQ(r->castsShadow, part.castsShadow) << part.name;
        }
        GameObject* hit = body->FindChild("Hitbox");
        ASSERT_NE(hit, nullptr);
        ExpectNear(hit->localPosition(), row.hit.at);
        // The row's flag chooses the collider's type. Height is compared for a capsule only, as a
        // sphere has none.
        if (row.hit.capsule) {
            const CapsuleCollider* c = hit->GetComponent<CapsuleCollider>();
            ASSERT_NE(c, nullptr);
            EXPECT_FLOAT_EQ(c->height(), row.hit.height);
        } else {
            EXPECT_NE(hit->GetComponent<SphereCollider>(), nullptr);
        }
    }
}

}  // namespace
}  // namespace rw::test
