#pragma once
// Every Mandarin reading of a Han character, without tones, from the table compiled into the
// program (PinyinReadingsData.h). A lookup is two array reads, cheap enough to make per character
// of every name a search looks at.

#include "PinyinReadingsData.h"

#include <cstdint>
#include <span>

namespace blockdock {

// The readings of c as syllable numbers for PinyinSyllable, the usual reading first; empty when c
// has none (every character that is not Han, and a few rare Han ones).
inline std::span<const std::uint16_t> PinyinReadingsOf(char32_t c)
{
    using namespace pinyin_data;
    if (c >= kCodeLimit)
        return {};
    const std::uint16_t page = kPageOf[c >> kPageBits];
    if (page == 0)
        return {};
    const std::uint16_t set = kPages[page - 1][c & ((1u << kPageBits) - 1)];
    if (set == 0)
        return {};
    return {kSetSyllables + kSetEnd[set - 1], kSetSyllables + kSetEnd[set]};
}

// A syllable's letters, lower-case ASCII with "v" for ü ("lv", "zhuang"), zero-terminated.
inline const char* PinyinSyllable(std::uint16_t syllable)
{
    return pinyin_data::kSyllables[syllable];
}

} // namespace blockdock
