#pragma once
// The runtime's log: one line per message, to stderr and to an optional sink.
#include <functional>
#include <string>
#include <string_view>

namespace rw::log {

// Debug lines are for developers at work and are dropped unless turned on.
enum class Level { Debug, Info, Warning, Error };

void Write(Level level, std::string_view message);
inline void Debug(std::string_view m) { Write(Level::Debug, m); }
inline void Info(std::string_view m) { Write(Level::Info, m); }
inline void Warning(std::string_view m) { Write(Level::Warning, m); }
inline void Error(std::string_view m) { Write(Level::Error, m); }

// Receives every line that is written; the previous sink is returned so tests can restore it.
using Sink = std::function<void(Level, std::string_view)>;
Sink SetSink(Sink sink);
// Whether lines also go to stderr (on by default).
void SetEcho(bool on);
// Whether debug lines are written (off by default).
void SetDebug(bool on);
bool DebugOn();

// `text` with its control characters written as escapes (\n, \t, \x1b ...), so that
// a name taken from a file cannot break a message into several lines or drive the
// terminal. Every line of the log goes through it.
std::string OneLine(std::string_view text);

}  // namespace rw::log
