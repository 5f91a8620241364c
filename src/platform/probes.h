#pragma once
// Named values that scripted runs print and set ("player.water", "prefs.Gold").
// Components register what they can tell; a name is looked up exactly first, then by
// the longest registered prefix ending in '.' ("prefs." handles "prefs.Gold").
#include <functional>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace rw {

// A float as a probe prints it: to float precision (0.1f prints 0.1, not 0.10000000149).
nlohmann::json ProbeFloat(float value);
// Whether a value set on a probe is a finite number that a float can hold.
bool IsFloat(const nlohmann::json& value);

class Probes {
public:
    using Getter = std::function<nlohmann::json(const std::string& name)>;
    // Returns an empty string on success, else what is wrong with the value.
    using Setter = std::function<std::string(const std::string& name, const nlohmann::json& value)>;

    // Which names a prefix ("prefs.") answers to; without one, every name under it.
    using Accepts = std::function<bool(const std::string& name)>;

    void Add(const std::string& name, Getter get, Setter set = {}, Accepts accepts = {});
    void Remove(const std::string& name);
    bool Knows(const std::string& name) const { return Find(name) != nullptr; }
    bool Settable(const std::string& name) const;
    // The value, or nullopt for an unknown name.
    std::optional<nlohmann::json> Get(const std::string& name) const;
    // Empty on success; otherwise a one-line reason.
    std::string Set(const std::string& name, const nlohmann::json& value);
    // Told of every value set, after it has been taken.
    std::function<void(const std::string& name, const nlohmann::json& value)> onSet;

private:
    struct Entry {
        Getter get;
        Setter set;
        Accepts accepts;
    };
    const Entry* Find(const std::string& name) const;
    std::map<std::string, Entry> entries_;
};

}  // namespace rw
