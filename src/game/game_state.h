#pragma once

namespace rw {

// The game phase, held by the game controller and copied into the character.
enum class GameState { Menu = 0, Intro = 1, Active = 2, Watering = 3, End = 4 };

inline const char* GameStateName(GameState s) {
    switch (s) {
        case GameState::Menu: return "Menu";
        case GameState::Intro: return "Intro";
        case GameState::Active: return "Active";
        case GameState::Watering: return "Watering";
        case GameState::End: return "End";
    }
    return "Menu";
}

}  // namespace rw
