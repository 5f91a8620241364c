// The content files read at start-up, the economy and the themes: each parses into
// whole tables or into an error, never into part of one.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "content/economy.h"
#include "content/themes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    rw::content::Economy e = rw::content::ParseEconomy(text, 60, 9, error);
    if (e.levelWinGold.empty() ? error.empty()
                               : e.levelWinGold.size() != 60 || e.flowerBlossomRewards.size() != 9 ||
                                     e.waterAndFlowerPrices.size() != 10)
        std::abort();
    error.clear();
    if (rw::content::ParseThemes(text, error).empty() && error.empty()) std::abort();
    return 0;
}
