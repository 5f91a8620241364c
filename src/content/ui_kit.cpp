/*
 * Creates the game's UI widgets as objects with a RectTransform and the matching component, styled
 * in one place. The image, text, button and slider makers start from MakeBox, the backdrop from
 * MakeFill, and then add their component and any child objects. Each widget maker returns the
 * component itself, so a caller can restyle it, add click handlers or lay it out anew afterwards.
 */
#include "content/ui_kit.h"

#include <algorithm>

namespace rw::content::ui {

GameObject& MakeCanvas(Scene& scene, const std::string& name, int sortOrder) {
    GameObject& o = scene.CreateObject(name);
    Canvas& c = o.AddComponent<Canvas>();
    c.sortOrder = sortOrder;
    return o;
}

// `position` moves the centre of the box, with y growing downwards: at kBottom, {0, -250} puts the
// centre 250 above the parent's lower edge.
GameObject& MakeBox(Scene& scene, GameObject& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size) {
    GameObject& o = scene.CreateObject(name, &parent);
    o.AddComponent<RectTransform>().Place(anchor, position, size);
    return o;
}

// Has no insets; a caller that needs margins calls Stretch again on the RectTransform, as the shop
// does for its stage area.
GameObject& MakeFill(Scene& scene, GameObject& parent, const std::string& name) {
    GameObject& o = scene.CreateObject(name, &parent);
    o.AddComponent<RectTransform>().Stretch({0, 0}, {1, 1});
    return o;
}

// Leaves blocksPointer untouched, so an image that has to stop taps needs it set by the caller.
Image& MakeImage(Scene& scene, GameObject& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size,
                 Color color, float cornerRadius) {
    Image& img = MakeBox(scene, parent, name, anchor, position, size).AddComponent<Image>();
    img.color = color;
    img.cornerRadius = cornerRadius;
    return img;
}

Image& MakeBackdrop(Scene& scene, GameObject& parent, const std::string& name) {
    Image& img = MakeFill(scene, parent, name).AddComponent<Image>();
    img.color = palette::kBackdrop;
    img.blocksPointer = true;
    return img;
}

Text& MakeText(Scene& scene, GameObject& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size,
               const std::string& text, float fontSize, Color color, bool bold, Text::Align align) {
    Text& t = MakeBox(scene, parent, name, anchor, position, size).AddComponent<Text>();
    t.text = text;
    t.fontSize = fontSize;
    t.color = color;
    t.bold = bold;
    t.alignment = align;
    return t;
}

Button& MakeButton(Scene& scene, GameObject& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size,
                   const std::string& label, Color color, float fontSize) {
    GameObject& o = MakeBox(scene, parent, name, anchor, position, size);
    Image& img = o.AddComponent<Image>();
    img.color = color;
    // Half the shorter side gives fully round ends: 560 x 170 gets a radius of 85, and 150 x 150
    // becomes a circle.
    img.cornerRadius = std::min(size.x, size.y) * 0.5f;
    // Pills that stand off the screen: lighter on top, a soft shadow below.
    img.shade = 0.6f;
    // Grows with the height within limits: 170 gives 13.6, while 50 would give 4 and is raised to
    // 6, and 250 would give 20 and is cut to 16.
    img.shadow = std::clamp(size.y * 0.08f, 6.0f, 16.0f);
    Button& b = o.AddComponent<Button>();
    // An empty label creates no child, so a search for a Text under such a button finds none.
    if (!label.empty()) {
        GameObject& l = scene.CreateObject(name + "Label", &o);
        l.AddComponent<RectTransform>().Stretch({0, 0}, {1, 1});
        Text& t = l.AddComponent<Text>();
        t.text = label;
        t.fontSize = fontSize;
        t.bold = true;
        t.color = palette::kWhite;
    }
    return b;
}

Slider& MakeSlider(Scene& scene, GameObject& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size,
                   Color fillColor) {
    GameObject& o = MakeBox(scene, parent, name, anchor, position, size);
    GameObject& track = scene.CreateObject(name + "Track", &o);
    // The track fills the middle 30% of the height; its radius of 0.15 of the height is half of
    // that, so the ends are round.
    track.AddComponent<RectTransform>().Stretch({0, 0.35f}, {1, 0.65f});
    Image& trackImg = track.AddComponent<Image>();
    trackImg.color = {0.80f, 0.78f, 0.75f, 1};
    trackImg.cornerRadius = size.y * 0.15f;
    trackImg.shade = -0.3f;  // a groove: darker at the top

    GameObject& fill = scene.CreateObject(name + "Fill", &track);
    // A child of the track, so its anchors are fractions of the track's width. It starts at half,
    // in line with the handle's starting place.
    fill.AddComponent<RectTransform>().Stretch({0, 0}, {0.5f, 1});
    Image& fillImg = fill.AddComponent<Image>();
    fillImg.color = fillColor;
    fillImg.cornerRadius = size.y * 0.15f;

    // The handle area insets the handle's travel so the knob stays inside the track.
    GameObject& area = scene.CreateObject(name + "HandleArea", &o);
    // Insets each side by half the knob's width. For a 400 x 60 slider the area runs from 30 to
    // 370, so a knob centred on either end just touches 0 or 400.
    area.AddComponent<RectTransform>().Stretch({0, 0}, {1, 1}, {size.y * 0.5f, 0}, {size.y * 0.5f, 0});
    GameObject& handle = scene.CreateObject(name + "Handle", &area);
    handle.AddComponent<RectTransform>().Place({0.5f, 0.5f}, {0, 0}, {size.y, size.y});
    Image& knob = handle.AddComponent<Image>();
    knob.color = palette::kWhite;
    knob.cornerRadius = size.y * 0.5f;
    knob.shade = 0.3f;
    knob.shadow = size.y * 0.1f;
    knob.outlineWidth = size.y * 0.06f;
    knob.outlineColor = fillColor;

    // Added once the handle and fill exist, since it is given pointers to both.
    Slider& s = o.AddComponent<Slider>();
    s.handle = &handle;
    s.fill = &fill;
    return s;
}

}  // namespace rw::content::ui
