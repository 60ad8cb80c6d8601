#include "PinyinKey.h"

#include <QList>

#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>

namespace blockdock {
namespace {

bool IsHan(char32_t c)
{
    UErrorCode status = U_ZERO_ERROR;
    return uscript_getScript(static_cast<UChar32>(c), &status) == USCRIPT_HAN && U_SUCCESS(status);
}

// The first reading of one character, lower-case ASCII letters; empty when ICU has none.
class Readings {
public:
    Readings()
    {
        UErrorCode status = U_ZERO_ERROR;
        converter_.reset(icu::Transliterator::createInstance("Han-Latin; Latin-ASCII; Lower", UTRANS_FORWARD, status));
        if (U_FAILURE(status))
            converter_.reset();
    }

    const std::string& of(char32_t c)
    {
        const auto known = cache_.find(c);
        if (known != cache_.end())
            return known->second;
        std::string letters;
        if (converter_) {
            icu::UnicodeString text(static_cast<UChar32>(c));
            converter_->transliterate(text);
            for (int i = 0; i < text.length(); ++i) {
                const char16_t unit = text.charAt(i);
                if (unit >= u'a' && unit <= u'z')
                    letters += static_cast<char>(unit);
            }
        }
        return cache_.emplace(c, std::move(letters)).first->second;
    }

private:
    std::unique_ptr<icu::Transliterator> converter_;
    std::unordered_map<char32_t, std::string> cache_;
};

Readings& ThreadReadings()
{
    thread_local Readings readings;
    return readings;
}

} // namespace

QByteArray PinyinKey(const QString& name)
{
    QByteArray initials;
    QByteArray whole;
    bool chinese = false;
    for (const uint c : name.toUcs4()) {
        if (c < 0x80) {
            const char ascii = static_cast<char>(c);
            if ((ascii >= 'a' && ascii <= 'z') || (ascii >= '0' && ascii <= '9')) {
                initials += ascii;
                whole += ascii;
            } else if (ascii >= 'A' && ascii <= 'Z') {
                initials += static_cast<char>(ascii - 'A' + 'a');
                whole += static_cast<char>(ascii - 'A' + 'a');
            }
        } else if (IsHan(c)) {
            chinese = true;
            const std::string& reading = ThreadReadings().of(c);
            if (!reading.empty()) {
                initials += reading.front();
                whole.append(reading.data(), static_cast<qsizetype>(reading.size()));
            }
        }
    }
    if (!chinese)
        return {};
    return initials + '|' + whole;
}

QByteArray PinyinQuery(const QString& text)
{
    QByteArray letters;
    letters.reserve(text.size());
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit >= u'a' && unit <= u'z')
            letters += static_cast<char>(unit);
        else if (unit >= u'A' && unit <= u'Z')
            letters += static_cast<char>(unit - u'A' + u'a');
        else
            return {};
    }
    return letters;
}

bool PinyinMatches(const QByteArray& key, const QByteArray& query)
{
    // Called for every block of the tree: a plain byte search, without Qt's per-call set-up.
    return !query.isEmpty() && key.size() >= query.size()
           && ::memmem(key.constData(), static_cast<size_t>(key.size()), query.constData(), static_cast<size_t>(query.size()));
}

std::uint32_t LettersIn(const QByteArray& text)
{
    std::uint32_t letters = 0;
    for (const char c : text) {
        if (c >= 'a' && c <= 'z')
            letters |= 1u << (c - 'a');
    }
    return letters;
}

} // namespace blockdock
