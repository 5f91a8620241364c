/*
 * Registers named getters and setters and routes reads and writes to them. Get, Set and Settable
 * go through Find, which settles on one entry. Failed writes come back as text, and onSet hears
 * just the writes a setter took.
 */
#include "platform/probes.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace rw {

nlohmann::json ProbeFloat(float value) {
    // JSON has no infinity or NaN, so these become null.
    if (!std::isfinite(value)) return nullptr;
    char buf[32];
    // Seven digits are for display, not an exact round trip: 16777216 prints as 1.677722e+07 and
    // comes back as 16777220.
    std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(value));
    return std::strtod(buf, nullptr);
}

bool IsFloat(const nlohmann::json& value) {
    if (!value.is_number()) return false;
    const double d = value.get<double>();
    return std::isfinite(d) && std::fabs(d) <= std::numeric_limits<float>::max();
}

void Probes::Add(const std::string& name, Getter get, Setter set, Accepts accepts) {
    entries_[name] = Entry{std::move(get), std::move(set), std::move(accepts)};
}

void Probes::Remove(const std::string& name) { entries_.erase(name); }

const Probes::Entry* Probes::Find(const std::string& name) const {
    // A refusal by accepts ends the search: the name is then unknown, even if a shorter prefix
    // would take it.
    auto answers = [&name](const Entry& e) { return !e.accepts || e.accepts(name) ? &e : nullptr; };
    if (auto it = entries_.find(name); it != entries_.end()) return answers(it->second);
    // Longest prefix ending in '.' that the name starts with.
    for (std::size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0; dot = name.rfind('.', dot - 1)) {
        if (auto it = entries_.find(name.substr(0, dot + 1)); it != entries_.end()) return answers(it->second);
        if (dot == 0) break;
    }
    return nullptr;
}

bool Probes::Settable(const std::string& name) const {
    const Entry* e = Find(name);
    return e && e->set;
}

std::optional<nlohmann::json> Probes::Get(const std::string& name) const {
    const Entry* e = Find(name);
    if (!e) return std::nullopt;
    return e->get(name);
}

std::string Probes::Set(const std::string& name, const nlohmann::json& value) {
    const Entry* e = Find(name);
    if (!e) return "unknown probe \"" + name + "\"";
    if (!e->set) return "probe \"" + name + "\" cannot be set";
    std::string error = e->set(name, value);
    if (error.empty() && onSet) onSet(name, value);
    return error;
}

}  // namespace rw
