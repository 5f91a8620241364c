#pragma once
// Reading the lines the autoplay bot prints, one JSON object per level played:
//   {"level": 3, "won": true, "water": 41.0, "gold": 120, "seconds": 31.5}
// The bot's output is mixed with log lines, so anything that is not such an object
// is skipped rather than refused. Keys other than level, won and water are ignored.
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace rw::tools {

struct LevelRun {
    bool played = false;
    bool won = false;
    std::optional<double> water;  // at the end of the level, when the line gives it
};

struct RunLog {
    std::vector<LevelRun> levels;  // by level index
    int records = 0;               // lines taken (a level played twice counts twice)
    int skipped = 0;               // lines that were not a level's record
};

// A level played more than once keeps its last line: the run the bot ended on.
inline RunLog ReadRunLog(std::istream& in, int levelCount) {
    RunLog log;
    log.levels.resize(static_cast<std::size_t>(levelCount));
    std::string line;
    while (std::getline(in, line)) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        const auto j = nlohmann::json::parse(line, nullptr, false);
        const auto* level = j.is_object() && j.contains("level") ? &j["level"] : nullptr;
        const auto* won = j.is_object() && j.contains("won") ? &j["won"] : nullptr;
        if (!level || !level->is_number_integer() || !won || !won->is_boolean()) {
            ++log.skipped;
            continue;
        }
        const long long index = level->get<long long>();
        if (index < 0 || index >= levelCount) {
            ++log.skipped;
            continue;
        }
        LevelRun& run = log.levels[static_cast<std::size_t>(index)];
        run.played = true;
        run.won = won->get<bool>();
        run.water.reset();
        if (j.contains("water") && j["water"].is_number()) run.water = j["water"].get<double>();
        ++log.records;
    }
    return log;
}

}  // namespace rw::tools
