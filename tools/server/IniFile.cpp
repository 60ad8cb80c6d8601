/*
 * Reads INI text into one flat map whose keys join the lower-cased section name, a newline and the
 * lower-cased key, so value() needs a single find. Load reads the whole file and passes its text
 * to Parse, which walks it line by line and remembers the last section header seen.
 */
#include "IniFile.h"

#include <fstream>
#include <sstream>

namespace blockdock::server {
namespace {

std::string Trim(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Lowers ASCII letters only; other bytes, such as those of UTF-8 names, are kept as they are, so
// non-ASCII letters of different case stay distinct.
std::string Lower(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

}  // namespace

std::optional<IniFile> IniFile::Load(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str());
}

IniFile IniFile::Parse(const std::string& text)
{
    IniFile ini;
    // A three-byte leading marker is dropped before splitting, so it cannot stick to the first
    // section name.
    std::istringstream lines(text.starts_with("\xEF\xBB\xBF") ? text.substr(3) : text);
    std::string line;
    std::string section;
    while (std::getline(lines, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line.front() == '[' && line.back() == ']') {
            section = Lower(Trim(line.substr(1, line.size() - 2)));
            continue;
        }
        // Splits at the first "=", so "a=b=c" gives key "a" and value "b=c"; lines before any
        // header go under the empty section, and a repeated key keeps its last value.
        const auto equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        ini.values_[section + '\n' + Lower(Trim(line.substr(0, equals)))] = Trim(line.substr(equals + 1));
    }
    return ini;
}

std::string IniFile::value(const std::string& section, const std::string& key, const std::string& fallback) const
{
    const auto found = values_.find(Lower(section) + '\n' + Lower(key));
    return found == values_.end() ? fallback : found->second;
}

}  // namespace blockdock::server
