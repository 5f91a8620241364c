/*
 * Shows, hides, moves, frames and captions scene objects according to what else is active.
 * ShowWhileActive and ShiftWhileActive act when enabled and undo it when disabled, so their
 * settings must not change in between. Most of the rest look at the current state again in
 * LateTick and set things to match. Unset references are tested first and leave that part undone.
 */
#include "content/scene_wiring.h"

#include <algorithm>
#include <cmath>

#include "game/game_controller.h"
#include "platform/camera.h"
#include "platform/object.h"
#include "platform/runtime.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "platform/ui/canvas.h"
#include "platform/ui/widgets.h"
#include "ui/shop_menu_controller.h"

namespace rw::content {

void ShowWhileActive::OnEnable() {
    // The names are resolved once and then cleared, so enabling again does not add the same
    // objects twice. A name not found this time is not looked for again.
    for (const std::string& name : hideNamed)
        if (GameObject* o = scene().Find(name, true)) hide.push_back(o);
    hideNamed.clear();
    for (auto& o : show)
        if (o) o->SetActive(true);
    for (auto& o : hide)
        if (o) o->SetActive(false);
    hiddenSiblings_.clear();
    if (GameObject* parent = gameObject().parent(); parent && hideSiblings) {
        for (GameObject* o : parent->children()) {
            // Only siblings that were showing are noted, so one already hidden stays hidden when
            // this closes. The show and hide lists are simply switched, whatever their state
            // before.
            if (o == &gameObject() || !o->activeSelf()) continue;
            hiddenSiblings_.push_back(o);
            o->SetActive(false);
        }
    }
}

void ShowWhileActive::OnDisable() {
    if (gameObject().destroyed()) return;  // the scene is going: nothing to put back
    for (auto& o : hiddenSiblings_)
        if (o) o->SetActive(true);
    hiddenSiblings_.clear();
    for (auto& o : show)
        if (o) o->SetActive(false);
    for (auto& o : hide)
        if (o) o->SetActive(true);
    if (onHidden) onHidden();
}

float ViewportFromRect::WideTarget() const { return wideWhileActive && wideWhileActive->activeInHierarchy() ? 1.0f : 0.0f; }

void ViewportFromRect::OnEnable() {
    // Starts at the target framing, so opening the screen shows no easing.
    wide_ = WideTarget();
    Fit(0);
}

void ViewportFromRect::LateTick() { Fit(time().deltaTime); }

void ViewportFromRect::Fit(float dt) {
    // With 0.4 seconds to ease, a frame of 0.1 moves a quarter of the way; zero or less jumps at
    // once.
    wide_ = MoveTowards(wide_, WideTarget(), easeSeconds > 0 ? dt / easeSeconds : 1.0f);
    if (!camera || !rect) return;
    const auto* rt = rect->GetComponent<RectTransform>();
    const Screen& screen = runtime().screen();
    if (!rt || screen.width <= 0 || screen.height <= 0) return;
    std::optional<Rect> px = rt->PixelRect(screen);
    if (!px || px->size().x <= 0 || px->size().y <= 0) return;
    const float w = static_cast<float>(screen.width), h = static_cast<float>(screen.height);
    // Pixels count down from the top and the viewport up from the bottom: in a screen 1000 high, a
    // lower edge at 800 gives 0.2.
    camera->viewport = {px->min.x / w, 1 - px->max.y / h, px->size().x / w, px->size().y / h};
    const float aspect = px->size().x / px->size().y;
    const float t = wide_ * wide_ * (3 - 2 * wide_);
    const float halfWidth = framing.halfWidth + (wideFraming.halfWidth - framing.halfWidth) * t;
    const float halfHeight = framing.halfHeight + (wideFraming.halfHeight - framing.halfHeight) * t;
    // The larger need wins. For a view 5 by 5 at distance 20 and aspect 0.5, the width asks for
    // 0.5 and the height for 0.25, giving about 53 degrees.
    const float tanHalf = std::max(halfWidth / (distance * aspect), halfHeight / distance);
    camera->fieldOfView = 2 * std::atan(tanHalf) * 180.0f / 3.14159265f;
}

void FarmAtPathEnd::OnFirstRun() {
    offsets_.clear();
    // Measured before the farm is first moved. A missing follower still gets an entry, so both
    // lists keep the same indices.
    for (const Ref<GameObject>& f : followers) offsets_.push_back(f && farm ? f->position() - farm->position() : Vec3(0));
}

void FarmAtPathEnd::LateTick() {
    if (!farm || farm->activeInHierarchy()) return;
    if (!end_) end_ = scene().FindWithTag(GameController::ENPOINT_TAG);
    GameObject* end = end_.get();
    if (!end) return;
    Vec3 ahead = end->forward();
    // Flattened so that a climbing end does not lift the farm. An end at the origin facing +z puts
    // it at (0, -0.3, 17).
    ahead.y = 0;
    ahead = glm::length(ahead) > 1e-4f ? glm::normalize(ahead) : axis::forward;
    const Vec3 centre = end->position() + ahead * distance - Vec3(0, drop, 0);
    if (centre == farm->position()) return;
    farm->SetPosition(centre);
    for (std::size_t i = 0; i < followers.size() && i < offsets_.size(); ++i)
        if (followers[i]) followers[i]->SetPosition(centre + offsets_[i]);
}

void ShowWith::LateTick() {
    const bool on = target && target->activeInHierarchy();
    // The children are switched, not this object, which has to stay active to keep checking.
    for (const std::string& name : children)
        if (GameObject* o = gameObject().FindChild(name); o && o->activeSelf() != on) o->SetActive(on);
}

void GoneWhenWateringBegins::LateTick() {
    // By its type's list: a scene without a controller (a bench's, a tool's) would
    // otherwise compare every object's name each frame.
    if (!gameController_) gameController_ = scene().FindObjectOfType<GameController>();
    if (!gameController_ || gameController_->CurrentGameState != GameState::Watering) return;
    shrunk_ += time().deltaTime;
    // After 0.1 of 0.25 seconds the label is at 0.6 of unit scale.
    const float left = seconds > 0 ? 1 - shrunk_ / seconds : 0;
    if (left <= 0) {
        gameObject().SetActive(false);
        return;
    }
    gameObject().SetLocalScale(Vec3(left));
}

void ShiftWhileActive::Move(float sign) {
    // Adds and later subtracts the same amounts, so other changes to the widget meanwhile are
    // kept.
    if (RectTransform* r = target ? target->GetComponent<RectTransform>() : nullptr) {
        r->anchoredPosition += offset * sign;
        r->sizeDelta += resize * sign;
    }
}

void Spin::Tick() {
    GameObject& o = gameObject();
    // Multiplied on the right, so the turn is about the object's own axis even when it is tilted.
    o.SetLocalRotation(o.localRotation() * AngleAxisDegrees(degreesPerSecond * time().deltaTime, axis::up));
}

void ShopCaption::Refresh() {
    if (!shop) return;
    const int i = shop->currentShowIndex;
    // An index outside the list leaves the previous text standing.
    if (title && i >= 0 && i < static_cast<int>(titles.size())) title->SetText(titles[i]);
    if (detail) {
        using State = ShopMenuController::TransactionState;
        // While a tile is being chosen the prompt says what to do instead.
        detail->gameObject().SetActive(shop->transactionState != State::ChooseTile);
        if (shop->transactionState == State::Confirm)
            detail->SetText(confirmHint);
        else if (i >= 0 && i < static_cast<int>(details.size()))
            detail->SetText(details[i]);
    }
}

}  // namespace rw::content
