/*
 * Writes each message as a single line to stderr, with a prefix for its level, and to an optional
 * sink. Debug messages are dropped before either unless switched on, and turning the echo off
 * leaves the sink working. The settings are function-local statics, built on first use, so logging
 * works even during static initialisation.
 */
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
bool& DebugFlag() {
    static bool on = false;
    return on;
}
}  // namespace

std::string OneLine(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        // Bytes from 0x80 up pass through, which keeps UTF-8 text intact; a control byte such as
        // 0x1b becomes the four characters \x1b.
        if (u >= 0x20 && u != 0x7f) {
            out += c;
            continue;
        }
        switch (c) {
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default: {
                static const char* hex = "0123456789abcdef";
                out += "\\x";
                out += hex[u >> 4];
                out += hex[u & 15];
            }
        }
    }
    return out;
}

void Write(Level level, std::string_view message) {
    if (level == Level::Debug && !DebugFlag()) return;
    const std::string line = OneLine(message);
    if (Echo()) {
        const char* prefix = level == Level::Error     ? "error: "
                             : level == Level::Warning ? "warning: "
                             : level == Level::Debug   ? "debug: "
                                                       : "";
        std::fprintf(stderr, "%s%s\n", prefix, line.c_str());
    }
    if (auto& sink = CurrentSink()) sink(level, line);
}

// Returns the previous sink so that a caller can put it back; an empty one turns delivery off.
Sink SetSink(Sink sink) {
    Sink old = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return old;
}

void SetEcho(bool on) { Echo() = on; }
void SetDebug(bool on) { DebugFlag() = on; }
bool DebugOn() { return DebugFlag(); }

}  // namespace rw::log
