// The autoplay in-process: the bot through the real menus, run and farm, on levels
// chosen for what they ask of a player.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/autoplay.h"
#include "app/game_app.h"
#include "content/assets.h"
#include "level/level_data.h"
#include "content/scenes.h"
#include "level/level_builder.h"
#include "platform/devui.h"
#include "platform/log.h"
#include "platform/runtime.h"

namespace rw {
namespace {

struct Played {
    std::vector<nlohmann::json> lines;  // one a level, in order
    nlohmann::json line;                // the first
    int missiles = 0;
};

// Plays levels `first` to `last` from a fresh start, as `rainwand --autoplay
// --headless` does; `shoots` false makes a bot that never casts.
Played Play(int first, int last, bool shoots) {
    log::SetEcho(false);
    Runtime rt({}, 5);
    rt.SetBackend(std::make_unique<HeadlessBackend>());
    app::InstallServices(rt);
    content::RegisterScenes(rt);
    rt.LoadSceneNow(content::MAIN_SCENE);
    std::ostringstream out;
    app::Autoplay play(rt, first, last, false, 1, out);
    play.bot().shoots = shoots;
    const int frames = 60 * 120 * (last - first + 1);
    for (int frame = 0; play.BeforeFrame() && frame < frames; ++frame) rt.Frame(1.0 / 60);
    log::SetEcho(true);
    Played p;
    std::istringstream text(out.str());
    for (std::string l; std::getline(text, l);) p.lines.push_back(nlohmann::json::parse(l));
    if (!p.lines.empty()) p.line = p.lines.front();
    p.missiles = play.bot().missilesCast();
    return p;
}
Played Play(int level, bool shoots) { return Play(level, level, shoots); }

// The first level that ends on a narrow pass: two enemies side by side at the edges
// of the lateral range.
int FirstPassLevel() {
    const auto levels = LoadLevels(content::Assets::ContentDir() + "/levels", 60);
    for (int i = 0; i < static_cast<int>(levels.size()); ++i) {
        const auto& e = levels[i].enemies;
        for (std::size_t a = 0; a + 1 < e.size(); ++a)
            if (e[a].at == e[a + 1].at && e[a].startLambda == LevelBuilder::LAMBDA_MIN &&
                e[a + 1].startLambda == LevelBuilder::LAMBDA_MAX)
                return i;
    }
    return -1;
}

TEST(Autoplay, ANarrowPassIsOnlyPassedWithAMissile) {
    const int level = FirstPassLevel();
    ASSERT_GE(level, 9) << "no narrow pass after the teaching levels";
    const Played dodger = Play(level, false);
    EXPECT_EQ(dodger.line["won"], false) << dodger.line.dump();
    EXPECT_EQ(dodger.missiles, 0);
    EXPECT_NE(dodger.line.value("lostTo", "").find("skeleton"), std::string::npos) << dodger.line.dump();
    const Played shooter = Play(level, true);
    EXPECT_EQ(shooter.line["won"], true) << shooter.line.dump();
    EXPECT_GE(shooter.missiles, 1);
}

TEST(Autoplay, TheTeachingLevelsAskForNoMissileBeforeTheyTeachIt) {
    // Steering, gates and multiplying: no enemy to shoot, and the bot wins without casting.
    for (int level : {0, 1, 2}) {
        SCOPED_TRACE(level);
        const Played p = Play(level, false);
        EXPECT_EQ(p.line["won"], true) << p.line.dump();
        EXPECT_GT(p.line["water"].get<int>(), 10);  // more than it set out with
    }
}

// The committed baseline, autoplay-baseline.jsonl in the repository's root: one line a
// level, as the command line writes them. A change of rule, content or bot that moves
// any level's result shows here, level by level; when it is meant, write the file again
// from `rainwand --autoplay --headless`.
TEST(Autoplay, AllSixtyLevelsPlayAsTheCommittedBaselineSays) {
    const std::string path = content::Assets::SourceContentDir() + "/../autoplay-baseline.jsonl";
    std::ifstream in(path);
    ASSERT_TRUE(in) << path;
    std::vector<nlohmann::json> expected;
    for (std::string l; std::getline(in, l);)
        if (!l.empty()) expected.push_back(nlohmann::json::parse(l));
    ASSERT_EQ(expected.size(), 60u);

    const Played p = Play(0, 59, true);
    ASSERT_EQ(p.lines.size(), expected.size());
    int won = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(p.lines[i], expected[i]) << "level " << i << ": played " << p.lines[i].dump() << ", baseline "
                                           << expected[i].dump();
        won += p.lines[i].value("won", false);
    }
    EXPECT_EQ(won, 60);
}

}  // namespace
}  // namespace rw
