/*
 * Checks and normalises the names typed for favourites folders and blocks. TypedName cuts and
 * trims the raw text, and AnswerBeforeSending then decides whether the dialog can answer by
 * itself, using IsForbiddenName for the character test.
 */
#include "ForbiddenName.h"

#include <algorithm>

namespace blockdock {
namespace {

constexpr qsizetype kMaxNameLength = 50;

} // namespace

bool IsForbiddenName(const QString& text)
{
    static const QString kForbidden = QStringLiteral("?\u3001\\/*\"<>|%:\uFF1B;&.\u3002");
    for (const QChar c : text) {
        if (kForbidden.contains(c))
            return true;
    }
    return text.contains(QStringLiteral("\u2026\u2026")) || text.contains(QStringLiteral("\u2014\u2014"));
}

QString TypedName(const QString& typed)
{
    qsizetype length = std::min(typed.size(), kMaxNameLength);
    // When the 50th UTF-16 unit is a high surrogate, cutting at 50 would split a pair, so only 49
    // units are kept.
    if (length < typed.size() && length > 0 && typed[length - 1].isHighSurrogate())
        --length;
    QString name = typed.left(length);
    qsizetype first = 0;
    // Only U+0020 spaces are trimmed. Tabs and other whitespace at either end stay in the name.
    while (first < name.size() && name[first] == u' ')
        ++first;
    qsizetype last = name.size();
    while (last > first && name[last - 1] == u' ')
        --last;
    return name.mid(first, last - first);
}

std::optional<NameAnswer> AnswerBeforeSending(const QString& name, const QString& current)
{
    if (name.isEmpty())
        return StayOpen();
    // Typing the current name again closes the dialog as a cancel with -1, instead of keeping it
    // open.
    if (name == current)
        return NameAnswer{NameAnswer::Cancel, -1};
    if (IsForbiddenName(name))
        return StayOpen(NameAnswer::kSpecialCharacters);
    return std::nullopt;
}

} // namespace blockdock
