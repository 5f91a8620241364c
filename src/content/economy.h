#pragma once
// The tuned values of the game's economy, read from content/economy.json.
#include <string>
#include <vector>

namespace rw::content {

struct Economy {
    std::vector<int> levelWinGold;          // one per level
    std::vector<int> flowerBlossomRewards;  // one per flower kind
    int initialFlowerBlossomReward = 5;
    std::vector<int> waterAndFlowerPrices;  // the water packet, then the nine flowers
};

// A missing or bad file is reported in one line and replaced by built-in values.
Economy LoadEconomy(const std::string& file, int levels, int flowerKinds);
Economy ParseEconomy(const std::string& jsonText, int levels, int flowerKinds, std::string& error);

}  // namespace rw::content
