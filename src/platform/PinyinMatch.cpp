/*
 * Decides whether a name spells a pinyin query, reading UTF-16 or UTF-8 through one template path.
 * Both readers yield code points, which NextUnit folds or pairs with table readings. SignatureOf
 * sums up a name in 64 bits once, and a PinyinQuery keeps its folded units plus the bits a
 * matching name's signature must hold. matches rejects by signature first, then runs Spells, a
 * single pass tracking every query position still alive after each unit.
 */
#include "PinyinMatch.h"

#include "PinyinReadings.h"

#include <QChar>

#include <array>
#include <bit>

namespace blockdock {
namespace {

// Signature bits: 0-25 a letter occurs (in a reading or as itself), 26-51 a letter starts a unit,
// 52-63 any other unit (a digit, a Han character as itself), hashed by code point.
constexpr int kStartBit = 26;
constexpr int kOtherBit = 52;
// A non-letter unit lands on bit 52 + c % 12, so '5' (0x35) sets bit 57. Different characters may
// share a bit, which only lets more names past the pre-test.
constexpr char32_t kOtherBits = 12;

bool IsLetter(char32_t c)
{
    return c >= U'a' && c <= U'z';
}

std::uint64_t LetterBit(char32_t letter)
{
    return std::uint64_t{1} << (letter - U'a');
}

std::uint64_t StartBit(char32_t letter)
{
    return std::uint64_t{1} << (kStartBit + letter - U'a');
}

// A unit matched by itself.
std::uint64_t LiteralBits(char32_t c)
{
    // A letter standing as its own unit also starts that unit, so it sets both bits.
    return IsLetter(c) ? LetterBit(c) | StartBit(c) : std::uint64_t{1} << (kOtherBit + c % kOtherBits);
}

// c as units compare it, 0 for characters that are left out.
char32_t Folded(char32_t c)
{
    if (c < 0x80) {
        if (IsLetter(c) || (c >= U'0' && c <= U'9'))
            return c;
        return c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : 0;
    }
    // Full-width forms sit 0xfee0 above ASCII: U+FF21 becomes 'A' and then 'a'.
    if (c >= 0xff01 && c <= 0xff5e)  // full-width ASCII
        return Folded(c - 0xfee0);
    if (c == U'ü' || c == U'Ü')
        return U'v';
    return QChar::isLetterOrNumber(c) ? QChar::toLower(c) : 0;
}

class Utf16 {
public:
    explicit Utf16(QStringView text) : text_(text) {}
    bool next(char32_t& c)
    {
        if (i_ >= text_.size())
            return false;
        const char16_t unit = text_[i_++].unicode();
        c = unit;
        if (QChar::isHighSurrogate(unit) && i_ < text_.size() && QChar::isLowSurrogate(text_[i_].unicode()))
            c = QChar::surrogateToUcs4(unit, text_[i_++].unicode());
        return true;
    }

private:
    QStringView text_;
    qsizetype i_ = 0;
};

// Bad sequences read as U+FFFD, which is left out.
class Utf8 {
public:
    explicit Utf8(std::string_view text) : text_(text) {}
    bool next(char32_t& c)
    {
        if (i_ >= text_.size())
            return false;
        const auto byte = [this](std::size_t at) { return static_cast<unsigned char>(text_[at]); };
        const unsigned char lead = byte(i_++);
        c = lead;
        if (lead < 0x80)
            return true;
        // The lead byte gives the number of continuation bytes, and 0x3f >> extra keeps its
        // payload: 0xe9 gives extra 2 and keeps 0x09. Stray continuation bytes give -1 and read as
        // U+FFFD.
        const int extra = lead >= 0xf0 ? 3 : lead >= 0xe0 ? 2 : lead >= 0xc0 ? 1 : -1;
        c = 0xfffd;
        if (extra < 0 || i_ + static_cast<std::size_t>(extra) > text_.size())
            return true;
        char32_t code = lead & (0x3f >> extra);
        for (int k = 0; k < extra; ++k) {
            if ((byte(i_) & 0xc0) != 0x80)
                return true;
            code = (code << 6) | (byte(i_++) & 0x3f);
        }
        c = code;
        return true;
    }

private:
    std::string_view text_;
    std::size_t i_ = 0;
};

struct Unit {
    char32_t code = 0;                     // folded; a Han character as itself
    std::span<const std::uint16_t> readings;  // empty for all but Han characters
};

template <typename Text>
bool NextUnit(Text& text, Unit& unit)
{
    char32_t c = 0;
    while (text.next(c)) {
        // ASCII skips the table lookup. A Han character with readings keeps its own code, so a
        // query may also match it literally.
        unit.readings = c < 0x80 ? std::span<const std::uint16_t>() : PinyinReadingsOf(c);
        unit.code = unit.readings.empty() ? Folded(c) : c;
        if (unit.code != 0)
            return true;
    }
    return false;
}

template <typename Text>
std::uint64_t SignatureOf(Text text)
{
    std::uint64_t signature = 0;
    Unit unit;
    while (NextUnit(text, unit)) {
        signature |= LiteralBits(unit.code);
        for (const std::uint16_t syllable : unit.readings) {
            const char* letters = PinyinSyllable(syllable);
            // The start bit comes from each reading's first letter, because Spells lets a query
            // begin on any reading.
            signature |= StartBit(static_cast<unsigned char>(letters[0]));
            for (; *letters; ++letters)
                signature |= LetterBit(static_cast<unsigned char>(*letters));
        }
    }
    return signature;
}

// Query positions, one bit each.
class Positions {
public:
    void set(std::size_t i) { words_[i / 64] |= std::uint64_t{1} << (i % 64); }
    template <typename Visit>
    void forEach(std::size_t words, Visit visit) const
    {
        for (std::size_t w = 0; w < words; ++w) {
            for (std::uint64_t bits = words_[w]; bits; bits &= bits - 1)
                visit(w * 64 + static_cast<std::size_t>(std::countr_zero(bits)));
        }
    }

private:
    // Four words cover the 256 positions kMaxUnits allows, so any query that is kept can index
    // every position.
    std::array<std::uint64_t, PinyinQuery::kMaxUnits / 64> words_{};
};

// Reads the name once, keeping the query positions reached after each unit (a match may start
// at any unit): no backtracking, however many readings the characters have.
template <typename Text>
bool Spells(const std::vector<char32_t>& query, Text text)
{
    const std::size_t size = query.size();
    const std::size_t words = (size + 63) / 64;
    Positions reached;
    Unit unit;
    while (NextUnit(text, unit)) {
        // Position 0 is added again before every unit, so a match may start at any unit of the
        // name.
        reached.set(0);
        Positions next;
        bool done = false;
        reached.forEach(words, [&](std::size_t i) {
            const char32_t c = query[i];
            if (c == unit.code) {
                if (i + 1 == size)
                    done = true;
                else
                    next.set(i + 1);
            }
            if (!IsLetter(c))
                return;
            for (const std::uint16_t syllable : unit.readings) {
                const char* letters = PinyinSyllable(syllable);
                if (static_cast<unsigned char>(letters[0]) != c)
                    continue;
                std::size_t same = 1;
                // same counts how far the query follows this syllable. For query "czhuo" at i 1
                // against "zhuo", same grows to 4 and i + same reaches the query size 5.
                while (letters[same] && i + same < size && query[i + same] == static_cast<unsigned char>(letters[same]))
                    ++same;
                if (i + same == size) {  // the query ends in or with this syllable
                    done = true;
                    return;
                }
                // Each next.set records a way this unit can end: after the syllable's first
                // letter, after a two-letter zh/ch/sh initial, or after the whole syllable when
                // same ran to its end.
                next.set(i + 1);  // its first letter
                if (same >= 2 && letters[1] == 'h' && (c == U'z' || c == U'c' || c == U's'))
                    next.set(i + 2);
                if (!letters[same])
                    next.set(i + same);
            }
        });
        if (done)
            return true;
        // Positions this unit did not advance drop out, so the query must cover consecutive units.
        reached = next;
    }
    return false;
}

} // namespace

std::uint64_t PinyinSignature(QStringView name)
{
    return SignatureOf(Utf16(name));
}

std::uint64_t PinyinSignature(std::string_view utf8Name)
{
    return SignatureOf(Utf8(utf8Name));
}

PinyinQuery::PinyinQuery(QStringView text)
{
    Utf16 source(text);
    std::vector<char32_t> codes;
    for (char32_t c = 0; source.next(c);)
        codes.push_back(c);
    for (std::size_t i = 0; i < codes.size(); ++i) {
        char32_t unit = Folded(codes[i]);
        // "u:" is how pinyin is typed where ü cannot be.
        if (unit == U'u' && i + 1 < codes.size() && (codes[i + 1] == U':' || codes[i + 1] == U'：')) {
            unit = U'v';
            ++i;
        }
        if (unit != 0)
            units_.push_back(unit);
    }
    // An over-long query keeps no units, so isEmpty is true and both matches return false.
    if (units_.size() > kMaxUnits)
        units_.clear();
    for (const char32_t unit : units_)
        signature_ |= IsLetter(unit) ? LetterBit(unit) : LiteralBits(unit);
    if (!units_.empty() && IsLetter(units_.front()))
        signature_ |= StartBit(units_.front());
}

bool PinyinQuery::matches(QStringView name, std::uint64_t signature) const
{
    return !units_.empty() && (signature & signature_) == signature_ && Spells(units_, Utf16(name));
}

bool PinyinQuery::matches(std::string_view utf8Name, std::uint64_t signature) const
{
    return !units_.empty() && (signature & signature_) == signature_ && Spells(units_, Utf8(utf8Name));
}

} // namespace blockdock
