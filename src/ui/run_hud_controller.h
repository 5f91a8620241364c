#pragma once
// The level progress bar at the top of the screen during a run: how far along the
// path the character is, the level's number at its left and the next one's at its
// right.
#include <string>

#include "platform/component.h"
#include "platform/handle.h"

namespace rw {

class GameController;
class RectTransform;
class Text;

class RunHudController : public Component {
public:
    Ref<GameObject> bar;           // shown during the intro and the run
    Ref<RectTransform> fill;       // stretched from the bar's left edge
    Ref<Text> levelText;
    Ref<Text> nextLevelText;
    float fillWidth = 600;         // the fill's width at the end of the path, canvas units
    float fillMinWidth = 0;        // at the start (a round end stays round)

    void OnFirstRun() override;
    void LateTick() override;

    // The numbers the bar shows for a level index ("3" and "4"; the finale's next
    // is a star).
    static std::string LevelLabel(int index);
    static std::string NextLevelLabel(int index);

private:
    Ref<GameController> gameController;
    int shownLevel_ = -1;
};

}  // namespace rw
