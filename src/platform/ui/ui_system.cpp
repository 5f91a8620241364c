/*
 * Turns the frame's pointer events into presses, releases, clicks and slider drags. The screen
 * canvases are flattened into one back-to-front list, and the hit test walks it from the end so
 * that the pointer reaches what is drawn on top. A press stores its target in pressed_ or
 * dragged_, and later moves and the release act on that stored widget rather than on whatever lies
 * under the pointer by then. Hover is worked out once, after the events, so it reflects what their
 * handlers changed.
 */
#include "platform/ui/ui_system.h"

#include <algorithm>
#include <cstdio>

#include "platform/input/input.h"
#include "platform/object.h"
#include "platform/runtime.h"

namespace rw {

namespace {

// The object itself is added unchecked; only children are tested, so an inactive child drops out
// with its whole subtree. Each placement is built from the parent's, which spares climbing the
// ancestors again for every element.
void CollectTree(GameObject& o, const UiPlacement& placed, std::vector<UiElement>& out) {
    out.push_back({&o, placed});
    for (GameObject* child : o.children())
        if (child->activeInHierarchy()) CollectTree(*child, PlaceChild(placed, *child), out);
}

bool Takes(const Button* b) { return b && b->isActiveAndEnabled() && b->interactable; }
bool Takes(const Slider* s) { return s && s->isActiveAndEnabled() && s->interactable; }

std::optional<Rect> HandleRect(const Slider& s, const Screen& screen) {
    GameObject* h = s.handle.get();
    if (!h || !h->activeInHierarchy()) return std::nullopt;
    auto* rt = h->GetComponent<RectTransform>();
    return rt ? rt->PixelRect(screen) : std::nullopt;
}

std::string Pixel(Vec2 p) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "(%.0f, %.0f)", p.x, p.y);
    return buf;
}

std::string Quote(std::string_view s) {
    std::string q;
    q.reserve(s.size() + 2);
    q += '"';
    q += s;
    q += '"';
    return q;
}

// Marks a runtime whose scenes already get a UI system.
struct UiInstalled {};

}  // namespace

std::vector<UiElement> UiDrawOrder(const Scene& scene, const Screen& screen, UiSpace space) {
    const auto wanted = space == UiSpace::Screen ? Canvas::RenderMode::ScreenSpace : Canvas::RenderMode::WorldSpace;
    std::vector<Canvas*> roots;
    // A nested canvas is not a root: the walk from its root canvas already reaches its objects,
    // and taking it here too would list them twice.
    for (Canvas* c : scene.FindObjectsOfType<Canvas>())
        if (c->renderMode == wanted && Canvas::RootOf(c->gameObject()) == c) roots.push_back(c);
    // The sort must be stable, or canvases with equal sortOrder could swap places and change both
    // what is drawn on top and what takes the press.
    std::stable_sort(roots.begin(), roots.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
    std::vector<UiElement> out;
    for (Canvas* c : roots) CollectTree(c->gameObject(), PlaceCanvas(*c, screen), out);
    return out;
}

UiHit HitTest(const Scene& scene, const Screen& screen, Vec2 p) {
    const auto elements = UiDrawOrder(scene, screen, UiSpace::Screen);
    // Run every frame a finger is down (for the hover look): the component look-ups
    // only where the point is, but for a slider's handle, which may stick out (and
    // only while a slider shows: a run has none).
    const bool sliders = scene.FindObjectOfType<Slider>() != nullptr;
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        GameObject* o = it->object;
        const bool inside = it->placement.pixelRect.Contains(p);
        if (!inside && !sliders) continue;
        if (inside) {
            // A button that takes no presses falls through to the checks below, so a blocking
            // Image on the same object can still stop the press.
            if (auto* b = o->GetComponent<Button>(); Takes(b)) return {o, b, nullptr};
        }
        if (auto* s = o->GetComponent<Slider>(); Takes(s)) {
            // The handle is tested at the slider's own turn in the order, so a widget drawn later
            // that takes the pointer here wins over it.
            auto handle = HandleRect(*s, screen);
            if (inside || (handle && handle->Contains(p))) return {o, nullptr, s};
        }
        if (!inside) continue;
        if (auto* img = o->GetComponent<Image>(); img && img->enabled() && img->blocksPointer) {
            // A picture inside a button is part of the button.
            UiHit hit{o};
            // The climb starts at the parent because the object's own button and slider have
            // already been turned down. Ancestors that take no presses are passed over; if none
            // does, the hit has an object but no widget, and the press stops here.
            for (GameObject* a = o->parent(); a; a = a->parent()) {
                if (auto* b = a->GetComponent<Button>(); Takes(b)) {
                    hit.button = b;
                    break;
                }
                if (auto* s = a->GetComponent<Slider>(); Takes(s)) {
                    hit.slider = s;
                    break;
                }
            }
            return hit;
        }
    }
    return {};
}

std::optional<Vec2> WidgetCenter(const Scene& scene, const Screen& screen, std::string_view name, std::string& why) {
    const std::string quoted = Quote(name);
    GameObject* o = scene.Find(name);
    if (!o) {
        // The second search, with true, only serves the message: it tells a hidden object from one
        // that does not exist.
        why = scene.Find(name, true) ? "widget " + quoted + " is hidden" : "no object named " + quoted;
        return std::nullopt;
    }
    auto placed = PlaceOnCanvas(*o, screen);
    if (!placed) {
        why = quoted + " is not on a shown canvas";
        return std::nullopt;
    }
    if (placed->canvas->renderMode != Canvas::RenderMode::ScreenSpace) {
        why = quoted + " is on a world-space canvas, which takes no taps";
        return std::nullopt;
    }
    const Vec2 c = placed->pixelRect.center();
    // Contains leaves out the right and bottom edges: on a screen 1080 pixels wide, a centre at x
    // = 1080 is off and one at 1079 is on.
    if (!Rect{Vec2{0}, Vec2{float(screen.width), float(screen.height)}}.Contains(c)) {
        why = "widget " + quoted + " lies off the screen at " + Pixel(c);
        return std::nullopt;
    }
    auto* button = o->GetComponent<Button>();
    auto* slider = o->GetComponent<Slider>();
    // Only buttons and sliders must be reachable at their centre; for a plain image or text the
    // point is returned even if something covers it.
    if (button || slider) {
        if ((button && !Takes(button)) || (slider && !Takes(slider))) {
            why = "widget " + quoted + " is not interactable";
            return std::nullopt;
        }
        const UiHit hit = HitTest(scene, screen, c);
        if ((button && hit.button != button) || (slider && hit.slider != slider)) {
            why = "widget " + quoted + " is covered at its centre by " +
                  (hit.object ? Quote(hit.object->name()) : std::string("nothing that takes taps"));
            return std::nullopt;
        }
    }
    return c;
}

// ---- the system ----

UiSystem::UiSystem(Scene& scene, Input& input) : scene_(scene), input_(input) {}

void UiSystem::Install(Runtime& runtime) {
    Input& input = runtime.Service<Input>();
    // The marker stops a second call from registering a second factory, which would add another UI
    // system to a scene and deliver its events twice.
    if (runtime.HasService<UiInstalled>()) return;
    runtime.AddService(std::make_shared<UiInstalled>());
    // The factory holds this bare pointer, so the Input service must outlive the scenes whose
    // systems use it.
    Input* in = &input;
    runtime.AddSystemFactory([in](Scene& s) { return std::make_unique<UiSystem>(s, *in); });
    if (runtime.hasScene() && !runtime.scene().HasSystem<UiSystem>())
        runtime.scene().AddSystem(std::make_unique<UiSystem>(runtime.scene(), input));
}

void UiSystem::Animate(float) {
    const Screen& screen = scene_.runtime().screen();
    // Each event is tested against the widgets as earlier handlers left them, so a down and an up
    // within one frame still make a full click.
    for (const PointerEvent& e : input_.pointerEvents()) {
        switch (e.kind) {
            case PointerEvent::Kind::Down: Down(e.position, screen); break;
            case PointerEvent::Kind::Move: Move(e.position, screen); break;
            case PointerEvent::Kind::Up: Up(e.position, screen); break;
        }
    }
    UpdateHover(screen);
}

void UiSystem::Down(Vec2 p, const Screen& screen) {
    // A press whose release never came (it began in another scene, say) ends here.
    if (Button* stale = pressed_.get()) stale->pressed_ = false;
    pressed_.reset();
    EndDrag();

    const UiHit hit = HitTest(scene_, screen, p);
    if (hit.button) {
        // Stored before the handler runs, as that may hide the button: OnDisable then clears the
        // flag, but pressed_ still leads the pointer-up to it.
        pressed_ = hit.button;
        hit.button->pressed_ = true;
        hit.button->onPointerDown.Invoke();
    } else if (Slider* s = hit.slider) {
        dragged_ = s;
        s->dragging_ = true;
        // Grabbing the handle keeps it under the finger where it was taken; a press
        // elsewhere on the track brings the handle's centre to the finger.
        auto handle = HandleRect(*s, screen);
        // With the handle's centre at 300, a press at 310 on it stores 10, and Drag takes those 10
        // off again, so the handle does not jump.
        s->grabOffset_ = handle && handle->Contains(p) ? p.x - handle->center().x : 0;
        Drag(*s, p, screen);
    }
}

void UiSystem::Move(Vec2 p, const Screen& screen) {
    Slider* s = dragged_.get();
    if (!s) return;
    // A slider that is hidden or made non-interactable during a drag lets go for good; it needs a
    // new press to move again.
    if (Takes(s)) Drag(*s, p, screen);
    else EndDrag();
}

void UiSystem::Up(Vec2 p, const Screen& screen) {
    if (Slider* s = dragged_.get(); s && Takes(s)) Drag(*s, p, screen);
    EndDrag();

    // The press is cleared before the handlers run, so pressedButton() is null inside them, while
    // b still refers to the button.
    Ref<Button> b = pressed_;
    pressed_.reset();
    if (!b) return;
    b->pressed_ = false;
    b->onPointerUp.Invoke();
    // Checked afresh because onPointerUp may have removed, disabled or covered the button. Only
    // the release point counts: sliding off and back on still clicks.
    if (b && Takes(b.get()) && HitTest(scene_, screen, p).button == b.get()) b->onClick.Invoke();
}

void UiSystem::Drag(Slider& s, Vec2 p, const Screen& screen) {
    auto track = s.TrackPixelRect(screen);
    // A track without width would divide by zero below. For a track from 100 to 500, p.x = 310
    // with a grab offset of 10 gives (310 - 10 - 100) / 400 = 0.5; results outside 0 to 1 are
    // clamped by the slider.
    if (!track || track->size().x <= 0) return;
    s.SetNormalizedValue((p.x - s.grabOffset_ - track->min.x) / track->size().x);
}

void UiSystem::EndDrag() {
    if (Slider* s = dragged_.get()) s->dragging_ = false;
    dragged_.reset();
}

void UiSystem::UpdateHover(const Screen& screen) {
    // A run shows no buttons while a finger is down all through it: with none live,
    // nothing can be hovered and the UI need not be walked.
    const bool any = input_.pointerHovering() && scene_.FindObjectOfType<Button>() != nullptr;
    Button* now = any ? HitTest(scene_, screen, input_.pointerPosition()).button : nullptr;
    if (Button* old = hovered_.get(); old && old != now) old->hovered_ = false;
    if (now) now->hovered_ = true;
    hovered_ = now;
}

}  // namespace rw
