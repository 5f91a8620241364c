// The preferences file as the game finds it at start: whatever is read either loads
// or is set aside whole, and what loads saves and reads back to as many values.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/log.h"
#include "platform/prefs.h"

namespace fs = std::filesystem;

namespace {
fs::path MakeFolder() {
    fs::path f = fs::temp_directory_path() / ("rw-fuzz-prefs-" + std::to_string(::getpid()));
    fs::create_directories(f);
    rw::log::SetEcho(false);
    return f;
}
const fs::path& Folder() {
    static const fs::path folder = MakeFolder();
    return folder;
}
struct RemoveAtExit {
    ~RemoveAtExit() {
        std::error_code ec;
        fs::remove_all(Folder(), ec);
    }
} removeAtExit;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path file = Folder() / "p.json";
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(Folder(), ec)) fs::remove(e.path(), ec);
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    rw::PreferencesStore store(file);
    if (!store.setAside().empty()) {
        if (fs::exists(file) || !fs::exists(store.setAside())) std::abort();  // moved aside, whole
        return 0;
    }
    if (!store.Save()) std::abort();
    rw::PreferencesStore again(file);
    if (!again.setAside().empty() || again.size() != store.size()) std::abort();
    return 0;
}
