#pragma once
// Pinyin matching of names, for users who type pinyin without switching the input method: "cz"
// and "canzhuo" find 餐桌. Each Chinese character reads as its first pinyin reading (ICU's
// Han-Latin), without tones.

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace blockdock {

// The name's pinyin initials and whole pinyin, lower-case ASCII, as "initials|whole". ASCII
// letters and digits count as themselves in both, other characters are left out. Empty when the
// name has no Chinese character, so plain matching is all it needs. Thread-safe: the readings
// looked up are kept for the whole process.
QByteArray PinyinKey(const QString& name);

// A search text that may be pinyin: one or more ASCII letters and nothing else. The lower-cased
// letters, or empty when the text is not such.
QByteArray PinyinQuery(const QString& text);

// The key holds the query in its initials or its whole pinyin.
bool PinyinMatches(const QByteArray& key, const QByteArray& query);

// Bit n set when letter 'a' + n occurs in text. A key can hold a query only when it has every
// letter of it, which a search over many keys tests first without reading the keys.
std::uint32_t LettersIn(const QByteArray& text);

} // namespace blockdock
