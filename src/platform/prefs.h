#pragma once
// The persistent preferences store: typed integer and float values under text keys
// (compared exactly). Reads take a default; writes change memory at once and reach
// the file only on Save, which replaces the file atomically.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <variant>

namespace rw {

class PreferencesStore {
public:
    PreferencesStore() = default;  // in memory only; Save does nothing
    // Reads `file` if it exists. A file that parses as no preferences file is damage:
    // it is moved aside (its new name is logged) and the store starts empty. A file
    // that cannot be read at all (no permission, an I/O error) or is not a regular
    // file is left alone: one line, the store starts empty and Save refuses to write
    // over it. Either way no progress is erased. A symbolic link is followed.
    explicit PreferencesStore(std::filesystem::path file);

    std::int32_t GetInt(const std::string& key, std::int32_t fallback = 0) const;
    float GetFloat(const std::string& key, float fallback = 0.0f) const;
    void SetInt(const std::string& key, std::int32_t value);
    void SetFloat(const std::string& key, float value);
    bool HasKey(const std::string& key) const { return values_.contains(key); }
    std::size_t size() const { return values_.size(); }
    // Every value by key, for a copy of the store (a recording's starting point).
    const std::map<std::string, std::variant<std::int32_t, float>, std::less<>>& values() const { return values_; }

    // Writes every value; false (and one log line) if the file could not be written.
    // The file (or a link's target) is replaced whole, and only if it is a regular file.
    bool Save();
    const std::filesystem::path& file() const { return file_; }
    // Where a damaged file was moved, if one was.
    const std::filesystem::path& setAside() const { return setAside_; }

private:
    void Load();
    void SetAside(const std::string& reason);
    void Refuse(const std::string& reason);

    using Value = std::variant<std::int32_t, float>;
    std::map<std::string, Value, std::less<>> values_;
    std::filesystem::path file_;
    std::filesystem::path setAside_;
    std::string refused_;  // why this session must not save over the file
};

}  // namespace rw
