#include "platform/prefs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/log.h"

namespace rw {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {
constexpr int kFormatVersion = 1;

bool WriteAll(int fd, const std::string& data) {
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}
}  // namespace

PreferencesStore::PreferencesStore(fs::path file) : file_(std::move(file)) { Load(); }

std::int32_t PreferencesStore::GetInt(const std::string& key, std::int32_t fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    if (auto* v = std::get_if<std::int32_t>(&it->second)) return *v;
    return fallback;
}

float PreferencesStore::GetFloat(const std::string& key, float fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    if (auto* v = std::get_if<float>(&it->second)) return *v;
    return fallback;
}

void PreferencesStore::SetInt(const std::string& key, std::int32_t value) { values_[key] = value; }
void PreferencesStore::SetFloat(const std::string& key, float value) {
    // The file could not carry it back: saved, it would read as damage on the next start.
    if (!std::isfinite(value)) {
        log::Error("preferences: \"" + key + "\" must be a finite number; kept as it was");
        return;
    }
    values_[key] = value;
}

void PreferencesStore::Load() {
    std::error_code ec;
    if (file_.empty() || !fs::exists(file_, ec)) return;
    if (!fs::is_regular_file(file_, ec)) {
        log::Error("preferences file " + file_.string() + " is not a file; running on defaults");
        return;
    }
    std::ifstream in(file_, std::ios::binary);
    if (!in) {
        SetAside("it cannot be read");
        return;
    }
    std::stringstream text;
    text << in.rdbuf();
    in.close();

    json doc = json::parse(text.str(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        SetAside("it is not valid JSON");
        return;
    }
    auto version = doc.find("version");
    auto ints = doc.find("ints");
    auto floats = doc.find("floats");
    if (version == doc.end() || !version->is_number_integer() || version->get<long long>() != kFormatVersion ||
        ints == doc.end() || !ints->is_object() || floats == doc.end() || !floats->is_object()) {
        SetAside("its layout is not a preferences file");
        return;
    }
    decltype(values_) loaded;
    for (auto& [key, v] : ints->items()) {
        const bool fits = v.is_number_unsigned() ? v.get<std::uint64_t>() <= INT32_MAX
                          : v.is_number_integer()  ? v.get<std::int64_t>() >= INT32_MIN && v.get<std::int64_t>() <= INT32_MAX
                                                   : false;
        if (!fits) {
            SetAside("the integer \"" + key + "\" is damaged");
            return;
        }
        loaded[key] = static_cast<std::int32_t>(v.get<long long>());
    }
    for (auto& [key, v] : floats->items()) {
        const double d = v.is_number() ? v.get<double>() : NAN;
        if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) {  // a float holds it, or it is damaged
            SetAside("the float \"" + key + "\" is damaged");
            return;
        }
        loaded[key] = static_cast<float>(d);
    }
    values_ = std::move(loaded);
}

void PreferencesStore::SetAside(const std::string& reason) {
    auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
    fs::path target = file_;
    target += ".damaged-" + std::to_string(stamp);
    for (int n = 1; fs::exists(target); ++n) {
        target = file_;
        target += ".damaged-" + std::to_string(stamp) + "-" + std::to_string(n);
    }
    std::error_code ec;
    fs::rename(file_, target, ec);
    if (ec) {
        log::Error("preferences file " + file_.string() + " is damaged (" + reason +
                   ") and could not be moved aside (" + ec.message() + "); running on defaults");
        return;
    }
    setAside_ = target;
    log::Error("preferences file " + file_.string() + " is damaged (" + reason + "); kept as " +
               target.string() + ", running on defaults");
}

bool PreferencesStore::Save() {
    if (file_.empty()) return true;
    json ints = json::object(), floats = json::object();
    for (auto& [key, v] : values_) {
        if (auto* i = std::get_if<std::int32_t>(&v))
            ints[key] = *i;
        else
            floats[key] = std::get<float>(v);
    }
    json doc = {{"version", kFormatVersion}, {"ints", ints}, {"floats", floats}};
    std::string data = doc.dump(1) + "\n";

    // Write a sibling, flush it to the disk, then rename it over the old file: a
    // process killed at any moment leaves either the old or the new file whole.
    std::error_code ec;
    if (file_.has_parent_path()) fs::create_directories(file_.parent_path(), ec);
    fs::path tmp = file_;
    tmp += ".tmp";
    auto fail = [&](const char* what) {
        log::Error("could not save preferences to " + file_.string() + ": " + what + " (" +
                   std::strerror(errno) + ")");
        return false;
    };
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail("cannot create the temporary file");
    bool ok = WriteAll(fd, data) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
        int saved = errno;
        ::unlink(tmp.c_str());
        errno = saved;
        return fail("cannot write the temporary file");
    }
    if (::rename(tmp.c_str(), file_.c_str()) != 0) {
        int saved = errno;
        ::unlink(tmp.c_str());
        errno = saved;
        return fail("cannot replace the file");
    }
    // Make the rename itself durable.
    if (file_.has_parent_path()) {
        int dir = ::open(file_.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }
    return true;
}

}  // namespace rw
