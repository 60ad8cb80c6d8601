// Build tool: reads Unihan_Readings.txt on standard input and writes the C++ source of the tables
// PinyinReadingsData.h declares to the file named by its argument. Every reading of kMandarin,
// kHanyuPinyin and kXHC1983 counts, without tones, with "v" for ü. Anything unexpected in the
// data stops the build rather than leaving characters without readings.

#include "PinyinReadingsData.h"

#include <QString>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace blockdock::pinyin_data;

[[noreturn]] void Fail(std::size_t line, const std::string& why)
{
    std::cerr << "make_pinyin_readings: line " << line << ": " << why << '\n';
    std::exit(1);
}

// One reading as the tables keep it: "lǜ" becomes "lv", "ê̄" becomes "e".
std::string Toneless(std::string_view reading, std::size_t line)
{
    static const std::map<char16_t, char> kFolded = {
        {u'à', 'a'}, {u'á', 'a'}, {u'ā', 'a'}, {u'ǎ', 'a'}, {u'è', 'e'}, {u'é', 'e'}, {u'ē', 'e'}, {u'ě', 'e'},
        {u'ê', 'e'}, {u'ế', 'e'}, {u'ề', 'e'}, {u'ì', 'i'}, {u'í', 'i'}, {u'ī', 'i'}, {u'ǐ', 'i'}, {u'ò', 'o'},
        {u'ó', 'o'}, {u'ō', 'o'}, {u'ǒ', 'o'}, {u'ù', 'u'}, {u'ú', 'u'}, {u'ū', 'u'}, {u'ǔ', 'u'}, {u'ü', 'v'},
        {u'ǖ', 'v'}, {u'ǘ', 'v'}, {u'ǚ', 'v'}, {u'ǜ', 'v'}, {u'ń', 'n'}, {u'ň', 'n'}, {u'ǹ', 'n'}, {u'ḿ', 'm'},
    };
    std::string letters;
    for (const QChar unit : QString::fromUtf8(reading.data(), static_cast<qsizetype>(reading.size()))) {
        const char16_t c = unit.unicode();
        if (c >= u'a' && c <= u'z') {
            letters += static_cast<char>(c);
        } else if (c == 0x300 || c == 0x301 || c == 0x304 || c == 0x30c) {
            // A combining tone mark, as in "m̀" and "ê̄".
        } else if (const auto folded = kFolded.find(c); folded != kFolded.end()) {
            letters += folded->second;
        } else {
            Fail(line, "unexpected character in reading \"" + std::string(reading) + '"');
        }
    }
    if (letters.empty() || letters.size() > 7)
        Fail(line, "reading \"" + std::string(reading) + "\" has no letters or too many");
    return letters;
}

// The readings a field's value lists: "de dì" (kMandarin), "10420.120:dì,de" (kHanyuPinyin),
// "0224.030:de 0235.050*:dì" (kXHC1983).
std::vector<std::string> ReadingsOfField(const std::string& field, const std::string& value, std::size_t line)
{
    std::vector<std::string> readings;
    std::istringstream entries(value);
    for (std::string entry; entries >> entry;) {
        std::string_view list = entry;
        if (field != "kMandarin") {
            const std::size_t colon = list.find(':');
            if (colon == std::string_view::npos)
                Fail(line, "no ':' in " + entry);
            list.remove_prefix(colon + 1);
        }
        while (!list.empty()) {
            const std::size_t comma = std::min(list.find(','), list.size());
            readings.push_back(Toneless(list.substr(0, comma), line));
            list.remove_prefix(std::min(comma + 1, list.size()));
        }
    }
    return readings;
}

struct Character {
    std::vector<std::string> mandarin;  // the usual reading first
    std::vector<std::string> others;
};

std::string ArrayOf(const std::vector<std::uint16_t>& values)
{
    std::string text;
    for (std::size_t i = 0; i < values.size(); ++i)
        text += std::to_string(values[i]) + (i % 24 == 23 ? ",\n" : ",");
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: make_pinyin_readings OUTPUT.cpp < Unihan_Readings.txt\n";
        return 2;
    }
    std::map<char32_t, Character> characters;
    std::size_t lineNumber = 0;
    for (std::string line; std::getline(std::cin, line);) {
        ++lineNumber;
        if (line.rfind("U+", 0) != 0)
            continue;
        const std::size_t tab1 = line.find('\t');
        const std::size_t tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
        if (tab2 == std::string::npos)
            Fail(lineNumber, "not three fields");
        const std::string field = line.substr(tab1 + 1, tab2 - tab1 - 1);
        if (field != "kMandarin" && field != "kHanyuPinyin" && field != "kXHC1983")
            continue;
        const char32_t code = static_cast<char32_t>(std::stoul(line.substr(2, tab1 - 2), nullptr, 16));
        if (code >= kCodeLimit)
            Fail(lineNumber, "code point beyond the table");
        Character& character = characters[code];
        for (std::string& reading : ReadingsOfField(field, line.substr(tab2 + 1), lineNumber))
            (field == "kMandarin" ? character.mandarin : character.others).push_back(std::move(reading));
    }
    // Fewer would mean a truncated or wrong input, not a smaller Unicode.
    if (characters.size() < 40000)
        Fail(lineNumber, "only " + std::to_string(characters.size()) + " characters with readings");

    std::map<std::string, std::uint16_t> syllableIds;
    std::vector<std::string> syllables;
    std::map<std::vector<std::uint16_t>, std::uint16_t> setIds;
    std::vector<std::uint16_t> setEnd{0};
    std::vector<std::uint16_t> setSyllables;
    std::map<char32_t, std::uint16_t> setOf;
    for (const auto& [code, character] : characters) {
        std::vector<std::uint16_t> set;
        for (const auto* list : {&character.mandarin, &character.others}) {
            for (const std::string& reading : *list) {
                auto [it, added] = syllableIds.emplace(reading, static_cast<std::uint16_t>(syllables.size()));
                if (added)
                    syllables.push_back(reading);
                if (std::find(set.begin(), set.end(), it->second) == set.end())
                    set.push_back(it->second);
            }
        }
        auto [it, added] = setIds.emplace(set, static_cast<std::uint16_t>(setEnd.size()));
        if (added) {
            setSyllables.insert(setSyllables.end(), set.begin(), set.end());
            setEnd.push_back(static_cast<std::uint16_t>(setSyllables.size()));
        }
        setOf[code] = it->second;
        if (setSyllables.size() > 0xffff || setEnd.size() > 0xffff)
            Fail(lineNumber, "reading sets overflow 16 bits");
    }

    std::vector<std::uint16_t> pageOf(kCodeLimit >> kPageBits, 0);
    std::vector<std::vector<std::uint16_t>> pages;
    for (const auto& [code, set] : setOf) {
        std::uint16_t& page = pageOf[code >> kPageBits];
        if (page == 0) {
            pages.emplace_back(1u << kPageBits, 0);
            page = static_cast<std::uint16_t>(pages.size());
        }
        pages[page - 1u][code & ((1u << kPageBits) - 1)] = set;
    }

    std::ostringstream out;
    out << "// Written by blockdock_make_pinyin_readings from Unihan_Readings.txt: do not edit.\n"
           "#include \"PinyinReadingsData.h\"\n\nnamespace blockdock::pinyin_data {\n\n";
    out << "const char kSyllables[][8] = {\n";
    for (std::size_t i = 0; i < syllables.size(); ++i)
        out << '"' << syllables[i] << (i % 16 == 15 ? "\",\n" : "\",");
    out << "};\n\nconst std::uint16_t kPageOf[kCodeLimit >> kPageBits] = {\n" << ArrayOf(pageOf) << "};\n\n";
    out << "const std::uint16_t kPages[][1 << kPageBits] = {\n";
    for (const auto& page : pages)
        out << "{\n" << ArrayOf(page) << "},\n";
    out << "};\n\nconst std::uint16_t kSetEnd[] = {\n" << ArrayOf(setEnd) << "};\n\n";
    out << "const std::uint16_t kSetSyllables[] = {\n" << ArrayOf(setSyllables) << "};\n\n} // namespace blockdock::pinyin_data\n";

    std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
    file << out.str();
    file.close();
    if (!file) {
        std::cerr << "make_pinyin_readings: cannot write " << argv[1] << '\n';
        return 1;
    }
    return 0;
}
