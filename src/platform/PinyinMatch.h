#pragma once
// Pinyin matching of names, for users who type pinyin without switching the input method, shared
// by the panel's local search and the reference server's search.
//
// A name is read as a row of units: each Han character with readings (every reading counts:
// 长 is "chang" and "zhang"), each other letter or digit as itself, ASCII letters lower-cased,
// full-width ASCII as ASCII and "ü" as "v"; spaces, punctuation and symbols are left out. A query is
// read the same way, with "u:" as "v" too. The query matches when it spells a run of consecutive
// units from the start of one: a Han character of the name by its own character, or by one of its
// readings as the whole syllable, its first letter or its "zh"/"ch"/"sh" initial; the last unit
// the query reaches may also take any start of a reading ("canzh" finds 餐桌). Other units match
// only themselves. So "cz", "canzhuo", "czhuo", "canzy", "can zhuo", "餐z", "lvzhi" and "src1800"
// find what they spell, while "hua" does not match inside "chuang".

#include <QStringView>

#include <cstdint>
#include <string_view>
#include <vector>

namespace blockdock {

// What a name can match, in 64 bits: a query can only match a name whose signature holds all of
// the query's (PinyinQuery::matches tests it before reading the name). Made once per name.
[[nodiscard]] std::uint64_t PinyinSignature(QStringView name);
[[nodiscard]] std::uint64_t PinyinSignature(std::string_view utf8Name);

class PinyinQuery {
public:
    // Texts of more than kMaxUnits units match nothing by pinyin: no name spells that much.
    static constexpr std::size_t kMaxUnits = 256;

    explicit PinyinQuery(QStringView text);

    // No units (only spaces and punctuation), or too many: nothing matches.
    [[nodiscard]] bool isEmpty() const { return units_.empty(); }

    // The name spells the query; signature is the name's PinyinSignature.
    [[nodiscard]] bool matches(QStringView name, std::uint64_t signature) const;
    [[nodiscard]] bool matches(std::string_view utf8Name, std::uint64_t signature) const;

private:
    std::vector<char32_t> units_;
    std::uint64_t signature_ = 0;  // what a matching name's signature must hold
};

} // namespace blockdock
