// levelgen: writes the level files from the level builder.
//   levelgen [--seed N] [--out DIR] [--from A] [--to B]
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "level/level_builder.h"

// Reads the options into one LevelBuilder, then has it build each level of the range in turn and
// writes each to its own file. A bad option ends the run with 2 before the folder is made; a
// failed write ends it with 1 and leaves the earlier files.
int main(int argc, char** argv) {
    rw::LevelBuilder builder;
    std::string out = RAINWAND_SOURCE_CONTENT_DIR "/levels";
    int from = 0, to = 59;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto number = [&](auto& into) {
            if (i + 1 >= argc) return false;
            std::string v = argv[++i];
            // Text left over after the number refuses it, so "12x" fails.
            auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), into);
            return ec == std::errc() && p == v.data() + v.size();
        };
        bool ok = true;
        if (a == "--seed") ok = number(builder.seed);
        else if (a == "--from") ok = number(from);
        else if (a == "--to") ok = number(to);
        else if (a == "--out" && i + 1 < argc) out = argv[++i];
        else ok = false;
        // Checked after each option against the defaults of those not yet read, so a valid pair
        // passes in either order: --to 5 is tested as 0 to 5, then --from 3 as 3 to 5.
        if (!ok || from < 0 || to > 59 || from > to) {
            std::fprintf(stderr, "levelgen: bad option \"%s\" (use --seed N --out DIR --from A --to B, 0 <= A <= B <= 59)\n", a.c_str());
            return 2;
        }
    }
    std::filesystem::create_directories(out);
    for (int i = from; i <= to; ++i) {
        builder.currentLevelIndex = i;
        char name[32];
        std::snprintf(name, sizeof name, "level_%02d.json", i);
        std::ofstream f(std::filesystem::path(out) / name, std::ios::binary);
        f << SerializeLevel(builder.Build());
        if (!f) {
            std::fprintf(stderr, "levelgen: cannot write %s/%s\n", out.c_str(), name);
            return 1;
        }
    }
    std::printf("levelgen: wrote levels %d to %d in %s\n", from, to, out.c_str());
    return 0;
}
