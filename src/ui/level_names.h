#pragma once
#include <string>

namespace rw {

// Index n is shown as "Level n+1"; the last of the sixty is the "Finale".
inline std::string LevelName(int index) {
    return index == 59 ? std::string("Finale") : "Level " + std::to_string(index + 1);
}

}  // namespace rw
