#pragma once
// Templates: builders that make a fresh object tree on demand. A tuned template
// carries its tuned values; changing them changes every later copy.
#include <functional>
#include <memory>
#include <string>

#include "platform/scene.h"

namespace rw {

class Template {
public:
    virtual ~Template() = default;
    const std::string& name() const { return name_; }

    // A copy at a world position and rotation.
    GameObject& Instantiate(Scene& scene, Vec3 position, Quat rotation) const;
    // A copy under `parent`, keeping the template's own local pose.
    GameObject& Instantiate(Scene& scene, GameObject& parent) const;

protected:
    explicit Template(std::string name) : name_(std::move(name)) {}
    // Makes the tree; the root's local pose is the template's own.
    virtual GameObject& Build(Scene& scene, GameObject* parent) const = 0;

private:
    std::string name_;
};

template <class Tuning>
class TunedTemplate final : public Template {
public:
    using Builder = std::function<GameObject&(Scene&, GameObject* parent, const Tuning&)>;
    TunedTemplate(std::string name, Tuning tuning, Builder builder)
        : Template(std::move(name)), tuning(std::move(tuning)), builder_(std::move(builder)) {}

    Tuning tuning;

protected:
    GameObject& Build(Scene& scene, GameObject* parent) const override {
        return builder_(scene, parent, tuning);
    }

private:
    Builder builder_;
};

template <class Tuning>
std::shared_ptr<TunedTemplate<Tuning>> MakeTemplate(
    std::string name, Tuning tuning, typename TunedTemplate<Tuning>::Builder builder) {
    return std::make_shared<TunedTemplate<Tuning>>(std::move(name), std::move(tuning), std::move(builder));
}

using TemplateRef = std::shared_ptr<const Template>;

inline GameObject& Template::Instantiate(Scene& scene, Vec3 position, Quat rotation) const {
    return scene.Build([&]() -> GameObject& {
        GameObject& root = Build(scene, nullptr);
        root.SetPositionAndRotation(position, rotation);
        return root;
    });
}

inline GameObject& Template::Instantiate(Scene& scene, GameObject& parent) const {
    return scene.Build([&]() -> GameObject& { return Build(scene, &parent); });
}

}  // namespace rw
