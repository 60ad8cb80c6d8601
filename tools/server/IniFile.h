#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace blockdock::server {

// A small INI file: "[section]" lines and "key=value" lines; ";" and "#" start comments.
// Section and key names are matched case-insensitively; values keep their text, trimmed.
class IniFile {
public:
    [[nodiscard]] static std::optional<IniFile> Load(const std::filesystem::path& file);
    [[nodiscard]] static IniFile Parse(const std::string& text);

    [[nodiscard]] std::string value(const std::string& section, const std::string& key,
                                    const std::string& fallback = {}) const;

private:
    std::map<std::string, std::string> values_;  // "section\nkey", both lower-cased
};

}  // namespace blockdock::server
