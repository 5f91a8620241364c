// The fuzz targets' driver where clang's libFuzzer is not installed: it takes the same
// arguments scripts/fuzz gives libFuzzer (-max_total_time=S, -dict=FILE, -seed=N,
// corpus folders), runs every corpus file, then mutated copies of them (byte flips,
// cuts, repeats, dictionary words, splices) until the time is up. Without coverage
// feedback it finds less than libFuzzer in the same time, but it runs the same checks
// under the same sanitizers, and an input that crashes is written to crash-N (after
// -artifact_prefix).
#include <sanitizer/common_interface_defs.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

std::string current;  // the input being run, for the crash file
std::string artifactPrefix;

void WriteCrash() {
    const std::string name = artifactPrefix + "crash-" + std::to_string(std::hash<std::string>{}(current));
    std::ofstream(name, std::ios::binary) << current;
    std::fprintf(stderr, "harness: the input is in %s\n", name.c_str());
}

void Run(const std::string& input) {
    current = input;
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

// One word of a libFuzzer dictionary line: name="text" with \" \\ and \xNN escapes.
bool DictWord(const std::string& line, std::string& word) {
    const auto open = line.find('"'), close = line.rfind('"');
    if (line.empty() || line[0] == '#' || open == std::string::npos || close <= open) return false;
    word.clear();
    for (std::size_t i = open + 1; i < close; ++i) {
        if (line[i] != '\\' || i + 1 >= close) {
            word += line[i];
        } else if (line[i + 1] == 'x' && i + 3 < close) {
            word += static_cast<char>(std::stoi(line.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            word += line[++i];
        }
    }
    return true;
}

std::string Mutate(std::string s, const std::vector<std::string>& pool, const std::vector<std::string>& dict,
                   std::mt19937_64& rng) {
    auto pick = [&](std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(rng() % n); };
    for (int m = 1 + static_cast<int>(pick(4)); m > 0; --m) {
        const std::size_t at = pick(s.size() + 1);
        switch (pick(7)) {
            case 0: if (!s.empty()) s[pick(s.size())] ^= static_cast<char>(1u << pick(8)); break;
            case 1: s.insert(at, 1, static_cast<char>(pick(256))); break;
            case 2: if (at < s.size()) s.erase(at, 1 + pick(std::min<std::size_t>(16, s.size() - at))); break;
            case 3: if (!dict.empty()) s.insert(at, dict[pick(dict.size())]); break;
            case 4: if (at < s.size()) s.insert(at, s.substr(at, 1 + pick(32))); break;
            case 5: {
                const std::string& o = pool[pick(pool.size())];
                const std::size_t from = pick(o.size() + 1);
                s = s.substr(0, at) + o.substr(from);
                break;
            }
            default: if (!s.empty()) s[pick(s.size())] = "{}[]\",:0-1e9"[pick(12)]; break;
        }
    }
    return s.size() > 65536 ? s.substr(0, 65536) : s;
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 10;
    std::uint64_t seed = std::random_device{}();
    std::vector<std::string> pool, dict;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("-max_total_time=", 0) == 0) {
            seconds = std::stod(a.substr(16));
        } else if (a.rfind("-artifact_prefix=", 0) == 0) {
            artifactPrefix = a.substr(17);
        } else if (a.rfind("-seed=", 0) == 0) {
            seed = std::stoull(a.substr(6));
        } else if (a.rfind("-dict=", 0) == 0) {
            std::ifstream in(a.substr(6));
            std::string word;
            for (std::string line; std::getline(in, line);)
                if (DictWord(line, word)) dict.push_back(word);
        } else if (a.rfind("-", 0) == 0) {
            continue;  // libFuzzer options this driver has no use for
        } else {
            std::error_code ec;
            for (const auto& e : std::filesystem::recursive_directory_iterator(a, ec)) {
                if (!e.is_regular_file()) continue;
                std::ifstream in(e.path(), std::ios::binary);
                std::stringstream text;
                text << in.rdbuf();
                pool.push_back(text.str());
            }
        }
    }
    if (pool.empty()) pool.push_back("{}");
    __sanitizer_set_death_callback(WriteCrash);

    const auto start = std::chrono::steady_clock::now();
    std::mt19937_64 rng(seed);
    long long runs = 0;
    for (const std::string& s : pool) Run(s), ++runs;
    const std::size_t shipped = pool.size();
    while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds) {
        for (int k = 0; k < 64; ++k) {
            std::string s = Mutate(pool[rng() % pool.size()], pool, dict, rng);
            Run(s);
            ++runs;
            // Keep a few mutants so that mutations can build on each other.
            if (rng() % 64 == 0) {
                if (pool.size() < shipped + 2000) pool.push_back(std::move(s));
                else pool[shipped + rng() % 2000] = std::move(s);
            }
        }
    }
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("Done %lld runs in %.0f second(s)\n", runs, took);
    return 0;
}
