#pragma once
// The tables behind PinyinReadings, written at build time by blockdock_make_pinyin_readings from
// the Unihan readings (kMandarin, kHanyuPinyin, kXHC1983) of Debian's unicode-data package.

#include <cstdint>

namespace blockdock::pinyin_data {

// Han characters with readings all lie below this code point (planes 0 to 3).
inline constexpr char32_t kCodeLimit = 0x40000;
inline constexpr int kPageBits = 8;

// Every toneless syllable, lower-case ASCII, "v" for ü, zero-padded.
extern const char kSyllables[][8];

// kPageOf[c >> kPageBits]: 0 when no character of that page has a reading, else the page's number
// in kPages plus 1. kPages[page][c & 0xff]: the character's reading set, 0 for none.
extern const std::uint16_t kPageOf[kCodeLimit >> kPageBits];
extern const std::uint16_t kPages[][1 << kPageBits];

// Reading set s (from 1) is kSetSyllables[kSetEnd[s - 1] .. kSetEnd[s]), indexes into kSyllables,
// the usual reading first. kSetEnd[0] is 0.
extern const std::uint16_t kSetEnd[];
extern const std::uint16_t kSetSyllables[];

} // namespace blockdock::pinyin_data
