#pragma once
// The runtime's log: one line per message, to stderr and to an optional sink.
#include <functional>
#include <string>
#include <string_view>

namespace rw::log {

enum class Level { Info, Warning, Error };

void Write(Level level, std::string_view message);
inline void Info(std::string_view m) { Write(Level::Info, m); }
inline void Warning(std::string_view m) { Write(Level::Warning, m); }
inline void Error(std::string_view m) { Write(Level::Error, m); }

// Receives every line; the previous sink is returned so tests can restore it.
using Sink = std::function<void(Level, std::string_view)>;
Sink SetSink(Sink sink);
// Whether lines also go to stderr (on by default).
void SetEcho(bool on);

}  // namespace rw::log
