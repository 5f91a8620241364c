/*
 * Runs an immediate-mode debug interface in passes, with or without a drawer. RunPass resets the
 * state and calls OnGui on the live components, whose calls record items in building_ and forward
 * them to the drawer. At the end that list becomes shown_, which the queries read. Scripted
 * presses wait in pending_, are claimed by the next pass and end up in taken_ or missed_.
 */
#include "platform/devui.h"

#include <algorithm>
#include <cmath>

#include "platform/object.h"
#include "platform/scene.h"

namespace rw {

void DevUi::SetFontSize(float pixels) {
    // Clamping would let a NaN through, so it is refused first and the old size stays.
    if (!std::isfinite(pixels)) return;
    fontSize_ = std::clamp(pixels, 4.0f, 256.0f);
}

void DevUi::SetColor(Color color) { color_ = color; }

void DevUi::BeginArea(float x, float y, float width, float height) {
    if (!inPass_) return;
    if (inArea_) EndArea();  // areas do not nest: the open one ends here
    DevUiItem item{DevUiItem::Kind::Area, {}, Rect{{x, y}, {x + std::max(width, 0.0f), y + std::max(height, 0.0f)}},
                   fontSize_, color_};
    building_.push_back(item);
    inArea_ = true;
    if (drawer_) drawer_->BeginArea(item.area, areas_);
    ++areas_;
}

void DevUi::EndArea() {
    if (!inPass_ || !inArea_) return;
    inArea_ = false;
    if (drawer_) drawer_->EndArea();
}

bool DevUi::Button(const std::string& label) {
    if (!inPass_) return false;
    building_.push_back({DevUiItem::Kind::Button, label, {}, fontSize_, color_});
    bool clicked = drawer_ && drawer_->Button(label, fontSize_, color_);
    // A scripted press matches the exact label and is used up by the first button that has it:
    // with one press queued and two buttons of that label, only the first reports a click.
    if (auto it = std::find(claimed_.begin(), claimed_.end(), label); it != claimed_.end()) {
        claimed_.erase(it);
        taken_.push_back(label);
        clicked = true;
    }
    if (clicked && onPressed) onPressed(label);
    return clicked;
}

void DevUi::Label(const std::string& text) {
    if (!inPass_) return;
    building_.push_back({DevUiItem::Kind::Label, text, {}, fontSize_, color_});
    if (drawer_) drawer_->Label(text, fontSize_, color_);
}

void DevUi::RunPass(Scene& scene, const Screen& screen, DevUiDrawer* drawer) {
    if (inPass_) return;  // a pass that started another
    inPass_ = true;
    drawer_ = drawer;
    building_.clear();
    taken_.clear();
    claimed_ = std::move(pending_);  // presses asked for during this pass wait for the next
    pending_.clear();
    fontSize_ = kDefaultFontSize;
    color_ = Color{1, 1, 1, 1};
    areas_ = 0;
    inArea_ = false;
    if (drawer_) drawer_->BeginPass(screen.width, screen.height);
    // Shared by the normal and the throwing exit. An open area is closed before EndPass, while
    // drawer_ is still set, and presses that no button took move to missed_ instead of carrying
    // over.
    auto finish = [&] {
        if (inArea_) EndArea();
        if (drawer_) drawer_->EndPass();
        drawer_ = nullptr;
        inPass_ = false;
        shown_ = std::move(building_);
        building_.clear();
        missed_ = std::move(claimed_);
        claimed_.clear();
        ++passes_;
    };
    try {
        scene.FindObjectsOfType(guis_);
        for (DevGuiComponent* c : guis_)
            if (c->isActiveAndEnabled()) c->OnGui(*this);
    } catch (...) {
        finish();  // the drawer's frame must end whatever a component did
        throw;
    }
    finish();
}

void DevUi::Press(const std::string& label) { pending_.push_back(label); }

// Reads the last finished pass, so a call made during a pass still gets the previous one's
// buttons.
std::vector<std::string> DevUi::Buttons() const {
    std::vector<std::string> out;
    for (const DevUiItem& i : shown_)
        if (i.kind == DevUiItem::Kind::Button) out.push_back(i.text);
    return out;
}

std::optional<std::string> DevUi::LabelStartingWith(std::string_view prefix) const {
    for (const DevUiItem& i : shown_)
        if (i.kind == DevUiItem::Kind::Label && std::string_view(i.text).starts_with(prefix)) return i.text;
    return std::nullopt;
}

// Without a drawer the items are still recorded, so Press and the queries work with nothing on
// screen.
void HeadlessBackend::Render(Runtime& runtime, Scene& scene) {
    runtime.Service<DevUi>().RunPass(scene, runtime.screen(), nullptr);
}

}  // namespace rw
