/*
 * Lays out and paints one search result row from design-unit rectangles offset by the row's
 * top-left, and answers hit tests against the same rectangles using row-relative points. The list
 * control calls SearchRowHeight for its geometry, SearchRowCell to turn a preview into a cell
 * image, SearchRowPart and InSearchRowActivationArea for mouse handling, and PaintSearchRow for
 * each visible row.
 */
#include "SearchRowPainter.h"

#include "Bitmaps.h"
#include "DesignRect.h"
#include "ElidedText.h"
#include "Fonts.h"
#include "HighlightedText.h"
#include "PathNames.h"
#include "controls/SkinColours.h"
#include "controls/SkinImages.h"
#include "thumbnails/FitThumbnail.h"

#include <QPainter>

#include <algorithm>

namespace blockdock {
namespace {

using namespace skin;

const QColor kHoverFill(206, 232, 254);
const QColor kTrackGrey(193, 193, 193);
constexpr int kCorner = 7;
constexpr int kLeastFill = 8;
constexpr int kFailureMark = 14;

QRect InRow(const QRect& row, int left, int top, int right, int bottom)
{
    // DesignRect gives row-relative coordinates, and the translation places them in the viewport.
    return DesignRect(left, top, right, bottom).translated(row.topLeft());
}

// Left untranslated so SearchRowPart can compare them with row-relative points; PaintSearchRow
// translates them before drawing.
QRect CollectButton() { return DesignRect(570, 17, 630, 41); }
QRect UseButton() { return DesignRect(640, 17, 700, 41); }

void DrawButton(QPainter& p, const QRect& box, const QString& caption, bool hovered)
{
    p.setPen(hovered ? kAccentBlue : kTextLight);
    p.setBrush(hovered ? kHoverFill : kStripGrey);
    // A rect drawn with a pen reaches one pixel past its right and bottom edges, so the outline is
    // shrunk to stay inside the box.
    p.drawRect(box.adjusted(0, 0, -1, -1));
    p.setPen(hovered ? kAccentBlue : kTextDark);
    p.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, caption);
}

void DrawLine(QPainter& p, const QRect& box, const QString& text)
{
    p.setPen(kTextDark);
    DrawFittedLine(p, box, text);
}

} // namespace

int SearchRowHeight()
{
    return Scaled(60) + 1;
}

int SearchRowPart(const QPoint& point)
{
    // The collect area is tested first; a point in neither area, including the gap between them,
    // gives kNoPart.
    if (CollectButton().contains(point))
        return kCollectPart;
    if (UseButton().contains(point))
        return kUsePart;
    return kNoPart;
}

bool InSearchRowActivationArea(const QPoint& point)
{
    return DesignRect(0, 0, 420, 60).contains(point);
}

QString SearchRowLibrary(const QString& className, const QString& subClassName)
{
    const qsizetype dots = subClassName.indexOf(QStringLiteral(".."));
    // "Doors" with "Wood..Interior" gives "Doors>Interior"; a sub-class without ".." is kept
    // whole.
    return className + u'>' + (dots < 0 ? subClassName : subClassName.mid(dots + 2));
}

QImage SearchRowCell(const QImage& picture)
{
    // A null picture is replaced by the default thumbnail, and either is fitted into a 90 by 60
    // design-unit cell.
    return FitThumbnail(picture.isNull() ? DefaultThumbnail() : picture, Scaled(90), Scaled(60));
}

void PaintSearchRow(QPainter& p, const QRect& row, const SearchRow& result, const QImage& cell, const QString& keyword,
                    bool selected, int hoverPart)
{
    // Saving and restoring keeps this row's pen, brush and font from reaching the next row drawn
    // with the same painter.
    p.save();
    // The fill leaves 5 px clear at each side, and a selected row gets the strip grey.
    p.fillRect(row.adjusted(5, 0, -5, 0), selected ? kStripGrey : Qt::white);
    p.drawImage(row.topLeft(), cell);

    p.setFont(UiFont(FontNormal));
    DrawHighlightedText(p, BlockNameFromFileName(result.name), keyword, InRow(row, 100, 10, 420, 30), kTextDark);
    DrawHighlightedText(p, SearchRowLibrary(result.className, result.subClassName), keyword, InRow(row, 100, 30, 420, 50),
                        kTextLight);

    const QString use = QStringLiteral("使用");
    // States 0 and 4 show both buttons, 1 and 5 only use, 2 either use or the download progress, 3
    // the failure note; any other state leaves the right side empty.
    switch (result.state) {
    case 0:
    case 4:
        DrawButton(p, CollectButton().translated(row.topLeft()), QStringLiteral("收藏"), hoverPart == kCollectPart);
        DrawButton(p, UseButton().translated(row.topLeft()), use, hoverPart == kUsePart);
        break;
    case 1:
    case 5:
        DrawButton(p, UseButton().translated(row.topLeft()), use, hoverPart == kUsePart);
        break;
    case 2:
        if (result.autoDownload) {
            DrawButton(p, InRow(row, 620, 17, 680, 41), use, hoverPart == kUsePart);
        } else {
            DrawLine(p, InRow(row, 539, 18, 589, 38), QStringLiteral("正在下载"));
            DrawInlineProgress(p, InRow(row, 589, 24, 680, 32), result.progress);
        }
        break;
    case 3:
        DrawLine(p, InRow(row, 573, 20, 796, 40), QStringLiteral("下载失败，检查网络"));
        DrawSkin(p, QRect(row.left() + Scaled(555), row.top() + Scaled(24), Scaled(kFailureMark), Scaled(kFailureMark)),
                 SpriteRect(172, 72, kFailureMark));
        break;
    default:
        break;
    }
    p.restore();
}

void DrawInlineProgress(QPainter& p, const QRect& track, int percent)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kTrackGrey);
    p.drawRoundedRect(track, kCorner / 2.0, kCorner / 2.0);
    // Percent is clamped to 0 to 100, then raised to the least fill but never past the track: at
    // scale 1 on a 91 px track, 30 gives 27 px, 0 gives 8 px and 150 gives 91 px.
    const int fill = std::min(std::max(static_cast<int>(std::clamp(percent, 0, 100) / 100.0 * track.width()), Scaled(kLeastFill)),
                              track.width());
    p.setBrush(kAccentBlue);
    p.drawRoundedRect(QRect(track.left(), track.top(), fill, track.height()), kCorner / 2.0, kCorner / 2.0);
    p.restore();
}

} // namespace blockdock
