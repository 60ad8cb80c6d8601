#pragma once
// One row of the search result list: preview, name, library line, and on the right the action
// buttons, the download progress or the failure note, by the result's state. Geometry is in
// design units from the row's top-left corner.

#include "SearchService.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

class QPainter;

namespace blockdock {

// Parts of a row under the pointer.
inline constexpr int kNoPart = 0;
inline constexpr int kCollectPart = 1;
inline constexpr int kUsePart = 2;

// Row height in pixels: trunc(60 s) + 1.
int SearchRowHeight();

// The part of a row at point, relative to the row's top-left; the use button's hit area is the
// same wherever it is drawn, and a row without buttons still has both areas.
int SearchRowPart(const QPoint& point);
// A double-click here uses the row: the preview and the two text lines.
bool InSearchRowActivationArea(const QPoint& point);

// The library line: class ">" sub-class, a sub-class holding ".." keeping what follows the first.
QString SearchRowLibrary(const QString& className, const QString& subClassName);

// The preview cell for a picture, or for the default thumbnail when picture is null.
QImage SearchRowCell(const QImage& picture);

// cell: the preview cell from SearchRowCell. hoverPart: the part under the pointer when it is
// over this row, otherwise kNoPart.
void PaintSearchRow(QPainter& painter, const QRect& row, const SearchRow& result, const QImage& cell,
                    const QString& keyword, bool selected, int hoverPart);

// A rounded grey track with a blue fill of percent of its width, at least trunc(8 s) pixels.
void DrawInlineProgress(QPainter& painter, const QRect& track, int percent);

} // namespace blockdock
