#include "content/character.h"

#include "platform/animator/animator.h"
#include "platform/render/procedural_mesh.h"
#include "platform/render/renderer.h"
#include "player/player_controller.h"

namespace rw::content {

namespace {
struct CharacterTuning {
    Color robe{0.36f, 0.32f, 0.86f, 1};
};
}  // namespace

TemplateRef MakeCharacterTemplate() {
    return MakeTemplate<CharacterTuning>("Character", {}, [](Scene& s, GameObject* parent, const CharacterTuning& t) -> GameObject& {
        GameObject& root = s.CreateObject("Character", parent);
        root.SetTag(PlayerController::PLAYER_TAG);
        root.AddComponent<Animator>();
        root.AddComponent<PlayerController>();
        GameObject& body = s.CreateObject("Body", &root);
        MeshRenderer& r = body.AddComponent<MeshRenderer>(meshes::Capsule(0.4f, 1.6f), Material::Make("robe", t.robe));
        r.castsShadow = true;
        return root;
    });
}

}  // namespace rw::content
