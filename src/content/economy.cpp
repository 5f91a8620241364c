/*
 * Produces the gold and price tables for a requested number of levels and flower kinds.
 * LoadEconomy reads the whole file and passes its text to ParseEconomy, which takes everything or
 * nothing: one bad field throws and the half-filled result is dropped. An empty levelWinGold is
 * the sign of failure between the two. The loader then logs the reason and computes the tables by
 * formula, sized for the same counts.
 */
#include "content/economy.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/json_read.h"
#include "platform/log.h"

namespace rw::content {

using nlohmann::json;

namespace {
// The count must match exactly, so a list that is too short or too long rejects the file instead
// of being padded or cut. The exceptions carry the key's name and end up as ParseEconomy's error
// text.
std::vector<int> ReadInts(const json& doc, const char* key, std::size_t count) {
    auto it = doc.find(key);
    if (it == doc.end() || !it->is_array()) throw std::runtime_error(std::string("\"") + key + "\" is not a list");
    if (it->size() != count)
        throw std::runtime_error(std::string("\"") + key + "\" has " + std::to_string(it->size()) + " entries, not " +
                                 std::to_string(count));
    std::vector<int> out;
    for (const json& v : *it) {
        if (!IsIntegerIn(v, 0, 1000000))
            throw std::runtime_error(std::string("\"") + key + "\" needs whole numbers from 0 to 1000000");
        out.push_back(v.get<int>());
    }
    return out;
}

// The shape of the tuned file (docs/economy.md), for when it cannot be read.
Economy BuiltIn(int levels, int kinds) {
    Economy e;
    // Level index 10, for example, gives 20 + 60 + 10 = 90 gold.
    for (int i = 0; i < levels; ++i) e.levelWinGold.push_back(static_cast<int>(std::lround(20 + 6 * i + 0.1 * i * i)));
    e.initialFlowerBlossomReward = 5;
    e.waterAndFlowerPrices.push_back(30);
    double reward = 9, price = 120;
    // Growth runs on the unrounded values, so rounding errors do not build up: rewards go 9, 12,
    // 15 and prices, rounded to tens, 120, 190, 310.
    for (int k = 0; k < kinds; ++k, reward *= 1.3, price *= 1.6) {
        e.flowerBlossomRewards.push_back(static_cast<int>(std::lround(reward)));
        e.waterAndFlowerPrices.push_back(static_cast<int>(std::lround(price / 10) * 10));
    }
    return e;
}
}  // namespace

Economy ParseEconomy(const std::string& text, int levels, int kinds, std::string& error) {
    Economy e;
    json doc;
    std::string bad;
    try {
        if (!ParseJson(text, doc, bad)) throw std::runtime_error(bad);
        if (!doc.is_object()) throw std::runtime_error("not a JSON object");
        if (auto v = doc.find("version"); v == doc.end() || !IsIntegerIn(*v, 1, 1)) throw std::runtime_error("unknown version");
        e.levelWinGold = ReadInts(doc, "LevelWinGold", static_cast<std::size_t>(levels));
        e.flowerBlossomRewards = ReadInts(doc, "FlowerBlossomRewards", static_cast<std::size_t>(kinds));
        auto init = doc.find("InitialFlowerBlossomReward");
        if (init == doc.end() || !IsIntegerIn(*init, 0, 1000000))
            throw std::runtime_error("\"InitialFlowerBlossomReward\" is not a whole number");
        e.initialFlowerBlossomReward = init->get<int>();
        // One entry more than there are kinds, because the water packet comes first.
        e.waterAndFlowerPrices = ReadInts(doc, "waterAndFlowerPrices", static_cast<std::size_t>(kinds) + 1);
    } catch (const std::exception& ex) {
        error = ex.what();
        return {};
    }
    return e;
}

Economy LoadEconomy(const std::string& file, int levels, int kinds) {
    std::ifstream in(file, std::ios::binary);
    // This text stands if the file does not open; a failed parse overwrites it.
    std::string error = "cannot be read";
    if (in) {
        std::stringstream text;
        text << in.rdbuf();
        Economy e = ParseEconomy(text.str(), levels, kinds, error);
        if (!e.levelWinGold.empty()) return e;
    }
    log::Error("economy file " + file + ": " + error + "; using built-in values");
    return BuiltIn(levels, kinds);
}

}  // namespace rw::content
