#include "PinyinKey.h"

#include <QChar>

#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>

namespace blockdock {
namespace {

bool IsHan(char32_t c)
{
    UErrorCode status = U_ZERO_ERROR;
    return uscript_getScript(static_cast<UChar32>(c), &status) == USCRIPT_HAN && U_SUCCESS(status);
}

// The first reading of one character, lower-case ASCII letters; empty when ICU has none. One
// table for the process: a library scan runs on fresh threads each time, and a converter and
// readings of their own would be made again on every one of them.
class Readings {
public:
    static Readings& shared()
    {
        static Readings readings;
        return readings;
    }

    const std::string& of(char32_t c)
    {
        {
            const std::shared_lock lock(mutex_);
            const auto known = cache_.find(c);
            if (known != cache_.end())
                return known->second;
        }
        const std::unique_lock lock(mutex_);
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
        // Elements of the map keep their place when it grows, so the reference stays good.
        return cache_.emplace(c, std::move(letters)).first->second;
    }

private:
    Readings()
    {
        UErrorCode status = U_ZERO_ERROR;
        converter_.reset(icu::Transliterator::createInstance("Han-Latin; Latin-ASCII; Lower", UTRANS_FORWARD, status));
        if (U_FAILURE(status))
            converter_.reset();
    }

    std::shared_mutex mutex_;
    std::unique_ptr<icu::Transliterator> converter_;  // used under the exclusive lock only
    std::unordered_map<char32_t, std::string> cache_;
};

// Each thread remembers the readings it used, so a scan takes the shared lock once per character
// rather than once per character of every name.
const std::string& ReadingOf(char32_t c)
{
    thread_local std::unordered_map<char32_t, const std::string*> seen;
    const std::string*& reading = seen[c];
    if (!reading)
        reading = &Readings::shared().of(c);
    return *reading;
}

} // namespace

QByteArray PinyinKey(const QString& name)
{
    // Runs for every block of a library scan: the two halves grow in buffers the thread keeps, and
    // the name is read in place rather than converted to UCS-4 first.
    thread_local std::string initials;
    thread_local std::string whole;
    initials.clear();
    whole.clear();
    bool chinese = false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t unit = name[i].unicode();
        if (unit < 0x80) {
            const char ascii = static_cast<char>(unit);
            if ((ascii >= 'a' && ascii <= 'z') || (ascii >= '0' && ascii <= '9')) {
                initials += ascii;
                whole += ascii;
            } else if (ascii >= 'A' && ascii <= 'Z') {
                initials += static_cast<char>(ascii - 'A' + 'a');
                whole += static_cast<char>(ascii - 'A' + 'a');
            }
            continue;
        }
        char32_t c = unit;
        if (QChar::isHighSurrogate(unit) && i + 1 < name.size() && QChar::isLowSurrogate(name[i + 1].unicode()))
            c = QChar::surrogateToUcs4(unit, name[++i].unicode());
        if (IsHan(c)) {
            chinese = true;
            const std::string& reading = ReadingOf(c);
            if (!reading.empty()) {
                initials += reading.front();
                whole += reading;
            }
        }
    }
    if (!chinese)
        return {};
    QByteArray key;
    key.reserve(static_cast<qsizetype>(initials.size() + 1 + whole.size()));
    key.append(initials.data(), static_cast<qsizetype>(initials.size())).append('|').append(whole.data(), static_cast<qsizetype>(whole.size()));
    return key;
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
