#include "platform/log.h"

#include <cstdio>

namespace rw::log {
namespace {
Sink& CurrentSink() {
    static Sink sink;
    return sink;
}
bool& Echo() {
    static bool echo = true;
    return echo;
}
}  // namespace

void Write(Level level, std::string_view message) {
    if (Echo()) {
        const char* prefix = level == Level::Error ? "error: " : level == Level::Warning ? "warning: " : "";
        std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(message.size()), message.data());
    }
    if (auto& sink = CurrentSink()) sink(level, message);
}

Sink SetSink(Sink sink) {
    Sink old = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return old;
}

void SetEcho(bool on) { Echo() = on; }

}  // namespace rw::log
