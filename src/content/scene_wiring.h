#pragma once
// Small components with which the content wires its screens and props together:
// nothing of the game's rules lives here.
#include <functional>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/handle.h"
#include "platform/math.h"

namespace rw {
class Camera;
class GameController;
class ShopMenuController;
class Text;
}

namespace rw::content {

// Shows some objects and hides others while its own object is active (a panel's
// 3D stage, the badge that the panel replaces), then puts them back.
class ShowWhileActive : public Component {
public:
    std::vector<Ref<GameObject>> show;
    std::vector<Ref<GameObject>> hide;
    std::vector<std::string> hideNamed;  // looked up when it is first enabled
    bool hideSiblings = false;           // a screen over the rest of its canvas
    std::function<void()> onHidden;      // after the objects are put back

    void OnEnable() override;
    void OnDisable() override;

private:
    std::vector<Ref<GameObject>> hiddenSiblings_;
};

// Keeps a camera's viewport on a screen widget's rectangle, and its field of view
// wide enough that a view `halfWidth` by `halfHeight` units across, `distance` units
// ahead, fits whatever the rectangle's shape. While `wideWhileActive` is active the
// view eases out to the wide framing (the shop zooms out from the podium to the farm).
class ViewportFromRect : public Component {
public:
    struct Framing {
        float halfWidth = 5;
        float halfHeight = 5;
    };
    Ref<Camera> camera;
    Ref<GameObject> rect;  // a widget with a RectTransform under a screen canvas
    Framing framing;
    Framing wideFraming;
    Ref<GameObject> wideWhileActive;
    float distance = 20;
    float easeSeconds = 0.4f;

    void Fit(float dt);
    void OnEnable() override;
    void LateTick() override;

private:
    float WideTarget() const;
    float wide_ = 0;  // 0 the normal framing, 1 the wide one
};

// Keeps the farm (and its camera point and water beam, which keep their places
// about it) a little way past the end of the level's path, ahead along it, so that
// the character finishes its run in front of the farm and the camera's flight to it
// is short. The farm stays where it is once the watering has begun.
class FarmAtPathEnd : public Component {
public:
    Ref<GameObject> farm;
    std::vector<Ref<GameObject>> followers;  // moved with the farm
    float distance = 17;  // from the end point to the farm's centre
    float drop = 0.3f;    // the farm's soil this far below the end point

    void OnFirstRun() override;
    void LateTick() override;

private:
    std::vector<Vec3> offsets_;
    Ref<GameObject> end_;  // the level's end point, found again when its level is rebuilt
};

// Shows the named children of its object only while `target` is active (the water
// beam's orb and label appear with the farm, not in the sky over the run).
class ShowWith : public Component {
public:
    Ref<GameObject> target;
    std::vector<std::string> children;

    void LateTick() override;
};

// A world label of the run (the finish sign, the character's water) that shrinks
// away as the watering begins: the camera's swing to the farm passes close over
// them, where they would grow past the screen's edge.
class GoneWhenWateringBegins : public Component {
public:
    float seconds = 0.25f;

    void LateTick() override;

private:
    Ref<GameController> gameController_;
    float shrunk_ = 0;  // seconds of the shrink so far
};

// Moves another widget aside while its own object is active (the claim button
// steps left to make room for "Try again" beside it), and back when it is hidden.
class ShiftWhileActive : public Component {
public:
    Ref<GameObject> target;  // a widget with a RectTransform
    Vec2 offset{0};
    Vec2 resize{0};  // added to its size meanwhile

    void OnEnable() override { Move(1); }
    void OnDisable() override { Move(-1); }

private:
    void Move(float sign);
};

// Turns its object about its own up axis.
class Spin : public Component {
public:
    float degreesPerSecond = 90;
    void Tick() override;
};

// The shop's item name and what it gives, under the podium.
class ShopCaption : public Component {
public:
    Ref<ShopMenuController> shop;
    Ref<Text> title;
    Ref<Text> detail;
    std::vector<std::string> titles;   // by item
    std::vector<std::string> details;  // by item
    std::string confirmHint;           // under the name while the planting waits to be confirmed

    // From the first frame the shop is open, and after whatever the frame changed.
    void OnEnable() override { Refresh(); }
    void LateTick() override { Refresh(); }

private:
    void Refresh();
};

}  // namespace rw::content
