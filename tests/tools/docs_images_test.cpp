// The README's pictures are what the build draws: a few drawn afresh by
// scripts/docs-images, compared with the committed ones in docs/images.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <stb/stb_image.h>
#include <unistd.h>

#include "support/run_exe.h"

namespace rw {
namespace {

struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
};

Picture Load(const std::string& path) {
    Picture p;
    int n = 0;
    if (unsigned char* px = stbi_load(path.c_str(), &p.w, &p.h, &n, 3)) {
        p.rgb.assign(px, px + static_cast<std::size_t>(p.w) * static_cast<std::size_t>(p.h) * 3);
        stbi_image_free(px);
    }
    return p;
}

// How far two pictures of one size are apart: the mean difference of all pixels, and
// the share of 16-pixel blocks whose mean colour moved by more than 16 of 255. Text
// drawn with other hinting moves a glyph's edge by a pixel, which shifts a block's
// mean by a few levels (at most 8 with FreeType's hinting off, mono or light, none of
// the blocks over 16); a scene drawn darker, a thing moved or recoloured, moves blocks
// by far more (the farm's sprouts a little paler: 0.6% of the blocks).
struct Drift {
    double meanDifference = 0;
    double blocksMoved = 0;
};

Drift Compare(const Picture& a, const Picture& b) {
    constexpr int kBlock = 16;
    Drift d;
    const int bw = (a.w + kBlock - 1) / kBlock, bh = (a.h + kBlock - 1) / kBlock;
    std::vector<double> sum(static_cast<std::size_t>(bw * bh * 3), 0.0);
    std::vector<int> count(static_cast<std::size_t>(bw * bh), 0);
    double total = 0;
    for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x) {
            const std::size_t block = static_cast<std::size_t>((y / kBlock) * bw + x / kBlock);
            ++count[block];
            for (int c = 0; c < 3; ++c) {
                const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(a.w) + static_cast<std::size_t>(x)) * 3 + static_cast<std::size_t>(c);
                const double diff = static_cast<double>(a.rgb[i]) - static_cast<double>(b.rgb[i]);
                sum[block * 3 + static_cast<std::size_t>(c)] += diff;
                total += std::fabs(diff);
            }
        }
    d.meanDifference = total / (static_cast<double>(a.w) * a.h * 3);
    int moved = 0;
    for (std::size_t k = 0; k < count.size(); ++k) {
        double worst = 0;
        for (int c = 0; c < 3; ++c) worst = std::max(worst, std::fabs(sum[k * 3 + static_cast<std::size_t>(c)] / count[k]));
        moved += worst > 16;
    }
    d.blocksMoved = static_cast<double>(moved) / static_cast<double>(count.size());
    return d;
}

TEST(DocsImages, TheCommittedPicturesAreWhatTheBuildDraws) {
#if defined(__SANITIZE_ADDRESS__)
    // The release build compares the pictures; instrumented, the farm's picture alone
    // takes minutes of software rasterising and the drivers' own leaks fail the run.
    GTEST_SKIP() << "compared in the release build";
#endif
    // A run's end on the farm (a 3D scene, lit), the main menu (mostly text) and the shop
    // (both, with its podium).
    const std::vector<std::string> names{"farm", "menu", "shop"};
    const std::string source = RAINWAND_SOURCE_DIR;
    const std::string bin = std::filesystem::path(RAINWAND_EXE).parent_path().string();
    const std::filesystem::path out = std::filesystem::temp_directory_path() / ("rainwand-docs-images-" + std::to_string(::getpid()));
    std::string args = "--bin " + test::ShellQuote(bin) + " --out " + test::ShellQuote(out.string());
    for (const std::string& n : names) args += " " + n;
    const test::ExeResult drawn = test::RunExe(source + "/scripts/docs-images", args, true);
    ASSERT_EQ(drawn.exitCode, 0) << drawn.out;

    for (const std::string& n : names) {
        SCOPED_TRACE(n);
        const Picture now = Load((out / (n + ".png")).string());
        const Picture committed = Load(source + "/docs/images/" + n + ".png");
        ASSERT_FALSE(now.rgb.empty());
        ASSERT_FALSE(committed.rgb.empty());
        ASSERT_EQ(now.w, committed.w);
        ASSERT_EQ(now.h, committed.h);
        const Drift d = Compare(now, committed);
        EXPECT_LT(d.meanDifference, 2.0) << "scripts/docs-images draws it again";
        EXPECT_LT(d.blocksMoved, 0.001) << "scripts/docs-images draws it again";
    }
    std::filesystem::remove_all(out);
}

}  // namespace
}  // namespace rw
