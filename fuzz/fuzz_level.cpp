// A level file as --level or content/levels hands it over: a good level writes out and
// reads back; a bad one is a one-line error.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "level/level_data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    rw::LevelParse p = rw::ParseLevel(text, "fuzz.json");
    if (!p.level) {
        if (p.error.empty() || p.error.find('\n') != std::string::npos) std::abort();
        return 0;
    }
    if (!rw::ParseLevel(rw::SerializeLevel(*p.level), "fuzz.json").level) std::abort();
    return 0;
}
