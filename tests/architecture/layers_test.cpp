// The layer map, checked on the #include lines of the source tree. CMake's include
// roots already stop a layer from reaching one above it; this also orders the
// game's own folders and keeps the system's headers in the backends.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Folder (its first include path component) and its rank: a file may include its
// own folder and any folder of a lower rank. The game's folders are ordered among
// themselves: the pure rules and the sound player at the bottom, the menus and the
// developer tools at the top.
const std::map<std::string, int> kRank = {
    {"platform", 0},                                   // the runtime
    {"backends", 1},                                   // the system, beside the runtime
    {"rules", 10},    {"audio", 11},   {"level", 12},  // the game's components
    {"player", 13},   {"enemies", 14}, {"farm", 15},
    {"game", 16},     {"ui", 17},      {"devtools", 18},
    {"content", 20},                                   // the scene and its templates
    {"showcase", 21},                                  // the renderer's showcase scenes
    {"app", 30},                                       // start-up: picks the backends
};

// The game folders must not reach the backends, though they rank above them.
bool Forbidden(const std::string& from, const std::string& to) {
    const bool system = to == "backends";
    return system && from != "app" && from != "showcase";
}

// The few upward includes the game needs, each with its reason.
struct Exception {
    const char* from;
    const char* to;
    const char* why;
};
const Exception kExceptions[] = {
    {"player", "game", "the character reports the run's phase changes and its end to the controller that owns it"},
    {"farm", "game", "flowers report blossom gold, and the beam the end of the watering, to the controller"},
};

// System headers that only the backends (and the showcase built on them) may include.
const std::regex kSystemHeader(R"(^(SDL|GLES|EGL|GL/|imgui|emscripten|stb/|AL/))");

struct Violation {
    std::string file;
    std::string include;
    bool operator==(const Violation&) const = default;
};

// Where a source file sits in the map: its folder under src/; empty for files the
// map does not cover (tools, tests and benchmarks may include anything).
std::string LayerOf(const fs::path& relative) {
    auto it = relative.begin();
    if (it == relative.end()) return {};
    const std::string top = (it++)->string();
    if (it == relative.end()) return {};
    const std::string second = it->string();
    return top == "src" && kRank.contains(second) ? second : std::string{};
}

bool Allowed(const std::string& from, const std::string& to) {
    if (from == to) return true;
    if (!kRank.contains(to)) return true;  // a path the map does not know is the compiler's to refuse
    if (Forbidden(from, to)) return false;
    if (kRank.at(to) < kRank.at(from)) return true;
    return std::any_of(std::begin(kExceptions), std::end(kExceptions),
                       [&](const Exception& e) { return from == e.from && to == e.to; });
}

std::vector<Violation> CheckTree(const fs::path& root) {
    static const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::vector<Violation> found;
    for (const auto& entry : fs::recursive_directory_iterator(root / "src")) {
        const fs::path& p = entry.path();
        if (!entry.is_regular_file() || (p.extension() != ".h" && p.extension() != ".cpp")) continue;
        const fs::path relative = fs::relative(p, root);
        const std::string from = LayerOf(relative);
        if (from.empty()) continue;
        std::ifstream in(p);
        std::string line;
        while (std::getline(in, line)) {
            std::smatch m;
            if (!std::regex_search(line, m, include)) continue;
            const std::string path = m[2];
            bool ok = true;
            if (m[1] == "<") {
                ok = from == "backends" || from == "showcase" || !std::regex_search(path, kSystemHeader);
            } else if (const auto slash = path.find('/'); slash != std::string::npos) {
                ok = Allowed(from, path.substr(0, slash));
            }
            if (!ok) found.push_back({relative.generic_string(), path});
        }
    }
    std::sort(found.begin(), found.end(), [](const Violation& a, const Violation& b) {
        return std::tie(a.file, a.include) < std::tie(b.file, b.include);
    });
    return found;
}

std::string Describe(const std::vector<Violation>& v) {
    std::string out;
    for (const Violation& x : v) out += x.file + " includes " + x.include + "\n";
    return out;
}

TEST(Layers, TheSourceTreeIncludesOnlyDownwards) {
    const std::vector<Violation> found = CheckTree(RAINWAND_SOURCE_DIR);
    EXPECT_TRUE(found.empty()) << Describe(found);
}

// The checker itself, on a small tree with one include of each kind.
TEST(Layers, TheCheckCatchesUpwardSidewaysAndSystemIncludes) {
    const fs::path root = fs::temp_directory_path() / ("rw_layers_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::remove_all(root);
    auto write = [&](const std::string& file, const std::string& text) {
        fs::create_directories((root / file).parent_path());
        std::ofstream(root / file) << text;
    };
    write("src/platform/scene.cpp", "#include \"platform/scene.h\"\n#include \"game/game_controller.h\"\n#include <SDL.h>\n");
    write("src/level/gate.cpp", "#include \"player/player_controller.h\"\n#include \"audio/audio_player.h\"\n");
    write("src/player/player_controller.cpp", "#include \"game/game_controller.h\"\n#include \"level/gate.h\"\n");
    write("src/ui/menu.cpp", "#include \"backends/window_backend.h\"\n  #  include <imgui.h>\n#include <vector>\n");
    write("src/content/scene.cpp", "#include \"app/options.h\"\n#include \"ui/menu.h\"\n");
    write("src/backends/window.cpp", "#include <SDL.h>\n#include \"platform/scene.h\"\n");
    write("src/app/main.cpp", "#include \"backends/window.h\"\n#include \"content/scene.h\"\n");
    const std::vector<Violation> expected = {
        {"src/content/scene.cpp", "app/options.h"},
        {"src/level/gate.cpp", "player/player_controller.h"},
        {"src/platform/scene.cpp", "SDL.h"},
        {"src/platform/scene.cpp", "game/game_controller.h"},
        {"src/ui/menu.cpp", "backends/window_backend.h"},
        {"src/ui/menu.cpp", "imgui.h"},
    };
    EXPECT_EQ(Describe(CheckTree(root)), Describe(expected));
    fs::remove_all(root);
}

}  // namespace
