#pragma once
// Building blocks of the game's screens, in one consistent look: rounded cards,
// bright pill buttons with bold labels, soft backdrops.
#include <string>

#include "platform/math.h"
#include "platform/scene.h"
#include "platform/ui/canvas.h"
#include "platform/ui/widgets.h"

namespace rw::content::ui {

namespace palette {
inline constexpr Color kPrimary{0.99f, 0.62f, 0.16f, 1};    // warm orange
inline constexpr Color kGo{0.30f, 0.78f, 0.36f, 1};         // green
inline constexpr Color kWater{0.20f, 0.60f, 0.98f, 1};      // water blue
inline constexpr Color kCard{1.0f, 0.98f, 0.94f, 1.0f};     // cream card, opaque: nothing of the level shows through
inline constexpr Color kInk{0.22f, 0.20f, 0.32f, 1};        // dark text on cards
inline constexpr Color kWhite{1, 1, 1, 1};
inline constexpr Color kBackdrop{0.05f, 0.06f, 0.15f, 0.55f};
inline constexpr Color kGold{1.0f, 0.80f, 0.15f, 1};
inline constexpr Color kRed{0.93f, 0.30f, 0.32f, 1};
}  // namespace palette

// Anchors, as fractions of the parent from its top left.
inline constexpr Vec2 kTopLeft{0, 0};
inline constexpr Vec2 kTop{0.5f, 0};
inline constexpr Vec2 kCentre{0.5f, 0.5f};
inline constexpr Vec2 kBottom{0.5f, 1};

GameObject& MakeCanvas(Scene& scene, const std::string& name, int sortOrder);
// An empty layout box: anchored at `anchor` (0..1 of the parent, origin top left),
// offset by `position` reference pixels, `size` big.
GameObject& MakeBox(Scene& scene, GameObject& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size);
GameObject& MakeFill(Scene& scene, GameObject& parent, const std::string& name);  // stretched over the parent
Image& MakeImage(Scene& scene, GameObject& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size,
                 Color color, float cornerRadius = 0);
Image& MakeBackdrop(Scene& scene, GameObject& parent, const std::string& name);  // dims and blocks what is behind
Text& MakeText(Scene& scene, GameObject& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size,
               const std::string& text, float fontSize, Color color = palette::kWhite, bool bold = true,
               Text::Align align = Text::Align::Center);
// A rounded button with a bold label child named NAME + "Label".
Button& MakeButton(Scene& scene, GameObject& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size,
                   const std::string& label, Color color = palette::kPrimary, float fontSize = 64);
// A horizontal slider with a track, a fill and a round handle.
Slider& MakeSlider(Scene& scene, GameObject& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size,
                   Color fill = palette::kWater);

}  // namespace rw::content::ui
