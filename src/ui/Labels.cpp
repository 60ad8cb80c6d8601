#include "Labels.h"

#include "DisplayScale.h"
#include "Fonts.h"

#include <QFontMetrics>
#include <QList>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace blockdock {
namespace {

const QString kDots = QStringLiteral("...");

// The positions between characters as the user sees them (a surrogate pair or a base with its
// marks is one), from 0 to the text's size.
QList<qsizetype> CharacterBounds(const QString& text)
{
    QList<qsizetype> bounds{0};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary())
        bounds.push_back(at);
    if (bounds.back() != text.size())
        bounds.push_back(text.size());
    return bounds;
}

} // namespace

QSize MeasureLabel(const QString& text)
{
    return MeasureLabel(text, UiFont(FontNormal));
}

QSize MeasureLabel(const QString& text, const QFont& font)
{
    const QFontMetrics metrics(font);
    return {metrics.horizontalAdvance(text), metrics.height()};
}

LabelCut FitLabelCut(const QString& text, const QFont& font, int width)
{
    const QFontMetrics metrics(font);
    if (metrics.horizontalAdvance(text) <= width)
        return {text.size(), text.size()};
    const int room = std::max(0, width - metrics.horizontalAdvance(kDots));
    const QList<qsizetype> bounds = CharacterBounds(text);

    // The longest end within half the room: ends get shorter as their start moves right.
    qsizetype low = 0;
    qsizetype high = bounds.size() - 1;
    while (low < high) {
        const qsizetype mid = low + (high - low) / 2;
        if (metrics.horizontalAdvance(text.mid(bounds[mid])) <= room / 2)
            high = mid;
        else
            low = mid + 1;
    }
    qsizetype tailStart = bounds[low];
    const int headRoom = room - metrics.horizontalAdvance(text.mid(tailStart));

    // The longest start in the rest of the room, up to where the end begins.
    high = low;
    low = 0;
    while (low < high) {
        const qsizetype mid = low + (high - low + 1) / 2;
        if (metrics.horizontalAdvance(text.left(bounds[mid])) <= headRoom)
            low = mid;
        else
            high = mid - 1;
    }
    // Pieces measured apart may kern differently together.
    while (low > 0 && metrics.horizontalAdvance(text.left(bounds[low]) + kDots + text.mid(tailStart)) > width)
        --low;
    qsizetype headEnd = bounds[low];
    // Spaces next to the dots only widen the gap.
    while (headEnd > 0 && text[headEnd - 1].isSpace())
        --headEnd;
    while (tailStart < text.size() && text[tailStart].isSpace())
        ++tailStart;
    return {headEnd, tailStart};
}

QString FitLabel(const QString& text, const QFont& font, int width)
{
    const LabelCut cut = FitLabelCut(text, font, width);
    if (cut.headEnd == text.size())
        return text;
    return text.left(cut.headEnd) + kDots + text.mid(cut.tailStart);
}

QString FitLabel(const QString& text)
{
    return FitLabel(text, UiFont(FontNormal), Scaled(132));
}

} // namespace blockdock
