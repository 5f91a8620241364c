#include "platform/prefs.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/json_read.h"
#include "platform/log.h"

namespace rw {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {
constexpr int kFormatVersion = 1;
// Far above the fifty-odd keys the game writes; a bigger file is not one of ours.
constexpr std::size_t kMaxFileBytes = 1 << 20;
constexpr const char* kTempMark = ".tmp-";

// Where a save of `file` goes: the file itself, or the end of its chain of links.
fs::path FollowLinks(const fs::path& file, std::string& why) {
    std::error_code ec;
    fs::path at = file;
    for (int hops = 0; fs::is_symlink(at, ec); ++hops) {
        if (hops == 32) {
            why = "too many symbolic links";
            return {};
        }
        fs::path next = fs::read_symlink(at, ec);
        if (ec) {
            why = "cannot read the link (" + ec.message() + ")";
            return {};
        }
        at = next.is_absolute() ? next : at.parent_path() / next;
    }
    return at;
}

// Temporary files of saves that were killed half-way: their process is gone, so
// nothing will ever rename them.
void RemoveDeadTemporaries(const fs::path& target) {
    std::error_code ec;
    const std::string prefix = target.filename().string() + kTempMark;
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with(prefix)) continue;
        const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
        if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) fs::remove(it->path(), ec);
    }
}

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

namespace {
// Whole file or the reason it could not be read; a read that fails is not damage.
bool ReadWhole(const fs::path& file, std::string& text, std::string& why) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    char buf[16384];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            why = std::strerror(errno);
            ::close(fd);
            return false;
        }
        text.append(buf, static_cast<std::size_t>(n));
        if (text.size() > kMaxFileBytes) {
            ::close(fd);
            text.clear();
            why = "it is larger than " + std::to_string(kMaxFileBytes / 1024) + " KB";
            return false;
        }
    }
    ::close(fd);
    return true;
}
}  // namespace

void PreferencesStore::Load() {
    std::error_code ec;
    if (file_.empty() || !fs::exists(file_, ec)) {
        if (ec) Refuse("its folder cannot be read (" + ec.message() + ")");
        return;
    }
    if (!fs::is_regular_file(file_, ec)) {
        Refuse("it is not a regular file");
        return;
    }
    std::string unused;
    if (fs::path target = FollowLinks(file_, unused); !target.empty()) RemoveDeadTemporaries(target);
    std::string text, why;
    if (!ReadWhole(file_, text, why)) {
        Refuse("it cannot be read (" + why + ")");
        return;
    }

    std::string error;
    json doc;
    if (!ParseJson(text, doc, error) || !doc.is_object()) {
        SetAside(error.empty() ? "it is not a JSON object" : "it is " + error);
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

// The file is there but is not ours to replace: run on defaults and keep away from it.
void PreferencesStore::Refuse(const std::string& reason) {
    refused_ = reason;
    log::Error("preferences file " + file_.string() + ": " + reason +
               "; running on defaults and saving nothing over it");
}

void PreferencesStore::SetAside(const std::string& reason) {
    auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
    // Behind a link the damaged file is its target: the link stays for the next save.
    std::string unused;
    fs::path from = FollowLinks(file_, unused);
    if (from.empty()) from = file_;
    fs::path target = from;
    target += ".damaged-" + std::to_string(stamp);
    for (int n = 1; fs::exists(target); ++n) {
        target = from;
        target += ".damaged-" + std::to_string(stamp) + "-" + std::to_string(n);
    }
    std::error_code ec;
    fs::rename(from, target, ec);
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

    auto fail = [&](const std::string& what) {
        log::Error("could not save preferences to " + file_.string() + ": " + what);
        return false;
    };
    if (!refused_.empty()) return fail(refused_);
    // A link is followed: its target gets the save, so the link keeps working.
    std::error_code ec;
    std::string why;
    const fs::path target = FollowLinks(file_, why);
    if (target.empty()) return fail(why);
    if (fs::exists(target, ec) && !fs::is_regular_file(target, ec)) return fail("it is not a regular file");

    // Write a sibling of the target, flush it to the disk, then rename it over the old
    // file: a process killed at any moment leaves either the old or the new file whole.
    // The sibling's name is this process's own, so two games on one store never write
    // into each other's half-written file; the last completed save wins.
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    static std::atomic<unsigned> serial{0};
    fs::path tmp = target;
    tmp += kTempMark + std::to_string(::getpid()) + "-" + std::to_string(serial++);
    auto failErrno = [&](const char* what) { return fail(std::string(what) + " (" + std::strerror(errno) + ")"); };
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return failErrno("cannot create the temporary file");
    bool ok = WriteAll(fd, data) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
        int saved = errno;
        ::unlink(tmp.c_str());
        errno = saved;
        return failErrno("cannot write the temporary file");
    }
    if (::rename(tmp.c_str(), target.c_str()) != 0) {
        int saved = errno;
        ::unlink(tmp.c_str());
        errno = saved;
        return failErrno("cannot replace the file");
    }
    // Make the rename itself durable.
    if (target.has_parent_path()) {
        int dir = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }
    return true;
}

}  // namespace rw
